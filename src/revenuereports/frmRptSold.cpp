/*
 * Shows the checkout statistics per item for a period, optionally narrowed to a cashier or a
 * department, with a totals line below. Opening the window calls query(), which loads the rows
 * staged by the last run; recalculate() has SoldStatistics stage new ones and then calls query()
 * again. Each load of the grid also runs columnSetup(), which refreshes the operators' names and
 * the cashier choice. There are two ways to paper: print() uses a report template over the staged
 * rows, preview() the grid as it stands.
 */
#include "frmRptSold.h"
#include "core/data/MoneyRange.h"

#include "SoldStatistics.h"

#include "RevenueText.h"
#include "core/data/CatalogueCodes.h"
#include "core/data/Database.h"
#include "core/data/DbError.h"
#include "core/data/Globals.h"
#include "core/data/Money.h"
#include "core/data/ServerTime.h"
#include "core/report/GridPrintPreview.h"
#include "core/ui/ConditionBox.h"
#include "core/ui/DataGrid.h"
#include "core/ui/Progress.h"
#include "core/ui/DateTimeBox.h"

#include <QDateTimeEdit>
#include <QLayout>
#include <QPushButton>

using namespace Qt::StringLiterals;

namespace {

QPushButton *rowButton(QWidget *panel, const QString &caption)
{
    auto *b = new QPushButton(caption, panel);
    b->setAccessibleName(caption);
    b->setAutoDefault(false);
    panel->layout()->addWidget(b);
    return b;
}

}

frmRptSold::frmRptSold(QWidget *parent) : FunctionWindow(u"结帐情况表"_s, parent)
{
    setObjectName(u"frmRptSold"_s);
    QString start, end;
    GetWorkDayRange(start, end);
    QWidget *panel = queryPanel();
    m_picker[0] = addQueryField(u"开始日期"_s, new DateTimeBox(QDateTime::fromString(start, ServerTime::kFormat), panel));
    m_picker[1] = addQueryField(u"结束日期"_s, new DateTimeBox(QDateTime::fromString(end, ServerTime::kFormat), panel));
    for (QDateTimeEdit *p : m_picker) {
        p->setDisplayFormat(RevenueText::TimeFormat);
        p->setCalendarPopup(true);
    }
    m_cashier = addQueryField(u"收款员"_s, new ConditionBox(false, panel));
    m_department = addQueryField(u"部门"_s, new ConditionBox(false, panel));
    m_query = rowButton(panel, u"查询"_s);
    m_recalc = rowButton(panel, u"重新统计"_s);
    m_print = rowButton(panel, u"打印报表"_s);
    m_preview = rowButton(panel, u"打印/预览"_s);
    m_progress = Progress::barIn(panel->layout(), panel);
    connect(m_query, &QPushButton::clicked, this, [this] { query(); });
    connect(m_recalc, &QPushButton::clicked, this, [this] { recalculate(); });
    connect(m_print, &QPushButton::clicked, this, [this] { print(); });
    connect(m_preview, &QPushButton::clicked, this, [this] { preview(); });

    m_grid = addGrid();
    const int w = twipsToPixels(960);
    // the period stands once, in the grid's caption, not on every row
    m_grid->setColumns({
        GridColumn(u"开始日期"_s, u"开始日期"_s).width(w).hidden(),
        GridColumn(u"结束日期"_s, u"结束日期"_s).width(w).hidden(),
        GridColumn(u"部门"_s, u"部门"_s).width(twipsToPixels(1200)),
        GridColumn(u"序号"_s, u"序号"_s).width(twipsToPixels(570)),
        GridColumn(u"项目名称"_s, u"项目名称"_s).width(twipsToPixels(1290)),
        GridColumn(u"人数"_s, u"人数"_s).width(twipsToPixels(660)),
        GridColumn(u"数量"_s, u"数量"_s).width(twipsToPixels(660)),
        GridColumn(u"应收金额"_s, u"应收金额"_s).width(twipsToPixels(1080)),
        GridColumn(u"实收金额"_s, u"实收金额"_s).width(twipsToPixels(1080)),
        GridColumn(u"收本日数"_s, u"收本日数"_s).width(w),
        GridColumn(u"收本日金额"_s, u"收本日金额"_s).width(w),
        GridColumn(u"本日未收数"_s, u"本日未收数"_s).width(w),
        GridColumn(u"本日未收金额"_s, u"本日未收金额"_s).width(w),
        GridColumn(u"上日未收数"_s, u"上日未收数"_s).width(w),
        GridColumn(u"上日未收金额"_s, u"上日未收金额"_s).width(w),
        GridColumn(u"本日开单数"_s, u"本日开单数"_s).width(w),
        GridColumn(u"本日开单金额"_s, u"本日开单金额"_s).width(w),
        GridColumn(u"统计人"_s, u"统计人"_s).width(w),
        GridColumn(u"统计时间"_s, u"统计时间"_s).dateTime(),
    });
    m_grid->setReadOnly();
    m_grid->setNothingFoundText(u"没有找到数据"_s);
    m_grid->setFootersVisible(true);
    // Must be registered before the first query(), since the cashier choice is filled nowhere
    // else. It runs on every load, so operators added meanwhile turn up without reopening the
    // window.
    m_grid->onColumnSetup([this] { columnSetup(); }, DataGrid::SetupRuns::EveryLoad);
    // the record counter in the status line: the totals line holds what it adds, led by its label
    setRecordCounter(m_grid, RecordCounter::Prefixed);
    // An empty handler takes the place of whatever a click on a heading would do.
    m_grid->onHeaderClick([](int) {});   // the list keeps its order
    setFitToMainWindow(true, 700, 0);

    query();
    attempt(u"读取部门时出错，原因："_s, [this] {
        // and the departments the lines of items gone from the catalogue are booked to
        const Dialect &d = DBConn().dialect();
        // Offers the departments named in the price list, blanks left out, together with those
        // found through the lines in Orders and Center_Orders.
        m_department->fillOffered({u"Prices"_s, u"Depart_Name"_s, {}, d.blank(u"Depart_Name"_s) + u"<>''"_s, {},
                                   {CatalogueCodes::goneItemsBooked(d, u"Orders"_s), CatalogueCodes::goneItemsBooked(d, u"Center_Orders"_s)}});
    });
}

