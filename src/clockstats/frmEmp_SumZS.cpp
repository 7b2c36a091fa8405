/*
 * Gathers a template, a period and filters, has the statistics engine stage one row per technician
 * in RptAllSum, and shows, prints or exports those rows. runStatistics drives it all: it clears
 * the operator's staged rows, calls the engine once for the period or once per day, adds totals
 * and zero rows, then loads the grid. Rows under the operator's login are the result, and rows
 * under "Day" plus the login keep the single days. m_state carries captions, conditions and the
 * title from the run to the grid, the reports and the drill-down. The outputs first check through
 * rowsAreLastRun that the staged rows still belong to the last run.
 */
#include "frmEmp_SumZS.h"
#include "core/data/MoneyRange.h"

#include "clockstats/ClockStatsOutput.h"
#include "clockstats/StatTemplate.h"
#include "core/data/Database.h"
#include "core/data/DbError.h"
#include "core/data/Globals.h"
#include "core/data/Lookups.h"
#include "core/data/ServerTime.h"
#include "core/data/Settings.h"
#include "core/data/Staging.h"
#include "core/report/ExportGrid.h"
#include "core/report/GridPrintPreview.h"
#include "core/report/ReportEngine.h"
#include "core/ui/Messages.h"
#include "core/ui/Windows.h"
#include "core/ui/DateTimeBox.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDateTimeEdit>
#include <QHeaderView>
#include <QLabel>
#include <QLayout>
#include <QLineEdit>
#include <QMenu>
#include <QProgressBar>
#include <QSet>
#include <QStatusBar>
#include <QToolButton>

using namespace Qt::StringLiterals;

namespace {
const QString kCaption = u"技师钟数统计表"_s;
const QString kEditRight = u"允许修改技师钟数统计模板的权限ID列表"_s;
const QString kStopped = u"统计已中止，没有统计结果"_s;

// each sum as the server's money column keeps it: 4 decimals
QString sumList()
{
    QStringList s;
    // The sums have no alias and are read back by position: value n of the result row is the sum
    // of Mn.
    for (int n = 0; n < ClockStatsState::kColumns; ++n)
        s << DBConn().dialect().moneyRound(u"Sum(M%1)"_s.arg(n));
    return s.join(u',');
}

// The names come in the same order as the sums of sumList, so dayTotals can pair an insert list
// built here with a select list built there.
QString mList()
{
    QStringList s;
    for (int n = 0; n < ClockStatsState::kColumns; ++n)
        s << u"M%1"_s.arg(n);
    return s.join(u',');
}
}

