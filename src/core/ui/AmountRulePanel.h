#pragma once
#include "core/ui/PickListPanel.h"

#include <QLineEdit>

// An input box of the rule panels: its whole text is selected when it gets the focus.
class WholeTextEdit : public QLineEdit {
    Q_OBJECT
public:
    using QLineEdit::QLineEdit;

protected:
    void focusInEvent(QFocusEvent *e) override;
};

// The amount panel of a rule row (AmountRule, RuleTexts.h): the items counted, the range
// "金额范围" lower "至" upper and, for reduction packages, the base amount of the reduction count.
// It edits the row's MoneyRule, MoneyRule_MinMoney, MoneyRule_MaxMoney (and Rule_MultipleMoney)
// cells, addressed by field name; the window fills the list (fill / fillAll) before opening it.
// A refusal is an information message titled with the window's caption; the panel stays open.
class AmountRulePanel : public SingleListPanel {
    Q_OBJECT
public:
    AmountRulePanel(QWidget *window, bool withBase);
    // selects the counted items and fills the boxes from the grid's current row, then shows the panel
    void openFor(DataGrid *grid, Placement placement = Centred);
    QLineEdit *lowerBox() const { return m_box[0]; }
    QLineEdit *upperBox() const { return m_box[1]; }
    QLineEdit *baseBox() const { return m_box[2]; }   // nullptr without a base

private:
    bool accept();
    QLineEdit *m_box[3] = {nullptr, nullptr, nullptr};
    bool m_withBase;
};