frmRptSold::~frmRptSold() = default;

// the operators as names in 统计人 and as the cashier choice, which goes back to "(全部)"
void frmRptSold::columnSetup()
{
    try {
        QList<GridValueItem> names;
        Recordset r = DBConn().query(u"select Usercode,ChineseName from Users Order By UserCode"_s);
        for (r.moveFirst(); !r.eof(); r.moveNext())
            names << GridValueItem{r.value(0), r.value(1).toString()};
        // The rows hold the operator's code in this column; the value items make the grid show the
        // name instead.
        m_grid->setValueItems(u"统计人"_s, names);
        // Besides the known operators, codes found in RecvUser of the orders are offered, so a
        // cashier who appears only there can still be chosen.
        m_cashier->fillOffered(CatalogueCodes::offer(CatalogueCodes::Operator, true,
                                                     {CatalogueCodes::heldIn(DBConn().dialect(), u"Orders"_s, u"RecvUser"_s)}),
                               u"  "_s);
    } catch (const DbError &e) {
        errorBox(u"读取操作员时出错，原因："_s, e.text());
    }
}

// the totals line: the items' figures added up; the other receipts (card top-ups, each in the money it
// was paid in) are no takings of the items and stand apart
void frmRptSold::showTotals()
{
    // The names serve both as field names for reading and as footer columns for writing, so they
    // must match the grid's columns exactly.
    static const QStringList figures{u"人数"_s, u"数量"_s, u"应收金额"_s, u"实收金额"_s, u"收本日数"_s, u"收本日金额"_s,
                                     u"本日未收数"_s, u"本日未收金额"_s, u"上日未收数"_s, u"上日未收金额"_s, u"本日开单数"_s,
                                     u"本日开单金额"_s};
    // One sum per figure, at the same index; each starts from a default Money, not from an empty
    // optional.
    QList<std::optional<Money>> sums(figures.size(), Money());
    bool any = false;
    for (int r = 0; r < m_grid->rowCount(); ++r) {
        // A department beginning with '<' marks the other receipts. With 100 for A, 50 for B and
        // 30 for a '<' row, the received total is 150.
        if (m_grid->valueAt(r, u"部门"_s).toString().startsWith(u'<'))
            continue;
        any = true;
        for (qsizetype k = 0; k < figures.size(); ++k)
            sums[k] = MoneyRange::sum(sums.at(k), MoneyRange::read(m_grid->valueAt(r, figures.at(k))));
    }
    // Without a single item row the label and the sums are blanked, so no totals of an earlier
    // load stay behind. This also holds when only other receipts were found.
    m_grid->setFooter(u"部门"_s, any ? u"项目合计"_s : QString());
    for (qsizetype k = 0; k < figures.size(); ++k)
        m_grid->setFooter(figures.at(k), any ? MoneyRange::text(sums.at(k), figures.at(k) + u"合计"_s, &Money::plainText) : QString());
}

