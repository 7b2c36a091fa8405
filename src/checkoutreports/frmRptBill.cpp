/*
 * Lists checkouts by period and filter boxes, with column sums, payment totals in the status bar
 * and a payment panel that follows the current row. The first show and the query tool both run
 * QueryCheckouts, which stores its condition in m_condition so that list, sums and payment totals
 * describe the same checkouts. Printing does not query again: it copies the grid's rows into
 * staging and runs the report on them, so it prints what was last listed even if the boxes have
 * changed since.
 */
#include "checkoutreports/frmRptBill.h"

#include "checkoutreports/CheckoutLists.h"
#include "checkoutreports/CheckoutPaymentPanel.h"
#include "checkoutreports/CheckoutPrint.h"
#include "core/data/CatalogueCodes.h"
#include "core/data/Database.h"
#include "core/data/DbError.h"
#include "core/data/ServerTime.h"
#include "core/data/Staging.h"
#include "core/data/TextUtil.h"
#include "core/report/ExportGrid.h"
#include "core/report/ReportEngine.h"
#include "core/ui/Progress.h"
#include "core/ui/QueryRows.h"
#include "core/ui/SelectOnFocus.h"
#include "core/ui/DateTimeBox.h"

#include <QCheckBox>
#include <QDateTimeEdit>
#include <QLabel>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPlainTextEdit>
#include <QStatusBar>
#include <QTableView>

using namespace Qt::StringLiterals;

namespace {
const QString BillsCaption = u"结帐情况"_s;
const QString BillsTitle = u"结帐情况明细表"_s;
const QString BillTime = u"yyyy-MM-dd hh:mm:ss"_s;
}

