/*
 * One class serves two windows: m_side picks the title, tools, condition boxes and columns, and
 * decides which of SourceWKID and TagWKID means this site. The constructor builds everything and
 * fills the boxes, the first show runs the query, and after that the query tool does. condition()
 * turns the boxes into one filter, which runQuery() uses for both the rows and the footer sums.
 */
#include "frmRC_OptList.h"
#include "core/data/CatalogueCodes.h"
#include "core/data/MoneyRange.h"

#include "CardSharing.h"

#include "core/data/Database.h"
#include "core/data/DbError.h"
#include "core/data/Lookups.h"
#include "core/data/Money.h"
#include "core/data/ServerTime.h"
#include "core/report/GridPrintPreview.h"
#include "core/ui/ConditionBox.h"
#include "core/ui/QueryRows.h"
#include "core/ui/SelectOnFocus.h"
#include "core/ui/DateTimeBox.h"

#include <QDateTimeEdit>
#include <QEvent>
#include <QLabel>
#include <QLineEdit>
#include <QStatusBar>

using namespace Qt::StringLiterals;

namespace {
const QString kNote = u"双击可以查看全部说明"_s;
// Captions of the summed columns, in the order of the Sum() fields in runQuery(), which pairs them
// by index.
const QStringList kMoneyColumns{u"充值收款额"_s, u"消费金额"_s, u"消费赠送金额"_s};
}

