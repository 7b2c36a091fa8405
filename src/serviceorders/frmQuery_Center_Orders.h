/*
 * Declares a window that shows one order query both as a grid and as a tree of groups. The query's
 * text and parameters, panel formula and print title are all read from m_query, so the getters for
 * them describe the same rendered query. A preset condition comes in through the ShowOrderSQL
 * property and is kept in m_preset. The control getters hand out the window's own pointers, not
 * copies.
 */
#pragma once
#include "OrderQuery.h"
#include "OrderTree.h"

#include "core/ui/FunctionWindow.h"

#include <QHash>

class ConditionBox;
class QDateTimeEdit;
class QLabel;
class QLineEdit;
class QRadioButton;
class GroupingTree;
class QTreeWidgetItem;

// The service orders as entered, for a period or a preset condition, with their status; opens the
// checkout of a settled order and the correction of one that no cashier holds, prints and exports.
class frmQuery_Center_Orders : public FunctionWindow {
    Q_OBJECT
    Q_PROPERTY(SqlPiece ShowOrderSQL READ showOrderSql WRITE setShowOrderSql)
public:
    explicit frmQuery_Center_Orders(QWidget *parent = nullptr);

    SqlPiece showOrderSql() const { return m_preset; }
    void setShowOrderSql(const SqlPiece &preset);

    void RunOrderQuery();

    DataGrid *grid() const { return m_grid; }
    GroupingTree *tree() const { return m_tree; }
    // i must be 0 or 1, the two entries of m_period.
    QDateTimeEdit *periodPicker(int i) const { return m_period[i]; }
    ConditionBox *departmentBox() const { return m_department; }
    ConditionBox *itemBox() const { return m_item; }
    ConditionBox *kindBox() const { return m_kind; }
    ConditionBox *roomBox() const { return m_room; }
    QLineEdit *handBox() const { return m_hand; }
    QLineEdit *empBox() const { return m_emp; }
    // i runs from 0 to OrderQuery::kGroupOptions - 1, the size of m_options.
    QRadioButton *option(int i) const { return m_options[i]; }
    QLabel *totalsLabel() const { return m_totals; }
    int groupMode() const { return m_groupMode; }
    // Use it together with orderFromWhereParams: both come from the same SqlPiece, and the text
    // without its parameters is not a complete condition.
    QString orderFromWhere() const { return m_query.fromWhere.text; }
    QVariantList orderFromWhereParams() const { return m_query.fromWhere.params; }
    QString panelFormula() const { return m_query.panelFormula; }
    QString nodeFormula() const { return m_nodeFormula; }
    QString printTitle() const { return m_query.printTitle; }

protected:
    void showEvent(QShowEvent *e) override;

private:
    OrderQuery::Panel panel() const;
    void fillLists();
    void setupColumns();
    void rowChanged();
    void changeOrder();
    void printGrid();
    void printOrderReport();
    void setGroupMode(int option);
    void buildTree();
    void nodeChosen(QTreeWidgetItem *node);
    void showTotals();

    SqlPiece m_preset;
    bool m_firstActivation = true;
    int m_groupMode = 0;
    OrderQuery::Rendered m_query;
    QString m_nodeFormula;
    // The tree passes a QTreeWidgetItem to nodeChosen, while the node data is held here.
    QHash<QString, OrderTree::Node> m_nodes;   // by key
    OrderTree::Rule m_rule;                      // of the clicked node

    QDateTimeEdit *m_period[2];
    ConditionBox *m_department;
    ConditionBox *m_item;
    ConditionBox *m_kind;
    ConditionBox *m_room;
    QLineEdit *m_hand;
    QLineEdit *m_emp;
    QRadioButton *m_options[OrderQuery::kGroupOptions];
    GroupingTree *m_tree;
    DataGrid *m_grid;
    QLabel *m_totals;
};
