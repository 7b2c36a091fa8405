#pragma once
#include "core/ui/FunctionWindow.h"

class FreeItemRows;
class PickListPanel;

// "优惠券类型设置": the coupon types (left) and the item rows of the current type (right).
class frmCoupon_Type : public FunctionWindow {
    Q_OBJECT
public:
    frmCoupon_Type();

    DataGrid *typeGrid() const { return m_types; }
    DataGrid *detailGrid() const { return m_details; }
    PickListPanel *picker() const;

private:
    void fillDefaults(GridCellUpdate &e);
    void beforeDeleteType(GridDelete &e);

    DataGrid *m_types;
    DataGrid *m_details;
    FreeItemRows *m_rows;
};