frmRC_OptList::frmRC_OptList(Side side, QWidget *parent)
    : FunctionWindow(side == Local ? u"贵宾卡共享 本地操作记录"_s : u"贵宾卡共享 远程操作记录"_s, parent), m_side(side)
{
    setObjectName(side == Local ? u"frmRC_LocalOptList"_s : u"frmRC_RemoteOptList"_s);
    tool(u"view"_s, u" 查  询 "_s, [this] { runQuery(); });
    toolAction(u"view"_s)->setToolTip(u"按照指定条件查找开单情况"_s);
    // Only the local list selects a RecvBillID column, so only it can offer the checkout detail.
    if (side == Local)
        tool(u"edit"_s, u"结帐明细"_s, [this] {
            if (m_grid->hasCurrentRow())
                showCheckoutDetail(m_grid->value(u"RecvBillID"_s));
        });
    tool(u"Print_Table"_s, u"打印表格"_s, [this] { print(); });
    toolAction(u"Print_Table"_s)->setToolTip(u"登记当前查询结果列表"_s);
    tool(u"quit"_s, u" 退  出 "_s, [this] { close(); });
    setQueryTool(u"view"_s);

    // The period starts out as the current work day, whose two ends come as text in the server
    // time format.
    QString start, end;
    GetWorkDayRange(start, end);
    m_ownId = GetOwnWorkStationID();
    QueryRows rows(this, 2);
    for (int i = 0; i < 2; ++i) {
        m_period[i] = rows.add(0, i == 0 ? u"时间"_s : u"至"_s,
                               new DateTimeBox(QDateTime::fromString(i == 0 ? start : end, ServerTime::kFormat)));
    }
    m_operation = new ConditionBox;
    m_site = new ConditionBox;
    m_cardType = new ConditionBox;
    m_cardNo = new QLineEdit;
    if (side == Local) {
        // Created for the local side only, so any code using m_operator has to test the side
        // first, as condition() does.
        m_operator = new ConditionBox(true);
        rows.add(0, u"操作类别"_s, m_operation);
        rows.add(0, u"操作员"_s, m_operator);
        rows.add(1, u"工作站"_s, m_site);
        rows.add(1, u"卡类型"_s, m_cardType);
    } else {
        rows.add(0, u"工作站"_s, m_site);
        rows.add(0, u"操作类别"_s, m_operation);
        rows.add(1, u"卡类型"_s, m_cardType);
    }
    rows.add(1, u"卡号"_s, m_cardNo);
    selectAllOnFocus(m_cardNo);
    m_operation->addEntries(CardSharing::operationItems());

    m_grid = addGrid();
    m_grid->view()->setAccessibleName(windowTitle());
    const QString sites = CardSharing::SitesSql;
    QList<GridColumn> cols{GridColumn(u"ID"_s, u"ID"_s).hidden(),
                           GridColumn(u"操作类别"_s, u"OptType"_s).values(CardSharing::operationItems())};
    if (side == Local) {
        // WKCardType is not a column of the table: runQuery() computes it from site and type, in
        // the same form as the value items set further down.
        cols << GridColumn(u"远程工作站"_s, u"TagWKID"_s).valuesFrom(sites)
             << GridColumn(u"卡类别"_s, u"WKCardType"_s);
    } else {
        // On the remote side the cards are this site's own, so the plain type code is enough and
        // its name comes from the local CardTypes.
        cols << GridColumn(u"远程工作站"_s, u"SourceWKID"_s).valuesFrom(sites)
             << GridColumn(u"卡类别"_s, u"CardType"_s).valuesFrom(u"Select CardType, CardName From CardTypes Order By CardType"_s);
    }
    cols << GridColumn(u"卡号"_s, u"CardNo"_s) << GridColumn(u"充值模板"_s, u"ACTemplateName"_s)
         << GridColumn(u"充值收款额"_s, u"ACSellPrice"_s);
    if (side == Local)
        cols << GridColumn(u"消费结帐流水号"_s, u"RecvBillCode"_s);
    cols << GridColumn(u"消费金额"_s, u"UseMoney"_s) << GridColumn(u"消费赠送金额"_s, u"UseGiftMoney"_s);
    // The hidden RecvBillID at the end of the local columns is what the checkout detail tool reads
    // from the current row.
    if (side == Local) {
        cols << GridColumn(u"本地工作站执行时间"_s, u"SourceRunTime"_s).dateTime()
             << GridColumn(u"结帐/确认时间"_s, u"RecvTime"_s).dateTime()
             << GridColumn(u"操作员"_s, u"UserCode"_s)
             << GridColumn(u"远程工作站执行时间"_s, u"TagRunTime"_s).dateTime()
             << GridColumn(u"RecvBillID"_s, u"RecvBillID"_s).hidden();
    } else {
        cols << GridColumn(u"本地执行时间"_s, u"TagRunTime"_s).dateTime()
             << GridColumn(u"远程工作站执行时间"_s, u"SourceRunTime"_s).dateTime();
    }
    m_grid->setColumns(cols);
    m_grid->setReadOnly();
    m_grid->setFootersVisible(true);
    if (side == Local)
        setToolNeedsRow(u"edit"_s, m_grid);
    setRecordCounter(m_grid, RecordCounter::Prefixed);
    counterLabel()->setText(u"记录 0/0"_s);
    m_note = new QLabel(kNote, this);
    m_note->setAccessibleName(u"说明"_s);
    // QLabel has no double-click signal, so eventFilter() catches the event.
    m_note->installEventFilter(this);
    statusBar()->addWidget(m_note, 1);

    attempt(CardSharing::ReadError, [this, side, &sites] {
        m_site->fillRows(sites);
        if (side == Local) {
            const QString users = u"select UserCode, ChineseName from Users order by UserCode"_s;
            // and the operators this station's records hold that the catalogue no longer has
            CatalogueCodes::Offer own = CatalogueCodes::offer(
                CatalogueCodes::Operator, true, {u"SELECT DISTINCT UserCode AS k FROM CardShare_Client_OptList WHERE SourceWKID=?"_s});
            // Fills the placeholder of the held-operators query above with this station's id.
            own.heldParams = {m_ownId};
            m_operator->fillOffered(own, u" "_s);
            // a remote card type is known with its site: "1@01"
            QList<GridValueItem> types;
            Recordset r = DBConn().query(u"Select WKID, CardType, CardTypeName From CardShare_Client_CardType"_s);
            for (r.moveFirst(); !r.eof(); r.moveNext())
                types.append({u"%1@%2"_s.arg(r.value(0).toString(), r.value(1).toString()), r.value(2).toString()});
            m_grid->setValueItems(u"卡类别"_s, types);
            QList<GridValueItem> operators;
            // Operators are shown with code and name together: code 01 with the name Li reads "01
            // (Li)".
            for (const GridValueItem &u : GridValues::fromQuery(users))
                operators.append({u.value, u"%1 (%2)"_s.arg(u.value.toString(), u.text)});
            m_grid->setValueItems(u"操作员"_s, operators);
        } else {
            m_cardType->fillRows(u"Select CardType, CardName From CardTypes Order By CardType"_s);
        }
    });
    // Connected only after the site box is filled, so filling it does not trigger lookups. The
    // remote side needs no connection, as its card types do not depend on the site.
    if (side == Local)
        connect(m_site, &QComboBox::currentIndexChanged, this, [this] { siteChosen(); });
    setFitToMainWindow(true, 700, 0);
}

void frmRC_OptList::tool(const QString &key, const QString &text, std::function<void()> handler)
{
    // every click first puts the focus in the card number
    addTool(key, text, [this, handler = std::move(handler)] {
        m_cardNo->setFocus();
        handler();
    });
}

// the card types of the chosen site; none without a site
void frmRC_OptList::siteChosen()
{
    // Emptied before anything else, so a type chosen for the previous site cannot stay in the
    // condition, even if the read below fails.
    m_cardType->clearToAll();
    if (!m_site->isChosen())
        return;
    attempt(CardSharing::ReadError, [this] {
        // COALESCE turns a missing type name into an empty text instead of a null.
        m_cardType->addRows(u"Select CardType, COALESCE(CardTypeName,'') From CardShare_Client_CardType Where WKID=? "
                            "Order By CardType"_s,
                            {m_site->code().toInt()});
    });
}

