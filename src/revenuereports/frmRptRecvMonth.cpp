/*
 * Counts the takings of a span of days and shows them as a grid with one column per day, which can
 * be printed or exported. calculate() checks the dates and runs MonthReport, and only a run
 * without a message goes on to showReport(). That method builds the columns for the chosen days
 * and loads the rows into them. Print and export stay disabled except while a report has been
 * loaded.
 */
#include "frmRptRecvMonth.h"

#include "MonthReport.h"

#include "core/data/DbError.h"
#include "core/data/ServerTime.h"
#include "core/report/ExportGrid.h"
#include "core/report/GridPrintPreview.h"
#include "core/ui/DataGrid.h"
#include "core/ui/Progress.h"
#include "core/ui/DateTimeBox.h"

#include <QDateTimeEdit>
#include <QLayout>

using namespace Qt::StringLiterals;

frmRptRecvMonth::frmRptRecvMonth(QWidget *parent) : FunctionWindow(u"营业情况月报表"_s, parent)
{
    setObjectName(u"frmRptRecvMonth"_s);
    addTool(u"Sum"_s, u"统 计"_s, [this] { calculate(); })->setToolTip(u"按照指定条件查找开单情况"_s);
    addTool(u"Print"_s, u"打印报表"_s, [this] { print(); })->setToolTip(u"登记当前查询结果列表"_s);
    addTool(u"ExportFile"_s, u"导 出"_s, [this] { ExportGrid(this, m_grid->view()); });
    addTool(u"Quit"_s, u"退 出"_s, [this] { close(); });
    const QDate today = QDateTime::fromString(GetServerTime(), ServerTime::kFormat).date();
    QWidget *panel = queryPanel();
    // Opens on the current month so far by the server's date, from the first day to today.
    m_picker[0] = addQueryField(u"日期"_s, new DateTimeBox(QDate(today.year(), today.month(), 1), panel));
    m_picker[1] = addQueryField(u"至"_s, new DateTimeBox(today, panel));
    for (QDateTimeEdit *p : m_picker) {
        p->setDisplayFormat(u"yyyy-MM-dd"_s);
        p->setCalendarPopup(true);
    }
    m_progress = Progress::barIn(panel->layout(), panel);
    m_grid = addGrid();
    m_grid->setReadOnly();
    // Rows numbered 9999 in the hidden Tno column are set off with a pink background.
    m_grid->onRowStyle([this](int row, GridStyle &style) {
        if (m_grid->valueAt(row, u"Tno"_s).toInt() == 9999)
            style.background = QColor(255, 192, 192);
    });
    setRecordCounter(m_grid, RecordCounter::Plain);
    setToolEnabled(u"Print"_s, false);
    setToolEnabled(u"ExportFile"_s, false);
    setDesignSize(12000, 7500);
}

frmRptRecvMonth::~frmRptRecvMonth() = default;

void frmRptRecvMonth::calculate()
{
    m_picker[0]->setFocus();
    m_picker[1]->setFocus();
    // Switched off before the checks, so a refused or failed run leaves them off; showReport()
    // alone turns them on again.
    setToolEnabled(u"Print"_s, false);
    setToolEnabled(u"ExportFile"_s, false);
    MonthReport::Input in{m_picker[0]->date(), m_picker[1]->date(), QString()};
    if (const auto r = MonthReport::check(in)) {
        info(r->message);
        return;
    }
    MonthReport::Result result;
    const bool done = attemptRun(u"统计时出错，原因："_s, [&] {
        in.stamp = GetServerTime();
        m_progress->run([&](ProgressReport &p) { result = MonthReport::CalcMonthReport(in, &p); });
    });
    if (!done)
        return;
    // A run can end without an error and still have something to tell; its message then takes the
    // place of the report.
    if (!result.message.isEmpty()) {
        info(result.message);
        return;
    }
    showReport();
}

void frmRptRecvMonth::showReport()
{
    const MonthReport::Input in{m_picker[0]->date(), m_picker[1]->date(), QString()};
    m_period = in.start.toString(u"yyyy-MM-dd"_s) + u" 至 "_s + in.end.toString(u"yyyy-MM-dd"_s);
    QList<GridColumn> cols{GridColumn(u"Tno"_s, u"Tno"_s).hidden().width(0),
                           GridColumn(u"项目"_s, u"项目"_s).width(twipsToPixels(2000)).align(Qt::AlignLeft | Qt::AlignVCenter),
                           // an amount under another name: two decimals as the days' amounts
                           GridColumn(u"合计"_s, u"合计"_s).width(twipsToPixels(1200)).format(u"0.00"_s)};
    // The field number counts from the chosen start, not from the first of the month. With a start
    // on the 5th, the 7th is two days on and reads M3 under its own date as caption.
    for (QDate d = in.start; d <= in.end; d = d.addDays(1))
        cols << GridColumn(d.toString(u"MM-dd"_s), u"M%1"_s.arg(in.start.daysTo(d) + 1)).width(twipsToPixels(800));
    const bool shown = attempt(u"查询时出错，原因："_s, [&] {
        // The rows are fetched before the grid is touched, so a failed query leaves the old
        // columns standing. The new columns must then be set before the rows that fill them.
        const Recordset rows = MonthReport::ShowMonthReport(in);
        m_grid->setColumns(cols);
        m_grid->setRecordset(rows);
    });
    setToolEnabled(u"Print"_s, shown);
    setToolEnabled(u"ExportFile"_s, shown);
}

void frmRptRecvMonth::print()
{
    // The period comes from m_period, stored with the report, so moving the pickers afterwards
    // does not change the printed title.
    GridPrintSettings s;
    // the days' columns name no year: the period shown stands beside the title
    s.header = u"营业情况月报表\\t\\t"_s + m_period;
    s.footer = u"\\tPage: \\p"_s;
    s.numberFormat = u"0.00"_s;   // every figure is money
    GridPrintPreview(this, m_grid->view(), s);
}
