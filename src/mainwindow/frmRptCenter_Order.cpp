/*
 * Lists the Center_Orders entries behind a checkout in a read-only grid and prints them. The
 * constructor reads FormParam and FormParam2 once, so both must be set before the window is
 * created. It looks up the BillCode for the caption and decides whether to start with one order
 * line or the whole checkout. After that the tick box only calls loadRows() again with the other
 * choice.
 */
#include "frmRptCenter_Order.h"

#include "GridSupport.h"
#include "core/data/CatalogueCodes.h"
#include "core/data/Database.h"
#include "core/data/DbError.h"
#include "core/data/Globals.h"
#include "core/report/GridPrintPreview.h"

#include <QCheckBox>
#include <QStatusBar>
#include <QToolBar>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;

frmRptCenter_Order::frmRptCenter_Order(QWidget *parent) : FunctionWindow(u"原始开单查询"_s, parent)
{
    setObjectName(u"frmRptCenter_Order"_s);
    setToolMatch(ByPosition);
    addTool(u"print"_s, u"   打    印    "_s);
    addTool(QString(), QString());
    addTool(u"Quit"_s, u"退    出"_s);
    // Tools are found by position, counted from 1. The empty tool takes place 2, so Quit is 3;
    // adding or moving a tool changes these numbers.
    onToolAt(1, [this] {
        GridPrintSettings print;
        // Read at the click, so the printout carries the caption that loadRows() set last.
        print.header = m_grid->caption();
        GridPrintPreview(this, m_grid->view(), print);
    });
    onToolAt(3, [this] { close(); });
    statusBar()->hide();

    m_grid = addGrid();
    m_grid->setObjectName(u"TDBOrders"_s);
    m_grid->setColumns({
        GridColumn(u"开单序号"_s, u"SourceID"_s),
        GridColumn(u"手牌号"_s, u"HandCode"_s),
        GridColumn(u"房间号"_s, u"HouseCode"_s),
        GridColumn(u"技师号"_s, u"EmpCode"_s),
        GridColumn(u"服务项目"_s, u"PriceName"_s),
        GridColumn(u"数量"_s, u"ItemNum"_s),
        GridColumn(u"类别"_s, u"WorkSele"_s),
        GridColumn(u"开始时间"_s, u"WorkStartTime"_s).monthDay(),
        GridColumn(u"结束时间"_s, u"WorkEndTime"_s).monthDay(),
        GridColumn(u"开单编号"_s, u"OrderId"_s),
        GridColumn(u"编号"_s, u"id"_s),
        GridColumn(u"提前下钟时间"_s, u"DZ_Diff_Time"_s),
        GridColumn(u"开单人"_s, u"UserCode"_s),
        GridColumn(u"首开单时间"_s, u"ModiTime"_s).monthDay(),
        GridColumn(u"操作时间"_s, u"OperateTime"_s).monthDay(true),
    });
    m_grid->setReadOnly();
    m_grid->setCaption(u"原始开单明细查询"_s);
    m_grid->onColumnSetup([this] {
        m_grid->clearValueItems(u"类别"_s);
        m_grid->setValueItems(u"类别"_s, TimeKindItems());
    });

    m_check = new QCheckBox(u"显示该结帐单的所有原始开单记录"_s, this);
    m_check->setObjectName(u"Check1"_s);
    body()->addWidget(m_check);
    // the toolbar stands below the grid, at the right
    toolBar()->setParent(this);
    body()->addWidget(toolBar(), 0, Qt::AlignRight);
    // clicked comes from the user's click and not from setChecked(), so ticking the box in code
    // does not reload the rows.
    connect(m_check, &QCheckBox::clicked, this, [this](bool on) { loadRows(on); });
    resize(815, 487);   // 12225 x 7305 twips

    // Kept as members because the tick box reloads later, when the globals may already hold values
    // for another window.
    m_billId = g().FormParam;
    m_orderId = g().FormParam2;
    attempt(u"读取结帐单时出错，原因："_s, [&] {
        m_billCode = DBConn().scalar(u"Select BillCode From Bills Where BillID=?"_s, {m_billId}).toString();
    });
    // With an order id the box is shown unticked and only that line's entries load. With an empty
    // one the box would have no second choice to offer, so it is hidden and everything loads.
    const bool oneLine = !m_orderId.toString().isEmpty();
    m_check->setVisible(oneLine);
    loadRows(!oneLine);
}

void frmRptCenter_Order::loadRows(bool wholeCheckout)
{
    // entries whose item is no longer in Prices stay, shown by their item code
    QString sql = u"SELECT Center_Orders.*,"_s
                  + CatalogueCodes::nameOf(DBConn().dialect(), CatalogueCodes::Item, u"Prices"_s, u"Center_Orders.PriceId"_s)
                  + u" as PriceName FROM Center_Orders"_s
                  + CatalogueCodes::join(CatalogueCodes::Item, u"Prices"_s, u"Center_Orders.PriceId"_s);
    // Either filter has exactly one placeholder, so the single value passed below fits both.
    sql += wholeCheckout ? u" Where Center_Orders.BillID=?"_s : u" Where Center_Orders.OrderID=?"_s;
    attempt(u"读取原始开单记录时出错，原因："_s, [&] {
        Recordset rows = DBConn().query(sql, {wholeCheckout ? m_billId : m_orderId});
        // The SQL has no ORDER BY; this sort gives the entries their order.
        if (!rows.isEmpty())
            rows.setSort(u"ID Asc"_s);
        m_grid->setRecordset(rows);
    });
    m_grid->setCaption(u"结帐流水号 ("_s + m_billCode
                       + (wholeCheckout ? u") 的所有原始开单记录"_s : u") 的部分原始开单记录"_s));
}
