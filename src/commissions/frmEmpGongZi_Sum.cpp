/*
 * Shows, builds, corrects and prints the summary rows that EmpGongZi_Sum holds for the sheet in
 * FormParam. The grid holds the sheet's rows as a whole; a click on a tree node sets m_subId and
 * narrows them with a filter, without reading them again. The footer sums are queried from the
 * database, and they and the reports take the current choice from printScope(). After a summary
 * run the rows are loaded, filtered and summed again, in that order. m_loaded tells whether rows
 * have been read yet.
 */
#include "frmEmpGongZi_Sum.h"
#include "core/data/CatalogueCodes.h"
#include "core/data/MoneyRange.h"
#include "SubTableTree.h"

#include "core/ui/ConditionBox.h"
#include "core/ui/FlowLayout.h"
#include "core/ui/TreeUtil.h"
#include "core/data/Database.h"
#include "core/data/DbError.h"
#include "core/data/Globals.h"
#include "core/data/Money.h"
#include "core/data/NumberRule.h"
#include "core/data/Staging.h"
#include "core/report/GridPrintPreview.h"
#include "core/report/ReportEngine.h"

#include <QSplitter>
#include <QApplication>
#include <QCheckBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QListWidget>
#include <QProgressBar>
#include <QPushButton>
#include <QStyle>
#include <QTreeWidget>

using namespace Qt::StringLiterals;
using namespace Commission;

namespace {
// Kept in the root node's user role, where the sub-table nodes have their id; nodeClick() tells
// them apart by it.
const QString SumRoot = u"root"_s;
}

