/*
 * Drives the statistics window as a user would: orders and a template are put into the database,
 * the period is set, the sum button is clicked, and the staged rows, messages and grid are read.
 * Results are staged in RptAllSum under the user's code for the whole period, and under the same
 * code with Day before it for the single days. A template column numbered n is the field Mn there
 * and the grid column n + 2, behind the technician's code and name. The window must be opened
 * before the period is set, since the pickers belong to it.
 */
#include "main/TestMain.h"
#include "support/TestDb.h"
#include "support/WindowTest.h"

#include "clockstats/ClockStatsWindows.h"
#include "clockstats/StatTemplate.h"
#include "clockstats/frmEmp_SumZS.h"
#include "core/data/Database.h"
#include "core/data/Globals.h"
#include "core/data/MoneyRange.h"
#include "core/report/ReportEngine.h"
#include "core/ui/Messages.h"
#include "core/ui/Windows.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDateTimeEdit>
#include <QLineEdit>
#include <QLabel>
#include <QProgressBar>
#include <QToolBar>
#include <QToolButton>
#include <QtTest>

using namespace Qt::StringLiterals;

namespace {
QDateTime at(const QString &t)
{
    return QDateTime::fromString(t, u"yyyy-MM-dd HH:mm:ss"_s);
}
}

// The statistics window: checks of the run, day-by-day runs, the result grid and the edit right.
class TstSumZS : public QObject, public WindowTest<frmEmp_SumZS> {
    Q_OBJECT
private Q_SLOTS:
    void initTestCase() { registerClockStatsWindows(); }
    void init();
    // Qt Test finds init and cleanup among the slots of this class, so those of the WindowTest
    // template are called from slots declared here.
    void cleanup() { WindowTest::cleanup(); }
    void menuOpensOneInstance();
    void refusalsLeaveRows();
    void dayByDay();
    void zeroDivisorsTold();
    void dayEndsOneSecondBeforeTheNext();
    void gridShowsTemplateColumns();
    void noRows();
    void stoppedRunLeavesNothing_data();
    void stoppedRunLeavesNothing();
    void editRight_data();
    void editRight();
    void zeroTechniciansFollowFilters();
    void headAndExtraClocksWithFormula();
    void dayByDayFormulaOverThePeriod();
    void dayTotalsPastTheRange();
    void unshownFigureNamedAsTheGridShowsIt();

private:
    // Adds one order line. source is the bill: lines with the same source and technician are
    // counted together by the clock rules, so separate bills need separate numbers.
    static void order(const QString &emp, const QString &price, double clocks, const QString &time, int source = 1)
    {
        DBConn().exec(u"Insert Into Center_Orders (SourceId,EmpCode,HandCode,PriceID,ItemNum,WorkSele,OrderID,ModiTime)"
                      " Values (?,?,'A01',?,?,1,0,?)"_s,
                      {source, emp, price, clocks, time});
    }
    static void column(const QString &value, const QString &definition)
    {
        DBConn().exec(u"Insert Into System_Setup (Main_Item,Sub_Item,Item_Value,Item_Remark) Values (?,'T1',?,?)"_s,
                      {StatTemplate::kMainItem, value, definition});
    }
    // Both ends belong to the period, to the second.
    void period(const QString &from, const QString &to)
    {
        w->picker(0)->setDateTime(at(from));
        w->picker(1)->setDateTime(at(to));
    }
    void sum() { QTest::mouseClick(w->toolButton(u"sum"_s), Qt::LeftButton); }
    // PriceID holds the technician's code in this table, not an item, which is why the expected
    // rows begin with 012 or 013.
    static QStringList rows(const QString &user, const QString &cols = u"PriceID,M0"_s)
    {
        return TestDb::rows(u"Select %1 From RptAllSum Where UserCode=? Order By BillDate,PriceID"_s.arg(cols), {user});
    }
};