void frmRptSold::query()
{
    attempt(u"查询时出错，原因："_s, [this] {
        const Recordset rows = SoldStatistics::rows();
        m_grid->setCaption(SoldStatistics::caption(rows));
        m_grid->setRecordset(rows);
        // the rows are those of the last run, whatever period the pickers show now
        const QString period = SoldStatistics::period(rows);
        setPrintConditions(this, period.isEmpty() ? QString() : u"统计时段："_s + period);
    });
    // Done outside the guarded part, so the counter and totals match what the grid holds even when
    // the load failed.
    updateRecordCounter();
    showTotals();
}

void frmRptSold::recalculate()
{
    // Takes the focus off a picker still being edited, so that its typed date is interpreted
    // before it is read below.
    m_department->setFocus();
    SoldStatistics::Input in;
    in.start = m_picker[0]->dateTime().toString(RevenueText::TimeFormat);
    in.end = m_picker[1]->dateTime().toString(RevenueText::TimeFormat);
    // Read before the run, because the reload at the end refills this choice and drops the
    // selection.
    in.cashier = m_cashier->code();
    in.department = m_department->code();
    // Cut to the minute, as the stamp is defined: 14:05:37 becomes 14:05.
    in.stamp = ServerTime::localNow().toString(u"yyyy-MM-dd HH:mm"_s);
    const bool done = attemptRun(u"统计时出错，原因："_s, [&] {
        m_progress->run([&](ProgressReport &p) { SoldStatistics::run(in, &p); });
    });
    // The number of rows that run() answers is not used; an empty result shows through the grid's
    // own text for nothing found. After a failure the grid keeps the rows it had.
    if (done)
        query();
}

void frmRptSold::print()
{
    m_report.clearSettings();
    m_report.setTemplate(ReportEngine::templatePath(u"RecMoney.rpt"_s));
    // RepSold is narrowed to the logged-in operator's rows; the period is not part of the formula,
    // so the report covers whatever the last run staged.
    m_report.setSelectionFormula(u"{RepSold.UserCode}="_s + RevenueText::quoted(g().LoginUserCode.toString()));
    m_report.setFormula(0, u"czyxm="_s + RevenueText::quoted(g().LoginUserName.toString()));
    try {
        // NothingPrinted is told as plain information, while report and database failures appear
        // as errors.
        m_report.preview(this);
    } catch (const NothingPrinted &e) {
        info(e.text());
    } catch (const ReportError &e) {
        errorBox(ReportText::PrintError, e.text());
    } catch (const DbError &e) {
        errorBox(ReportText::PrintError, e.text());
    }
}

void frmRptSold::preview()
{
    GridPrintSettings s;
    s.footer = u"            \\tPage: \\p"_s;
    // Works on the grid's view and not on RepSold, so it prints the rows last loaded.
    GridPrintPreview(this, m_grid->view(), s);
}
