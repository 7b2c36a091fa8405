/*
 * Lists the clock-count rows of one sheet, with a tree of sub-tables to choose from and a
 * technician box to narrow them. The first tree click loads the sheet's rows into the grid; later
 * clicks and the filter button only refilter those rows and ask the database for a new sum. The
 * chosen sub-table is kept in m_subId, where 0 stands for the whole sheet, and counting or undoing
 * needs one real sub-table. Both hand the work to the Commission functions, then reload the rows
 * so that grid, filter and footer agree again.
 */
#include "frmEmp_SZS_List.h"
#include "core/data/CatalogueCodes.h"
#include "core/data/MoneyRange.h"
#include "SubTableTree.h"

#include "ClockTotals.h"

#include "core/data/Database.h"
#include "core/data/DbError.h"
#include "core/data/Globals.h"
#include "core/data/Money.h"
#include "core/report/GridPrintPreview.h"
#include "core/ui/ConditionBox.h"
#include "core/ui/Windows.h"

#include <QApplication>
#include <QComboBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QStyle>
#include <QTreeWidget>

using namespace Qt::StringLiterals;

namespace {
// As the technician condition this text means no restriction, just like an empty box; the grid
// filter and the sum both test for it.
const QString SzsListAll = u"(全部)"_s;
// Handed to fillSubTableTree as the root's key and compared in nodeClick with the clicked node's
// user data, so both places must use the same text.
const QString SzsListRoot = u"root"_s;
}

frmEmp_SZS_List::frmEmp_SZS_List(QWidget *parent) : FunctionWindow(QString(), parent)
{
    setObjectName(u"frmEmp_SZS_List"_s);
    addTool(u"sum"_s, u"统计钟数"_s, [this] { countClicked(); });
    addTool(u"Back_Sum"_s, u"撤消统计钟数"_s, [this] { undoClicked(); });
    addTool(u"QueryShangZhong"_s, u"总钟数查询"_s, [this] { Windows::open(u"frmEmp_SZS"_s, Windows::Modal, this); });
    addTool(u"print"_s, u"打印报表"_s, [this] { print(); });
    addTool(u"exit"_s, u"退出"_s, [this] { close(); });

    m_progress = Progress::barIn(body(), this);
    m_bar = m_progress->bar();

    auto *row = new QHBoxLayout;
    m_tree = new QTreeWidget(this);
    m_tree->setHeaderHidden(true);
    m_tree->setRootIsDecorated(false);
    m_tree->setAccessibleName(u"子表"_s);
    m_tree->setFixedWidth(200);
    connect(m_tree, &QTreeWidget::itemClicked, this, [this](QTreeWidgetItem *it) { nodeClick(it); });
    row->addWidget(m_tree);
    auto *right = new QVBoxLayout;
    auto *filters = new QHBoxLayout;
    auto *label = new QLabel(u"技师号"_s, this);
    m_emp = new ConditionBox(true, this);
    m_emp->setAccessibleName(label->text());
    m_emp->setMinimumWidth(100);
    label->setBuddy(m_emp);
    m_filter = new QPushButton(u"筛 选"_s, this);
    m_filter->setAccessibleName(m_filter->text());
    connect(m_filter, &QPushButton::clicked, this, [this] {
        // Until a node has been clicked there is no recordset to filter, so the button does
        // nothing.
        if (!m_open)
            return;
        filterClockCountRows();
        showClockCountSum();
    });
    filters->addWidget(label);
    filters->addWidget(m_emp);
    filters->addWidget(m_filter);
    filters->addStretch(1);
    right->addLayout(filters);
    m_grid = new DataGrid(this);
    right->addWidget(m_grid, 1);
    row->addLayout(right, 1);
    body()->addLayout(row, 1);

    m_grid->setColumns({
        GridColumn(u"子表名"_s, u"ItemName"_s).locked(),
        GridColumn(u"工号"_s, u"EmpCode"_s).locked(),
        GridColumn(u"数量"_s, u"ItemNum"_s).locked().footer(u"0"_s),
        GridColumn(u"操作员"_s, u"UserCode"_s).locked(),
        GridColumn(u"操作时间"_s, u"ModiTime"_s).dateTime().locked(),
    });
    m_grid->setReadOnly(true);
    m_grid->setFootersVisible(true);
    m_grid->setCaption(u"汇总表"_s);
    m_grid->onHeaderClick([this](int column) { m_grid->toggleSort(column); });
    setRecordCounter(m_grid);

    setWindowTitle(g().FormParam2.toString() + u" 技师上钟数"_s);
    // Comes last because it fills m_tree, which must already exist.
    loadClockTree();
}

// Read from the global form parameter at every call and not cached, so FormParam must keep this
// sheet's number while the window is in use.
int frmEmp_SZS_List::sheet() const
{
    return g().FormParam.toInt();
}

void frmEmp_SZS_List::loadClockTree()
{
    try {
        fillSubTableTree(m_tree, u"所有子表明细"_s, SzsListRoot, sheet());
    } catch (const DbError &e) {
        errorBox(u"读取子表出错"_s, e.text());
    }
    // Whatever was chosen before no longer counts; counting and undoing are refused until a
    // sub-table is clicked.
    m_subId = 0;
}