frmEmp_SumZS::frmEmp_SumZS(QWidget *parent) : FunctionWindow(kCaption, parent)
{
    setObjectName(u"frmEmp_SumZS"_s);
    addTool(u"sum"_s, u"统 计"_s, [this] { runStatistics(); })->setToolTip(u"按照指定条件查找开单情况"_s);
    addTool(u"edit"_s, u"模板定义"_s, [this] { editTemplates(); });
    addTool(u"print"_s, u"打印报表"_s, [this] { printResult(); })->setToolTip(u"登记当前查询结果列表"_s);
    addTool(u"printhb"_s, u"合并报表"_s, [this] { printMerged(); });
    addTool(u"ExportFile"_s, u"导 出"_s, [this] { exportResult(); });
    auto *exportMenu = new QMenu(this);
    QAction *printTable = exportMenu->addAction(u"打印表格"_s);
    printTable->setObjectName(u"PrintTable"_s);
    connect(printTable, &QAction::triggered, this, [this] { printGrid(); });
    toolButton(u"ExportFile"_s)->setMenu(exportMenu);
    toolButton(u"ExportFile"_s)->setPopupMode(QToolButton::MenuButtonPopup);
    // There is nothing to output before a run; ShowClockStatsRows switches these three on or off
    // by whether the operator has rows.
    for (const QString &key : {u"print"_s, u"printhb"_s, u"ExportFile"_s})
        setToolEnabled(key, false);

    // load 1-7
    QString start, end;
    GetWorkDayRange(start, end);
    QWidget *panel = queryPanel();
    m_template = addQueryField(u"统计模板"_s, new QComboBox(panel));
    m_template->setMinimumContentsLength(12);
    const QString pickerLabel[2] = {u"开始时间"_s, u"结束时间"_s};
    for (int i = 0; i < 2; ++i) {
        m_picker[i] = addQueryField(pickerLabel[i], new DateTimeBox(QDateTime::fromString(i ? end : start, ServerTime::kFormat), panel));
    }
    m_basis = addQueryField(u"时间类别"_s, new QComboBox(panel));
    m_basis->addItems({u"按开单时间统计"_s, u"按结帐时间统计"_s});
    m_code = addQueryField(u"工号"_s, new QLineEdit(panel));
    m_inService = addQueryField(u"在/离职"_s, new QComboBox(panel));
    m_inService->addItems({u"(全部)"_s, u"在职"_s, u"已离职"_s, u"没有资料"_s});
    m_job = addQueryField(u"工种"_s, new QComboBox(panel));
    m_department = addQueryField(u"技师部门"_s, new QComboBox(panel));
    m_sex = addQueryField(u"性别"_s, new QComboBox(panel));
    m_sex->addItems({u"(全部)"_s, u"男"_s, u"女"_s});
    m_day = new QCheckBox(u"以日为分组单位"_s, panel);
    m_zero = new QCheckBox(u"打印钟数为零的技师"_s, panel);
    for (QCheckBox *c : {m_day, m_zero}) {
        c->setAccessibleName(c->text());
        panel->layout()->addWidget(c);
    }
    m_bar = new QProgressBar(panel);
    m_bar->setAccessibleName(u"进度"_s);
    m_bar->hide();
    panel->layout()->addWidget(m_bar);

    m_grid = addGrid();
    m_grid->setReadOnly();
    // a row is a technician, staged where an item's code stands; the template's captions are set as the
    // rows load, before anything about them is told
    m_grid->setCodes({{u"PriceID"_s, u"EmpCode"_s}});
    m_grid->onColumnSetup([this] { SetupClockStatsColumns(); }, DataGrid::SetupRuns::EveryLoad);
    m_grid->onDblClick([this] { openOrdersBehindCell(); });
    m_grid->onHeaderClick([this](int column) {
        m_grid->toggleSort(column);
        SetupClockStatsColumns();
    });
    setRecordCounter(m_grid, RecordCounter::Plain);
    m_status = new QLabel(this);
    m_status->setAccessibleName(u"统计进度"_s);
    statusBar()->addWidget(m_status, 1);

    // The fixed first entry shifts the list by one against m_state.jobCodes: the job at index i
    // has its code at i - 1. Each job adds its name and its code in the same pass of the loop,
    // which keeps the two in step.
    m_job->addItem(u"(全部)"_s);
    m_department->addItem(u"(全部)"_s);
    try {
        Recordset jobs = DBConn().query(u"select JobCode,JobName from JobKind"_s);
        for (jobs.moveFirst(); !jobs.eof(); jobs.moveNext()) {
            m_job->addItem(jobs.text(u"JobName"_s));
            m_state.jobCodes << jobs.text(u"JobCode"_s);
        }
        const QString dep = DBConn().dialect().blank(u"Depart_Name"_s);
        Recordset deps = DBConn().query(
            u"select Distinct Depart_Name from Employee Where %1<>'' Order By Depart_Name"_s.arg(dep));
        for (deps.moveFirst(); !deps.eof(); deps.moveNext())
            m_department->addItem(deps.text(u"Depart_Name"_s));
        LoadTemplateList();
    } catch (const DbError &e) {
        errorBox(u"读取统计条件时出错，原因："_s, e.text());
    }
    // An empty role list leaves template editing open to every operator. Only a filled list that
    // does not cover the login turns the tool off.
    const QString roles = GetSysSetup(u"后台"_s, kEditRight, QString(),
                                      u"权限ID之间以逗号分隔,为空即代表所有操作员均有此权限"_s).toString();
    if (!roles.isEmpty() && !UserInRoleList(loginUser(), roles, true))
        setToolEnabled(u"edit"_s, false);
    setFitToMainWindow();
}

