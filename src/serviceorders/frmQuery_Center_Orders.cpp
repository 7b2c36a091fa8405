/*
 * Queries service orders by the panel's conditions and shows them in a grid, with a grouping tree,
 * a totals line and a report that follow the chosen node. RunOrderQuery renders the conditions
 * into m_query, fills the grid and then calls buildTree, which needs the grid's new recordset.
 * Choosing a node turns its entry in m_nodes into m_rule, which filters the rows already read, and
 * into m_nodeFormula, which narrows the report. changeOrder applies m_rule again after an edit, so
 * the user stays under the same node.
 */
#include "frmQuery_Center_Orders.h"

#include "OrderLists.h"
#include "OrderWindowParts.h"

#include "core/data/CatalogueCodes.h"
#include "core/data/Database.h"
#include "core/data/DateForm.h"
#include "core/data/DbError.h"
#include "core/data/Globals.h"
#include "core/data/Lookups.h"
#include "core/data/ServerTime.h"
#include "core/data/Settings.h"
#include "core/report/ExportGrid.h"
#include "core/report/GridPrintPreview.h"
#include "core/report/ReportEngine.h"
#include "core/ui/ConditionBox.h"
#include "core/ui/GroupingTree.h"
#include "core/ui/SelectOnFocus.h"
#include "core/ui/Windows.h"

#include <QDateTimeEdit>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QRadioButton>
#include <QStatusBar>

using namespace Qt::StringLiterals;

namespace {
const QString kRightsItem = u"允许在综合查单更改单据的权限ID"_s;

// Doubles single quotes so that the text can stand inside a quoted formula string: A'B becomes
// A''B. The copy is needed because replace changes the string it is called on.
QString quotedFormulaText(const QString &s) { return QString(s).replace(u'\'', u"''"_s); }
}

