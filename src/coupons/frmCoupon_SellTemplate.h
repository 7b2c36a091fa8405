#pragma once
#include "core/ui/FunctionWindow.h"

class PickListPanel;

// "定义优惠券出售模板": the coupon sale templates and the coupon types each applies to.
class frmCoupon_SellTemplate : public FunctionWindow {
    Q_OBJECT
public:
    frmCoupon_SellTemplate();

    DataGrid *grid() const { return m_grid; }
    PickListPanel *picker() const { return m_picker; }

private:
    void openPicker();
    void rebuildTypeTexts();
    void writeNewRow();

    DataGrid *m_grid;
    PickListPanel *m_picker;
};
