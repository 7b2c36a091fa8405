/*
 * Shows the card ledger for the conditions in the query panel, with column totals in the footers,
 * and prints it. filter() reads the boxes, and CardHistory turns the result into one condition
 * that the list and the totals statement share; it is also left in g(). Printing takes one of two
 * paths: without the Card_SumALL.rpt template the grid is previewed, with it the query runs again,
 * the summary rows are built, and a detail report is followed by a totals report.
 */
#include "frmCardHis.h"

#include "core/data/CatalogueCodes.h"
#include "core/data/Database.h"
#include "core/data/DbError.h"
#include "core/data/Globals.h"
#include "core/data/ServerTime.h"
#include "core/report/ExportGrid.h"
#include "core/report/GridPrintPreview.h"
#include "core/report/ReportEngine.h"
#include "core/ui/Progress.h"
#include "core/ui/SelectOnFocus.h"
#include "core/ui/DateTimeBox.h"

#include <QComboBox>
#include <QDateTimeEdit>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QLabel>
#include <QLayout>
#include <QLineEdit>
#include <QProgressBar>
#include <QTableView>
#include <QTimer>

using namespace Qt::StringLiterals;

namespace {
const QString HisTitle = u"贵宾卡消费情况"_s;
const QString HisGridCaption = u"贵宾卡消费信息"_s;
const QString HisPickerFormat = u"yyyy-MM-dd HH:mm:ss"_s;
// Milliseconds. There is one value for the whole program, so setClosingWait() changes it for
// windows already open too.
int hisClosingWaitMs = 1000;
// the footers, in the order of the totals statement
const QString HisFooterColumns[] = {u"使用金额"_s, u"使用赠送金额"_s, u"使用积分"_s, u"划卡项目金额"_s, u"赠送项目金额"_s,
                                    u"折扣金额"_s, u"获取金额"_s, u"获取赠送金额"_s, u"获取积分"_s};
}

void frmCardHis::setClosingWait(int ms) { hisClosingWaitMs = ms; }

