#pragma once
#include "core/data/QueryConditions.h"
#include "core/ui/ConditionBox.h"
#include "core/ui/FunctionWindow.h"

class GroupingTree;
class QDateTimeEdit;
class QLabel;
class QLineEdit;
class QListWidget;
class QPushButton;
class QRadioButton;

// The hand tags issued, settled, left with and taken back in a period, grouped in a tree by
// registration number, tag or state, counted per tag type, printed and exported.
class frmHandSR_List : public FunctionWindow {
    Q_OBJECT
public:
    explicit frmHandSR_List(QWidget *parent = nullptr);

    DataGrid *grid() const { return m_grid; }
    GroupingTree *tree() const { return m_tree; }
    QDateTimeEdit *picker(int i) const { return m_picker[i]; }
    QRadioButton *timeOption(int i) const { return m_time[i]; }
    QRadioButton *groupOption(int i) const { return m_group[i]; }
    ConditionBox *stateBox() const { return m_state; }
    QLineEdit *typeText() const { return m_typeText; }
    QPushButton *typeButton() const { return m_typeButton; }
    QListWidget *typeList() const { return m_types; }
    QLabel *countsPanel() const { return m_counts; }
    QString reportCondition() const { return m_formula; }
    QString nodePiece() const { return m_nodePiece; }

    // the query with the panel's conditions: list, tree and counts
    void QueryList();
    // what the window does when it becomes the active window
    void activated();

protected:
    void changeEvent(QEvent *e) override;
    void showEvent(QShowEvent *e) override;
    bool eventFilter(QObject *o, QEvent *e) override;

private:
    void buildTree();
    void showCounts(const QueryCondition &extra);
    void nodeChosen(const std::optional<QVariant> &value);
    void openTypeList();
    void printList();

    QDateTimeEdit *m_picker[2];
    QRadioButton *m_time[4], *m_group[3];
    ConditionBox *m_state;
    QLineEdit *m_typeText;
    QPushButton *m_typeButton;
    QListWidget *m_types;
    GroupingTree *m_tree;
    DataGrid *m_grid;
    QLabel *m_counts;
    QStringList m_typeCodes;
    int m_groupIndex = 0;
    QString m_nodeText;
    QueryCondition m_where;
    QString m_formula, m_nodePiece;
    QString m_start, m_end;
    bool m_shown = false;
};
