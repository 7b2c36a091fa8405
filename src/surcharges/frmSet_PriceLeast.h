#pragma once
#include "core/ui/FunctionWindow.h"

class PickListPanel;
class ItemRulePanel;

// Minimum charges by hand-tag type (Prices_LeastMoney).
class frmSet_PriceLeast : public FunctionWindow {
    Q_OBJECT
public:
    frmSet_PriceLeast();
    DataGrid *grid() const { return m_grid; }
    PickListPanel *handTypePanel() const { return m_handTypes; }
    PickListPanel *itemPanel() const { return m_items; }

private:
    DataGrid *m_grid;
    PickListPanel *m_handTypes;
    PickListPanel *m_items;
};