// Database errors are left to the caller. The box is emptied before the query, so after a failure
// it holds no templates and runStatistics asks for one.
void frmEmp_SumZS::LoadTemplateList()
{
    m_template->clear();
    const Database &db = DBConn();
    Recordset r = DBConn().query(u"Select Distinct Sub_Item From System_Setup Where Main_Item=? And %1<>''"_s
                                     .arg(db.dialect().blank(u"Sub_Item"_s)),
                                 {StatTemplate::kMainItem});
    for (r.moveFirst(); !r.eof(); r.moveNext())
        m_template->addItem(r.value(0).toString());
    if (m_template->count() > 0)
        m_template->setCurrentIndex(0);
}

void frmEmp_SumZS::editTemplates()
{
    Windows::open(u"frmEmp_SumZS_Template"_s, Windows::Modal, this);
    // The choice is kept by name, because the reload can shift positions when templates were added
    // or deleted. If the name is gone, the first template stays selected.
    const QString remembered = m_template->currentText();
    try {
        LoadTemplateList();
    } catch (const DbError &e) {
        errorBox(u"读取统计模板时出错，原因："_s, e.text());
        return;
    }
    if (!remembered.isEmpty())
        for (int i = 0; i < m_template->count(); ++i)
            if (m_template->itemText(i) == remembered) {
                m_template->setCurrentIndex(i);
                break;
            }
}

// Index 0 of the job, department and sex boxes means no filter and leaves those fields empty. The
// in-service box passes its index on as it is: 1 in service, 2 left, 3 no technician record.
ClockStatsParams frmEmp_SumZS::params()
{
    ClockStatsParams p;
    p.templateName = m_template->currentText();
    p.basis = m_basis->currentIndex();
    p.empCode = m_code->text();
    p.inService = m_inService->currentIndex();
    p.inServiceText = m_inService->currentText();
    const int job = m_job->currentIndex();
    // Index 0 is the "all" entry, so index 3 reads jobCodes.at(2).
    if (job > 0 && job <= m_state.jobCodes.size()) {
        p.jobCode = m_state.jobCodes.at(job - 1);
        p.jobText = m_job->currentText();
    }
    if (m_department->currentIndex() > 0)
        p.department = p.departmentText = m_department->currentText();
    if (m_sex->currentIndex() > 0)
        p.sex = p.sexText = m_sex->currentText();
    // These are the bounds of the whole period even in day mode; the bounds of a single day reach
    // the engine as the separate arguments of callEngine.
    p.periodStart = m_picker[0]->dateTime();
    p.periodEnd = m_picker[1]->dateTime();
    p.parent = this;
    p.title = kCaption;
    // An empty status with a maximum above 0 moves only the bar and keeps the last text; an empty
    // status with maximum 0 clears the text. The bar's maximum is kept at 1 or more, since a
    // QProgressBar with the range 0 to 0 shows a busy animation instead of a value.
    p.progress = [this](const QString &status, int value, int maximum) {
        if (!status.isEmpty() || maximum == 0)
            m_status->setText(status);
        m_bar->setMaximum(std::max(maximum, 1));
        m_bar->setValue(std::min(value, m_bar->maximum()));
        QApplication::processEvents();
    };
    return p;
}

bool frmEmp_SumZS::callEngine(const ClockStatsParams &p, const QDateTime &s, const QDateTime &e, const QString &stamp)
{
    const QString from = s.toString(ServerTime::kFormat), to = e.toString(ServerTime::kFormat);
    // Noted before the engine runs, so a failed call is listed too. runStatistics relies on that
    // to tell a failed day from a period in which no day was run.
    m_calls << from + u" 至 "_s + to;
    return RunClockStats(p, from, to, stamp, m_state);
}