frmRptBill::frmRptBill(QWidget *parent) : FunctionWindow(BillsCaption, parent)
{
    setObjectName(u"frmRptBill"_s);
    // Wraps each action so that the focus moves to the bill number box before it runs. The inner
    // lambda copies f, because it is called long after the constructor's parameter is gone.
    auto tool = [this](const QString &key, const QString &caption, std::function<void()> f) {
        return addTool(key, caption, [this, f] {
            m_billCode->setFocus();
            f();
        });
    };
    tool(u"view"_s, u" 查  询 "_s, [this] { QueryCheckouts(); })->setToolTip(u"按照指定条件查找开单情况"_s);
    tool(u"edit"_s, u"结帐明细"_s, [this] {
        if (!cell(u"BillID"_s).toString().isEmpty())
            showCheckoutDetail(cell(u"BillID"_s).toLongLong());
    });
    tool(u"PrintReport"_s, u"打 印"_s, [this] { PrintCheckoutList(); })->setToolTip(u"登记当前查询结果列表"_s);
    tool(u"ExportFile"_s, u"导 出"_s, [this] { ExportGrid(this, m_grid->view()); });
    CheckoutLists::addPrintTableEntry(this, u"ExportFile"_s, [this] {
        // With 1, only the top margin becomes 240 twips; the bottom keeps 630 like the sides.
        GridPrintPreview(this, m_grid->view(), CheckoutGridPrint(m_grid->caption(), 1));
    });
    tool(u"quit"_s, u" 退  出 "_s, [this] { close(); });

    QString start, end;
    GetWorkDayRange(start, end);
    QueryRows rows(this, 2);
    for (int i = 0; i < 2; ++i) {
        m_picker[i] = rows.add(0, i == 0 ? u"时间"_s : u"至"_s,
                               new DateTimeBox(QDateTime::fromString(i == 0 ? start : end, ServerTime::kFormat)));
    }
    m_user = rows.add(0, u"结帐人"_s, new ConditionBox(true));
    m_billCode = rows.add(0, u"流水号"_s, new QLineEdit);
    m_remark = rows.add(0, u"备注"_s, new QLineEdit);
    m_contract = rows.add(1, u"合约单位"_s, new ConditionBox);
    m_pay = rows.add(1, u"付款方式"_s, new ConditionBox);
    m_cardNo = rows.add(1, u"卡号"_s, new QLineEdit);
    m_cardNo->setToolTip(u"当卡号为 * 号时，示为查询所有使用贵宾卡的结帐单"_s);
    m_cardType = rows.add(1, u"卡类型"_s, new ConditionBox);
    // Enter in a box runs 查 询, the window's query key
    for (QLineEdit *t : {m_billCode, m_remark, m_cardNo})
        selectAllOnFocus(t);
    m_progress = Progress::barIn(body(), this);

    m_grid = addGrid();
    m_grid->setCaption(BillsTitle);
    m_grid->view()->setAccessibleName(BillsTitle);
    m_grid->setColumns({
        GridColumn(u"流水号"_s, u"BillCode"_s),
        GridColumn(u"人数"_s, u"Cliens"_s),
        GridColumn(u"项目数量"_s, u"Items"_s),
        GridColumn(u"计价方式"_s, u"PriceMode"_s),
        GridColumn(u"应收金额"_s, u"ShouldMoney"_s),
        GridColumn(u"实收金额"_s, u"recvmoney"_s),
        // the checkout's payment methods, each code shown as its name
        GridColumn(u"付款方式"_s, u"PaymentList"_s).valuesFrom(u"select PayMentCode,PayMentName from PayMents"_s),
        GridColumn(u"抵店时间"_s, u"ArriveTime"_s).dateTime(),
        GridColumn(u"手牌"_s, u"HandList"_s),
        GridColumn(u"房间"_s, u"HouseList"_s),
        GridColumn(u"技师"_s, u"EmpList"_s),
        GridColumn(u"卡号"_s, u"CardNo"_s),
        GridColumn(u"卡类型"_s, u"CardType"_s).valuesFrom(u"select CardType,CardName from CardTypes"_s),
        GridColumn(u"合约单位"_s, u"ContractID"_s),
        GridColumn(u"结帐时间"_s, u"RecvTime"_s).dateTime(),
        GridColumn(u"结帐人"_s, u"RecvUser"_s),
        GridColumn(u"入帐部门"_s, u"Depart_Name"_s),
        GridColumn(u"备注"_s, u"Remark"_s),
        GridColumn(u"结帐编号"_s, u"BillId"_s),
    });
    m_grid->setReadOnly();
    m_grid->setFootersVisible(true);
    m_grid->onDataError([](GridDataError &) {});   // the grid shows no message of its own
    // Operators and contracts are loaded in separate attempts, so a failure in one still leaves
    // the other filled. The price modes are set in either case.
    m_grid->onColumnSetup([this] {
        attempt(QString(), [this] {
            m_grid->setValueItems(u"结帐人"_s, CheckoutLists::operatorItems(u" ("_s));
            m_user->addOffered(CatalogueCodes::offer(CatalogueCodes::Operator, true,
                                                     {CatalogueCodes::heldIn(DBConn().dialect(), u"Bills"_s, u"RecvUser"_s)}),
                               u" "_s);
        });
        attempt(QString(), [this] {
            const QList<GridValueItem> contracts = GridValues::fromQuery(u"select ID,ContractName from Contracts order by ContractName"_s);
            // Only the grid's copy gets the entry for 0. The filter box receives the plain list,
            // so no nameless customer is offered there.
            QList<GridValueItem> shown = contracts;
            shown.prepend({0, QString()});   // 0: no contract customer
            m_grid->setValueItems(u"合约单位"_s, shown);
            m_contract->addEntries(contracts);
        });
        m_grid->setValueItems(u"计价方式"_s, CheckoutLists::priceModeItems());
    });
    // Uses m_panel, which is created further down, so no rows may be loaded before then; the first
    // query waits for showEvent. An empty BillID reaches the panel as 0.
    m_grid->onRowChange([this](int) { m_panel->FillPaymentPanel(cell(u"BillID"_s).toLongLong()); });
    setRecordCounter(m_grid, RecordCounter::Prefixed);

    m_totals = new QLabel(this);
    m_totals->setAccessibleName(u"付款汇总"_s);
    m_totals->setToolTip(u"双击可以查看全部说明"_s);
    // QLabel has no signal for a double click, so the window watches the label's events in
    // eventFilter.
    m_totals->installEventFilter(this);
    statusBar()->addWidget(m_totals, 4);

    m_panel = new CheckoutPaymentPanel(this, true);
    statusBar()->addPermanentWidget(m_panel->checkBox());   // over the grid it would hide a column's header
    // Handed over as a function, so the panel can ask for the row that is current at that moment
    // instead of keeping an old BillID.
    m_panel->setCurrentBill([this] { return cell(u"BillID"_s).toLongLong(); });

    attempt(QString(), [this] {
        // and what the checkouts and their cards hold where the catalogue no longer has it
        const Dialect &d = DBConn().dialect();
        m_pay->addOffered(
            CatalogueCodes::offer(CatalogueCodes::PayMent, true, {CatalogueCodes::heldIn(d, u"Bills_Currency"_s, u"PayMentCode"_s)}));
        m_cardType->addOffered(CatalogueCodes::offer(CatalogueCodes::CardType, true, {CatalogueCodes::heldIn(d, u"Cards"_s, u"CardType"_s)}));
    });
    setFitToMainWindow(true, 700, 0);
}