frmCardHis::frmCardHis(QWidget *parent) : FunctionWindow(HisTitle, parent)
{
    setObjectName(u"frmCardHis"_s);
    // every key first moves the focus into the card number box
    auto tool = [this](const QString &key, const QString &caption, std::function<void()> f) {
        addTool(key, caption, [this, f] {
            m_cardNo->setFocus();
            f();
        });
    };
    // The handlers are registered before m_cardNo and m_grid exist. That works because they read
    // the members when a key is pressed, after the constructor has filled them.
    tool(u"view"_s, u"  查询  "_s, [this] { queryCardHistory(); });
    tool(u"pay_list"_s, u"消费明细"_s, [this] { showCheckout(); });
    tool(u"print"_s, u"打印报表"_s, [this] { print(); });
    tool(u"ExportFile"_s, u"导 出"_s, [this] { ExportGrid(this, m_grid->view()); });

    QString start, end;
    GetWorkDayRange(start, end);
    QWidget *panel = queryPanel();
    for (int i = 0; i < 2; ++i) {
        m_period[i] = new DateTimeBox(QDateTime::fromString(i == 0 ? start : end, ServerTime::kFormat), panel);
        m_period[i]->setAccessibleName(i == 0 ? u"日期"_s : u"至"_s);
        m_period[i]->setDisplayFormat(HisPickerFormat);
        m_period[i]->setCalendarPopup(true);
    }
    addQueryRange(u"日期"_s, m_period[0], m_period[1]);
    m_cardNo = addQueryField(u"卡号"_s, new QLineEdit(panel));
    m_customer = addQueryField(u"客户"_s, new QLineEdit(panel));
    selectAllOnFocus(m_cardNo);
    selectAllOnFocus(m_customer);
    m_type = addQueryField(u"卡类型"_s, new ConditionBox(false, panel));
    m_operator = addQueryField(u"操作员"_s, new ConditionBox(true, panel));
    // the lists; a failure leaves a list with "(全部)" alone
    try {
        // the named types, and by their codes the types the cards hold that the catalogue no longer has
        // (or holds without a name)
        const Dialect &d = DBConn().dialect();
        // Both lists are filled in one try block, so a failure in the card types also skips the
        // operators. The window still opens after the error box.
        CatalogueCodes::Offer types =
            CatalogueCodes::offer(CatalogueCodes::CardType, true, {CatalogueCodes::heldIn(d, u"Cards"_s, u"CardType"_s)});
        types.where = d.blank(u"CardName"_s) + u"<>''"_s;
        m_type->fillOffered(types);
        // and the operators the ledger holds that the catalogue no longer has
        m_operator->fillOffered({u"Users"_s, u"UserCode"_s, {}, d.blank(u"UserCode"_s) + u"<>''"_s, {},
                                 {CatalogueCodes::heldIn(d, u"Card_UseList"_s, u"RecvUser"_s)}});
    } catch (const DbError &e) {
        errorBox(QString(), e.text());
    }
    m_type->setCurrentIndex(-1);
    m_operator->setCurrentIndex(-1);
    m_operator->setEditText(QString());

    m_grid = addGrid();
    m_grid->setCaption(HisGridCaption);
    m_grid->view()->setAccessibleName(HisGridCaption);
    // Footers are set by these captions, so each entry of HisFooterColumns has to match one here
    // exactly. The hidden BillID column gives showCheckout() its bill.
    m_grid->setColumns({
        GridColumn(u"卡号"_s, u"CardNo"_s),
        GridColumn(u"客户名称"_s, u"ClientName"_s),
        GridColumn(u"卡类型"_s, u"CardName"_s),
        GridColumn(u"附属卡号"_s, u"SuppCardNo"_s),
        GridColumn(u"流水号"_s, u"BillCode"_s),
        GridColumn(u"获取金额"_s, u"Gain_Money"_s),
        GridColumn(u"获取赠送金额"_s, u"Gain_GiftMoney"_s),
        GridColumn(u"获取积分"_s, u"Gain_JiFen"_s),
        GridColumn(u"使用金额"_s, u"Use_CardMoney"_s),
        GridColumn(u"使用赠送金额"_s, u"Use_GiftMoney"_s),
        GridColumn(u"使用积分"_s, u"Use_JiFen"_s),
        GridColumn(u"划卡项目金额"_s, u"Use_CardPriceMoney"_s),
        GridColumn(u"赠送项目金额"_s, u"Use_FreePriceMoney"_s),
        GridColumn(u"折扣金额"_s, u"Use_BrokeMoney"_s),
        GridColumn(u"金额结余"_s, u"Cu_CardMoney"_s),
        GridColumn(u"赠送金额结余"_s, u"Cu_GiftMoney"_s),
        GridColumn(u"积分结余"_s, u"Cu_JiFen"_s),
        GridColumn(u"操作员"_s, u"RecvUser"_s),
        GridColumn(u"操作时间"_s, u"RecvTime"_s).dateTime(),
        GridColumn(u"备注"_s, u"ReMark"_s),
        GridColumn(u"ID"_s, u"ID"_s).hidden(),
        GridColumn(u"BillID"_s, u"BillID"_s).hidden(),
    });
    m_grid->setReadOnly();
    m_grid->setFootersVisible(true);
    m_grid->onDblClick([this] { showCheckout(); });
    setRecordCounter(m_grid, RecordCounter::Prefixed);

    m_progress = new QProgressBar(this);
    m_progress->setAccessibleName(u"进度"_s);
    m_progress->setTextVisible(false);
    m_progress->hide();
    statusBar()->addWidget(m_progress, 1);
    setFitToMainWindow(true, 620, 0);
}

CardHistoryFilter frmCardHis::filter() const
{
    CardHistoryFilter f;
    f.start = m_period[0]->dateTime();
    f.end = m_period[1]->dateTime();
    f.cardNo = m_cardNo->text();
    f.customer = m_customer->text();
    f.cardType = m_type->chosenText();
    f.cardTypeCode = m_type->code();
    // The operator list is filled without a name column, so the text in the box is the code
    // itself, and one typed by hand counts as well.
    f.operatorCode = m_operator->currentText();
    return f;
}

