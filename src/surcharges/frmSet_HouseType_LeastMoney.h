#pragma once
#include "core/ui/FunctionWindow.h"

class PickListPanel;
class ItemRulePanel;

// Minimum charges by room type (HouseType_LeastMoney).
class frmSet_HouseType_LeastMoney : public FunctionWindow {
    Q_OBJECT
public:
    frmSet_HouseType_LeastMoney();
    DataGrid *grid() const { return m_grid; }
    PickListPanel *itemPanel() const { return m_items; }
    ItemRulePanel *itemRulePanel() const { return m_rule; }

private:
    DataGrid *m_grid;
    PickListPanel *m_items;
    ItemRulePanel *m_rule;
};
