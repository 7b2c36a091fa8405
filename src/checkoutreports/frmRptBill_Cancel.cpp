#include "checkoutreports/frmRptBill_Cancel.h"

#include "checkoutreports/CheckoutLists.h"
#include "checkoutreports/CheckoutPrint.h"
#include "core/data/CatalogueCodes.h"
#include "core/data/Database.h"
#include "core/data/QueryConditions.h"
#include "core/data/ServerTime.h"
#include "core/data/TextUtil.h"
#include "core/report/ExportGrid.h"
#include "core/ui/QueryRows.h"
#include "core/ui/SelectOnFocus.h"
#include "core/ui/DateTimeBox.h"
#include "mainwindow/GridSupport.h"

#include <QDateTimeEdit>
#include <QLabel>
#include <QLineEdit>
#include <QStatusBar>
#include <QTableView>

using namespace Qt::StringLiterals;

namespace {
const QString CancelCaption = u"查询结帐撤消单据"_s;
// the bill columns from Cancel_Bills, so that a checkout without lines keeps its id; each of its lines
// with its item, or named by its code where the item is gone
const QString CancelledSource = u" FROM Cancel_Bills LEFT JOIN Cancel_Orders ON Cancel_Orders.BillId = Cancel_Bills.BillId"_s
                                + CatalogueCodes::join(CatalogueCodes::Item, u"Prices"_s, u"Cancel_Orders.PriceId"_s);
}

frmRptBill_Cancel::frmRptBill_Cancel(QWidget *parent) : FunctionWindow(CancelCaption, parent)
{
    setObjectName(u"frmRptBill_Cancel"_s);
    auto tool = [this](const QString &key, const QString &caption, std::function<void()> f) {
        addTool(key, caption, [this, f] {
            m_text[0]->setFocus();
            f();
        });
    };
    tool(u"view"_s, u"查 询"_s, [this] { QueryCancelledBills(); });
    tool(u"Print_Table"_s, u"打印表格"_s, [this] {
        GridPrintSettings s = CheckoutGridPrint(QString(), 1);
        s.footer = m_count->text();
        GridPrintPreview(this, m_grid->view(), s);
    });
    tool(u"ExportFile"_s, u"导 出"_s, [this] { ExportGrid(this, m_grid->view()); });
    tool(u"quit"_s, u" 退  出 "_s, [this] { close(); });

    QString start, end;
    GetWorkDayRange(start, end);
    QueryRows rows(this, 1);
    for (int i = 0; i < 2; ++i) {
        m_picker[i] = rows.add(0, i == 0 ? u"时间"_s : u"至"_s,
                               new DateTimeBox(QDateTime::fromString(i == 0 ? start : end, ServerTime::kFormat)));
    }
    m_user = rows.add(0, u"结帐人"_s, new ConditionBox(true));
    m_text[0] = rows.add(0, u"流水号"_s, new QLineEdit);
    m_text[1] = rows.add(0, u"手牌"_s, new QLineEdit);
    m_text[2] = rows.add(0, u"技师"_s, new QLineEdit);
    m_house = rows.add(0, u"房间"_s, new ConditionBox(true));
    // Enter in a box runs 查 询, the window's query key
    for (QLineEdit *t : m_text)
        selectAllOnFocus(t);

    m_grid = addGrid();
    m_grid->view()->setAccessibleName(u"结帐撤消单据"_s);
    m_grid->setColumns({
        GridColumn(u"原结帐编号"_s, u"BillID"_s),
        GridColumn(u"流水号"_s, u"BillCode"_s),
        GridColumn(u"手牌号"_s, u"HandCode"_s),
        GridColumn(u"房号"_s, u"HouseCode"_s),
        GridColumn(u"技师"_s, u"EmpCode"_s),
        GridColumn(u"项目名称"_s, u"PriceName"_s),
        GridColumn(u"数量"_s, u"ItemNum"_s),
        GridColumn(u"应收金额"_s, u"ShouldMoney"_s),
        GridColumn(u"实收金额"_s, u"RecvMoney"_s),
        GridColumn(u"上钟类别"_s, u"WorkSele"_s),
        GridColumn(u"上钟时间"_s, u"WorkStartTime"_s).monthDay(),
        GridColumn(u"下钟时间"_s, u"WorkEndTime"_s).monthDay(),
        GridColumn(u"结帐人"_s, u"RecvUser"_s),
        GridColumn(u"结帐时间"_s, u"RecvTime"_s),
        GridColumn(u"撤消时间"_s, u"RepTime"_s),
        GridColumn(u"撤消操作员"_s, u"RepUser"_s),
        GridColumn(u"撤消确认人"_s, u"AffirmUser"_s),
        GridColumn(u"撤消原因说明"_s, u"RepReason"_s),
        GridColumn(u"结帐编号"_s, u"BillID"_s),
    });
    m_grid->setReadOnly();
    m_grid->setFootersVisible(true);
    m_grid->onColumnSetup([this] {
        attempt(QString(), [this] { m_grid->setValueItems(u"上钟类别"_s, TimeKindItems()); });
        attempt(QString(), [this] {
            const QList<GridValueItem> users = CheckoutLists::operatorItems(u" ("_s);
            for (const QString &c : {u"结帐人"_s, u"撤消操作员"_s, u"撤消确认人"_s})
                m_grid->setValueItems(c, users);
            m_user->addOffered(CatalogueCodes::offer(CatalogueCodes::Operator, true,
                                                     {CatalogueCodes::heldIn(DBConn().dialect(), u"Cancel_Bills"_s, u"RecvUser"_s)}),
                               u" "_s);
        });
    });
    setRecordCounter(m_grid, RecordCounter::Plain);
    m_count = new QLabel(this);
    m_count->setAccessibleName(u"帐单笔数"_s);
    statusBar()->addWidget(m_count, 1);

    attempt(u"查询时出现错误，原因："_s, [this] {
        const Dialect &d = DBConn().dialect();
        m_house->addOffered({u"Houses"_s, u"HouseCode"_s, {}, d.blank(u"HouseCode"_s) + u"<>''"_s, {},
                             {CatalogueCodes::heldIn(d, u"Cancel_Orders"_s, u"HouseCode"_s)}});
    });
    setFitToMainWindow(true, 700, 0);
}

