#pragma once
#include "core/ui/FunctionWindow.h"

// The per-item rates of one service-charge rule (the rule's ID in FormParam): detail rows of
// Prices_ServiceSet.
class frmSet_PriceService_List : public FunctionWindow {
    Q_OBJECT
public:
    frmSet_PriceService_List();
    DataGrid *grid() const { return m_grid; }

private:
    qlonglong sourceId() const;
    DataGrid *m_grid;
};
