#pragma once
#include "core/ui/FunctionWindow.h"

class FreeItemRows;
class ItemRulePanel;
class SingleListPanel;

// "设置门票项目": ticket items (left) and the gift-item rows of the current ticket (right).
class frmSet_PriceTicket : public FunctionWindow {
    Q_OBJECT
public:
    frmSet_PriceTicket();

    DataGrid *TDBGrid1;            // ticket items
    DataGrid *TDBList;             // gift-item rows of the current ticket
    SingleListPanel *HandTypePanel;
    ItemRulePanel *RulePanel;
    FreeItemRows *Details;
    int currentTicketId() const;

private:
};