// The toolbar and the filters are off while a run lets the window repaint, so no second run starts.
void frmEmp_SumZS::setBusy(bool busy)
{
    toolBar()->setEnabled(!busy);
    queryPanel()->setEnabled(!busy);
    m_bar->setEnabled(true);
    m_bar->setVisible(busy);
}

// The steps depend on their order: check the input, clear both sets of staged rows, count, total
// the days, recompute the formulas over the totals, add zero rows, and only then show the rows and
// take their marks. A stop on the way clears everything staged so far.
void frmEmp_SumZS::runStatistics()
{
    if (m_template->currentText().isEmpty()) {
        info(u"请选择统计模板！"_s);
        return;
    }
    m_code->setFocus();
    const QDateTime start = m_picker[0]->dateTime(), end = m_picker[1]->dateTime();
    // Rebuilding the times from hour, minute and second drops the milliseconds. 08:00:00.000 to
    // 08:00:00.500 thus counts as an empty period and is refused below.
    const QDateTime s = QDateTime(start.date(), QTime(start.time().hour(), start.time().minute(), start.time().second()));
    const QDateTime e = QDateTime(end.date(), QTime(end.time().hour(), end.time().minute(), end.time().second()));
    if (e <= s) {
        info(u"开始时间不能大于或等于结束时间"_s);
        return;
    }
    const bool dayMode = m_day->isChecked();
    // The days are cut at the start's time of day and only the last one runs to the end's. From
    // the 1st 08:00 to the 3rd 12:00 the last "day" covers the 2nd 08:00 to the 3rd 12:00, which
    // is 28 hours.
    if (dayMode && s.time() != e.time()
        && !ask(u"以日为分组单位统计时，开始时间与结束时间的“时分秒”不相同，可能会造成重复或漏统计钟数，是否继续？"_s))
        return;
    Database &db = DBConn();
    const QString op = loginUser();
    // Two owner keys in one table: the operator's own rows are the result, the "Day" rows are the
    // single days behind it. Both are cleared in either mode, so no day rows of an earlier run
    // outlive a plain one.
    Staging mine(u"RptAllSum"_s, {{u"UserCode"_s, op}});
    Staging days(u"RptAllSum"_s, {{u"UserCode"_s, u"Day"_s + op}});
    m_calls.clear();
    WindowRun::Run run(this);
    try {
        // Rows are told apart by technician code, so a code used twice would mix two people. Codes
        // A, A, B give 2 distinct against 3 in all and stop the run. COUNT skips nulls on both
        // sides, so records without a code do not trigger it.
        const qint64 distinct = db.scalar(u"SELECT COUNT(DISTINCT EmpCode) From Employee"_s).toLongLong();
        const qint64 all = db.scalar(u"SELECT COUNT(EmpCode) From Employee"_s).toLongLong();
        if (distinct != all) {
            info(u"在技师基本信息表中存在有相同工号的记录，请处理此问题后再重新统计!"_s);
            return;
        }
        // The title is fixed for the run: the reports print this name even if another template is
        // picked in the box afterwards.
        m_state.title = m_template->currentText();
        m_state.dayMode = dayMode;
        m_state.zeroDivisors.clear();
        mine.clear();
        days.clear();
    } catch (const DbError &ex) {
        errorBox(u"统计时出错，原因："_s, ex.text());
        return;
    }
    // One stamp serves the whole run: the engine calls, the day totals and the zero rows all get
    // it, and the marks taken at the end are made from it.
    const QString stamp = GetServerTime();
    setBusy(true);
    bool result = false;
    bool stopped = false;   // an engine call answered false or a statement failed
    try {
        const ClockStatsParams p = params();
        if (!dayMode) {
            result = callEngine(p, s, e, stamp);
            stopped = !result;
        } else {
            result = dayLoop(p, s, e, stamp);
            stopped = !result && !m_calls.isEmpty();   // a period shorter than a day runs no day
            if (!stopped) {
                // The order matters: dayLoop has moved every engine row to the "Day" key, so the
                // operator has no rows until dayTotals writes the sums that the formulas are then
                // computed over.
                dayTotals(stamp);
                widenDrillDown(s, e);
                // the formula columns once more over the period's sums: a ratio of sums, not a sum of ratios
                if (!RunClockStatsFormulas(p, s.toString(ServerTime::kFormat), e.toString(ServerTime::kFormat), m_state)) {
                    result = false;
                    stopped = true;
                }
            }
        }
        // This comes after the totals, because it looks at the operator's rows to see who already
        // has one.
        if (!stopped && m_zero->isChecked())
            addTechniciansWithoutClocks(stamp);
    } catch (const DbError &ex) {
        result = false;
        stopped = true;
        setBusy(false);
        errorBox(u"统计时出错，原因："_s, ex.text());
    }
    setBusy(false);
    m_stopped = stopped;
    if (!stopped)
        run.finished();
    m_status->setText(stopped ? kStopped : QString());
    if (stopped) {
        // the columns counted before the stop are no result: nothing of them is shown, printed or exported
        try {
            mine.clear();
            days.clear();
        } catch (const DbError &ex) {
            errorBox(u"统计时出错，原因："_s, ex.text());
        }
    }
    // the zero divisors met are told with the end of the run
    if (result)
        info((QStringList{u"统计完成！"_s} + m_state.zeroDivisorNotes()).join(u'\n'));
    // This is reached after a stop as well: with the rows cleared, ShowClockStatsRows empties the
    // grid and turns the outputs off. Both keys get a mark, since the report of a day-by-day run
    // also reads the "Day" rows.
    try {
        ShowClockStatsRows();
        m_stamp = stamp;
        m_mark = staged(loginUser()).runMark(stamp);
        m_dayMark = staged(u"Day"_s + loginUser()).runMark(stamp);
    } catch (const DbError &ex) {
        errorBox(u"统计时出错，原因："_s, ex.text());
    }
}