void frmCardHis::queryCardHistory()
{
    const QueryCondition c = CardHistory::condition(filter());
    // The condition text and its parameters belong together. They are stored before the statements
    // run, so they stay set even when the query fails.
    g().QueryWhere = c.where();
    g().QueryWhereParams = c.params;
    try {
        // Both statements run before the grid is touched. If either throws, the old rows and the
        // old footers stay together.
        Recordset rs = DBConn().query(CardHistory::listSql(c), c.params);
        Recordset totals = DBConn().query(CardHistory::totalsSql(c), c.params);
        m_grid->setRecordset(rs);
        for (int i = 0; i < 9; ++i) {
            // A missing totals row and a null sum both show as 0. Value i belongs to
            // HisFooterColumns[i], so i = 2 fills 使用积分.
            const QVariant v = totals.isEmpty() ? QVariant() : totals.value(i);
            m_grid->setFooter(HisFooterColumns[i], v.isNull() ? u"0"_s : v.toString());
        }
    } catch (const DbError &e) {
        errorBox(QString(), e.text());
    }
}

void frmCardHis::showCheckout()
{
    if (m_grid->rowCount() == 0)
        return;
    showCheckoutDetail(m_grid->value(u"BillID"_s));
}

void frmCardHis::print()
{
    if (!ReportEngine::templateExists(ReportEngine::templatePath(u"Card_SumALL.rpt"_s))) {
        GridPrintSettings s;
        s.header = m_grid->caption();
        GridPrintPreview(this, m_grid->view(), s);
        return;
    }
    printSummary();
}

void frmCardHis::printSummary()
{
    // the key stays off from the build's start to the end of its closing wait
    setToolEnabled(u"print"_s, false);
    queryCardHistory();
    // One copy of the filter serves the build and the report titles. The boxes can be changed
    // during the closing wait, and reading them again could print another period above these rows.
    const CardHistoryFilter f = filter();
    bool built = false;
    Progress bar(m_progress);
    bar.run([this, &f, &built](ProgressReport &p) {
        try {
            CardHistory::BuildCardUsageSummary(f, &p);
            built = true;
        } catch (const DbError &e) {
            Messages::warning(this, e.text(), windowTitle());
        }
    });
    m_progress->hide();
    // the closing wait handles the window's events; it waits for them rather than asking for them
    // over and over
    QElapsedTimer waited;
    waited.start();
    while (waited.elapsed() <= hisClosingWaitMs) {
        QEventLoop closing;
        // The timer aims one millisecond past the limit because the loop still runs when the
        // elapsed time equals it. With a wait of 1000 and 0 elapsed it fires after 1001 ms, which
        // ends the loop; waking early at 990 would start another 11 ms.
        QTimer::singleShot(int(hisClosingWaitMs + 1 - waited.elapsed()), Qt::PreciseTimer, &closing, &QEventLoop::quit);
        closing.exec();
    }
    // The key has to be off until here: the wait handles clicks, and one on print would start a
    // second build inside this one.
    setToolEnabled(u"print"_s, true);
    if (!built)
        return;   // a failed build prints nothing: its rows were not written

    const QString period = CardHistory::periodText(f.start) + u" 至 "_s + CardHistory::periodText(f.end);
    const QString history = ReportEngine::templatePath(u"Card_History.rpt"_s);
    ReportEngine r;
    // print() has already checked that Card_SumALL.rpt exists, so it can stand in when
    // Card_History.rpt is missing.
    r.setTemplate(ReportEngine::templateExists(history) ? history : ReportEngine::templatePath(u"Card_SumALL.rpt"_s));
    r.setFormula(0, u"RTitle='"_s + period + u"之使用明细'"_s);
    r.setSelectionFormula(CardHistory::detailSelection(loginUser()));
    r.setSortField(0, u"+{BillSumRecv.RecvSumId}"_s);
    if (!printReport(this, r))
        return;
    // The same engine is used again: template and sort field stay as set, only formula 0 and the
    // selection change. The totals follow only when the detail report went through.
    r.setFormula(0, u"RTitle='"_s + period + u"之使用合计'"_s);
    r.setSelectionFormula(CardHistory::totalsSelection(loginUser()));
    printReport(this, r);
}
