/*
 * Shows a period's clock reductions in a grid, beside a tree that narrows them by one column. 统计
 * writes the reductions the panel asks for into a staging table; LoadCancelOrderGrid then reads
 * that table into the grid and rebuilds the tree. The tree's values come from a separate query
 * made with the panel's present conditions, so the two sides meet only through the column pair
 * that m_groupMode picks from kCancelGroupings. Clicking an option or pressing Enter in the hand
 * box reloads without staging again.
 */
#include "frmQuery_Cancel_CO.h"

#include "OrderLists.h"
#include "OrderWindowParts.h"

#include "core/data/CatalogueCodes.h"
#include "core/data/Database.h"
#include "core/data/DbError.h"
#include "core/data/Globals.h"
#include "core/data/ServerTime.h"
#include "core/data/Staging.h"
#include "core/report/ExportGrid.h"
#include "core/report/GridPrintPreview.h"
#include "core/ui/ConditionBox.h"
#include "core/ui/GroupingTree.h"
#include "core/ui/Progress.h"
#include "core/ui/SelectOnFocus.h"
#include "core/ui/Windows.h"

#include <QDateTimeEdit>
#include <QEvent>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QRadioButton>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;

namespace {
const QString kCancelCaption = u"减钟统计报表"_s;
const QString kCancelGrid = u"减钟统计"_s;
// Tree and grid read different sources, so a grouping needs two column names: under 开单人 the tree
// lists Center_Orders.UserCode, but the staged rows are filtered on ModiUser.
struct CancelGrouping {
    QString caption;
    QString treeColumn;     // what the tree lists
    QString stagedColumn;   // what a node filters on
};
// The position is the option's number, so the order must stay in step with the tests for 4, 6 and
// 7 further down. Entry 7 has no tree column because its single node is fixed, not read.
const CancelGrouping kCancelGroupings[frmQuery_Cancel_CO::kOptions] = {
    {u"单号"_s, u"Center_Bills.BillCode"_s, u"BillCode"_s},
    {u"手牌"_s, u"Center_Orders.HandCode"_s, u"HandCode"_s},
    {u"房间"_s, u"Center_Orders.HouseCode"_s, u"HouseCode"_s},
    {u"技师"_s, u"Center_Orders.EmpCode"_s, u"EmpCode"_s},
    {u"服务项目"_s, u"Center_Orders.PriceId"_s, u"PriceId"_s},
    {u"开单人"_s, u"Center_Orders.UserCode"_s, u"ModiUser"_s},
    {u"指定手牌"_s, u"Center_Orders.HandCode"_s, u"HandCode"_s},
    {u"单状态"_s, QString(), u"BillStatus"_s},
};
}