QVariant frmRptBill::cell(const QString &field) const
{
    return m_grid->currentValue(field);
}

// Takes a snapshot of the boxes: texts as typed, lists as their codes, and the period as text to
// the second.
CheckoutList::Filter frmRptBill::filter() const
{
    CheckoutList::Filter f;
    f.start = m_picker[0]->dateTime().toString(BillTime);
    f.end = m_picker[1]->dateTime().toString(BillTime);
    f.recvUser = m_user->code();
    f.billCode = m_billCode->text();
    f.remark = m_remark->text();
    f.contractId = m_contract->code();
    f.payCode = m_pay->code();
    f.cardNo = m_cardNo->text();
    f.cardType = m_cardType->code();
    return f;
}

void frmRptBill::showEvent(QShowEvent *e)
{
    FunctionWindow::showEvent(e);
    // Runs the query on the first show only. Clearing the flag first keeps a show event that
    // arrives during the query from starting a second one.
    if (m_firstActivate) {
        m_firstActivate = false;
        QueryCheckouts();
    }
}

void frmRptBill::resizeEvent(QResizeEvent *e)
{
    FunctionWindow::resizeEvent(e);
    // The panel lies over the grid and is placed by hand, so it has to follow each resize, after
    // the base class has handled it. m_panel is used without a test and must exist before the
    // window is first resized.
    m_panel->placeAt(m_grid);
}

bool frmRptBill::eventFilter(QObject *o, QEvent *e)
{
    // Shows the whole totals text in a message and consumes the event; other events go on to the
    // base class.
    if (o == m_totals && e->type() == QEvent::MouseButtonDblClick) {
        info(m_totals->text());
        return true;
    }
    return FunctionWindow::eventFilter(o, e);
}

