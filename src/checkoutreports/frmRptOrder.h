#pragma once
#include "checkoutreports/OrderLines.h"

#include "core/ui/ConditionBox.h"
#include "core/ui/FunctionWindow.h"

class CheckoutPaymentPanel;
class GroupingTree;
class QDateTimeEdit;
class QLabel;
class QLineEdit;
class QRadioButton;

// The lines of settled checkouts by period (or a preset condition handed in as the property
// ShowOrderSQL, a SqlPiece) and the query panel's conditions, grouped in a tree, with totals, the
// payment panel, drill-downs to the checkout, its service orders and its submission, and prints.
class frmRptOrder : public FunctionWindow {
    Q_OBJECT
public:
    explicit frmRptOrder(QWidget *parent = nullptr);

    DataGrid *grid() const { return m_grid; }
    GroupingTree *tree() const { return m_tree; }
    CheckoutPaymentPanel *paymentPanel() const { return m_panel; }
    QDateTimeEdit *picker(int i) const { return m_picker[i]; }
    QLineEdit *textBox(int i) const { return m_text[i]; }   // 流水号, 手牌, 技师, 贵宾卡
    ConditionBox *houseBox() const { return m_house; }
    ConditionBox *payBox() const { return m_pay; }
    ConditionBox *userBox() const { return m_user; }
    ConditionBox *departBox() const { return m_depart; }
    ConditionBox *itemBox() const { return m_item; }
    ConditionBox *kindBox() const { return m_kind; }
    QRadioButton *option(int i) const { return m_option[i]; }
    QLabel *guestPanel() const { return m_guests; }
    QString formulaText() const { return m_formula; }
    OrderLines::Filter filter() const;
    // runs the query grouped by the chosen option
    void QueryLines();

protected:
    void showEvent(QShowEvent *e) override;
    void resizeEvent(QResizeEvent *e) override;

private:
    // a cell of the current line; null without one
    QVariant cell(const QString &field) const;
    void buildGroupTree();
    void ShowLineTotals();
    void rowChanged();
    void openSubmission();
    void printReport();
    void printTable();

    QDateTimeEdit *m_picker[2];
    QLineEdit *m_text[4];
    ConditionBox *m_house, *m_pay, *m_user, *m_depart, *m_item, *m_kind;
    QRadioButton *m_option[5];
    GroupingTree *m_tree;
    DataGrid *m_grid;
    QLabel *m_guests;
    CheckoutPaymentPanel *m_panel;
    QAction *m_printTable;
    int m_groupIndex = 0;
    bool m_firstActivate = true;
    SqlPiece m_preset;
    OrderLines::Condition m_last;   // the last query's condition and formula
    QString m_formula;
};