// Sets the chosen sub-table first, because the filter and the sum below both read m_subId.
void frmEmp_SZS_List::nodeClick(QTreeWidgetItem *node)
{
    if (!node)
        return;
    const bool isRoot = node->data(0, Qt::UserRole).toString() == SzsListRoot;
    m_subId = isRoot ? 0 : node->data(0, Qt::UserRole).toInt();
    // Under the root, rows of several sub-tables stand together and need the name column; under
    // one sub-table it would repeat the same name.
    m_grid->setColumnVisible(u"子表名"_s, isRoot);
    m_grid->setCaption(node->text(0) + u" 技师上钟总数表"_s);
    try {
        if (!m_open)
            loadClockCountRows();
        filterClockCountRows();
        showClockCountSum();
    } catch (const DbError &e) {
        errorBox(u"读取上钟数出错"_s, e.text());
    }
}

// Fetches the whole sheet whatever node is chosen; the narrowing is left to filterClockCountRows,
// so changing nodes needs no new row query. A DbError passes to the caller, which reports it.
void frmEmp_SZS_List::loadClockCountRows()
{
    Recordset rs = DBConn().query(u"select Emp_ShangZhongShu_List.*, EmpGongZi_Bills.ItemName from Emp_ShangZhongShu_List "
                                  "inner join EmpGongZi_Bills on Emp_ShangZhongShu_List.Sub_SourceID = EmpGongZi_Bills.ID "
                                  "where Bill_SourceID=?"_s,
                                  {sheet()});
    rs.setSort(u"EmpCode"_s);
    m_grid->setRecordset(rs);
    // Set only after the query has succeeded, so after a failed load the next node click tries
    // again.
    m_open = true;
    // and the technicians the sheet's counts hold that the catalogue no longer has
    CatalogueCodes::Offer technicians{u"Employee"_s, u"EmpCode"_s, {}, DBConn().dialect().blank(u"EmpCode"_s) + u"<>''"_s};
    technicians.held = {u"SELECT DISTINCT EmpCode AS k FROM Emp_ShangZhongShu_List WHERE Bill_SourceID=?"_s};
    technicians.heldParams = {sheet()};
    m_emp->fillOffered(technicians);
}

// Builds the recordset criteria from the conditions that apply. Sub-table 7 and technician A1 give
// "Sub_SourceID=7 and EmpCode='A1'"; with neither, the text is empty and the filter is removed.
void frmEmp_SZS_List::filterClockCountRows()
{
    QStringList parts;
    if (m_subId != 0)
        parts << u"Sub_SourceID="_s + QString::number(m_subId);
    const QString emp = m_emp->currentText();
    // The code goes into the criteria as a quoted text, so a quote inside it is doubled: A'1
    // becomes 'A''1'.
    if (!emp.isEmpty() && emp != SzsListAll)
        parts << u"EmpCode='"_s + QString(emp).replace(u"'"_s, u"''"_s) + u"'"_s;
    m_grid->recordset().setFilter(parts.join(u" and "_s));
    m_grid->refresh();
}

// Sums in the database rather than over the grid rows. Its conditions must stay the same as those
// of filterClockCountRows, or the footer would no longer match the rows shown.
void frmEmp_SZS_List::showClockCountSum()
{
    QString sql = u"select sum(ItemNum) from Emp_ShangZhongShu_List where Bill_SourceID=?"_s;
    QVariantList params{sheet()};
    if (m_subId != 0) {
        // Each added condition brings its own placeholder, so its value must be appended in the
        // same order.
        sql += u" and Sub_SourceID=?"_s;
        params << m_subId;
    }
    const QString emp = m_emp->currentText();
    if (!emp.isEmpty() && emp != SzsListAll) {
        sql += u" and EmpCode=?"_s;
        params << emp;
    }
    m_grid->setFooter(u"数量"_s, MoneyRange::shown(DBConn().scalar(sql, params), u"数量合计"_s, &Money::plainText));
}

// Queries anew even when the list is already open, then puts back the filter and the sum, which
// depend on the new recordset.
void frmEmp_SZS_List::reload()
{
    try {
        loadClockCountRows();
        filterClockCountRows();
        showClockCountSum();
    } catch (const DbError &e) {
        errorBox(u"读取上钟数出错"_s, e.text());
    }
}

void frmEmp_SZS_List::countClicked()
{
    if (m_subId == 0) {
        info(u"请选择任一子表后才可以统计总钟数"_s);
        return;
    }
    if (!ask(u"是否统计该子表的技师上钟数（此统计结果将会加入到技师上钟总数表）？"_s))
        return;
    try {
        Commission::CountSubTableClocks(sheet(), m_subId, m_progress.get());
        info(u"统计完成"_s);
    } catch (const DbError &e) {
        Messages::critical(this, u"未能完成统计操作，原因："_s + e.text(), windowTitle());
    }
    // Runs after a failure too, so the grid shows what the database holds now.
    reload();
}

void frmEmp_SZS_List::undoClicked()
{
    if (m_subId == 0) {
        info(u"请选择任一子表后才可以操作"_s);
        return;
    }
    if (!ask(u"是否撤消统计该子表的技师上钟统计（此操作会将技师上钟总数减少）？"_s))
        return;
    try {
        Commission::UndoSubTableClocks(m_subId, m_progress.get());
    } catch (const DbError &e) {
        Messages::critical(this, u"系统发现错误，未能完成撤消操作。原因："_s + e.text(), windowTitle());
        // A failed undo ends here, leaving the grid and its footer as they were before the
        // attempt.
        return;
    }
    info(u"撤消完成"_s);
    reload();
}

// Prints the grid's view under its current caption, which nodeClick sets from the chosen node.
void frmEmp_SZS_List::print()
{
    GridPrintSettings settings;
    settings.header = m_grid->caption();
    try {
        GridPrintPreview(this, m_grid->view(), settings);
    } catch (const std::exception &e) {
        Messages::critical(this, u"打印时出错，原因："_s + QString::fromUtf8(e.what()), windowTitle());
    }
}
