/*
 * Stages a statement between this site and the others for a chosen period, then prints it from a
 * summary or a detail template. The constructor fills the condition boxes and keeps the site list,
 * and runStatement() passes both on to StageWorkstationStatement. The mark and title of the result
 * are kept in members, where print() picks them up. The report buttons follow that order: they
 * work only after a run that found rows.
 */
#include "frmRC_WKSum.h"

#include "CardSharing.h"

#include "core/data/Database.h"
#include "core/data/DbError.h"
#include "core/data/Lookups.h"
#include "core/data/ServerTime.h"
#include "core/report/ReportEngine.h"
#include "core/ui/ConditionBox.h"
#include "core/ui/Progress.h"
#include "core/ui/DateTimeBox.h"

#include <QDateTimeEdit>
#include <QPushButton>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;

frmRC_WKSum::frmRC_WKSum(QWidget *parent) : FormWindow(u"工作站对帐单统计表"_s, parent)
{
    setObjectName(u"frmRC_WKSum"_s);
    QString start, end;
    GetWorkDayRange(start, end);
    m_ownId = GetOwnWorkStationID();
    for (int i = 0; i < 2; ++i) {
        m_period[i] = addField(i == 0 ? u"时间"_s : u"至"_s,
                               new DateTimeBox(QDateTime::fromString(i == 0 ? start : end, ServerTime::kFormat)));
    }
    m_operation = addField(u"操作类别"_s, new ConditionBox);
    m_operation->addEntries(CardSharing::operationItems());
    m_site = addField(u"工作站"_s, new ConditionBox);
    attempt(CardSharing::ReadError, [this] {
        Recordset r = DBConn().query(CardSharing::SitesSql);
        for (r.moveFirst(); !r.eof(); r.moveNext()) {
            // The sites are kept twice: m_sites goes into the statement's input, while the box
            // entries serve the user's choice.
            m_sites.append({r.value(0).toInt(), r.value(1).toString()});
            m_site->addEntries({{r.value(0), r.value(1).toString()}});
        }
    });
    m_progress = Progress::barIn(body(), this);
    m_run = addButton(u"统 计"_s, [this] { runStatement(); }, u"Command1"_s);
    m_summary = addButton(u"汇总报表"_s, [this] { print(WorkstationStatement::SummaryTemplate); });
    m_detail = addButton(u"明细报表"_s, [this] { print(WorkstationStatement::DetailTemplate); });
    addButton(u"退 出"_s, [this] { close(); });   // as its sibling statements have
    // No rows are staged yet, so m_mark belongs to no run and there is nothing to print.
    setReportsEnabled(false);
}

// Defined here because the header only forward-declares Progress, and the unique_ptr needs the
// complete type to delete it.
frmRC_WKSum::~frmRC_WKSum() = default;

void frmRC_WKSum::setReportsEnabled(bool on)
{
    m_summary->setEnabled(on);
    m_detail->setEnabled(on);
}

void frmRC_WKSum::runStatement()
{
    m_period[0]->setFocus();
    m_period[1]->setFocus();
    // Switched off before staging, so a failed or empty run cannot leave the buttons on for the
    // previous statement.
    setReportsEnabled(false);
    WorkstationStatement::Input in;
    in.from = m_period[0]->dateTime().toString(ServerTime::kFormat);
    in.to = m_period[1]->dateTime().toString(ServerTime::kFormat);
    in.ownId = m_ownId;
    // A condition left open is not set at all, so the input keeps its own default for it.
    if (m_operation->isChosen())
        in.optType = m_operation->code().toInt();
    if (m_site->isChosen())
        in.site = m_site->code().toInt();
    in.sites = m_sites;
    WorkstationStatement::Result result;
    const bool done = attemptRun(u"统计时出错，原因："_s, [&] {
        m_progress->run([&](ProgressReport &p) { result = StageWorkstationStatement(in, &p); });
    });
    // After a failure m_mark and m_title still describe the earlier run, but the buttons stay off.
    if (!done)
        return;
    m_mark = result.mark;
    m_title = result.title;
    if (result.rows == 0) {
        info(u"没有找到数据"_s);
        return;
    }
    info(u"统计完成"_s);
    setReportsEnabled(true);
}

void frmRC_WKSum::print(const QString &templateName)
{
    const Staging staging(u"RptAllSum"_s);
    // m_mark ties the print to the run this window staged; if the check fails, nothing is printed.
    if (!stagedRunIsCurrent(this, staging, m_mark))
        return;
    ReportEngine report;
    report.setTemplate(ReportEngine::templatePath(templateName));
    report.setSelectionFormula(staging.selectionFormula());
    // The title becomes a quoted literal in the report formula, so quotes inside it are doubled:
    // A'B gives SumTitle='A''B'. The replacement works on a copy because replace() changes its
    // string in place.
    report.setFormula(0, u"SumTitle='"_s + QString(m_title).replace(u'\'', u"''"_s) + u'\'');
    printReport(this, report, ReportText::NotFoundNotDone, ReportText::PrintError);
}