void TstSumZS::init()
{
    // The code op is what the staged rows are looked up by, as op and Dayop.
    WindowTest::init(u"op"_s);
    g().LoginUserName = u"操作员"_s;
    Database &d = DBConn();
    d.exec(u"Insert Into Prices (PriceID,PriceName,TcEnable,HourNum) Values ('P01','足疗',1,60),('P02','推拿',1,60)"_s);
    // 014 has no orders in these tests and 015 has left; they matter when technicians without
    // clocks are listed.
    d.exec(u"Insert Into Employee (EmpCode,EmpName,Sex,Depart_Name,OutJobDate) Values ('012','小红',0,'足疗部',Null),"
           "('013','小明',1,'推拿部',Null),('014','小兰',0,'足疗部',Null),('015','小青',0,'足疗部','2024-01-01')"_s);
    // The template is T1 with columns 0, 1 and 5, written straight into the table, so the check
    // for gaps made on saving does not apply. Column 5 counts the first clock of P01 in a bill and
    // is not printed.
    column(u"00"_s, u"A/足疗/Y/,P01,/Null/Null/0/0"_s);
    column(u"01"_s, u"A/推拿/Y/,P02,/Null/Null/0/0"_s);
    column(u"05"_s, u"A/头钟/N/,P01,/Null/0-1/0/0"_s);
}

void TstSumZS::menuOpensOneInstance()
{
    QWidget *first = Windows::open(u"frmEmp_SumZS"_s);
    QVERIFY(qobject_cast<frmEmp_SumZS *>(first));
    // A second open brings back the same window instead of a new one.
    QCOMPARE(Windows::open(u"frmEmp_SumZS"_s), first);
    QCOMPARE(first->windowTitle(), u"技师钟数统计表"_s);
}

void TstSumZS::refusalsLeaveRows()
{
    DBConn().exec(u"Insert Into RptAllSum (UserCode,PriceID) Values ('op','old'),('Dayop','old')"_s);
    DBConn().exec(u"Delete From System_Setup"_s);
    open();
    sum();
    QCOMPARE(Messages::lastText(), u"请选择统计模板！"_s);
    // Starts over with a new database that has the template again, so the old rows have to be put
    // in once more.
    init();
    DBConn().exec(u"Insert Into RptAllSum (UserCode,PriceID) Values ('op','old'),('Dayop','old')"_s);
    open();
    // Equal times are refused as well, not only a start after the end.
    period(u"2024-05-01 08:00:00"_s, u"2024-05-01 08:00:00"_s);
    sum();
    QCOMPARE(Messages::lastText(), u"开始时间不能大于或等于结束时间"_s);
    period(u"2024-05-01 08:00:00"_s, u"2024-05-02 08:00:00"_s);
    // A second employee with code 012 would make the technician's name ambiguous, and the run is
    // refused.
    DBConn().exec(u"Insert Into Employee (EmpCode,EmpName) Values ('012','重复')"_s);
    sum();
    QCOMPARE(Messages::lastText(), u"在技师基本信息表中存在有相同工号的记录，请处理此问题后再重新统计!"_s);
    // The old rows of both kinds are still there: a refused run must not clear the previous
    // result.
    QCOMPARE(TestDb::rows(u"Select UserCode From RptAllSum Order By UserCode"_s), (QStringList{u"Dayop"_s, u"op"_s}));
}