frmEmpGongZi_Sum::frmEmpGongZi_Sum(QWidget *parent) : FunctionWindow(QString(), parent)
{
    setObjectName(u"frmEmpGongZi_Sum"_s);
    setOwnerSize();
    addTool(u"sum"_s, u"汇总统计"_s, [this] { runSummary(); });
    addTool(u"PrintItem"_s, u"打印项目报表"_s, [this] { print(SummaryPrint::Items); });
    addTool(u"PrintNum"_s, u"打印钟数报表"_s, [this] { print(SummaryPrint::Clocks); });
    addTool(u"SumItem"_s, u"项目汇总报表"_s, [this] { print(SummaryPrint::ByItem); });
    addTool(u"PrintTable"_s, u"打印表格内容"_s, [this] { printTable(); });
    addTool(u"exit"_s, u"退出"_s, [this] { close(); });

    m_progress = Progress::barIn(body(), this);
    m_bar = m_progress->bar();

    m_tree = new QTreeWidget(this);
    m_tree->setHeaderHidden(true);
    m_tree->setRootIsDecorated(false);
    m_tree->setAccessibleName(u"子表"_s);
    connect(m_tree, &QTreeWidget::itemClicked, this, [this](QTreeWidgetItem *it) { nodeClick(it); });
    auto *right = new QVBoxLayout;
    auto *filterRow = new QWidget(this);
    auto *filters = new FlowLayout(filterRow);   // wraps where the window is narrow
    filters->setContentsMargins(0, 0, 0, 0);
    const char *labels[] = {"部门", "技师", "项目"};
    for (int i = 0; i < 3; ++i) {
        auto *label = new QLabel(QString::fromUtf8(labels[i]), this);
        m_boxes[i] = new ConditionBox(true, this);
        m_boxes[i]->setAccessibleName(label->text());
        m_boxes[i]->setMinimumWidth(100);
        label->setBuddy(m_boxes[i]);
        filters->addGroup({label, m_boxes[i]});
    }
    m_filter = new QPushButton(u"筛 选"_s, this);
    m_filter->setAccessibleName(m_filter->text());
    connect(m_filter, &QPushButton::clicked, this, [this] {
        // Until the rows have been read there is nothing to filter, so the button does nothing.
        if (!m_loaded)
            return;
        filterSummaryRows();
        showSummarySums();
    });
    filters->addWidget(m_filter);
    m_allowEdit = new QCheckBox(u"允许修改"_s, this);
    m_allowEdit->setAccessibleName(m_allowEdit->text());
    // toggled is also raised when code changes the box, so nodeClick() locks the grid again just
    // by unticking it.
    connect(m_allowEdit, &QCheckBox::toggled, this, [this](bool on) { m_grid->setAllowChange(on); });
    filters->addWidget(m_allowEdit);
    m_amounts = new QCheckBox(u"打印时列出提成金额"_s, this);
    m_amounts->setAccessibleName(m_amounts->text());
    m_amounts->setChecked(true);
    m_itemChoice = new QCheckBox(u"筛选项目打印"_s, this);
    m_itemChoice->setAccessibleName(m_itemChoice->text());
    connect(m_itemChoice, &QCheckBox::toggled, this, [this](bool on) { itemChoiceToggled(on); });
    filters->addWidget(m_amounts);
    filters->addWidget(m_itemChoice);
    right->addWidget(filterRow);

    m_itemPanel = new QWidget(this);
    auto *panel = new QHBoxLayout(m_itemPanel);
    panel->setContentsMargins(0, 0, 0, 0);
    panel->addStretch(1);
    panel->addWidget(new QLabel(u"筛选项目打印"_s, m_itemPanel));
    m_items = new QListWidget(m_itemPanel);
    m_items->setSelectionMode(QAbstractItemView::MultiSelection);
    m_items->setAccessibleName(u"打印项目"_s);
    m_items->setMaximumHeight(120);
    panel->addWidget(m_items);
    m_itemPanel->hide();
    right->addWidget(m_itemPanel);

    m_grid = new DataGrid(this);
    right->addWidget(m_grid, 1);
    body()->addWidget(TreeBeside(this, m_tree, right, 200), 1);
    // The captions serve as keys too: the footers and the edit handlers look columns up by them,
    // so a caption changed here has to be changed there as well.
    m_grid->setColumns({
        GridColumn(u"工号"_s, u"EmpCode"_s),
        GridColumn(u"姓名"_s, u"EmpName"_s),
        GridColumn(u"项目"_s, u"ItemName"_s).footer(u"合计数："_s),
        GridColumn(u"数量"_s, u"ItemNum"_s).footer(u"0"_s),
        GridColumn(u"单价"_s, u"ItemPrice"_s),
        GridColumn(u"金额"_s, u"ItemMoney"_s).footer(u"0"_s),
        GridColumn(u"部门"_s, u"Depart_Name"_s),
        GridColumn(u"操作员"_s, u"UserCode"_s).locked(),
        GridColumn(u"操作时间"_s, u"ModiTime"_s).dateTime().locked(),
    });
    m_grid->setFootersVisible(true);
    m_grid->setAllowAdd(false);
    m_grid->setAllowDelete(false);
    // Matches the unticked box above, which raises no signal of its own at the start.
    m_grid->setAllowChange(false);
    m_grid->onHeaderClick([this](int column) { m_grid->toggleSort(column); });
    m_grid->onBeforeCellUpdate([this](GridCellUpdate &e) { beforeCellUpdate(e); });
    m_grid->onAfterCellUpdate([this](GridCellUpdate &e) { afterCellUpdate(e); });
    setRecordCounter(m_grid);

    setWindowTitle(g().FormParam2.toString() + u" 技师提成汇总表"_s);
    // Comes before the rows because it sets m_marked, the node opened at the end of the
    // constructor.
    loadSummaryTree();
    for (ConditionBox *b : m_boxes)
        b->clearToAll();
    try {
        Database &db = DBConn();
        // the catalogue's, and what the sheet's rows record that the catalogue no longer has (a
        // technician gone, an item no longer paid commission, a department renamed)
        const auto list = [&](const QString &table, const QString &column, const QString &where, const QString &recorded) {
            // `where` is put directly in front of the blank test, so a condition passed in has to
            // end in AND, as the one for the items does.
            CatalogueCodes::Offer o{table, column, {}, where + db.dialect().blank(column) + u"<>''"_s};
            o.held = {u"SELECT DISTINCT %1 AS k FROM EmpGongZi_Sum WHERE Bill_SourceID=?"_s.arg(recorded)};
            o.heldParams = {sheet()};
            return o;
        };
        const std::pair<Box, CatalogueCodes::Offer> lists[] = {
            {EmpBox, list(u"Employee"_s, u"EmpCode"_s, QString(), u"EmpCode"_s)},
            {ItemBox, list(u"Prices"_s, u"PriceName"_s, u"COALESCE(TcEnable,0)<>0 AND EmpSumPrice>0 AND "_s, u"ItemName"_s)},
            {DepartBox, list(u"Employee"_s, u"Depart_Name"_s, QString(), u"Depart_Name"_s)}};
        for (const auto &[b, offer] : lists)
            m_boxes[b]->fillOffered(offer);
        loadSummaryRows();
    } catch (const DbError &e) {
        errorBox(u"读取汇总表出错"_s, e.text());
    }
    // the node drawn as marked is the scope shown, summed, run and printed
    if (m_marked && m_loaded)
        nodeClick(m_marked);
}

