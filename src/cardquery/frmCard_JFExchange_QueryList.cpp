/*
 * Lists the exchanges of card points with four totals in the footers and colours the cancelled
 * ones. The first query runs at the end of the constructor, so boxes, lists and grid must be ready
 * by then. filter() feeds two paths: queryExchanges() makes a condition for the list and totals
 * statements, while printExchangeSummary() has CardItemQuery stage a summary for the report to
 * read. The detail print is a preview of the grid as it stands.
 */
#include "frmCard_JFExchange_QueryList.h"

#include "CardHistory.h"
#include "core/data/CatalogueCodes.h"
#include "core/ui/QueryRows.h"

#include "core/data/Database.h"
#include "core/data/DbError.h"
#include "core/data/ServerTime.h"
#include "core/data/Staging.h"
#include "core/report/ExportGrid.h"
#include "core/report/GridPrintPreview.h"
#include "core/report/ReportEngine.h"
#include "core/ui/Progress.h"
#include "core/ui/SelectOnFocus.h"

#include "core/ui/ConditionBox.h"
#include "core/ui/DateTimeBox.h"

#include <QComboBox>
#include <QDateTimeEdit>
#include <QLineEdit>
#include <QProgressBar>
#include <QStatusBar>
#include <QTableView>

using namespace Qt::StringLiterals;

namespace {
const QString ExchangeTitle = u"查询贵宾卡积分兑换记录"_s;
// The hex value beside it is in the order blue, green, red: 8C is 140 and FF is 255, so red is 255
// and the other two are 140.
const QColor CancelledColour(255, 140, 140);   // &H8C8CFF
// These follow the column order of the totals statement and are spelled like the grid captions,
// since a footer is set by caption.
const QString ExchangeFooters[] = {u"兑换数"_s, u"使用积分"_s, u"获取金额"_s, u"赠送金额"_s};
}

frmCard_JFExchange_QueryList::frmCard_JFExchange_QueryList(QWidget *parent) : FunctionWindow(ExchangeTitle, parent)
{
    setObjectName(u"frmCard_JFExchange_QueryList"_s);
    addTool(u"Query"_s, u"查 询"_s, [this] {
        m_cardNo->setFocus();
        queryExchanges();
    });
    addTool(u"Sum"_s, u"汇总报表"_s, [this] { printExchangeSummary(); });
    addTool(u"PrintList"_s, u"明细报表"_s, [this] {
        GridPrintSettings s;
        s.header = m_grid->caption().isEmpty() ? windowTitle() : m_grid->caption();
        GridPrintPreview(this, m_grid->view(), s);
    });
    addTool(u"ExportFile"_s, u"导 出"_s, [this] { ExportGrid(this, m_grid->view()); });
    addTool(u"Quit"_s, u"退 出"_s, [this] { close(); });

    QString start, end;
    GetWorkDayRange(start, end);
    QueryRows rows(this, 1);
    for (int i = 0; i < 2; ++i) {
        m_period[i] = rows.add(0, i == 0 ? u"时间"_s : u"至"_s,
                               new DateTimeBox(QDateTime::fromString(i == 0 ? start : end, ServerTime::kFormat)));
    }
    m_cardNo = rows.add(0, u"卡号"_s, new QLineEdit);
    m_cardNo->setObjectName(u"TxtCardNo"_s);
    selectAllOnFocus(m_cardNo);
    m_template = rows.add(0, u"兑换模板"_s, new ConditionBox(true));
    m_operator = rows.add(0, u"操作员"_s, new ConditionBox(true));

    m_grid = addGrid();
    m_grid->view()->setAccessibleName(u"积分兑换记录"_s);
    m_grid->setColumns({
        GridColumn(u"卡号"_s, u"CardNo"_s),
        GridColumn(u"兑换模板"_s, u"TemplateName"_s),
        GridColumn(u"兑换数"_s, u"ExchangeNum"_s),
        GridColumn(u"使用积分"_s, u"UseJiFen"_s),
        GridColumn(u"获取金额"_s, u"GainMoney"_s),
        GridColumn(u"赠送金额"_s, u"GainGiftMoney"_s),
        GridColumn(u"获取项目列表"_s, u"PriceList"_s),
        GridColumn(u"备注"_s, u"Remark"_s).hidden(),
        GridColumn(u"授权人"_s, u"AuthorizeUser"_s),
        GridColumn(u"操作员"_s, u"UserCode"_s),
        GridColumn(u"操作时间"_s, u"ModiTime"_s).dateTime(),
        GridColumn(u"撤消人"_s, u"CancelUser"_s),
        GridColumn(u"撤消时间"_s, u"CancelTime"_s).dateTime(),
        GridColumn(u"撤消授权人"_s, u"CancelAuthorizeUser"_s),
        GridColumn(u"ID"_s, u"ID"_s).hidden(),
    });
    m_grid->setReadOnly();
    m_grid->setFootersVisible(true);
    // A row with a cancel time gets the light red text. The cell is looked up by caption, so a new
    // name for 撤消时间 in the column list is needed here too. The row count is tested first so that
    // no row past the end is read.
    m_grid->onRowStyle([this](int row, GridStyle &style) {
        if (row < m_grid->rowCount() && !m_grid->textAt(row, u"撤消时间"_s).isEmpty())
            style.foreground = CancelledColour;
    });
    setRecordCounter(m_grid, RecordCounter::Plain);

    m_progress = new QProgressBar(this);
    m_progress->setAccessibleName(u"进度"_s);
    m_progress->setTextVisible(false);
    m_progress->hide();
    statusBar()->addWidget(m_progress, 1);

    attempt(QString(), [this] {
        // and what the exchanges hold where the lists no longer have it
        const Dialect &d = DBConn().dialect();
        m_operator->fillOffered(
            CatalogueCodes::offer(CatalogueCodes::Operator, true, {CatalogueCodes::heldIn(d, u"Card_JFExchangeList"_s, u"UserCode"_s)}),
            u" "_s);
        // Templates are listed by name with no separate code, so code() gives filter() the
        // template name. A name that only old exchanges still hold can be chosen too.
        m_template->fillOffered({u"Card_JFExchange_Template"_s, u"TemplateName"_s, {}, {}, {},
                                 {CatalogueCodes::heldIn(d, u"Card_JFExchangeList"_s, u"TemplateName"_s)}});
    });
    m_operator->setCurrentIndex(0);
    m_template->setCurrentIndex(0);
    setWindowState(Qt::WindowMaximized);
    // This has to come last, because it reads the boxes and writes the grid and its footers. The
    // window thus opens with the exchanges of the current work day.
    queryExchanges();
}