// One engine call per day; a day other than the last ends one second before the next day's start.
bool frmEmp_SumZS::dayLoop(const ClockStatsParams &p, const QDateTime &start, const QDateTime &end, const QString &stamp)
{
    const QString op = loginUser();
    const QDate endDate = end.date();
    QDateTime s = start;
    // e decides when the loop ends, while dayEnd is what the engine gets. From the 1st 08:00 to
    // the 3rd 08:00, the first call covers the 1st 08:00:00 to the 2nd 07:59:59 and the second
    // covers the 2nd 08:00:00 to the 3rd 08:00:00. If start and end share a date, e is already
    // past endDate, no call is made and the answer is false.
    QDateTime e(s.date().addDays(1), end.time());
    bool last = e.date() == endDate;
    e = last ? end : e.addSecs(-1);
    bool result = false;
    while (e.date() <= endDate) {
        const QDateTime dayEnd = last ? end : s.addDays(1).addSecs(-1);
        result = callEngine(p, s, dayEnd, stamp);
        if (!result) {
            // The days already counted go too, as a period with some of its days left out would
            // look like a full result.
            Staging(u"RptAllSum"_s, {{u"UserCode"_s, op}}).clear();
            Staging(u"RptAllSum"_s, {{u"UserCode"_s, u"Day"_s + op}}).clear();
            break;
        }
        // The rows of this call leave the operator's key before the next call, so the days never
        // mix there. BillDate is the date on which the span starts: 08:00 on the 1st to 07:59:59
        // on the 2nd is filed under the 1st.
        DBConn().exec(u"Update RptAllSum Set BillDate=?,UserCode=? Where UserCode=?"_s,
                      {s.date().toString(u"yyyy-MM-dd"_s), u"Day"_s + op, op});
        s = s.addDays(1);
        e = e.addDays(1);
        last = e.date() == endDate;
        if (last)
            e = end;
    }
    return result;
}

