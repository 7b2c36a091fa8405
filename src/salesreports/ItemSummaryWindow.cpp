/*
 * Builds the query panel, buttons, progress bar and grid of a summary window, and prints the rows
 * its last run staged. A derived window calls addCashierBox and then finishLayout, whose run
 * button leads to its own runStatistics. That run hands its mark and title to setLastRun, and
 * printReport reads both back, so rows and title on paper come from the same run.
 */
#include "ItemSummaryWindow.h"

#include "core/data/DbError.h"
#include "core/data/ServerTime.h"
#include "core/report/ReportEngine.h"
#include "core/ui/ConditionBox.h"
#include "core/ui/Progress.h"
#include "core/ui/DateTimeBox.h"

#include <QDateTimeEdit>
#include <QLayout>
#include <QPushButton>

using namespace Qt::StringLiterals;

ItemSummaryWindow::ItemSummaryWindow(const QString &caption, const QString &startLabel, const QString &endLabel,
                                     QWidget *parent)
    : FunctionWindow(caption, parent)
{
    toolBar()->hide();
    QString start, end;
    GetWorkDayRange(start, end);
    m_picker[0] = addQueryField(startLabel, new DateTimeBox(QDateTime::fromString(start, ServerTime::kFormat)));
    m_picker[1] = addQueryField(endLabel, new DateTimeBox(QDateTime::fromString(end, ServerTime::kFormat)));
}

// Defined here, where Progress is a complete type: the header only declares it, and unique_ptr
// needs the full type to delete it.
ItemSummaryWindow::~ItemSummaryWindow() = default;

void ItemSummaryWindow::addCashierBox(ConditionBox *box)
{
    m_cashier = addQueryField(u"收款员"_s, box);
}

void ItemSummaryWindow::finishLayout(const QList<Print> &prints)
{
    QWidget *panel = queryPanel();
    m_run = new QPushButton(u"重新统计"_s, panel);
    m_run->setAccessibleName(m_run->text());
    panel->layout()->addWidget(m_run);
    connect(m_run, &QPushButton::clicked, this, [this] { runStatistics(); });
    // Copied before the loop, which writes each button into the member's entry; setPrintsEnabled
    // and printButton rely on those pointers.
    m_prints = prints;
    for (int i = 0; i < m_prints.size(); ++i) {
        auto *b = new QPushButton(m_prints.at(i).caption, panel);
        b->setAccessibleName(b->text());
        panel->layout()->addWidget(b);
        // Captures the index by value, so each button keeps its own template.
        connect(b, &QPushButton::clicked, this, [this, i] { printReport(i); });
        m_prints[i].button = b;
    }
    m_progress = Progress::barIn(panel->layout(), panel);
    m_grid = addGrid();
    m_grid->setReadOnly();
    setFitToMainWindow();
}

QString ItemSummaryWindow::pickerText(int i) const
{
    return m_picker[i]->dateTime().toString(ServerTime::kFormat);
}

void ItemSummaryWindow::setLastRun(const Staging::RunMark &mark, const QString &title)
{
    m_mark = mark;
    m_title = title;
}

// Another report window or workstation of the operator may have staged since the run: its rows never
// print under this window's title.
void ItemSummaryWindow::setPrintsEnabled(bool on)
{
    for (const Print &p : std::as_const(m_prints))
        p.button->setEnabled(on);
}

void ItemSummaryWindow::printReport(int i)
{
    // The mark stays unset until setLastRun has been given one.
    if (!m_mark.isSet()) {
        info(ReportText::NoDataCannotPrint);
        return;
    }
    Staging staging(u"RptAllSum"_s);
    if (!stagedRunIsCurrent(this, staging, m_mark))
        return;
    ReportEngine report;
    report.setTemplate(ReportEngine::templatePath(m_prints.at(i).templateName));
    // Quotes in the title are doubled, so A'B goes out as 'A''B' and doesn't end the formula's
    // text early.
    report.setFormula(0, titleFormula() + u"='"_s + QString(m_title).replace(u'\'', u"''"_s) + u'\'');
    report.setSelectionFormula(staging.selectionFormula(m_mark));
    ::printReport(this, report, ReportText::NotFoundNotDone, ReportText::PrintError);
}
