#pragma once
#include "core/ui/FunctionWindow.h"

class AmountRulePanel;
class ItemRulePanel;
class SingleListPanel;

// "设置减免项目套餐": reduction packages with their item rule, amount rule and reduced items.
class frmSet_PriceFreePack : public FunctionWindow {
    Q_OBJECT
public:
    frmSet_PriceFreePack();

    DataGrid *TDBGrid1;
    AmountRulePanel *Picture1;   // amount rule
    ItemRulePanel *Picture2;     // item rule
    SingleListPanel *Picture3;   // reduced items

    // the load-time statements: the table when it is missing, with the columns the upgrade adds
    static void CreateFreePackSetTable();

private:
    void fillItemLists();
    void numberAndCount();
    bool confirmItemRule();
};
