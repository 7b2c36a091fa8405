/*
 * Declares the window that shows a sheet's clock counts and holds the little state its steps
 * share: the chosen sub-table and whether rows have been loaded.
 */
#pragma once
#include "core/ui/ConditionBox.h"
#include "core/ui/FunctionWindow.h"
#include "core/ui/Progress.h"

#include <memory>

class QComboBox;
class QProgressBar;
class QPushButton;
class QTreeWidget;
class QTreeWidgetItem;

// The clock-count rows of one sheet (FormParam, named FormParam2) by sub-table; counts a sub-table
// into the technicians' clock totals or takes its count back.
class frmEmp_SZS_List : public FunctionWindow {
    Q_OBJECT
public:
    explicit frmEmp_SZS_List(QWidget *parent = nullptr);

    void loadClockTree();
    void nodeClick(QTreeWidgetItem *node);
    void countClicked();
    void undoClicked();

    int selectedSubTable() const { return m_subId; }
    bool listOpen() const { return m_open; }
    DataGrid *grid() const { return m_grid; }
    QTreeWidget *tree() const { return m_tree; }
    // The conversion to QComboBox needs the full ConditionBox class, hence its header is included
    // here.
    QComboBox *empBox() const { return m_emp; }
    QPushButton *filterButton() const { return m_filter; }
    QProgressBar *progressBar() const { return m_bar; }

private:
    int sheet() const;
    void loadClockCountRows();
    void filterClockCountRows();
    void showClockCountSum();
    void reload();
    void print();

    DataGrid *m_grid = nullptr;
    QTreeWidget *m_tree = nullptr;
    ConditionBox *m_emp = nullptr;
    QPushButton *m_filter = nullptr;
    // Taken from m_progress, which must be set first.
    QProgressBar *m_bar = nullptr;
    std::unique_ptr<Progress> m_progress;
    // 0 means the root, that is all sub-tables; countClicked and undoClicked refuse it.
    int m_subId = 0;
    // Turns true after the first successful load and stays so.
    bool m_open = false;
};
