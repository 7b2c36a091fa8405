/*
 * Lets an operator choose a period and three options, has BusinessSummary stage the summary for
 * them, and shows and prints the staged rows. query() only reads what is staged, so it can show an
 * earlier run without counting again. recalculate() checks the input, runs the count under the
 * progress bar and then goes through query() to load the result. print() builds its report from
 * the staging, so the grid serves only to tell whether there is something to print.
 */
#include "frmRptEmpSum.h"

#include "BusinessSummary.h"

#include "RevenueText.h"
#include "core/data/DbError.h"
#include "core/data/ServerTime.h"
#include "core/data/Staging.h"
#include "core/ui/DataGrid.h"
#include "core/ui/Progress.h"
#include "core/ui/DateTimeBox.h"

#include <QApplication>
#include <QCheckBox>
#include <QDateTimeEdit>
#include <QLayout>
#include <QPushButton>

using namespace Qt::StringLiterals;

namespace {

QPushButton *panelButton(QWidget *panel, const QString &caption)
{
    auto *b = new QPushButton(caption, panel);
    b->setAccessibleName(caption);
    // In a Qt dialog an auto-default button can be pressed by Enter in another field; with this
    // off, a run or a print starts only from the button itself.
    b->setAutoDefault(false);
    panel->layout()->addWidget(b);
    return b;
}

QCheckBox *panelBox(QWidget *panel, const QString &caption)
{
    auto *b = new QCheckBox(caption, panel);
    b->setAccessibleName(caption);
    b->setChecked(true);
    panel->layout()->addWidget(b);
    return b;
}
}

frmRptEmpSum::frmRptEmpSum(QWidget *parent) : FunctionWindow(u"营业情况简明统计表"_s, parent)
{
    setObjectName(u"frmRptEmpSum"_s);
    QString start, end;
    GetWorkDayRange(start, end);
    QWidget *panel = queryPanel();
    m_picker[0] = addQueryField(u"结帐时间"_s, new DateTimeBox(QDateTime::fromString(start, ServerTime::kFormat), panel));
    m_picker[1] = addQueryField(u"至"_s, new DateTimeBox(QDateTime::fromString(end, ServerTime::kFormat), panel));
    for (QDateTimeEdit *p : m_picker) {
        p->setDisplayFormat(RevenueText::TimeFormat);
        p->setCalendarPopup(true);
    }
    m_query = panelButton(panel, u"查询"_s);
    m_recalc = panelButton(panel, u"重新统计"_s);
    m_print = panelButton(panel, u"打印报表"_s);
    // Stays off until query() finds rows; the constructor loads nothing into the grid.
    m_print->setEnabled(false);
    m_periodKeys = panelBox(panel, u"只统计本期有发生额的项目"_s);
    m_zeroAmount = panelBox(panel, u"统计金额为零的项目"_s);
    m_other = panelBox(panel, u"统计其它收款项(贵宾卡/技师小费)"_s);
    m_progress = Progress::barIn(panel->layout(), panel);
    connect(m_query, &QPushButton::clicked, this, [this] { query(); });
    connect(m_recalc, &QPushButton::clicked, this, [this] { recalculate(); });
    connect(m_print, &QPushButton::clicked, this, [this] { print(); });
    // clicked comes only from the user's own action, so setting this box from code leaves the
    // enabled state of the zero-amount box as it was.
    connect(m_periodKeys, &QCheckBox::clicked, this, [this] {
        // zero-amount items can be left out only while the keys come from the period
        if (!m_periodKeys->isChecked())
            m_zeroAmount->setChecked(true);
        m_zeroAmount->setEnabled(m_periodKeys->isChecked());
    });

    m_grid = addGrid();
    // M1 to M3 carry the period's quantity, amount due and amount received, M5 to M7 the same for
    // the month and M9 to M11 for the year; M20, M22 and M24 hold the income by payment method and
    // currency.
    m_grid->setColumns({
        GridColumn(u"类别"_s, u"Depart_Name"_s),
        GridColumn(u"消费项目"_s, u"PriceName"_s),
        GridColumn(u"本期数量"_s, u"M1"_s),
        GridColumn(u"本期应收"_s, u"M2"_s),
        GridColumn(u"本期实收"_s, u"M3"_s),
        GridColumn(u"本月数量"_s, u"M5"_s),
        GridColumn(u"本月应收"_s, u"M6"_s),
        GridColumn(u"本月实收"_s, u"M7"_s),
        GridColumn(u"本年数量"_s, u"M9"_s),
        GridColumn(u"本年应收"_s, u"M10"_s),
        GridColumn(u"本年实收"_s, u"M11"_s),
        GridColumn(u"收款方式"_s, u"PaymentName"_s),
        GridColumn(u"币种"_s, u"CurrencyName"_s),
        GridColumn(u"本期收入"_s, u"M20"_s),
        GridColumn(u"本月收入"_s, u"M22"_s),
        GridColumn(u"本年收入"_s, u"M24"_s),
    });
    m_grid->setReadOnly();
    setFitToMainWindow(true, 700, 0);
}

frmRptEmpSum::~frmRptEmpSum() = default;

void frmRptEmpSum::query()
{
    try {
        m_grid->setRecordset(BusinessSummary::rows());
    } catch (const DbError &e) {
        errorBox(u"查询时出错，原因："_s, e.text());
    }
    // Stands after the catch so that the button follows the rows the grid holds after a failed
    // load too.
    m_print->setEnabled(m_grid->rowCount() > 0);
}

void frmRptEmpSum::recalculate()
{
    // Visiting both pickers takes the focus off the one being typed in, so Qt interprets its text
    // before dateTime() reads it.
    m_picker[0]->setFocus();
    m_picker[1]->setFocus();
    QApplication::processEvents();
    BusinessSummary::Input in;
    in.start = m_picker[0]->dateTime().toString(RevenueText::TimeFormat);
    in.end = m_picker[1]->dateTime().toString(RevenueText::TimeFormat);
    in.periodKeysOnly = m_periodKeys->isChecked();
    in.zeroAmountItems = m_zeroAmount->isChecked();
    in.otherReceipts = m_other->isChecked();
    // A result here means the input was refused: its message is shown and nothing has been staged
    // yet.
    if (const auto r = BusinessSummary::check(in)) {
        info(r->message);
        return;
    }
    const bool done = attemptRun(u"统计时出错，原因："_s, [&] {
        // Read inside the guarded call, so a failure to get the time ends the run like a failure
        // of the count.
        in.stamp = GetServerTime();
        m_progress->run([&](ProgressReport &p) { BusinessSummary::run(in, &p); });
    });
    if (!done)
        return;
    query();
    if (m_grid->rowCount() == 0)
        info(u"未有找到该时间段内的数据"_s);
}

void frmRptEmpSum::print()
{
    m_report.clearSettings();
    m_report.setTemplate(ReportEngine::templatePath(u"BillSumRecv.rpt"_s));
    // The rows are picked by the staging's own formula; changing the pickers or boxes after a run
    // does not alter the report.
    m_report.setSelectionFormula(BusinessSummary::staging().selectionFormula());
    try {
        m_report.preview(this);
    } catch (const NothingPrinted &e) {
        info(e.text());
    } catch (const ReportError &e) {
        errorBox(ReportText::PrintErrorColon, e.text());
    } catch (const DbError &e) {
        errorBox(ReportText::PrintErrorColon, e.text());
    }
}
