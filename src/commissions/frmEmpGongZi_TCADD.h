#pragma once
#include "core/ui/FormWindow.h"

class QComboBox;
class QLineEdit;
class QPushButton;

// Adds manual commission rows to the sub-table in EditRecordPos, one after another; on closing
// EditRecordPos becomes 0 unless a row was added.
class frmEmpGongZi_TCADD : public FormWindow {
    Q_OBJECT
public:
    explicit frmEmpGongZi_TCADD(QWidget *parent = nullptr);

    QComboBox *empBox() const { return m_emp; }
    QComboBox *itemBox() const { return m_item; }
    QLineEdit *quantityBox() const { return m_qty; }
    QLineEdit *rateBox() const { return m_rate; }
    QPushButton *okButton() const { return m_ok; }

protected:
    void closeEvent(QCloseEvent *e) override;

private:
    void confirm();

    QComboBox *m_emp;
    QComboBox *m_item;
    QLineEdit *m_qty;
    QLineEdit *m_rate;
    QPushButton *m_ok;
    bool m_added = false;
};