void TstSumZS::dayByDay()
{
    order(u"012"_s, u"P01"_s, 1, u"2024-05-01 10:00:00"_s);
    order(u"012"_s, u"P01"_s, 2, u"2024-05-02 10:00:00"_s, 2);
    order(u"013"_s, u"P02"_s, 1, u"2024-05-03 10:00:00"_s, 3);
    order(u"013"_s, u"P02"_s, 4, u"2024-05-04 08:00:01"_s, 4);   // after the period
    open();
    period(u"2024-05-01 08:00:00"_s, u"2024-05-04 08:00:00"_s);
    w->dayBox()->setChecked(true);
    sum();
    // Start and end have the same time of day, so no question comes first and the end of the run
    // is the one message.
    QCOMPARE(Messages::shown().size(), 1);
    QCOMPARE(Messages::lastText(), u"统计完成！"_s);
    // Each day ends one second before the next begins, so no order is counted twice. The last one
    // runs to the period's own end, 08:00:00, and leaves out the order at 08:00:01.
    QCOMPARE(w->engineCalls(), (QStringList{u"2024-05-01 08:00:00 至 2024-05-02 07:59:59"_s,
                                            u"2024-05-02 08:00:00 至 2024-05-03 07:59:59"_s,
                                            u"2024-05-03 08:00:00 至 2024-05-04 08:00:00"_s}));
    QCOMPARE(rows(u"Dayop"_s, u"BillDate,PriceID,M0,M1"_s),
             (QStringList{u"2024-05-01 012 1 0"_s, u"2024-05-02 012 2 0"_s, u"2024-05-03 013 0 1"_s}));
    // M0 is 1 + 2 = 3. M5 takes at most the first clock of each bill, 1 from the first and 1 of
    // the 2 in the second, which makes 2.
    QCOMPARE(rows(u"op"_s, u"PriceID,PriceName,M0,M1,M5"_s), (QStringList{u"012 小红 3 0 2"_s, u"013 小明 0 1 0"_s}));
    QVERIFY(w->state().dayMode);
    QCOMPARE(w->state().title, u"T1"_s);
}

// The zero divisors the days and the period met are told once, with the end of the run.
void TstSumZS::zeroDivisorsTold()
{
    // M6 divides M0 by M1. Technician 012 has no P02, so the divisor is 0 on both days and again
    // over the period, while 013 has 0 / 1.
    column(u"06"_s, u"B/比/Y/[M0]/[M1]"_s);
    order(u"012"_s, u"P01"_s, 1, u"2024-05-01 10:00:00"_s);
    order(u"012"_s, u"P01"_s, 2, u"2024-05-02 10:00:00"_s, 2);
    order(u"013"_s, u"P02"_s, 1, u"2024-05-03 10:00:00"_s, 3);
    open();
    period(u"2024-05-01 08:00:00"_s, u"2024-05-04 08:00:00"_s);
    w->dayBox()->setChecked(true);
    sum();
    QCOMPARE(Messages::shown().size(), 1);
    // One technician is told, although the zero was met three times, and the result is taken as 0.
    QCOMPARE(Messages::lastText(), u"统计完成！\n“比”（M6）：1 名技师的除数为零，已按 0 计算（012 小红）"_s);
    QCOMPARE(rows(u"op"_s, u"PriceID,M6"_s), (QStringList{u"012 0"_s, u"013 0"_s}));
    // the next run tells only its own
    w->dayBox()->setChecked(false);
    // On this day only 013 has orders, with a divisor of 1, so nothing may be left over from the
    // run before.
    period(u"2024-05-03 08:00:00"_s, u"2024-05-04 08:00:00"_s);
    sum();
    QCOMPARE(Messages::lastText(), u"统计完成！"_s);
}