frmQuery_Center_Orders::frmQuery_Center_Orders(QWidget *parent) : FunctionWindow(OrderQuery::kCaption, parent)
{
    setObjectName(u"frmQuery_Center_Orders"_s);
    addTool(u"view"_s, u"查 询"_s, [this] { RunOrderQuery(); })->setToolTip(u"按照指定条件查找开单情况"_s);
    addTool(u"PayInfo"_s, u"结帐明细"_s, [this] { OrderWindowParts::showSettledCheckout(this, m_grid); });
    addTool(u"Change"_s, u"更 改"_s, [this] { changeOrder(); });
    addTool(u"print"_s, u"打印表格"_s, [this] { printGrid(); })->setToolTip(u"登记当前查询结果列表"_s);
    addTool(u"PrintReport"_s, u"打印报表"_s, [this] { printOrderReport(); });
    addTool(u"ExportFile"_s, u"导 出"_s, [this] { ExportGrid(this, m_grid->view()); });
    addTool(u"Quit"_s, u"退 出"_s, [this] { close(); });

    QWidget *panel = queryPanel();
    panel->setAccessibleName(u"查询条件"_s);
    OrderWindowParts::addPeriodPickers(this, u"时间"_s, m_period);
    m_department = addQueryField(u"项目部门"_s, new ConditionBox(false, panel));
    OrderWindowParts::keepNarrow(m_department);
    // the other conditions on a second line, so that the panel fits a small screen
    auto *second = new QHBoxLayout;
    m_item = new ConditionBox(false, this);
    m_kind = new ConditionBox(false, this);
    m_room = new ConditionBox(true, this);
    m_hand = new QLineEdit(this);
    m_emp = new QLineEdit(this);
    OrderWindowParts::addField(second, u"项目"_s, m_item);
    OrderWindowParts::addField(second, u"上钟类别"_s, m_kind);
    OrderWindowParts::addField(second, u"房间"_s, m_room);
    OrderWindowParts::addField(second, u"手牌"_s, m_hand);
    OrderWindowParts::addField(second, u"技师"_s, m_emp);
    second->addStretch();
    body()->addLayout(second);
    // Enter in either box runs 查 询 (the window's query key)
    for (QLineEdit *box : {m_hand, m_emp})
        selectAllOnFocus(box);
    setRefusalFocus(u"手牌"_s, m_hand);

    auto *options = new QHBoxLayout;
    for (int i = 0; i < OrderQuery::kGroupOptions; ++i) {
        m_options[i] = new QRadioButton(OrderQuery::groupCaption(i), this);
        m_options[i]->setAccessibleName(m_options[i]->text());
        options->addWidget(m_options[i]);
        // Only a user's click starts a query through this connection; setChecked does not emit
        // clicked. The buttons share a parent, so Qt keeps one of them checked at a time.
        connect(m_options[i], &QRadioButton::clicked, this, [this, i] { setGroupMode(i); });
    }
    options->addStretch();
    body()->addLayout(options);
    m_options[0]->setChecked(true);

    auto *row = new QHBoxLayout;
    m_tree = new GroupingTree(this);
    m_tree->setAccessibleName(u"分组"_s);
    m_tree->onNodeChosen([this](QTreeWidgetItem *node) { nodeChosen(node); });
    m_tree->setFixedWidth(200);
    row->addWidget(m_tree);
    m_grid = new DataGrid(this);
    m_grid->view()->setAccessibleName(OrderQuery::kCaption);
    row->addWidget(m_grid, 1);
    body()->addLayout(row, 1);
    setupColumns();
    m_grid->setReadOnly();
    m_grid->onColumnSetup([this] {
        try {
            // One try covers both lists, so a failure on the clock kinds also leaves the operators
            // unset.
            m_grid->setValueItems(u"类别"_s, OrderLists::clockKinds());
            m_grid->setValueItems(u"开单人"_s, OrderLists::operators());
        } catch (const DbError &e) {
            errorBox(QString(), e.text());
        }
    });
    m_grid->onRowChange([this](int) { rowChanged(); });
    // Both indexes are looked up once and captured by value, so setupColumns has to run before
    // this.
    const int diffColumn = m_grid->columnIndex(u"提前下钟时间"_s);
    const int statusColumn = m_grid->columnIndex(u"状态"_s);
    m_grid->onCellStyle([this, diffColumn, statusColumn](int row, int column, GridStyle &s) {
        // A null or non-numeric difference converts to 0 and leaves the cell uncoloured.
        if (column == diffColumn && m_grid->valueAt(row, u"DZ_Diff_Time"_s).toDouble() > 0)
            s.background = QColor(255, 192, 192);
        if (column != statusColumn)
            return;
        const QString status = m_grid->textAt(row, u"BillStatus"_s);
        // The status is matched by its beginning, so any text after the status word does not
        // affect the colour.
        if (status.startsWith(u"下钟"_s))
            s.background = QColor(224, 255, 192);
        else if (status.startsWith(u"结帐"_s))
            s.background = QColor(128, 240, 255);
        else if (status.startsWith(u"锁定"_s))
            s.background = QColor(255, 128, 128);
    });
    setRecordCounter(m_grid, RecordCounter::CurrentPrefix);
    m_totals = new QLabel(this);
    m_totals->setAccessibleName(u"合计"_s);
    statusBar()->addWidget(m_totals, 1);

    fillLists();
    // No rows are loaded yet; rowChanged enables the button once the current row has a positive
    // BillID.
    setToolEnabled(u"PayInfo"_s, false);
    setDesignSize(14175, 9345);
}

