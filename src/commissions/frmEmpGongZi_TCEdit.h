#pragma once
#include "core/ui/FormWindow.h"

class QComboBox;
class QLineEdit;

// Changes the item, quantity and rate of the sheet window's current commission row.
class frmEmpGongZi_TCEdit : public FormWindow {
    Q_OBJECT
public:
    explicit frmEmpGongZi_TCEdit(QWidget *parent = nullptr);

    QComboBox *itemBox() const { return m_item; }
    QLineEdit *quantityBox() const { return m_qty; }
    QLineEdit *rateBox() const { return m_rate; }

private:
    void confirm();

    QComboBox *m_item;
    QLineEdit *m_qty;
    QLineEdit *m_rate;
    int m_row = 0;
    int m_subTable = 0;
};