void TstSumZS::dayEndsOneSecondBeforeTheNext()
{
    // In the last second of the first day, so it must be counted under 2024-05-01 and not under
    // the next.
    order(u"012"_s, u"P01"_s, 1, u"2024-05-02 07:59:59"_s);
    open();
    period(u"2024-05-01 08:00:00"_s, u"2024-05-03 07:59:59"_s);
    w->dayBox()->setChecked(true);
    // The end time differs from the start time, which makes a run by days ask first. The answer
    // has to be scripted before the click.
    Messages::script({Messages::AnsYes});
    sum();
    QCOMPARE(Messages::shown().first().text,
             u"以日为分组单位统计时，开始时间与结束时间的“时分秒”不相同，可能会造成重复或漏统计钟数，是否继续？"_s);
    QCOMPARE(w->engineCalls(), (QStringList{u"2024-05-01 08:00:00 至 2024-05-02 07:59:59"_s,
                                            u"2024-05-02 08:00:00 至 2024-05-03 07:59:59"_s}));
    QCOMPARE(rows(u"Dayop"_s, u"BillDate,M0"_s), QStringList{u"2024-05-01 1"_s});
    // No leaves everything as it was
    Messages::clear();
    Messages::script({Messages::AnsNo});
    sum();
    QCOMPARE(Messages::shown().size(), 1);
    // The earlier result is neither cleared nor counted again.
    QCOMPARE(rows(u"Dayop"_s, u"BillDate,M0"_s), QStringList{u"2024-05-01 1"_s});
}

void TstSumZS::gridShowsTemplateColumns()
{
    order(u"012"_s, u"P01"_s, 1.5, u"2024-05-01 10:00:00"_s);
    order(u"013"_s, u"P02"_s, 2, u"2024-05-01 11:00:00"_s, 2);
    open();
    period(u"2024-05-01 08:00:00"_s, u"2024-05-02 07:59:59"_s);
    sum();
    DataGrid *g = w->grid();
    QCOMPARE(g->rowCount(), 2);
    QCOMPARE(g->column(0).caption, u"技师工号"_s);
    QCOMPARE(g->column(1).caption, u"技师姓名"_s);
    // Columns 2, 3 and 7 are M0, M1 and M5.
    QCOMPARE((QStringList{g->column(2).caption, g->column(3).caption, g->column(7).caption}),
             (QStringList{u"足疗"_s, u"推拿"_s, u"头钟"_s}));
    // The footers add up the rows. M5 shows 1 because its rule takes only the first of the 1.5
    // clocks.
    QCOMPARE((QStringList{g->column(2).footerText, g->column(3).footerText, g->column(7).footerText}),
             (QStringList{u"1.5"_s, u"2"_s, u"1"_s}));
    // clocks as counted, though the staging table keeps them as money
    QCOMPARE((QStringList{g->model()->shown(0, 2), g->model()->shown(1, 3)}), (QStringList{u"1.5"_s, u"2"_s}));
    // M5 is shown although its print flag is N; the fields in between, which the template does not
    // define, are hidden.
    for (int c = 2; c < g->columnCount(); ++c)
        QCOMPARE(g->view()->isColumnHidden(c), !(c == 2 || c == 3 || c == 7));
    QVERIFY(w->toolAction(u"print"_s)->isEnabled());
    QVERIFY(w->toolAction(u"ExportFile"_s)->isEnabled());
    QCOMPARE(w->counterLabel()->text(), u"1/2"_s);
    QVERIFY(w->progressBar()->isHidden());
    QVERIFY(w->toolBar()->isEnabled());
}

void TstSumZS::noRows()
{
    open();
    period(u"2024-05-01 08:00:00"_s, u"2024-05-02 07:59:59"_s);
    sum();
    QCOMPARE(Messages::lastText(), u"统计完成！"_s);
    // Without rows the grid is cut down to one column saying so, and print and export are switched
    // off.
    QCOMPARE(w->grid()->columnCount(), 1);
    QCOMPARE(w->grid()->column(0).caption, u"无数据"_s);
    for (const QString &key : {u"print"_s, u"printhb"_s, u"ExportFile"_s})
        QVERIFY(!w->toolAction(key)->isEnabled());
}

void TstSumZS::stoppedRunLeavesNothing_data()
{
    QTest::addColumn<bool>("dayMode");
    QTest::newRow("period") << false;
    QTest::newRow("day by day") << true;
}

