#pragma once
#include "OrderQuery.h"

#include "core/ui/FunctionWindow.h"

class QComboBox;
class QDateTimeEdit;
class QLabel;
class QLineEdit;
class QRadioButton;
class QTreeWidget;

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
    QTreeWidget *tree() const { return m_tree; }
    QDateTimeEdit *periodPicker(int i) const { return m_period[i]; }
    QComboBox *departmentBox() const { return m_department; }
    QComboBox *itemBox() const { return m_item; }
    QComboBox *kindBox() const { return m_kind; }
    QComboBox *roomBox() const { return m_room; }
    QLineEdit *handBox() const { return m_hand; }
    QLineEdit *empBox() const { return m_emp; }
    QRadioButton *option(int i) const { return m_options[i]; }
    QLabel *totalsLabel() const { return m_totals; }
    int groupMode() const { return m_groupMode; }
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
    void showCheckout();
    void changeOrder();
    void printGrid();
    void printOrderReport();
    void setGroupMode(int option);

    SqlPiece m_preset;
    bool m_firstActivation = true;
    int m_groupMode = 0;
    OrderQuery::Rendered m_query;
    QString m_nodeFormula;
    QStringList m_itemIds;      // behind the item list's entries, entry 1 first
    QVariantList m_kindTypes;   // behind the clock-kind list's entries

    QDateTimeEdit *m_period[2];
    QComboBox *m_department;
    QComboBox *m_item;
    QComboBox *m_kind;
    QComboBox *m_room;
    QLineEdit *m_hand;
    QLineEdit *m_emp;
    QRadioButton *m_options[OrderQuery::kGroupOptions];
    QTreeWidget *m_tree;
    DataGrid *m_grid;
    QLabel *m_totals;
};