void frmRptBill_Cancel::showEvent(QShowEvent *e)
{
    FunctionWindow::showEvent(e);
    if (m_firstActivate) {
        m_firstActivate = false;
        QueryCancelledBills();
    }
}

void frmRptBill_Cancel::QueryCancelledBills()
{
    const QString format = u"yyyy-MM-dd hh:mm:ss"_s;
    QueryCondition c(u"Cancel_Bills.RepTime>=? and Cancel_Bills.RepTime<=?"_s,
                     {m_picker[0]->dateTime().toString(format), m_picker[1]->dateTime().toString(format)});
    if (m_user->isChosen())
        c.add(u"Cancel_Bills.RecvUser=?"_s, {m_user->code()});
    const char *fields[] = {"Cancel_Bills.BillCode", "Cancel_Orders.HandCode", "Cancel_Orders.EmpCode"};
    for (int i = 0; i < 3; ++i)
        if (!m_text[i]->text().isEmpty())
            c.add(QString::fromLatin1(fields[i]) + u"=?"_s, {m_text[i]->text()});
    if (m_house->isChosen())
        c.add(u"Cancel_Orders.HouseCode=?"_s, {m_house->code()});
    attempt(u"查询时出现错误，原因："_s, [this, &c] {
        Recordset rs = DBConn().query(
            u"Select Cancel_Bills.BillID, Cancel_Bills.BillCode, Cancel_Orders.HandCode, Cancel_Orders.HouseCode,"
            " Cancel_Orders.EmpCode, "_s
                + CatalogueCodes::nameOf(DBConn().dialect(), CatalogueCodes::Item, u"Prices"_s, u"Cancel_Orders.PriceId"_s)
                + u" AS PriceName, Cancel_Orders.PriceId, Cancel_Orders.ItemNum, Cancel_Orders.ShouldMoney,"
                  " Cancel_Orders.RecvMoney, Cancel_Orders.WorkSele, Cancel_Orders.WorkStartTime, Cancel_Orders.WorkEndTime,"
                  " Cancel_Bills.RecvUser, Cancel_Bills.RecvTime, Cancel_Bills.RepTime, Cancel_Bills.RepUser,"
                  " Cancel_Bills.AffirmUser, Cancel_Bills.RepReason"_s
                + CancelledSource + c.where()
                + u" order by Cancel_Bills.RepTime,Cancel_Bills.BillID,Cancel_Orders.HouseCode,Cancel_Orders.HandCode,"
                  "Cancel_Orders.EmpCode,Cancel_Orders.PriceID"_s,
            c.params);
        Recordset sums = DBConn().query(
            u"SELECT sum(Cancel_Orders.ItemNum) as ItemNum, sum(Cancel_Orders.ShouldMoney) AS SumShould,"
            "sum(Cancel_Orders.RecvMoney) as recvmoney,Count(distinct Cancel_Bills.BillID) AS Bills"_s
                + CancelledSource + c.where(),
            c.params);
        m_grid->setRecordset(rs);
        sums.moveFirst();
        m_grid->setFooter(u"数量"_s, TextUtil::numberText(sums.value(0).toDouble()));
        m_grid->setFooter(u"应收金额"_s, TextUtil::numberText(sums.value(1).toDouble()));
        m_grid->setFooter(u"实收金额"_s, TextUtil::numberText(sums.value(2).toDouble()));
        m_count->setText(u"帐单笔数："_s + QString::number(sums.value(3).toLongLong()));
    });
}