void frmQuery_Center_Orders::setupColumns()
{
    m_grid->setColumns({
        GridColumn(u"状态"_s, u"BillStatus"_s),
        GridColumn(u"单号"_s, u"SourceId"_s),
        GridColumn(u"手牌号"_s, u"HandCode"_s),
        GridColumn(u"房间号"_s, u"HouseCode"_s),
        GridColumn(u"技师号"_s, u"EmpCode"_s),
        GridColumn(u"项目"_s, u"PriceName"_s),
        GridColumn(u"数量"_s, u"ItemNum"_s),
        GridColumn(u"类别"_s, u"WorkSele"_s),
        GridColumn(u"开始时间"_s, u"WorkStartTime"_s).dateTime(),
        GridColumn(u"结束时间"_s, u"WorkEndTime"_s).dateTime(),
        GridColumn(u"OrderId"_s, u"OrderId"_s).hidden(),
        GridColumn(u"id"_s, u"id"_s).hidden(),
        GridColumn(u"提前下钟时间"_s, u"DZ_Diff_Time"_s),
        GridColumn(u"减钟备注"_s, u"Cancel_Remark"_s),
        GridColumn(u"备注"_s, u"Odditional_4"_s),
        GridColumn(u"原开单手牌"_s, u"Transfer_OldHandCode"_s),
        GridColumn(u"原开单房间"_s, u"Transfer_OldHouseCode"_s),
        GridColumn(u"开单人"_s, u"UserCode"_s),
        GridColumn(u"首开单时间"_s, u"ModiTime"_s),
        GridColumn(u"操作时间"_s, u"OperateTime"_s),
        GridColumn(u"BillID"_s, u"BillID"_s).hidden(),
    });
}

void frmQuery_Center_Orders::fillLists()
{
    // The lists are filled in sequence inside one try: after a failure the ones already filled
    // stay, the later ones are skipped, and the window still opens.
    try {
        // and what the orders hold where the catalogue no longer has it: a gone item's department the
        // one its checkout lines are booked to
        const Dialect &d = DBConn().dialect();
        m_department->fillOffered({u"Prices"_s, u"Depart_Name"_s, {}, u"Depart_Name IS NOT NULL"_s, {},
                                   {CatalogueCodes::goneItemsBooked(d, u"Center_Orders"_s)}});
        m_room->fillOffered({u"Houses"_s, u"HouseCode"_s, {}, {}, {}, {CatalogueCodes::heldIn(d, u"Center_Orders"_s, u"HouseCode"_s)}});
        CatalogueCodes::Offer items =
            CatalogueCodes::offer(CatalogueCodes::Item, true, {CatalogueCodes::heldIn(d, u"Center_Orders"_s, u"PriceID"_s)});
        // Leaves out catalogue items whose id is an empty string.
        items.where = u"PriceID<>''"_s;
        m_item->fillOffered(items, u" "_s);
        m_kind->fillOffered(
            {u"TimeKind"_s, u"TimeType"_s, u"TimeName"_s, {}, {}, {CatalogueCodes::heldIn(d, u"Center_Orders"_s, u"WorkSele"_s)}, true});
    } catch (const DbError &e) {
        errorBox(QString(), e.text());
    }
}

void frmQuery_Center_Orders::setShowOrderSql(const SqlPiece &preset)
{
    // Only stores the condition; it takes effect with the next RunOrderQuery. A preset with text
    // locks both period pickers, and an empty one unlocks them.
    m_preset = preset;
    for (QDateTimeEdit *picker : m_period)
        picker->setEnabled(preset.text.isEmpty());
}

void frmQuery_Center_Orders::showEvent(QShowEvent *e)
{
    FunctionWindow::showEvent(e);
    // The first query runs on the first show and not in the constructor, so a caller can still set
    // a preset in between. Later shows leave the rows and the grouping alone.
    if (!m_firstActivation)
        return;
    m_firstActivation = false;
    // The mode is set beside the button because setChecked does not emit clicked; without the next
    // line the two would disagree.
    m_options[1]->setChecked(true);
    m_groupMode = 1;
    m_hand->setFocus();
    RunOrderQuery();
}

void frmQuery_Center_Orders::setGroupMode(int option)
{
    m_groupMode = option;
    RunOrderQuery();
}

OrderQuery::Panel frmQuery_Center_Orders::panel() const
{
    OrderQuery::Panel p;
    p.start = m_period[0]->dateTime().toString(ServerTime::kFormat);
    p.end = m_period[1]->dateTime().toString(ServerTime::kFormat);
    p.preset = m_preset;
    // Department and clock kind are filled in only when an entry is chosen; otherwise the panel
    // keeps its own initial values for them. The remaining boxes are passed on as they stand.
    if (m_department->isChosen())
        p.department = m_department->code();
    p.itemId = m_item->code();
    p.itemText = m_item->chosenText();
    if (m_kind->isChosen()) {
        p.timeType = m_kind->code().toLongLong();
        p.timeText = m_kind->chosenText();
    }
    p.room = m_room->code();
    p.hand = m_hand->text();
    p.emp = m_emp->text();
    return p;
}