// Adds up the "Day" rows into one row per code and name under the operator's key: days with 3, 0
// and 2 in M0 give 5. The operator's key must hold no rows beforehand, or technicians would appear
// twice; dayLoop leaves it that way.
void frmEmp_SumZS::dayTotals(const QString &stamp)
{
    // a sum past what money holds is refused naming the template's column by its caption
    QHash<QString, QString> captions;
    // Only columns the template uses have a caption.
    for (int n = 0; n < ClockStatsState::kColumns; ++n)
        if (!m_state.captions[size_t(n)].isEmpty())
            captions.insert(u"M%1"_s.arg(n), m_state.captions[size_t(n)]);
    staged(loginUser())
        .captions(captions)
        .codes({{u"PriceID"_s, u"EmpCode"_s}})
        .insertFrom((u"PriceID,PriceName,UserName,ModiTime,"_s + mList()).split(u','),
                    u"Select PriceID,PriceName,?,?,%1 From RptAllSum Where UserCode=? Group By PriceID,PriceName"_s.arg(sumList()),
                    {g().LoginUserName, stamp, u"Day"_s + loginUser()});
}

// Technicians without a row who pass the window's filters get one with zeros.
void frmEmp_SumZS::addTechniciansWithoutClocks(const QString &stamp)
{
    // The filters are read afresh; during a run they match those the engine got, because setBusy
    // keeps the filter panel off.
    const ClockStatsParams p = params();
    if (p.inService == 3)
        return;   // codes without a technician record have no technician to add
    Database &db = DBConn();
    QString sql = u"Select EmpCode,EmpName From Employee Where %1<>''"_s.arg(db.dialect().blank(u"EmpCode"_s));
    // Each condition with a question mark appends its value in the same step, so the values stand
    // in the order of the marks. A new condition has to keep to that.
    QVariantList values;
    // Zero rows go to technicians who have left only when "left" is chosen. With "all", just those
    // without an OutJobDate are added.
    sql += p.inService == 2 ? u" And OutJobDate Is Not Null"_s : u" And OutJobDate Is Null"_s;
    if (!p.empCode.isEmpty()) {
        sql += u" And EmpCode=?"_s;
        values << p.empCode;
    }
    if (!p.jobCode.isEmpty()) {
        sql += u" And JobCode=?"_s;
        values << p.jobCode;
    }
    if (!p.department.isEmpty()) {
        sql += u" And Depart_Name=?"_s;
        values << p.department;
    }
    // A null Sex counts as 0 and so falls under the second choice, 女.
    if (!p.sex.isEmpty())
        sql += p.sex == u"男"_s ? u" And Coalesce(Sex,0)=1"_s : u" And Coalesce(Sex,0)=0"_s;
    Recordset techs = db.query(sql, values);
    if (techs.isEmpty())
        return;
    const QString op = loginUser();
    QSet<QString> have;
    Recordset rows = db.query(u"Select PriceID From RptAllSum Where UserCode=?"_s, {op});
    for (rows.moveFirst(); !rows.eof(); rows.moveNext())
        have.insert(rows.text(u"PriceID"_s));
    m_bar->setMaximum(techs.recordCount());
    m_bar->setValue(0);
    Transaction tx;
    // Each column named here gets a literal 0 in the insert; three names give "0,0,0".
    const QStringList zeros = NoDefaultMoneyColumns();
    PreparedStatement insert(db, u"Insert Into RptAllSum (PriceID,PriceName,UserCode,UserName,ModiTime,%1) Values (?,?,?,?,?,%2)"_s
                                     .arg(zeros.join(u','), QStringList(zeros.size(), u"0"_s).join(u',')));
    for (techs.moveFirst(); !techs.eof(); techs.moveNext()) {
        const QString code = techs.text(u"EmpCode"_s);
        if (!have.contains(code)) {
            // The new code joins the set at once, so a code that came up twice in the query would
            // still get a single row.
            insert.run({code, techs.value(u"EmpName"_s), op, g().LoginUserName, stamp});
            have.insert(code);
        }
        // Skipped technicians count as well, so the bar ends at its maximum.
        m_bar->setValue(m_bar->value() + 1);
    }
    tx.commit();
}

