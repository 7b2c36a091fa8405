#pragma once
#include "core/ui/FormWindow.h"
#include "core/ui/RecordSave.h"

#include <QPointer>

class DataGrid;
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
    void showRow();

    QComboBox *m_item;
    QLineEdit *m_qty;
    QLineEdit *m_rate;
    int m_row = 0;
    int m_subTable = 0;
    QPointer<DataGrid> m_sheet;   // the sheet's rows as read: the row is written back through them
    std::unique_ptr<RecordSave> m_record;
};