// Reads the boxes once, clears the old figures, then loads the rows, the column sums and the
// payment totals in that order. One attempt covers all three, so a failure in a later step leaves
// the new rows standing with blank figures.
void frmRptBill::QueryCheckouts()
{
    const CheckoutList::Filter f = filter();
    m_grid->setCaption(f.start + u"至"_s + f.end + u"  "_s + BillsTitle);
    m_condition = CheckoutList::condition(f);
    // The order is tied to the fields array below: footers[0], 项目数量, takes SumItem, and
    // footers[3], 人数, takes SumClien.
    const QStringList footers{u"项目数量"_s, u"应收金额"_s, u"实收金额"_s, u"人数"_s};
    // a failure leaves no earlier figures under the new list
    for (const QString &footer : footers)
        m_grid->setFooter(footer, QString());
    m_totals->clear();
    attempt(u"查询时出现错误，原因："_s, [this, &footers] {
        Recordset rs = DBConn().query(u"select * from Bills"_s + m_condition.where(), m_condition.params);
        // The query has no Order By; the order by checkout number is set on the recordset before
        // the grid receives it.
        rs.setSort(u"BillID Asc"_s);
        m_grid->setRecordset(rs);
        Recordset sums = DBConn().query(u"SELECT sum(Items) as SumItem, sum(ShouldMoney) AS SumShould,"
                                        "sum(RecvMoney) as recvmoney,sum(Cliens) as SumClien From Bills"_s
                                            + m_condition.where(),
                                        m_condition.params);
        sums.moveFirst();
        // Without matching checkouts the sums come back as one row of nulls. The footers then stay
        // blank, as cleared above, instead of showing 0.
        if (!sums.eof() && !sums.isNull(u"SumItem"_s)) {
            const char *fields[] = {"SumItem", "SumShould", "recvmoney", "SumClien"};
            for (int i = 0; i < 4; ++i)
                m_grid->setFooter(footers[i], TextUtil::numberText(sums.value(QString::fromLatin1(fields[i])).toDouble()));
        }
        ShowPaymentTotals();
    });
}

void frmRptBill::ShowPaymentTotals()
{
    // Cleared before the totals are computed, so a failure in paymentTotals leaves the label empty
    // rather than with the last query's text.
    m_totals->clear();
    m_totals->setText(CheckoutList::paymentTotals(m_condition));
}

// Checks for the template, for rows and for the row limit before asking the user, and stages
// nothing until the user agrees. Exactly MaxPrintRows rows are still printed; one more is refused.
void frmRptBill::PrintCheckoutList()
{
    const QString path = ReportEngine::templatePath(u"BillsList.rpt"_s);
    if (!ReportEngine::templateExists(path)) {
        Messages::critical(this, ReportText::missingTemplate(ReportText::NotFoundCritical, path), windowTitle());
        return;
    }
    const int n = m_grid->rowCount();
    if (n == 0) {
        info(ReportText::NothingToPrint);
        return;
    }
    if (n > CheckoutList::MaxPrintRows) {
        info(ReportText::TooManyRows);
        return;
    }
    if (!ask(ReportText::ConfirmPrint))
        return;
    // the rows as the grid shows them: the card type and the contract customer's name (none for a
    // checkout without a customer, whose id 0 the list shows)
    QList<QVariantList> rows;
    rows.reserve(n);
    for (int r = 0; r < n; ++r)
        rows.append({m_grid->valueAt(r, u"BillCode"_s), m_grid->valueAt(r, u"Cliens"_s), m_grid->valueAt(r, u"ShouldMoney"_s),
                     m_grid->valueAt(r, u"RecvMoney"_s), m_grid->valueAt(r, u"CardNo"_s), m_grid->textAt(r, u"卡类型"_s),
                     m_grid->valueAt(r, u"ContractID"_s).toLongLong() > 0 ? m_grid->textAt(r, u"合约单位"_s) : QString(),
                     m_grid->valueAt(r, u"Depart_Name"_s), m_grid->valueAt(r, u"Remark"_s),
                     m_grid->valueAt(r, u"RecvUser"_s), m_grid->valueAt(r, u"RecvTime"_s)});
    // Carries the result out of the progress callback. If staging fails the method ends here, so
    // no report opens on incomplete rows.
    bool staged = false;
    m_progress->run([&](ProgressReport &p) {
        staged = attempt(ReportText::PrintingError, [&] { CheckoutList::stageRows(rows, &p); });
    });
    if (!staged)
        return;
    ReportEngine r;
    r.setTemplate(path);
    // The selection comes from the RptAllSum staging and not from m_condition, whose work was done
    // when it chose the rows in the grid.
    r.setSelectionFormula(Staging(u"RptAllSum"_s).selectionFormula());
    ::printReport(this, r, ReportText::NotFoundCritical, ReportText::PrintingError);
}