frmQuery_Cancel_CO::frmQuery_Cancel_CO(QWidget *parent) : FunctionWindow(kCancelCaption, parent)
{
    setObjectName(u"frmQuery_Cancel_CO"_s);
    addTool(u"view"_s, u"统  计  "_s, [this] { StageCancelOrders(); });
    addTool(u"OrderInfo"_s, u"原始开单"_s, [this] {
        // With no current row the source window is still opened, for ticket 0 and an empty hand
        // tag.
        const bool rows = m_grid->currentRow() >= 0;
        Windows::showWith(u"frmQuery_Cancel_COSource"_s, rows ? m_grid->value(u"SourceId"_s).toLongLong() : 0,
                          rows ? m_grid->text(u"手牌号"_s) : QString());
    });
    addTool(u"PayInfo"_s, u"结帐明细"_s, [this] { OrderWindowParts::showSettledCheckout(this, m_grid); });
    addTool(u"print"_s, u"打 印"_s, [this] {
        GridPrintSettings s;
        s.header = kCancelGrid;
        GridPrintPreview(this, m_grid->view(), s);
    });
    addTool(u"ExportFile"_s, u"导出"_s, [this] { ExportGrid(this, m_grid->view()); });
    addTool(u"Quit"_s, u"退 出"_s, [this] { close(); });

    // Enter in the hand box or a click on an option can load the grid before 统计 has ever run, so
    // the staging table has to be set up by then.
    CancelOrders::RecreateCancelOrderTable();

    QWidget *panel = queryPanel();
    panel->setAccessibleName(u"查询条件"_s);
    OrderWindowParts::addPeriodPickers(this, u"开单时间"_s, m_period);
    m_department = addQueryField(u"部门"_s, new ConditionBox(false, panel));
    try {
        // a null department as an empty entry; and the departments the checkout lines of items gone
        // from the catalogue are booked to
        m_department->addOffered({u"Prices"_s, DBConn().dialect().blank(u"Depart_Name"_s), {}, {}, {},
                                  {CatalogueCodes::goneItemsBooked(DBConn().dialect(), u"Center_Orders"_s)}});
    } catch (const DbError &e) {
        errorBox(QString(), e.text());
    }
    OrderWindowParts::keepNarrow(m_department);
    m_hand = addQueryField(u"手牌"_s, new QLineEdit(panel));
    // the options on a line of their own, so that the panel fits a small screen
    auto *options = new QHBoxLayout;
    for (int i = 0; i < kOptions; ++i) {
        m_options[i] = new QRadioButton(kCancelGroupings[i].caption, this);
        m_options[i]->setAccessibleName(m_options[i]->text());
        options->addWidget(m_options[i]);
        // The clicked signal comes from the user and not from setChecked, so preselecting an
        // option here or in activated() loads nothing.
        connect(m_options[i], &QRadioButton::clicked, this, [this, i] { setGroupMode(i); });
    }
    options->addStretch();
    body()->addLayout(options);
    m_options[0]->setChecked(true);
    selectAllOnFocus(m_hand);
    connect(m_hand, &QLineEdit::returnPressed, this, [this] { LoadCancelOrderGrid(); });

    auto *row = new QHBoxLayout;
    m_tree = new GroupingTree(this);
    m_tree->setAccessibleName(u"分组"_s);
    m_tree->setFixedWidth(180);
    row->addWidget(m_tree);
    m_grid = new DataGrid(this);
    row->addWidget(m_grid, 1);
    body()->addLayout(row, 1);
    m_grid->setCaption(kCancelGrid);
    m_grid->view()->setAccessibleName(kCancelGrid);
    m_grid->setColumns({
        GridColumn(u"开单序号"_s, u"SourceId"_s),
        GridColumn(u"团体预约号"_s, u"BookingNo"_s),
        GridColumn(u"手牌号"_s, u"HandCode"_s),
        GridColumn(u"状态"_s, u"BillStatus"_s),
        GridColumn(u"房间号"_s, u"HouseCode"_s),
        GridColumn(u"技师号"_s, u"EmpCode"_s),
        GridColumn(u"服务项目"_s, u"PriceName"_s),
        GridColumn(u"减钟数量"_s, u"ItemNum"_s),
        GridColumn(u"减钟后数量"_s, u"AfterNum"_s),
        GridColumn(u"类别"_s, u"WorkSele"_s),
        GridColumn(u"开始时间"_s, u"WorkStartTime"_s).monthDay(),
        GridColumn(u"结束时间"_s, u"WorkEndTime"_s).monthDay(),
        GridColumn(u"备注"_s, u"Cancel_Remark"_s),
        GridColumn(u"开单人"_s, u"ModiUser"_s),
        GridColumn(u"首开单时间"_s, u"ModiTime"_s).dateTime(),
        GridColumn(u"操作时间"_s, u"OperateTime"_s).monthDay(true),
        GridColumn(u"结帐编号"_s, u"BillID"_s),
        GridColumn(u"开单编号"_s, u"OrderID"_s),
        GridColumn(u"原始单编号"_s, u"SourceId"_s),
    });
    m_grid->setReadOnly();
    m_grid->onColumnSetup([this] {
        try {
            // Both lists are read in one try: if the clock kinds fail, the operators are not set
            // either, and the error is shown.
            m_grid->setValueItems(u"类别"_s, OrderLists::clockKinds());
            m_grid->setValueItems(u"开单人"_s, OrderLists::operators());
        } catch (const DbError &e) {
            errorBox(QString(), e.text());
        }
    });
    // The index is looked up once and captured by value, so the columns must be set before this
    // line.
    const int statusColumn = m_grid->columnIndex(u"状态"_s);
    m_grid->onCellStyle([this, statusColumn](int row, int column, GridStyle &s) {
        if (column == statusColumn && m_grid->textAt(row, u"BillStatus"_s).startsWith(u"结帐"_s))
            s.background = QColor(128, 240, 255);
    });
    setRecordCounter(m_grid, RecordCounter::CurrentPrefix);
    m_tree->setFilterTarget(m_grid, kCancelGroupings[0].stagedColumn);
    m_progress = Progress::barIn(body(), this);
    setDesignSize(11385, 8700);
}

