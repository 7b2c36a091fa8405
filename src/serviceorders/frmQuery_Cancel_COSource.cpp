/*
 * Lists the original orders of one ticket, for a single hand tag or, with the box ticked, for the
 * whole ticket. The ticket and the hand tag are taken from g().FormParam and FormParam2 in the
 * constructor, so both must be set before the window is created. They are kept in members, and
 * each click on the box loads the grid again from them.
 */
#include "frmQuery_Cancel_COSource.h"

#include "CancelOrders.h"
#include "OrderLists.h"

#include "core/data/Database.h"
#include "core/data/DbError.h"
#include "core/data/Globals.h"
#include "core/report/GridPrintPreview.h"

#include <QCheckBox>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;

frmQuery_Cancel_COSource::frmQuery_Cancel_COSource(QWidget *parent) : FunctionWindow(u"原始开单查询"_s, parent)
{
    setObjectName(u"frmQuery_Cancel_COSource"_s);
    setToolMatch(ByPosition);
    addTool(u"print"_s, u"打 印"_s);
    addToolSeparator();
    addTool(u"Quit"_s, u"退 出"_s);
    // Tools are matched by position and the separator takes a place too: print is 1, the separator
    // 2 and Quit 3. Adding or moving a tool shifts these numbers.
    onToolAt(1, [this] {
        GridPrintSettings s;
        s.header = m_grid->caption();
        GridPrintPreview(this, m_grid->view(), s);
    });
    onToolAt(3, [this] { close(); });

    m_wholeTicket = new QCheckBox(u"显示同一开单序号的所有原始开单记录"_s, this);
    m_wholeTicket->setAccessibleName(m_wholeTicket->text());
    body()->addWidget(m_wholeTicket);
    connect(m_wholeTicket, &QCheckBox::clicked, this, [this] { loadOrders(); });

    m_grid = addGrid();
    const QString caption = u"原始开单明细查询"_s;
    m_grid->setCaption(caption);
    m_grid->view()->setAccessibleName(caption);
    m_grid->setColumns({
        GridColumn(u"开单序号"_s, u"SourceID"_s),
        GridColumn(u"团体预约号"_s, u"BookingNo"_s),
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
    m_grid->onColumnSetup([this] {
        try {
            m_grid->setValueItems(u"类别"_s, OrderLists::clockKinds());
        } catch (const DbError &e) {
            errorBox(QString(), e.text());
        }
    });
    setDesignSize(12225, 7305);

    // The whole-number reading comes first because a double cannot hold every large 64-bit id
    // exactly. The fallback takes text such as "125.0" as 125, and empty or non-numeric text as 0.
    bool number = false;
    m_ticket = g().FormParam.toString().trimmed().toLongLong(&number);
    if (!number)
        m_ticket = qint64(g().FormParam.toString().trimmed().toDouble());
    m_hand = g().FormParam2.toString();
    loadOrders();
}

void frmQuery_Cancel_COSource::loadOrders()
{
    try {
        // A ticked box replaces the hand tag with an empty string, which widens the load to the
        // ticket. If the load throws, the grid keeps the rows it had.
        m_grid->setRecordset(CancelOrders::LoadTicketOrders(m_ticket, m_wholeTicket->isChecked() ? QString() : m_hand));
    } catch (const DbError &e) {
        errorBox(QString(), e.text());
    }
}