// Read anew at each call, so FormParam has to go on naming this sheet for as long as the window is
// in use.
int frmEmpGongZi_Sum::sheet() const
{
    return g().FormParam.toInt();
}

// An empty text means that the box sets no condition.
QString frmEmpGongZi_Sum::boxText(Box b) const
{
    return m_boxes[b]->code();
}

void frmEmpGongZi_Sum::loadSummaryTree()
{
    try {
        fillSubTableTree(m_tree, u"所有子表汇总表"_s, SumRoot, sheet());
    } catch (const DbError &e) {
        errorBox(u"读取子表出错"_s, e.text());
    }
    // The choice is dropped along with the old nodes, so neither m_subId nor m_marked refers to
    // one that has been replaced.
    m_subId = 0;
    m_marked = nullptr;
    // the sheet's summary is marked where there are sub-tables to choose from
    if (m_tree->topLevelItemCount() > 1) {
        m_marked = m_tree->topLevelItem(0);
        m_tree->setCurrentItem(m_marked);
    }
}

void frmEmpGongZi_Sum::loadSummaryRows()
{
    // OID turns a null Sub_SourceID, as on the rows of the sheet's own summary, into 0. The filter
    // can then compare it with m_subId as a plain number.
    Recordset rs = DBConn().queryEditable(u"select *, case when Sub_SourceID is null then 0 else Sub_SourceID end as OID "
                                          "from EmpGongZi_Sum where Bill_SourceID=?"_s,
                                          u"EmpGongZi_Sum"_s, u"ID"_s, {sheet()});
    rs.setSort(u"EmpCode,ItemName"_s);
    m_grid->setRecordset(rs);
    m_loaded = true;
    // The technician and item boxes go back to their first entry with each load. The department
    // box keeps its choice, which takes effect again with the next filterSummaryRows().
    m_boxes[EmpBox]->setCurrentIndex(0);
    m_boxes[ItemBox]->setCurrentIndex(0);
}

void frmEmpGongZi_Sum::filterSummaryRows()
{
    // Sub-table 7 of sheet 3 with technician A01 gives OID=7 and Bill_SourceID=3 and
    // EmpCode='A01'.
    QStringList parts{u"OID="_s + QString::number(m_subId), u"Bill_SourceID="_s + QString::number(sheet())};
    const std::pair<Box, QString> boxes[] = {{EmpBox, u"EmpCode"_s}, {ItemBox, u"ItemName"_s}, {DepartBox, u"Depart_Name"_s}};
    // Quotes inside a value are doubled so that it stays one literal: a'b becomes 'a''b'.
    // boxText() returns a copy, so the box itself is not changed.
    for (const auto &[b, field] : boxes)
        if (!boxText(b).isEmpty())
            parts << field + u"='"_s + boxText(b).replace(u"'"_s, u"''"_s) + u"'"_s;
    m_grid->recordset().setFilter(parts.join(u" and "_s));
    m_grid->refresh();
}

// Gathers the choice on screen into one value, so that the footer sums and the reports start from
// the same node and boxes.
SummaryPrintScope frmEmpGongZi_Sum::printScope() const
{
    SummaryPrintScope s;
    s.sheetId = sheet();
    s.subTableId = m_subId;
    s.emp = boxText(EmpBox);
    s.item = boxText(ItemBox);
    s.depart = boxText(DepartBox);
    s.itemChoice = m_itemChoice->isChecked();
    // The selected names are collected whether or not the item choice is ticked; itemChoice
    // carries the tick beside them.
    for (int i = 0; i < m_items->count(); ++i)
        if (m_items->item(i)->isSelected())
            s.chosenItems << m_items->item(i)->text();
    s.listAmounts = m_amounts->isChecked();
    return s;
}

void frmEmpGongZi_Sum::showSummarySums()
{
    SummaryPrintScope s = printScope();
    QVariantList params;
    Recordset r = DBConn().query(u"select sum(ItemNum), sum(ItemMoney) from EmpGongZi_Sum"_s + summaryCondition(s, params),
                                 params);
    // SQL gives null, not 0, as the sum of no rows, so the footers are set to 0 for it.
    const bool none = r.eof() || r.value(0).isNull();
    m_grid->setFooter(u"数量"_s, none ? u"0"_s : MoneyRange::shown(r.value(0), u"数量合计"_s, &Money::plainText));
    m_grid->setFooter(u"金额"_s, none ? u"0"_s : MoneyRange::shown(r.value(1), u"金额合计"_s, &Money::plainText));
}