void frmQuery_Center_Orders::RunOrderQuery()
{
    m_hand->setFocus();
    const OrderQuery::Panel p = panel();
    // The refusal comes before any member changes, so the rows, tree and report conditions of the
    // previous query stay usable together.
    if (const Check refusal = OrderQuery::quoteRefusal(p)) {
        refuse(*refusal);
        return;
    }
    // The old node's condition belongs to the previous tree and would otherwise still narrow the
    // report of the new query.
    m_nodeFormula.clear();
    m_query = OrderQuery::render(p);
    try {
        Recordset rs = DBConn().query(OrderQuery::selectList() + m_query.fromWhere.text + OrderQuery::kReadOrder,
                                      m_query.fromWhere.params);
        // The sort follows the grouping and is set before the grid receives the recordset.
        rs.setSort(OrderQuery::sortOf(m_groupMode));
        m_grid->setRecordset(rs);
    } catch (const DbError &e) {
        errorBox(QString(), e.text());
        // Leaves before the caption and the tree are touched, so both still describe the rows that
        // remain in the grid.
        return;
    }
    m_grid->setCaption(DateForm::period(m_period[0]->dateTime(), m_period[1]->dateTime(), u"至"_s) + u"开单明细查询("_s
                       + OrderQuery::groupCaption(m_groupMode) + u")"_s);
    rowChanged();
    buildTree();
}

void frmQuery_Center_Orders::buildTree()
{
    m_nodes.clear();
    // An empty rule keeps every row, which matches a new tree with no node chosen yet.
    m_rule = {};
    QTreeWidgetItem *root = m_tree->restart(OrderQuery::groupCaption(m_groupMode));
    // A default node has Kind::Root, so choosing the root finds its entry like any other node.
    m_nodes.insert(GroupingTree::nodeKey(root), OrderTree::Node{});
    const OrderTree::Built built = OrderTree::BuildOrderTree(m_groupMode, m_query.fromWhere, m_grid->recordset());
    // A node is remembered only if the tree accepted its key, so m_nodes has no entry for a
    // refused one.
    for (const OrderTree::Node &n : built.nodes)
        if (m_tree->addKeyedNode(n.key, n.value, n.text, n.picture))
            m_nodes.insert(n.key, n);
    if (root->childCount() > 0)
        m_tree->scrollToItem(root->child(0));
    // Under option 9 the root keeps the plain caption from restart; the other options replace it
    // with a text holding the number of groups.
    if (m_groupMode != 9)
        m_tree->setRootText(OrderTree::countedRootText(m_groupMode, built.groups));
    showTotals();
    m_tree->expandAll();
}

void frmQuery_Center_Orders::nodeChosen(QTreeWidgetItem *node)
{
    // A key missing from the map yields a default node, which is treated as the root.
    const OrderTree::Node n = m_nodes.value(GroupingTree::nodeKey(node));
    m_rule = OrderTree::nodeRule(m_groupMode, n);
    // Narrows the recordset already in the grid without a new query. The refresh must follow for
    // the grid to show it, and the totals below then count only the rows kept.
    OrderTree::applyFilter(m_grid->recordset(), m_rule);
    m_grid->refresh();
    // The rule's selection has no leading " And ", so it is added here to join the panel's
    // formula. The root adds nothing, and the report then covers the whole query.
    m_nodeFormula = n.kind == OrderTree::Kind::Root ? QString() : u" And "_s + m_rule.selection;
    rowChanged();
    showTotals();
}