// An amount column on opening time stops the run after the columns before it were counted: none of
// them is shown, printed or exported, and the status says the run stopped.
void TstSumZS::stoppedRunLeavesNothing()
{
    QFETCH(bool, dayMode);
    // The last field, value kind 2, asks for amounts, which need the statistics on settlement
    // time. M0 and M1 come before it and are already counted when the run stops.
    column(u"06"_s, u"A/实收额/Y/,P01,/Null/Null/0/2"_s);
    column(u"07"_s, u"B/合计钟数/Y/[M0]+[M1]"_s);
    order(u"012"_s, u"P01"_s, 1, u"2024-05-01 10:00:00"_s);
    // The hook holds its own share of the counter, so it stays valid even if a failed check leaves
    // the function before the hook is removed at the end.
    const auto previews = std::make_shared<int>(0);
    ReportEngine::setPreviewHook([previews](const ReportEngine &) { ++*previews; });
    open();
    // The same time of day at both ends keeps the question about differing times out of the run by
    // days.
    period(u"2024-05-01 08:00:00"_s, u"2024-05-02 08:00:00"_s);
    w->dayBox()->setChecked(dayMode);
    // Asks for technicians without clocks too, so a stopped run must not leave rows for them
    // either.
    w->zeroBox()->setChecked(true);
    sum();
    QCOMPARE(Messages::lastText(), u"项目：实收额 设置了按金额统计，时间类别必须选择“按结帐时间”方可统计"_s);
    QCOMPARE(w->grid()->rowCount(), 0);
    QCOMPARE(w->grid()->column(0).caption, u"无数据"_s);
    QVERIFY(rows(u"op"_s).isEmpty());
    QVERIFY(rows(u"Dayop"_s).isEmpty());
    for (const QString &key : {u"print"_s, u"printhb"_s, u"ExportFile"_s})
        QVERIFY(!w->toolAction(key)->isEnabled());
    // The button is disabled, so the click must not reach a preview. printResult() is called
    // directly below to get past the button.
    QTest::mouseClick(w->toolButton(u"print"_s), Qt::LeftButton);
    QCOMPARE(*previews, 0);
    QCOMPARE(w->statusText()->text(), u"统计已中止，没有统计结果"_s);
    // a print asked for all the same says why there is none
    Messages::clear();
    w->printResult();
    QCOMPARE(Messages::lastText(), u"统计已中止，没有统计结果"_s);
    QCOMPARE(*previews, 0);
    ReportEngine::setPreviewHook({});
}

void TstSumZS::editRight_data()
{
    QTest::addColumn<QString>("list");
    QTest::addColumn<bool>("enabled");
    // The user's role is 5. A list without it switches editing off, and an empty list puts no
    // limit on it.
    QTest::newRow("role not listed") << u"2,3"_s << false;
    QTest::newRow("role listed") << u"2,5"_s << true;
    QTest::newRow("empty list") << QString() << true;
}

void TstSumZS::editRight()
{
    QFETCH(QString, list);
    QFETCH(bool, enabled);
    DBConn().exec(u"Insert Into Roles (RoleId,RoleName,HouTai) Values (5,'店长',0)"_s);
    DBConn().exec(u"Insert Into Users (UserCode,ChineseName,RoleID) Values ('op','操作员',5)"_s);
    DBConn().exec(u"Insert Into System_Setup (Main_Item,Sub_Item,Item_Value) Values ('后台','允许修改技师钟数统计模板的权限ID列表',?)"_s,
                  {list});
    // The role, the user and the list are in place before the window opens, and the button's state
    // is checked right afterwards.
    open();
    QCOMPARE(w->toolAction(u"edit"_s)->isEnabled(), enabled);
    if (!enabled)
        return;
    // the template list opens modally; afterwards the chosen name is chosen again
    DBConn().exec(u"Insert Into System_Setup (Main_Item,Sub_Item,Item_Value,Item_Remark) Values (?,'T0','00','A/x/Y/,P01,/Null/Null/0/0')"_s,
                  {StatTemplate::kMainItem});
    QStringList opened;
    // Records which window is asked for and returns true, so the test goes on without a user
    // closing the modal window.
    intercept([&opened](const QString &name, Windows::Mode) {
        opened << name;
        return true;
    });
    QTest::mouseClick(w->toolButton(u"edit"_s), Qt::LeftButton);
    QCOMPARE(opened, QStringList{u"frmEmp_SumZS_Template"_s});
    // T0 was added after the window opened, so a count of 2 shows that the names were read again.
    // T1 is still chosen although T0 is there now.
    QCOMPARE(w->templateBox()->count(), 2);
    QCOMPARE(w->templateBox()->currentText(), u"T1"_s);
}