// Makes the node the scope for the grid, the sums, the summary run and the reports. It is called
// for the user's clicks and once by the constructor for the marked node.
void frmEmpGongZi_Sum::nodeClick(QTreeWidgetItem *node)
{
    if (!node)
        return;
    m_nodeIndex = m_tree->indexOfTopLevelItem(node);
    // The item list belongs to the node chosen before. Unticking hides it through
    // itemChoiceToggled(), and the next tick fills it for the new node.
    m_itemChoice->setChecked(false);
    // The root's word becomes 0, the value that OID has on the sheet's own summary rows.
    m_subId = node->data(0, Qt::UserRole).toString() == SumRoot ? 0 : node->data(0, Qt::UserRole).toInt();
    m_grid->setCaption(node->text(0) + u" 汇总表"_s);
    try {
        // When the load in the constructor failed, the next click on a node tries again.
        if (!m_loaded)
            loadSummaryRows();
        filterSummaryRows();
        showSummarySums();
    } catch (const DbError &e) {
        errorBox(u"读取汇总表出错"_s, e.text());
    }
    // Editing has to be allowed anew for each node, which also holds when the same node is clicked
    // again.
    m_allowEdit->setChecked(false);
}

void frmEmpGongZi_Sum::runSummary()
{
    // The sheet's own summary has m_subId 0 too, so the node index is what tells it from no choice
    // at all.
    if (m_subId == 0 && m_nodeIndex == -1) {
        info(u"请选择任一子表或所有子表汇总后才可以汇总统计处理"_s);
        return;
    }
    if (!ask(u"是否汇总处理？"_s))
        return;
    int written = 0;
    try {
        written = BuildCommissionSummary(sheet(), m_subId, m_progress.get());
    } catch (const DbError &e) {
        errorBox(u"未能完成汇总处理，原因："_s, e.text());
        return;
    }
    // the sheet's summary adds up the sub-tables' summaries, not their commission rows
    if (written > 0)
        info(u"统计完成"_s);
    else if (m_subId != 0)
        info(u"该子表没有提成记录，没有可汇总的数据！"_s);
    else
        info(u"各子表尚未汇总，没有可汇总的数据！请先对子表进行汇总统计。"_s);
    // The rows are read again even when none were written. The filter has to follow, because the
    // load brings back the whole sheet.
    try {
        loadSummaryRows();
        filterSummaryRows();
        showSummarySums();
    } catch (const DbError &e) {
        errorBox(u"读取汇总表出错"_s, e.text());
    }
}

void frmEmpGongZi_Sum::beforeCellUpdate(GridCellUpdate &e)
{
    // the amount that follows quantity and rate is refused when a money column cannot hold it
    if (e.caption != u"数量"_s && e.caption != u"单价"_s)
        return;
    // The edited cell counts with its new value, the other with the one in the grid: changing the
    // quantity to 3 at a rate of 50 tests 150.
    const QVariant qty = e.caption == u"数量"_s ? e.newValue : m_grid->value(u"数量"_s);
    const QVariant price = e.caption == u"单价"_s ? e.newValue : m_grid->value(u"单价"_s);
    // Without a rate no amount will follow the edit, so there is nothing to test.
    if (price.isNull() || Money::fromNumber(price.toDouble() * qty.toDouble()))
        return;
    info(NumberRule::message(u"金额"_s, {NumberRule::Problem::TooLarge, {}, Money::highest().toText(4)}));
    e.cancel = true;
}

void frmEmpGongZi_Sum::afterCellUpdate(const GridCellUpdate &e)
{
    // the amount follows quantity and rate only when one of them was edited and a rate is there;
    // an edited amount, or an edit of a row without a rate, keeps the amount
    if (e.caption == u"数量"_s || e.caption == u"单价"_s) {
        const QVariant price = m_grid->value(u"单价"_s);
        // A rate that can't be read as an amount is treated like a missing one and leaves the
        // amount as it is.
        const std::optional<Money> rate = price.isNull() ? std::nullopt : Money::fromText(price.toString().trimmed());
        if (rate) {
            // An empty quantity counts as 0, which makes the amount 0 as well.
            const Money qty = Money::fromText(m_grid->value(u"数量"_s).toString().trimmed()).value_or(Money());
            // A rate of 12.5 and a quantity of 3 give 37.5. A product too large to hold was
            // already refused in beforeCellUpdate().
            m_grid->setValue(u"金额"_s, Money::fromNumber(rate->toDouble() * qty.toDouble()).value_or(Money()).toVariant());
        }
    }
    // Comes before writeRow() so that the stamp is stored together with the edit.
    m_grid->operatorStamp();
    // a refused write is shown by the grid
    m_grid->writeRow();
}

