#pragma once
#include "core/ui/FunctionWindow.h"

class PickListPanel;
class ItemRulePanel;
class AmountRulePanel;

// Service charges and other surcharges: the master rows of Prices_ServiceSet.
class frmSet_PriceService : public FunctionWindow {
    Q_OBJECT
public:
    frmSet_PriceService();
    DataGrid *grid() const { return m_grid; }
    PickListPanel *handTypePanel() const { return m_handTypes; }
    ItemRulePanel *itemRulePanel() const { return m_rule; }
    AmountRulePanel *amountPanel() const { return m_amount; }

private:
    DataGrid *m_grid;
    PickListPanel *m_handTypes;
    ItemRulePanel *m_rule;
    AmountRulePanel *m_amount = nullptr;
};

// The rate of a service-charge row: a negative rate is refused with the window's message; an empty
// rate becomes 0. Answers false when the edit is refused.
bool checkServiceRate(FunctionWindow *window, DataGrid *grid, GridCellUpdate &e);