void TstSumZS::zeroTechniciansFollowFilters()
{
    order(u"012"_s, u"P01"_s, 1, u"2024-05-01 10:00:00"_s);
    open();
    period(u"2024-05-01 08:00:00"_s, u"2024-05-02 07:59:59"_s);
    w->zeroBox()->setChecked(true);
    w->departmentBox()->setCurrentIndex(w->departmentBox()->findText(u"足疗部"_s));
    sum();
    // 014 is in service in that department; 013 is of another, 015 has left
    QCOMPARE(rows(u"op"_s, u"PriceID,PriceName,M0"_s), (QStringList{u"012 小红 1"_s, u"014 小兰 0"_s}));
}

void TstSumZS::headAndExtraClocksWithFormula()
{
    Database &d = DBConn();
    d.exec(u"Delete From System_Setup"_s);
    // The three rules split the clocks of P01: the first of a bill, those after the first, and
    // with the star those after the first when other items earlier in the bill are counted as
    // well.
    column(u"00"_s, u"A/头钟/Y/,P01,/Null/0-1/0/0"_s);
    column(u"01"_s, u"A/加钟/Y/,P01,/Null/1-99/0/0"_s);
    column(u"02"_s, u"A/星加钟/Y/,P01,/Null/*1-99/0/0"_s);
    column(u"03"_s, u"B/合计/Y/[M0]+[M1]"_s);
    d.exec(u"Insert Into Center_Orders (SourceId,EmpCode,HandCode,PriceID,ItemNum,WorkSele,OrderID,ModiTime) Values"
           " (700,'012','A08','P01',1,1,0,'2024-05-01 10:00:00'),(700,'012','A08','P01',1.5,1,0,'2024-05-01 10:10:00'),"
           " (701,'012','A08','P02',1,1,0,'2024-05-01 11:00:00'),(701,'012','A08','P01',1,1,0,'2024-05-01 11:10:00')"_s);
    open();
    period(u"2024-05-01 08:00:00"_s, u"2024-05-02 07:59:59"_s);
    sum();
    QCOMPARE(Messages::lastText(), u"统计完成！"_s);
    // Bill 700 has 2.5 clocks of P01, giving 1 to M0 and 1.5 to M1 and M2. In bill 701 the single
    // P01 follows one clock of P02: without the star it is a first clock, so M0 is 2 and M1 stays
    // 1.5; with it, it lies after the first, so M2 is 2.5. M3 is 2 + 1.5.
    QCOMPARE(rows(u"op"_s, u"PriceID,M0,M1,M2,M3"_s), QStringList{u"012 2 1.5 2.5 3.5"_s});
}

