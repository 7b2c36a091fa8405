/*
 * Counts requested clocks for the panel's conditions and prints them grouped by operator or by
 * technician. Analyse copies the controls into a ClockFilter, ClockQueries stages the counts under
 * a progress bar, and the report engine prints the staged rows. There is no grid: the result is
 * seen only in the report, and the grouping choice selects its template.
 */
#include "frontdesk/frmRptDianZhong_Analyse.h"

#include "frontdesk/ClockQueries.h"

#include "core/data/CatalogueCodes.h"
#include "core/data/Database.h"
#include "core/data/ServerTime.h"
#include "core/data/Staging.h"
#include "core/report/ReportEngine.h"
#include "core/ui/Progress.h"
#include "core/ui/QueryRows.h"
#include "core/ui/SelectOnFocus.h"
#include "core/ui/DateTimeBox.h"

#include <QComboBox>
#include <QDateTimeEdit>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>

using namespace Qt::StringLiterals;

frmRptDianZhong_Analyse::frmRptDianZhong_Analyse(QWidget *parent) : FunctionWindow(u"点钟操作分析表"_s, parent)
{
    setObjectName(u"frmRptDianZhong_Analyse"_s);
    QString start, end;
    // The period starts as the current working day's range, delivered as text and parsed back with
    // kFormat.
    GetWorkDayRange(start, end);
    QueryRows rows(this, 3);
    for (int i = 0; i < 2; ++i) {
        m_picker[i] = rows.add(0, i == 0 ? u"操作时间"_s : u"至"_s,
                               new DateTimeBox(QDateTime::fromString(i == 0 ? start : end, ServerTime::kFormat)));
    }
    m_user = rows.add(1, u"操作员"_s, new ConditionBox(true));
    m_emp = rows.add(1, u"技师"_s, new QLineEdit);
    m_compare = rows.add(1, u"操作次数"_s, new QComboBox);
    // The order is part of the logic: Analyse casts the index straight to ClockQueries::Compare,
    // so the entries must stay in step with that enum. Index 1, the equal sign, is preselected.
    m_compare->addItems({u">="_s, u"="_s, u"<="_s});
    m_compare->setCurrentIndex(1);
    m_count = rows.add(1, u"次数"_s, new QLineEdit);
    // Enter in the technician or the count box starts the analysis just as the button does.
    for (QLineEdit *t : {m_emp, m_count}) {
        selectAllOnFocus(t);
        connect(t, &QLineEdit::returnPressed, this, [this] { Analyse(); });
    }
    m_group[0] = rows.add(2, QString(), new QRadioButton(u"按操作员分组排序"_s));
    m_group[1] = rows.add(2, QString(), new QRadioButton(u"按技师分组排序"_s));
    // One option is checked from the start, so the template choice in Analyse has a defined answer
    // even when nobody clicks.
    m_group[0]->setChecked(true);
    m_run = rows.add(2, QString(), new QPushButton(u"开始统计"_s));
    auto *quit = rows.add(2, QString(), new QPushButton(u"退 出"_s));
    m_run->setAccessibleName(m_run->text());
    quit->setAccessibleName(quit->text());
    connect(m_run, &QPushButton::clicked, this, [this] { Analyse(); });
    connect(quit, &QPushButton::clicked, this, [this] { close(); });
    m_progress = Progress::barIn(body(), this);
    body()->addStretch(1);

    attempt(QString(), [this] {
        // and the requesters the log holds that the catalogue no longer has
        CatalogueCodes::Offer users =
            CatalogueCodes::offer(CatalogueCodes::Operator, true, {CatalogueCodes::heldIn(DBConn().dialect(), u"Lock_OptLog"_s, u"RequestUser"_s)});
        // Leaves out users with an empty code. It has to be set before addOffered, which is handed
        // the finished offer.
        users.where = u"UserCode<>''"_s;
        m_user->addOffered(users, u" "_s);
    });
}

frmRptDianZhong_Analyse::~frmRptDianZhong_Analyse() = default;

// Runs in three steps: copy the panel into the filter, stage the counts, print from the staging. A
// failure or an empty result ends the method before the report engine is touched.
void frmRptDianZhong_Analyse::Analyse()
{
    ClockQueries::ClockFilter f;
    f.start = m_picker[0]->dateTime().toString(ServerTime::kFormat);
    f.end = m_picker[1]->dateTime().toString(ServerTime::kFormat);
    f.requester = m_user->code();
    f.emp = m_emp->text();
    f.compare = ClockQueries::Compare(m_compare->currentIndex());
    f.count = m_count->text();
    int staged = 0;
    // Keeps a failed staging apart from a finished one; after a failure staged still holds 0,
    // which the test for negative values would let through.
    bool ok = false;
    m_progress->run([&](ProgressReport &p) {
        // a failing count or write keeps the staged rows
        ok = attempt(ReportText::PrintError, [&] { staged = ClockQueries::stageRequestedClocks(f, &p); });
    });
    if (!ok)
        return;
    // Only a negative result means that nothing was found, and no report is opened then.
    if (staged < 0) {
        info(u"没有找到数据"_s);
        return;
    }
    ReportEngine r;
    // The staged rows are the same for both groupings; only the template differs.
    r.setTemplate(ReportEngine::templatePath(m_group[0]->isChecked() ? u"DianZhong_Analyse_SumUser.rpt"_s
                                                                     : u"DianZhong_Analyse_SumEmp.rpt"_s));
    r.setSelectionFormula(Staging(u"RptAllSum"_s).selectionFormula());
    // Takes the period from the filter that was staged and not from the pickers again, so the
    // title matches the printed rows.
    r.setFormula(0, u"SumTitle="_s + formulaQuoted(f.start + u" 至 "_s + f.end));
    ::printReport(this, r, ReportText::NotFoundNotDone, ReportText::PrintError);
}