void frmEmp_SumZS::ShowClockStatsRows()
{
    Database &db = DBConn();
    const QString op = loginUser();
    // The operator's own key alone decides; "Day" rows do not switch the outputs on.
    const bool any = !db.query(u"Select ID From RptAllSum Where UserCode=?"_s, {op}).isEmpty();
    for (const QString &key : {u"print"_s, u"printhb"_s, u"ExportFile"_s})
        setToolEnabled(key, any);
    if (!any) {
        // This puts a one-column result into the grid in place of the old figures.
        // SetupClockStatsColumns and openOrdersBehindCell recognise it by its column count and do
        // nothing.
        m_grid->setRecordset(db.query(u"Select ID as 无数据 From RptAllSum Where ID Is Null"_s));
        updateRecordCounter();
        return;
    }
    // Code and name come first, so Mn stands in grid column n + 2. The column set-up and the
    // drill-down both count on this order.
    m_grid->setRecordset(db.query(u"Select PriceID,PriceName,%1 From RptAllSum Where UserCode=? Order By PriceID"_s.arg(mList()), {op}));
    updateRecordCounter();
}

void frmEmp_SumZS::SetupClockStatsColumns()
{
    // Fewer columns than a full result means the "no data" query is loaded, and there is nothing
    // to caption.
    if (m_grid->columnCount() < 2 + ClockStatsState::kColumns)
        return;
    Recordset totals;
    try {
        totals = DBConn().query(u"Select %1 From RptAllSum Where UserCode=?"_s.arg(sumList()), {loginUser()});
    } catch (const DbError &) {
        return;   // the set-up's errors are ignored: the grid keeps its columns
    }
    const auto set = [this](int c, const QString &caption, int twips) {
        GridColumn &col = m_grid->column(c);
        col.caption = caption;
        col.widthPx = twipsToPixels(twips);
        m_grid->view()->setColumnWidth(c, col.widthPx);
    };
    set(0, u"技师工号"_s, 1200);
    set(1, u"技师姓名"_s, 1600);
    totals.moveFirst();
    for (int n = 0; n < ClockStatsState::kColumns; ++n) {
        const int c = n + 2;
        const QString &caption = m_state.captions[size_t(n)];
        if (caption.isEmpty()) {
            // A column the template leaves unused is hidden, and its footer is emptied so no total
            // of an earlier template remains.
            m_grid->column(c).footer(QString());
            m_grid->setColumnVisible(u"M%1"_s.arg(n), false);   // by field: captions may repeat
            continue;
        }
        set(c, caption, 1200);
        m_grid->column(c).plainNumber(m_state.counts[size_t(n)]);   // clocks as counted; amounts, formulas by their caption
        // An earlier template may have hidden this column, so it has to be shown again explicitly.
        m_grid->view()->setColumnHidden(c, false);
        m_grid->column(c).visible = true;
        const QVariant total = totals.eof() ? QVariant() : totals.value(n);
        m_grid->column(c).footer(MoneyRange::shown(total, caption + u"合计"_s, &Money::plainText));   // shown in its cells' form
    }
    m_grid->setFootersVisible(true);
    m_grid->view()->horizontalHeader()->viewport()->update();
    m_grid->refresh();
}

Staging frmEmp_SumZS::staged(const QString &key)
{
    return Staging(u"RptAllSum"_s, {{u"UserCode"_s, key}});
}

// Another report window of the operator may have replaced the rows since the run: the prints and the
// export would then show that window's rows under this template's captions.
bool frmEmp_SumZS::rowsAreLastRun()
{
    // A stopped run is told by its own message, ahead of the checks on the stamp and the marks.
    if (m_stopped) {
        info(kStopped);
        return false;
    }
    // The stamp is empty until a run has loaded its rows into the grid.
    if (m_stamp.isEmpty()) {
        info(ReportText::RunReplaced);
        return false;
    }
    return stagedRunIsCurrent(this, {{staged(loginUser()), m_mark}, {staged(u"Day"_s + loginUser()), m_dayMark}});
}