void frmQuery_Center_Orders::showTotals()
{
    m_totals->setText(OrderTree::ShowOrderTotals(m_grid->recordset()).text());
    m_grid->setCaption(DateForm::period(m_period[0]->dateTime(), m_period[1]->dateTime(), u"至"_s) + u"开单明细查询("_s
                       + OrderQuery::groupCaption(m_groupMode) + u")"_s);
}

void frmQuery_Center_Orders::rowChanged()
{
    updateRecordCounter();
    // A row without a checkout has BillID null or 0, both of which read as 0 and disable the
    // button.
    setToolEnabled(u"PayInfo"_s, m_grid->currentRow() >= 0 && m_grid->value(u"BillID"_s).toDouble() > 0);
}

void frmQuery_Center_Orders::changeOrder()
{
    // the role list read here, so that a list that cannot be read refuses rather than admits
    QString roles;
    // Stays false until the role list has been read. After a failed read the method ends at the
    // next test, before the permission is looked at.
    bool allowed = false;
    const bool read = attempt(QString(), [&] {
        Recordset r = DBConn().query(u"select Item_Value from System_Setup where Main_Item=? and Sub_Item=?"_s,
                                     {u"后台"_s, kRightsItem});
        if (r.isEmpty())
            GetSysSetup(u"后台"_s, kRightsItem, QString(), u"权限ID之间以逗号分隔"_s);
        else
            roles = r.text(u"Item_Value"_s);
        // An empty list puts no limit on who may change orders, and a missing setting row counts
        // as empty too. Otherwise the logged-in user must match a role in the list.
        allowed = roles.isEmpty() || UserInRoleList(loginUser(), roles, false);
    });
    if (!read)
        return;
    if (!allowed) {
        info(u"你没有操作的权限"_s);
        return;
    }
    if (m_grid->currentRow() < 0)
        return;
    // Held orders are turned away before the edit window opens, judged by the row's BillID and
    // OrderID together.
    if (OrderQuery::isHeld(m_grid->value(u"BillID"_s), m_grid->value(u"OrderID"_s))) {
        info(u"该记录已结帐或都被收银锁定，操作无效！"_s);
        return;
    }
    const QVariant id = m_grid->value(u"id"_s);
    if (id.toString().isEmpty())
        return;
    // A false result ends here, so the grid is read again only after the edit window reports
    // success.
    if (!Windows::showWith(u"frmQuery_Center_Orders_Edit"_s, id.toLongLong(), Windows::FormParamOK))
        return;
    g().FormParam = id.toLongLong();
    // the same rows again, under the clicked node, with the totals that now hold
    attempt(QString(), [&] {
        // The requery comes first because the filter must work on the fresh rows. The tree is not
        // rebuilt, so its nodes and counts stay those of the last RunOrderQuery.
        m_grid->requery();
        Recordset &rs = m_grid->recordset();
        OrderTree::applyFilter(rs, m_rule);
        // The edit can move the order out of the chosen node, for example by changing its hand tag
        // under a hand tag grouping. The search then finds nothing and the first row becomes
        // current; an empty result has no row to move to.
        if (!rs.isEmpty() && !rs.find(u"ID="_s + QString::number(id.toLongLong())))
            rs.moveFirst();
        m_grid->refresh();
    });
    rowChanged();
    showTotals();
}

void frmQuery_Center_Orders::printGrid()
{
    GridPrintSettings s;
    s.header = m_grid->caption();
    GridPrintPreview(this, m_grid->view(), s);
}

void frmQuery_Center_Orders::printOrderReport()
{
    ReportEngine r;
    r.setTemplate(ReportEngine::templatePath(u"CenterOrdersList.rpt"_s));
    // The report reads its own rows by formula, so it needs both parts: the condition rendered by
    // the last query, not the panel's present contents, and that of the chosen node.
    r.setSelectionFormula(m_query.panelFormula + m_nodeFormula);
    // The title is placed between single quotes, so any quote inside it must be doubled first or
    // the formula would end early.
    r.setFormula(0, u"SumTitle='"_s + quotedFormulaText(m_query.printTitle) + u"'"_s);
    printReport(this, r, ReportText::NotFoundCannotPrint, ReportText::PrintingError);
}
