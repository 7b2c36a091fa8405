#pragma once
#include "core/ui/FunctionWindow.h"

class QCheckBox;

// The service orders entered at the service desk behind a checkout: all of them, or those that
// became one order line. FormParam holds the BillID, FormParam2 the OrderID or an empty text.
class frmRptCenter_Order : public FunctionWindow {
    Q_OBJECT
public:
    explicit frmRptCenter_Order(QWidget *parent = nullptr);

    DataGrid *grid() const { return m_grid; }
    QCheckBox *allOrders() const { return m_check; }

private:
    void loadRows(bool wholeCheckout);
    DataGrid *m_grid;
    QCheckBox *m_check;
    QVariant m_billId;
    QVariant m_orderId;
    QString m_billCode;
};
