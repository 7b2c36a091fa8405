#pragma once
#include "core/data/Recordset.h"
#include "core/ui/ConditionBox.h"
#include "core/ui/FunctionWindow.h"
#include "core/ui/Progress.h"

#include <memory>
#include <optional>

class QCheckBox;
class QComboBox;
class QProgressBar;
class QPushButton;
class QTreeWidget;
class QTreeWidgetItem;

// One commission sheet (FormParam, named FormParam2): its sub-tables in a tree, its commission
// rows narrowed by sub-table and four filters, the sums of what is stored, single-row edits.
class frmEmpGongZi_List : public FunctionWindow {
    Q_OBJECT
public:
    explicit frmEmpGongZi_List(QWidget *parent = nullptr);

    // the tree node's picture, kept in this role: "root", "open" or "locked"
    static constexpr int PictureRole = Qt::UserRole + 1;

    void loadSubTableTree();
    void nodeClick(QTreeWidgetItem *node);
    // every commission row of the sheet, or of one sub-table (the others read when a node asks for
    // them), sorted; the technician and item boxes back on "(全部)". `rows`: those rows already read.
    void loadSubTableRows(int subTableId = 0, std::optional<Recordset> rows = {});
    // the rows of the sheet, or of one sub-table, as the database holds them
    Recordset readSubTableRows(int subTableId) const;
    void buildRowFilter(int subTableId);
    // the footer's sums of the rows the conditions take: added up by the database, or from the rows just
    // read where they are all of them
    void showRowSums(bool fromRowsRead = false);
    bool isSubTableLocked() const;

    int sheetKind() const { return m_sheetKind; }
    int selectedSubTable() const { return m_subId; }
    bool rowsLoaded() const { return m_loadedScope >= 0; }

    DataGrid *grid() const { return m_grid; }
    QTreeWidget *tree() const { return m_tree; }
    QComboBox *filterBox(int index) const { return m_boxes[index]; }
    QPushButton *filterButton() const { return m_filter; }
    QCheckBox *allowEditBox() const { return m_allowEdit; }
    QProgressBar *progressBar() const { return m_bar; }

private:
    int sheet() const;
    static bool counts(const QComboBox *box);
    int chosenClockKind() const;
    // a list of the catalogue's entries and the values the sheet's rows record in `recorded`
    CatalogueCodes::Offer sheetOffer(CatalogueCodes::Offer o, const QString &recorded) const;
    void filterClicked();
    void allowEditChanged(bool ticked);
    bool checkNotLocked(GridCellUpdate &e);
    void afterCellUpdate();
    void editRow();
    void print();
    void openModal(const QString &className);
    // the sub-table keys
    void renameSubTable();
    void deleteSubTable();
    void toggleLock();
    void addRecords();
    void runCommission();
    void reloadRows(bool withSums, std::optional<Recordset> rows = {});
    void holdRowsOf(int subTableId);
    QTreeWidgetItem *selectedNode() const;
    static QString nodeText(const QString &name, const QVariant &start, const QVariant &end);

    DataGrid *m_grid = nullptr;
    QTreeWidget *m_tree = nullptr;
    QComboBox *m_boxes[4] = {nullptr, nullptr, nullptr, nullptr};
    ConditionBox *m_offered[3] = {nullptr, nullptr, nullptr};   // the technician's, the item's and the clock kind's
    QPushButton *m_filter = nullptr;
    QCheckBox *m_allowEdit = nullptr;
    QProgressBar *m_bar = nullptr;
    int m_sheetKind = 0;
    int m_subId = 0;
    int m_nodeIndex = -1;
    int m_loadedScope = -1;   // the rows held: none (-1), the whole sheet (0) or one sub-table
    // the technicians and items the sheet's sub-tables other than m_othersOf hold
    QStringList m_others[2];
    int m_othersOf = -1;
    std::unique_ptr<Progress> m_progress;
};