// Builds the filter from the boxes as they stand now. The period, with both ends included, and
// this site's id always apply; an unchosen box or an empty card number adds nothing.
QueryCondition frmRC_OptList::condition() const
{
    const bool local = m_side == Local;
    QueryCondition c;
    c.add(u"SourceRunTime>=? and SourceRunTime<=?"_s,
          {m_period[0]->dateTime().toString(ServerTime::kFormat), m_period[1]->dateTime().toString(ServerTime::kFormat)});
    // The local list holds what this site executed, so it is the source there; in the remote list
    // it is the target. The site box below filters on the opposite column.
    c.add(local ? u"SourceWKID=?"_s : u"TagWKID=?"_s, {m_ownId});
    if (local)
        c.add(u"SourceRunTime is not null"_s);
    if (m_site->isChosen())
        c.add(local ? u"TagWKID=?"_s : u"SourceWKID=?"_s, {m_site->code().toInt()});
    // A code such as 01 can exist at several sites. On the local side that causes no mix-up,
    // because the box offers types only once a site is chosen and the site is then part of the
    // filter too.
    if (m_cardType->isChosen())
        c.add(u"CardType=?"_s, {m_cardType->code()});
    if (!m_cardNo->text().isEmpty())
        c.add(u"CardNo=?"_s, {m_cardNo->text()});
    if (m_operation->isChosen())
        c.add(u"OptType=?"_s, {m_operation->code().toInt()});
    if (local && m_operator->isChosen())
        c.add(u"UserCode=?"_s, {m_operator->code()});
    return c;
}

void frmRC_OptList::showFailure(const QString &fixedText, const QString &description)
{
    Messages::critical(this, fixedText + description, windowTitle());
}

// Loads the rows first and the sums second, each with its own error handling. If the rows fail,
// the grid and footers keep the previous result, which still belongs together.
void frmRC_OptList::runQuery()
{
    m_period[0]->setFocus();
    m_period[1]->setFocus();
    // Taken once and used for both queries, so the sums cover exactly the conditions of the rows.
    const QueryCondition c = condition();
    // The dialect builds the concatenation because its SQL syntax differs between databases. The
    // result is the key by which the grid finds the name of a remote card type.
    const QString fields = m_side == Local
        ? u"*,%1 as WKCardType"_s.arg(DBConn().dialect().concat({u"TagWKID"_s, u"'@'"_s, u"CardType"_s}))
        : u"*"_s;
    const QString queryError = u"查询时出现错误，原因："_s;
    try {
        m_grid->setRecordset(DBConn().query(u"select %1 from CardShare_Client_OptList"_s.arg(fields) + c.where()
                                                + u" Order By ID"_s,
                                            c.params));
    } catch (const DbError &e) {
        showFailure(queryError, e.text());
        return;
    }
    try {
        // A Sum query without grouping returns one row even if nothing matches, so its fields are
        // read without an end test.
        const Recordset t = DBConn().query(
            u"Select Sum(ACSellPrice),Sum(UseMoney),Sum(UseGiftMoney) From CardShare_Client_OptList"_s + c.where(), c.params);
        for (int i = 0; i < kMoneyColumns.size(); ++i)
            m_grid->setFooter(kMoneyColumns.at(i), MoneyRange::shown(t.value(i), kMoneyColumns.at(i) + u"合计"_s, &Money::plainText));
    } catch (const DbError &e) {
        // the footers never stand under rows they were not summed from
        for (const QString &col : kMoneyColumns)
            m_grid->setFooter(col, QString());
        showFailure(queryError, e.text());
    }
}

// Prints the grid as it is now loaded, without querying again, under the window title. It catches
// std::exception, a wider net than the DbError used for queries.
void frmRC_OptList::print()
{
    GridPrintSettings settings;
    settings.header = windowTitle();
    try {
        GridPrintPreview(this, m_grid->view(), settings);
    } catch (const std::exception &e) {
        showFailure(u"打印时出错，原因："_s, QString::fromStdString(e.what()));
    }
}

// The query waits for the first show instead of running in the constructor. The flag is cleared
// before runQuery(), so a further show event, even one arriving while an error box is open, does
// not start it again.
void frmRC_OptList::showEvent(QShowEvent *e)
{
    FunctionWindow::showEvent(e);
    if (!m_firstActivation)
        return;
    m_firstActivation = false;
    runQuery();
}

// Shows the note in a message box on a double click and consumes the event; everything else goes
// to the base class.
bool frmRC_OptList::eventFilter(QObject *o, QEvent *e)
{
    if (o == m_note && e->type() == QEvent::MouseButtonDblClick) {
        info(m_note->text());
        return true;
    }
    return FunctionWindow::eventFilter(o, e);
}
