#pragma once
#include "core/ui/FunctionWindow.h"

// The lines of one submission of another sub-program: FormParam holds its SendBillID, FormParam2 its
// SendType. Read-only, with a print preview.
class frmQuery_OtherOrders_List : public FunctionWindow {
    Q_OBJECT
public:
    explicit frmQuery_OtherOrders_List(QWidget *parent = nullptr);
    DataGrid *grid() const { return m_grid; }

private:
    DataGrid *m_grid;
};
