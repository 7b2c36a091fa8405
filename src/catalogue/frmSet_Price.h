#pragma once
#include "core/data/QueryConditions.h"
#include "core/ui/FunctionWindow.h"

class PickListPanel;
class PriorityPanel;
class QComboBox;
class QLineEdit;
class QRadioButton;
class QTreeWidget;
class QTreeWidgetItem;

// The service item window: the catalogue Prices in an editable grid, grouped and filtered by the
// item-type or department tree, the item class and the mnemonic search.
// A reference window: its columns are declared once, the department list comes from a query
// (valuesFrom), each code-list column has its own button handler (onButton), the grid's query is
// one bound QueryCondition, and its two panels lock the window while open (OverlayPanel).
class frmSet_Price : public FunctionWindow {
    Q_OBJECT
public:
    explicit frmSet_Price(QWidget *parent = nullptr);

    // shows the items of the chosen class that meet `cond` (a tree node or the mnemonic search)
    void loadItems(const QueryCondition &cond = QueryCondition());
    void buildTree();
    void loadItemTypes();
    void treeClick(QTreeWidgetItem *node);
    void setGrouping(int index);

    DataGrid *grid() const { return m_grid; }
    QTreeWidget *tree() const { return m_tree; }
    QComboBox *classBox() const { return m_class; }
    QLineEdit *mnemonicBox() const { return m_mnemonic; }
    QRadioButton *groupingButton(int index) const { return m_groupingButtons[index]; }
    PriorityPanel *priorityPanel() const { return m_priority; }
    PickListPanel *listPanel() const { return m_lists; }

protected:
    bool eventFilter(QObject *o, QEvent *e) override;

private:
    void fillMnemonicCodes();
    void beforeCellUpdate(GridCellUpdate &e);
    bool onSavedItem() const;
    void openPriorityPanel();
    void openListPanel(const QString &caption);
    void printPreview();

    DataGrid *m_grid = nullptr;
    QTreeWidget *m_tree = nullptr;
    QComboBox *m_class = nullptr;
    QLineEdit *m_mnemonic = nullptr;
    QRadioButton *m_groupingButtons[2] = {nullptr, nullptr};
    PriorityPanel *m_priority = nullptr;
    PickListPanel *m_lists = nullptr;
    int m_grouping = 0;
};
