#pragma once
#include "core/ui/FunctionWindow.h"

class FreeItemRows;
class ItemRulePanel;
class QLineEdit;
class QRadioButton;

// "定义房间的套餐项目": room-type packages (left) and the gift-item rows of the current package (right).
// A reference window: the gift grid follows the package grid (FreeItemRows over DataGrid::setMaster,
// a package with gifts is not deleted), the room types come from a query (valuesFrom), and the rule
// column has its own button handler opening the rule panel, which locks the window while open.
class frmSet_HouseType_Pack : public FunctionWindow {
    Q_OBJECT
public:
    frmSet_HouseType_Pack();

    DataGrid *packGrid() const { return m_packs; }
    DataGrid *giftGrid() const { return m_gifts; }
    FreeItemRows *gifts() const { return m_giftRows; }
    // the package rule: item tables or an amount range
    ItemRulePanel *rulePanel() const { return m_rulePanel; }
    // "按项目规则" (0) and "按金额规则" (1)
    QRadioButton *ruleForm(int index) const { return m_form[index]; }
    // the amount range: lower (0) and upper (1) bound
    QLineEdit *boundBox(int index) const { return m_bound[index]; }
    int currentPackId() const;

private:
    void showRulePanel();
    void chooseForm(bool amount);
    bool confirmRule();

    DataGrid *m_packs;
    DataGrid *m_gifts;
    FreeItemRows *m_giftRows;
    ItemRulePanel *m_rulePanel;
    QRadioButton *m_form[2];
    QLineEdit *m_bound[2];
};
