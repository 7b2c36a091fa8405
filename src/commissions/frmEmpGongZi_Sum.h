#pragma once
#include "CommissionSummary.h"

#include "core/ui/ConditionBox.h"
#include "core/ui/FunctionWindow.h"
#include "core/ui/Progress.h"

#include <memory>

class QCheckBox;
class QComboBox;
class QListWidget;
class QProgressBar;
class QPushButton;
class QTreeWidget;
class QTreeWidgetItem;

// The commission summary of one sheet (FormParam, named FormParam2): per sub-table and over all
// sub-tables, corrected by hand where needed, and its three prints.
class frmEmpGongZi_Sum : public FunctionWindow {
    Q_OBJECT
public:
    explicit frmEmpGongZi_Sum(QWidget *parent = nullptr);

    // the boxes in the order they stand: 部门, 技师, 项目
    enum Box { DepartBox, EmpBox, ItemBox };

    void loadSummaryTree();
    void nodeClick(QTreeWidgetItem *node);
    void runSummary();
    void print(Commission::SummaryPrint kind);
    // what the prints cover as the window stands
    Commission::SummaryPrintScope printScope() const;
    QString reportTitle(Commission::SummaryPrint kind) const;

    int selectedSubTable() const { return m_subId; }
    DataGrid *grid() const { return m_grid; }
    QTreeWidget *tree() const { return m_tree; }
    QComboBox *box(Box b) const { return m_boxes[b]; }
    QPushButton *filterButton() const { return m_filter; }
    QCheckBox *allowEditBox() const { return m_allowEdit; }
    QCheckBox *amountsBox() const { return m_amounts; }
    QCheckBox *itemChoiceBox() const { return m_itemChoice; }
    QListWidget *itemList() const { return m_items; }
    QWidget *itemPanel() const { return m_itemPanel; }
    QProgressBar *progressBar() const { return m_bar; }

private:
    int sheet() const;
    QString boxText(Box b) const;
    void loadSummaryRows();
    void filterSummaryRows();
    void showSummarySums();
    void itemChoiceToggled(bool on);
    void beforeCellUpdate(GridCellUpdate &e);
    void afterCellUpdate(const GridCellUpdate &e);
    void printTable();

    DataGrid *m_grid = nullptr;
    QTreeWidget *m_tree = nullptr;
    ConditionBox *m_boxes[3] = {nullptr, nullptr, nullptr};
    QPushButton *m_filter = nullptr;
    QCheckBox *m_allowEdit = nullptr;
    QCheckBox *m_amounts = nullptr;
    QCheckBox *m_itemChoice = nullptr;
    QWidget *m_itemPanel = nullptr;
    QListWidget *m_items = nullptr;
    QProgressBar *m_bar = nullptr;
    std::unique_ptr<Progress> m_progress;
    QTreeWidgetItem *m_marked = nullptr;   // the node marked at opening
    int m_subId = 0;
    int m_nodeIndex = -1;
    bool m_loaded = false;
};