// Opens or closes the list from which items can be picked for printing. Ticking fills it anew, so
// an earlier selection is not kept.
void frmEmpGongZi_Sum::itemChoiceToggled(bool on)
{
    if (!on) {
        m_itemPanel->hide();
        return;
    }
    if (m_subId == 0 && m_nodeIndex == -1) {
        info(u"请选择任一子表或所有子表汇总后才可以选择项目筛选!"_s);
        // Raises toggled once more, and this method runs again with false and hides the panel.
        m_itemChoice->setChecked(false);
        return;
    }
    m_items->clear();
    try {
        // Only the sheet and the sub-table are set, so the list does not depend on what the
        // technician, item and department boxes show.
        SummaryPrintScope s;
        s.sheetId = sheet();
        s.subTableId = m_subId;
        QVariantList params;
        Database &db = DBConn();
        // The further test is joined with AND, so summaryCondition() has to supply the WHERE
        // itself, with at least one condition in it.
        for (Recordset r = db.query(db.dialect().blanks(u"select distinct ItemName from EmpGongZi_Sum"_s
                                                        + summaryCondition(s, params)
                                                        + u" and COALESCE(ItemName,'')<>'' order by ItemName"_s),
                                    params);
             !r.eof(); r.moveNext())
            m_items->addItem(r.value(0).toString());
    } catch (const DbError &e) {
        errorBox(u"读取项目出错"_s, e.text());
    }
    // Shown even after a failed read, with whatever names were added up to then.
    m_itemPanel->show();
}

// Joins the sheet's name in FormParam2, the node's text in brackets when a sub-table is chosen,
// and an ending that depends on the report.
QString frmEmpGongZi_Sum::reportTitle(SummaryPrint kind) const
{
    const QString ending = kind == SummaryPrint::ByItem ? u"技师提成项目汇总表"_s : u"技师提成表"_s;
    QString title = g().FormParam2.toString();
    if (m_subId != 0 && m_nodeIndex >= 0 && m_tree->topLevelItem(m_nodeIndex))
        title += u" ("_s + m_tree->topLevelItem(m_nodeIndex)->text(0) + u")"_s;
    return title + u" "_s + ending;
}

void frmEmpGongZi_Sum::print(SummaryPrint kind)
{
    // Indexed by the numeric value of SummaryPrint, so the order of the files has to follow the
    // order of that enum.
    const char *files[] = {"Emp_GongZiSum.rpt", "Emp_GongZiSum_Num.rpt", "Emp_GongZiSum_Item.rpt"};
    int staged = 0;
    try {
        // The rows have to be staged before the report is set up, because its selection formula
        // picks them from the staging. A count of 0 ends the print without opening a report.
        staged = StageSummaryPrint(kind, printScope(), m_progress.get());
    } catch (const DbError &e) {
        errorBox(ReportText::PrintError, e.text());
        return;
    }
    if (staged == 0) {
        info(u"没有找到数据"_s);
        return;
    }
    ReportEngine r;
    r.setTemplate(ReportEngine::templatePath(QString::fromUtf8(files[int(kind)])));
    r.setSelectionFormula(Staging(u"EmpBillSum"_s).selectionFormula());
    r.setFormula(0, u"RTitle='"_s + reportTitle(kind) + u"'"_s);
    printReport(this, r);
    m_bar->hide();
}

// Prints the grid's own view under the window's title, without staged rows or a report template.
void frmEmpGongZi_Sum::printTable()
{
    GridPrintSettings settings;
    settings.header = windowTitle();
    // Catches every std::exception here and not just DbError, so other failures while printing end
    // in a message too.
    try {
        GridPrintPreview(this, m_grid->view(), settings);
    } catch (const std::exception &e) {
        Messages::critical(this, u"打印时出错，原因："_s + QString::fromUtf8(e.what()), windowTitle());
    }
}
