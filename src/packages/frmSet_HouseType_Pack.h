#pragma once
#include "core/ui/FunctionWindow.h"

class FreeItemRows;
class ItemRulePanel;
class QLineEdit;
class QRadioButton;

// "定义房间的套餐项目": room-type packages (left) and the gift-item rows of the current package (right).
class frmSet_HouseType_Pack : public FunctionWindow {
    Q_OBJECT
public:
    frmSet_HouseType_Pack();

    DataGrid *TDBGrid1;   // packages
    DataGrid *TDBList;    // gift-item rows of the current package
    FreeItemRows *Details;
    ItemRulePanel *Picture2;         // the package rule: item tables or amount range
    QRadioButton *Option1[2];        // "按项目规则", "按金额规则"
    QLineEdit *Text1[2];             // lower and upper bound
    int currentPackId() const;

private:
    void showRulePanel();
    void chooseForm(bool amount);
    bool confirmRule();
};