CardItemQuery::ExchangeFilter frmCard_JFExchange_QueryList::filter() const
{
    CardItemQuery::ExchangeFilter f;
    f.start = m_period[0]->dateTime();
    f.end = m_period[1]->dateTime();
    f.cardNo = m_cardNo->text();
    f.templateName = m_template->code();
    f.operatorCode = m_operator->code();
    f.operatorText = m_operator->currentText();
    return f;
}

void frmCard_JFExchange_QueryList::queryExchanges()
{
    m_cardNo->setFocus();
    const QueryCondition c = CardItemQuery::exchangeCondition(filter());
    try {
        // Both statements finish before the grid changes, so a failure leaves the old rows with
        // their own totals.
        Recordset rs = DBConn().query(CardItemQuery::exchangeListSql(c), c.params);
        Recordset sums = DBConn().query(CardItemQuery::exchangeTotalsSql(c), c.params);
        m_grid->setRecordset(rs);
        for (int i = 0; i < 4; ++i)
            m_grid->setFooter(ExchangeFooters[i], footerText(sums.isEmpty() ? QVariant() : sums.value(i)));
    } catch (const DbError &e) {
        errorBox(QString(), e.text());
    }
}

void frmCard_JFExchange_QueryList::printExchangeSummary()
{
    m_cardNo->setFocus();
    // The filter is read once, so the title and the staged rows follow the same conditions.
    const CardItemQuery::ExchangeFilter f = filter();
    QString title;
    // Called for the title alone; the returned condition is not needed because
    // stageExchangeSummary() takes the filter itself.
    CardItemQuery::exchangeCondition(f, &title);
    int staged = 0;
    // A failed run leaves staged at 0, just like a run that finds nothing. Without this flag the
    // error box would be followed by 未找到数据！ as well.
    bool failed = false;
    Progress bar(m_progress);
    bar.run([this, &f, &staged, &failed](ProgressReport &p) {
        try {
            staged = CardItemQuery::stageExchangeSummary(f, &p);
        } catch (const DbError &e) {
            failed = true;
            errorBox(ReportText::PrintError, e.text());
        }
    });
    m_progress->hide();
    if (failed)
        return;
    if (staged == 0) {
        info(u"未找到数据！"_s);
        return;
    }
    ReportEngine r;
    r.setTemplate(ReportEngine::templatePath(u"Card_JFExchange_Sum.rpt"_s));
    r.setSelectionFormula(Staging(u"RptAllSum"_s).selectionFormula());
    // Quotes are doubled so that one in the title does not end the formula's text: a'b becomes
    // SumTitle='a''b'. replace() changes the string it is called on, hence the copy.
    r.setFormula(0, u"SumTitle='"_s + QString(title).replace(u'\'', u"''"_s) + u'\'');
    printReport(this, r, ReportText::NotFoundNotDone, ReportText::PrintError);
}