// Defined here because the header only forward-declares Progress, and the unique_ptr needs the
// complete type to delete it.
frmQuery_Cancel_CO::~frmQuery_Cancel_CO() = default;

void frmQuery_Cancel_CO::showEvent(QShowEvent *e)
{
    FunctionWindow::showEvent(e);
    activated();
}

void frmQuery_Cancel_CO::changeEvent(QEvent *e)
{
    FunctionWindow::changeEvent(e);
    // ActivationChange arrives when the window loses activation as well as when it gains it; the
    // second test lets only the gain through.
    if (e->type() == QEvent::ActivationChange && isActiveWindow())
        activated();
}

// every activation goes back to the hand tags; the rows stay as they are
void frmQuery_Cancel_CO::activated()
{
    // Option 6 stands for mode 1, as in setGroupMode. The mode is set by hand because setChecked
    // does not emit clicked.
    m_options[6]->setChecked(true);
    m_groupMode = 1;
    m_hand->setFocus();
}

void frmQuery_Cancel_CO::setGroupMode(int option)
{
    // 指定手牌 groups exactly like 手牌: option 6 becomes mode 1, so the tree is captioned 手牌 and
    // filters on HandCode. The other options are their own mode.
    m_groupMode = option == 6 ? 1 : option;
    LoadCancelOrderGrid();
}

CancelOrders::StageInput frmQuery_Cancel_CO::input() const
{
    return {m_period[0]->dateTime().toString(ServerTime::kFormat), m_period[1]->dateTime().toString(ServerTime::kFormat),
            m_department->code(), m_hand->text()};
}

void frmQuery_Cancel_CO::StageCancelOrders()
{
    m_hand->setFocus();
    const CancelOrders::StageInput in = input();
    // Carries the outcome out of the progress run. If staging fails it stays false, and neither
    // the completion message nor the reload follows.
    bool staged = false;
    m_progress->run([&](ProgressReport &p) {
        staged = attemptRun(QString(), [&] { CancelOrders::StageCancelOrders(in, &p); });
    });
    if (!staged)
        return;
    Messages::warning(this, u"统计完毕!"_s, windowTitle());
    LoadCancelOrderGrid();
}

void frmQuery_Cancel_CO::LoadCancelOrderGrid()
{
    try {
        // A failure here is reported but does not stop the method; the tree is still rebuilt
        // below.
        m_grid->setRecordset(Staging(CancelOrders::kTable).rows(u"SourceId,OperateTime"_s));
    } catch (const DbError &e) {
        errorBox(QString(), e.text());
    }
    QVariantList params;
    // The text and its parameters come from the same call and must travel together, since the
    // values are bound to that text's placeholders.
    const QString from = CancelOrders::reductionsFrom(input(), params);
    BuildCancelOrderTree(from, params);
}

void frmQuery_Cancel_CO::BuildCancelOrderTree(const QString &fromWhere, const QVariantList &params)
{
    const CancelGrouping &g = kCancelGroupings[m_groupMode];
    m_tree->restart(g.caption);
    m_tree->setFilterField(g.stagedColumn);
    // The status grouping runs no query: it offers one node for settled rows and returns before
    // the counted root text is set.
    if (m_groupMode == 7) {
        m_tree->scrollToItem(m_tree->addKeyedNode(u"'已结帐'"_s, u"结帐"_s, u"已结帐"_s, u"undo"_s));
        m_tree->expandAll();
        return;
    }
    int values = 0;
    try {
        // The item grouping also selects the name, so distinct works on the pair of id and name.
        // Mode 4 gives "select distinct Center_Orders.PriceId,Prices.PriceName", then the shared
        // from and where text, then "order by Center_Orders.PriceId".
        const QString names = m_groupMode == 4 ? u",Prices.PriceName"_s : QString();
        values = m_tree->addValues(u"select distinct "_s + g.treeColumn + names + u" "_s + fromWhere + u" order by "_s
                                       + g.treeColumn,
                                   params, u"undo"_s);
    } catch (const DbError &e) {
        errorBox(QString(), e.text());
        return;
    }
    // The count is what addValues returned: 12 under 手牌 gives "共有手牌:12". After a failed query the
    // root keeps the plain caption from restart.
    m_tree->setRootText(u"共有"_s + g.caption + u":"_s + QString::number(values));
}