void TstSumZS::dayByDayFormulaOverThePeriod()
{
    column(u"06"_s, u"B/比例/Y/[M0]/[M1]"_s);
    order(u"012"_s, u"P01"_s, 1, u"2024-05-01 10:00:00"_s, 1);
    order(u"012"_s, u"P02"_s, 1, u"2024-05-01 10:00:00"_s, 1);
    order(u"012"_s, u"P01"_s, 3, u"2024-05-02 10:00:00"_s, 2);
    order(u"012"_s, u"P02"_s, 1, u"2024-05-02 10:00:00"_s, 2);
    open();
    period(u"2024-05-01 08:00:00"_s, u"2024-05-03 08:00:00"_s);
    w->dayBox()->setChecked(true);
    sum();
    QCOMPARE(Messages::lastText(), u"统计完成！"_s);
    // The days have their own quotients, 1 / 1 and 3 / 1.
    QCOMPARE(rows(u"Dayop"_s, u"BillDate,M6"_s), (QStringList{u"2024-05-01 1"_s, u"2024-05-02 3"_s}));
    // the period's 4 / 2, not the days' 1 + 3
    QCOMPARE(rows(u"op"_s, u"PriceID,M0,M1,M6"_s), QStringList{u"012 4 2 2"_s});
}

// Days whose sums over the period are past what money holds, each day's inside it: the run is refused
// naming the template's column by its caption, and nothing of it is left to show or print
void TstSumZS::dayTotalsPastTheRange()
{
    order(u"012"_s, u"P01"_s, 6e14, u"2024-05-01 10:00:00"_s);
    order(u"012"_s, u"P01"_s, 6e14, u"2024-05-02 10:00:00"_s, 2);
    open();
    period(u"2024-05-01 08:00:00"_s, u"2024-05-03 08:00:00"_s);
    w->dayBox()->setChecked(true);
    sum();
    // Called before the messages are counted, so that anything it tells would be part of the count
    // of one.
    MoneyRange::tellNow();
    QCOMPARE(Messages::shown().size(), 1);
    // The sum is 6e14 + 6e14, told under the caption 足疗 and not as M0.
    QVERIFY2(Messages::lastText().startsWith(u"统计时出错，原因：\n足疗 1200000000000000.00 超出金额能存放的范围"_s),
             qPrintable(Messages::lastText()));
    QVERIFY(rows(u"op"_s).isEmpty());
    QVERIFY(rows(u"Dayop"_s).isEmpty());
}

// A staged figure the grid cannot show (a technician's row changed by another program as the run staged
// it): told as the rows load, naming the row by its technician and the column by the template's caption
void TstSumZS::unshownFigureNamedAsTheGridShowsIt()
{
    order(u"012"_s, u"P01"_s, 1.5, u"2024-05-01 10:00:00"_s);
    order(u"013"_s, u"P02"_s, 2, u"2024-05-01 11:00:00"_s, 2);
    {
        // The inner block ends this object's life once the trigger exists, before the window is
        // opened.
        const Database::EmbeddedOnly otherProgram;
        // PriceID is the technician's code, so the trigger overwrites M0 in the row of 012 as soon
        // as the run stages it and leaves 013 alone.
        DBConn().exec(u"Create Trigger PastTheRange After Insert On RptAllSum When new.PriceID='012' "
                      "Begin Update RptAllSum Set M0=1e16 Where ID=new.ID; End"_s);
    }
    open();
    period(u"2024-05-01 08:00:00"_s, u"2024-05-02 07:59:59"_s);
    sum();
    MoneyRange::tellNow();
    // The row with the figure that cannot be shown stays in the grid; the figure is told, not the
    // row dropped.
    QCOMPARE(w->grid()->rowCount(), 2);
    // The run gives other messages too, so those about figures that cannot be shown are picked out
    // and must be exactly one.
    QStringList told;
    for (const Messages::Shown &m : Messages::shown())
        if (m.text.contains(u"不能显示"_s))
            told << m.text;
    QCOMPARE(told.size(), 1);
    QVERIFY2(told.first().contains(u"\n技师 012 的足疗"_s), qPrintable(told.first()));
    // Neither the word 项目 nor the field name M0 may appear, since the user knows the row as a
    // technician and the column by its caption.
    QVERIFY2(!told.first().contains(u"项目"_s) && !told.first().contains(u"M0"_s), qPrintable(told.first()));
}

QB_TEST_MAIN(TstSumZS)
#include "tst_sumzs.moc"