// After a day-by-day run the figures are the period's sums: the orders behind them are the period's.
void frmEmp_SumZS::widenDrillDown(const QDateTime &start, const QDateTime &end)
{
    // The first two parameters of a condition are taken as the start and end of its period; the
    // others stay untouched. After a run over three days they would otherwise cover only one
    // engine call, while the cell shows the sum of all. Columns without a condition are passed
    // over.
    for (SqlPiece &c : m_state.conditions)
        if (!c.text.isEmpty() && c.params.size() >= 2) {
            c.params[0] = start.toString(ServerTime::kFormat);
            c.params[1] = end.toString(ServerTime::kFormat);
        }
}

void frmEmp_SumZS::printResult()
{
    if (!rowsAreLastRun())
        return;
    ReportEngine report;
    const int placed = ClockStatsOutput::placePrintedColumns(report, m_state, m_state.title);
    report.setTemplate(ClockStatsOutput::plainTemplate(placed));
    // The report reads the staged table itself, so it has to be limited to this operator's rows.
    report.setSelectionFormula(Staging(u"RptAllSum"_s, {{u"UserCode"_s, loginUser()}}).selectionFormula());
    // The daily detail is offered only after a day-by-day run whose first report went through.
    if (!printReport(this, report, ReportText::NotFoundNotDone, ReportText::PrintError, kCaption) || !m_state.dayMode)
        return;
    if (!Messages::question(this, u"是否还要打印日明细表？"_s, kCaption))
        return;
    // The same report object is used again with its columns in place; the title, the selection and
    // the day heading are what change.
    report.setFormula(108, u"SumTitle="_s + ClockStatsOutput::formulaText(m_state.title + u" (日明细表)"_s));
    report.setSelectionFormula(Staging(u"RptAllSum"_s, {{u"UserCode"_s, u"Day"_s + loginUser()}}).selectionFormula());
    ClockStatsOutput::headDays(report);
    printReport(this, report, ReportText::NotFoundNotDone, ReportText::PrintError, kCaption);
}

void frmEmp_SumZS::printMerged()
{
    if (!rowsAreLastRun())
        return;
    ClockStatsOutput::PrintMergedStatistics(this, m_state, m_bar, kCaption);
}

void frmEmp_SumZS::printGrid()
{
    if (!rowsAreLastRun())
        return;
    GridPrintSettings settings;
    settings.header.clear();
    settings.footer = u"            \\tPage: \\p"_s;
    GridPrintPreview(this, m_grid->view(), settings);
}

void frmEmp_SumZS::exportResult()
{
    if (!rowsAreLastRun())
        return;
    ExportGrid(this, m_grid->view());
}

// The service orders or checkout lines behind the figure under the cursor, in a new modal window.
void frmEmp_SumZS::openOrdersBehindCell()
{
    // Columns 0 and 1 hold the code and the name and have no orders behind them. The column count
    // also rules out the "no data" grid.
    const int row = m_grid->currentRow(), column = m_grid->currentColumn();
    if (row < 0 || column < 2 || column >= 2 + ClockStatsState::kColumns
        || m_grid->columnCount() < 2 + ClockStatsState::kColumns)
        return;
    const QString code = m_grid->textAt(row, u"PriceID"_s);
    if (code.isEmpty())
        return;
    // Grid column 5 belongs to M3, hence conditions[3]. This is a copy, so adding the technician
    // below leaves the run's condition as it was for the next double click.
    SqlPiece piece = m_state.conditions[size_t(column - 2)];
    if (piece.text.isEmpty())
        return;
    // The time basis comes from the run's state and not from the box, which may have been changed
    // since. It picks both the table in the added condition and the window that opens.
    const bool checkout = m_state.timeBasis != 0;
    piece.text += checkout ? u" And Orders.EmpCode=?"_s : u" And Center_Orders.EmpCode=?"_s;
    // The code goes last in the parameters because its question mark was appended last to the
    // text.
    piece.params << code;
    Windows::openWith(checkout ? u"frmRptOrder"_s : u"frmQuery_Center_Orders"_s, Windows::NewInstance,
                      {{u"ShowOrderSQL"_s, QVariant::fromValue(piece)}}, this);
}
