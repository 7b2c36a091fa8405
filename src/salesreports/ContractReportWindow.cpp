/*
 * Lets the operator choose a contract, a period and a report kind, then stages the figures and
 * prints them. The constructor builds the controls, presets the period from GetWorkDayRange and
 * fills the contract box. A run gathers the choices into Params, hands them to ContractReports
 * under the progress bar, and goes on to the template only when the run succeeded and found data.
 */
#include "ContractReportWindow.h"

#include "core/data/DbError.h"
#include "core/data/ServerTime.h"
#include "core/data/Staging.h"
#include "core/report/ReportEngine.h"
#include "core/ui/ConditionBox.h"
#include "core/ui/Progress.h"
#include "core/ui/DateTimeBox.h"

#include <QDateTimeEdit>
#include <QHBoxLayout>
#include <QRadioButton>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;

ContractReportWindow::ContractReportWindow(const QString &caption, const QList<KindOption> &kinds, QWidget *parent)
    : FormWindow(caption, parent), m_kinds(kinds)
{
    m_contract = addField(u"合约单位"_s, new ConditionBox(false));
    QString start, end;
    GetWorkDayRange(start, end);
    m_picker[0] = addField(u"时间"_s, new DateTimeBox(QDateTime::fromString(start, ServerTime::kFormat)));
    m_picker[1] = addField(u"至"_s, new DateTimeBox(QDateTime::fromString(end, ServerTime::kFormat)));
    auto *row = new QHBoxLayout;
    for (const KindOption &k : kinds) {
        auto *o = new QRadioButton(k.caption, this);
        o->setAccessibleName(k.caption);
        row->addWidget(o);
        m_options << o;
    }
    // The list of kinds must hold at least one entry, here and for the fallback in runReport.
    m_options.first()->setChecked(true);
    body()->addLayout(row);
    m_progress = Progress::barIn(body(), this);
    addButton(u"开始统计"_s, [this] { runReport(); });
    addButton(u"退 出"_s, [this] { close(); });
    // the box lists the contracts as they are at load; a run reads them afresh
    attempt(u"加载时出错，原因："_s, [this] {
        m_contract->fillRows(u"SELECT ID, ContractName FROM Contracts ORDER BY ContractName"_s);
    });
}

ContractReportWindow::~ContractReportWindow() = default;

void ContractReportWindow::runReport()
{
    ContractReports::Params p;
    p.start = m_picker[0]->dateTime().toString(ServerTime::kFormat);
    p.end = m_picker[1]->dateTime().toString(ServerTime::kFormat);
    p.contractId = m_contract->code().toInt();
    // Options and kinds were filled in the same order, so the index of the checked button is also
    // the index of its kind.
    ContractReports::Kind kind = m_kinds.first().kind;
    for (int i = 0; i < m_options.size(); ++i)
        if (m_options.at(i)->isChecked())
            kind = m_kinds.at(i).kind;
    m_title = p.start + u" 至 "_s + p.end;
    if (m_contract->isChosen())
        m_title += u"  合约单位:"_s + m_contract->chosenText();
    ContractReports::Result r;
    // The error is caught and shown inside the callback. Without this flag a failed run would go
    // on with found still false and also report that there is no data.
    bool failed = false;
    m_progress->run([&](ProgressReport &bar) {
        try {
            r = ContractReports::run(kind, p, &bar);
        } catch (const DbError &e) {
            failed = true;
            errorBox(u"统计时出错，原因："_s, e.text());
        }
    });
    if (failed)
        return;
    if (!r.found) {
        info(u"没有找到数据"_s);
        return;
    }
    ReportEngine report;
    report.setTemplate(ReportEngine::templatePath(ContractReports::templateName(kind)));
    report.setSelectionFormula(Staging(u"RptAllSum"_s).selectionFormula());
    // The title stands between single quotes in the formula, so a quote within a contract's name
    // is doubled: A'B becomes A''B.
    report.setFormula(0, u"SumTitle='"_s + QString(m_title).replace(u'\'', u"''"_s) + u'\'');
    printReport(this, report, ReportText::NotFoundNotDone, ReportText::PrintError);
}
