/*
 * Tests the monthly day grid on two levels: direct calls on the period, the fixed-point numbers
 * and the cells, and whole builds through BuildMonthGrid that are read back from C_Mon_Report.
 * Each test starts with its own TestDb and the login user op1, whose code plus a suffix (_H, _P,
 * _R) keys the report rows. The leave and penalty helpers insert source records, a State selects
 * month, mode and filters, and rows fetches the result. Line breaks inside cells are turned into
 * "/" on both levels, so expected values stay on one line.
 */
#include "main/TestMain.h"
#include "support/TestDb.h"

#include "core/data/Database.h"
#include "core/data/DbError.h"
#include "core/data/Globals.h"
#include "core/data/ProgressReport.h"
#include "techattendance/MonthGrid.h"

#include <QtTest>
#include <memory>

using namespace MonthGrid;
using namespace Qt::StringLiterals;

namespace {

// The text must have exactly this form, to the minute. Any other form gives an invalid QDateTime
// without a failure of its own.
QDateTime at(const QString &text)
{
    return QDateTime::fromString(text, u"yyyy-MM-dd hh:mm"_s);
}

// Runs from 2024-05-02 09:00 to a last day of 2024-06-01, so cell 1 stands for 1 June and cells 2
// to 31 for May. The optional is dereferenced unchecked, which needs a month text that parses.
Period may()
{
    return *ReportPeriod(u"2024年05月"_s, 2, QTime(9, 0));
}

// the non-empty cells as "day:text" joined by "|", CR LF shown as "/"
QString shown(const Cells &c)
{
    QStringList out;
    // Cells are indexed by day of the month, so the output follows day numbers, not the calendar:
    // a leave on 31 May and 1 June reads "1:...|31:...".
    for (int d = 1; d <= 31; ++d)
        if (!c.day[d].isEmpty())
            out << u"%1:%2"_s.arg(d).arg(QString(c.day[d]).replace(kLine, u"/"_s));
    return out.join(u'|');
}

// Records what a build reports. A total still at -1 means begin was not called, steps adds up the
// amounts passed so it can be compared with total, and ends counts calls so a missing or doubled
// end shows.
struct Steps : ProgressReport {
    int total = -1, steps = 0, ends = 0;
    void begin(int t) override { total = t; }
    void step(int s) override { steps += s; }
    void end() override { ++ends; }
};

} // namespace

// The monthly day grid: its period, the spread of a leave, the penalty cells and the staged build.
class TstMonthGrid : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void init();
    void cleanup();
    void period_data();
    void period();
    void numbers();
    void spread_data();
    void spread();
    void penaltyCells();
    void leaveBuild();
    void noMonthKeepsRows();
    void penaltyBuild();
    void rewardsBesidePenalties();
    void failureKeepsRows();

private:
    // Arguments left out are stored as NULL. A null days leaves the length of the leave to be
    // worked out from its two times; back is a text in the form that at() reads.
    void leave(const QString &code, const QString &name, const QString &kind, const QString &from, const QString &to,
               const QVariant &days, const QVariant &status = {}, const QVariant &back = {});
    void penalty(const QString &code, int kind, const QString &reason, double money, const QString &date,
                 bool audited = true);
    QStringList rows(const QString &suffix, const QString &columns);
    std::unique_ptr<TestDb> m_db;
};

void TstMonthGrid::init()
{
    // The rows a build writes carry this login code as their prefix, so the helper rows() and the
    // seeded report rows rely on "op1".
    m_db = std::make_unique<TestDb>();
    g().LoginUserCode = u"op1"_s;
}

void TstMonthGrid::cleanup()
{
    // Released here because the assignment in init would construct the next database before it let
    // go of the old one.
    m_db.reset();
}

// An empty start means that no period is expected. The dayNumbers column lists the days in period
// order as runs, so "2-31,1" ends with the 1st of the next month.
void TstMonthGrid::period_data()
{
    QTest::addColumn<QString>("month");
    QTest::addColumn<int>("day");
    QTest::addColumn<QString>("time");
    QTest::addColumn<QString>("start");
    QTest::addColumn<QString>("lastDay");
    QTest::addColumn<QString>("dayNumbers");
    QTest::newRow("may from the 2nd") << u"2024年05月"_s << 2 << u"09:00"_s << u"2024-05-02 09:00"_s
                                      << u"2024-06-01 09:00"_s << u"2-31,1"_s;
    // The period still ends on the 1st of July, but June has no 31st, so no day of it maps to cell
    // 31.
    QTest::newRow("june lacks 31") << u"2024年06月"_s << 2 << u"09:00"_s << u"2024-06-02 09:00"_s
                                   << u"2024-07-01 09:00"_s << u"2-30,1"_s;
    QTest::newRow("leap february") << u"2024年02月"_s << 1 << u"00:00"_s << u"2024-02-01 00:00"_s
                                   << u"2024-02-29 00:00"_s << u"1-29"_s;
    // One month after 31 January is 29 February in 2024, and the last day is the day before that,
    // the 28th.
    QTest::newRow("january 31st") << u"2024年01月"_s << 31 << u"09:00"_s << u"2024-01-31 09:00"_s
                                  << u"2024-02-28 09:00"_s << u"31,1-28"_s;
    QTest::newRow("dash form") << u"2024-05"_s << 1 << u"00:00"_s << u"2024-05-01 00:00"_s << u"2024-05-31 00:00"_s
                               << u"1-31"_s;
    // a start day the month lacks is its last day
    QTest::newRow("31st in june") << u"2024年06月"_s << 31 << u"09:00"_s << u"2024-06-30 09:00"_s
                                  << u"2024-07-29 09:00"_s << u"30,1-29"_s;
    // The end is counted from the shortened start: 30 becomes 28 February, a month later is 28
    // March, and the last day is the 27th.
    QTest::newRow("30th in february") << u"2023年02月"_s << 30 << u"08:00"_s << u"2023-02-28 08:00"_s
                                      << u"2023-03-27 08:00"_s << u"28,1-27"_s;
    QTest::newRow("all months") << u"(全部)"_s << 2 << u"09:00"_s << QString() << QString() << QString();
    // The form is right but there is no such month, so this must give no period, just as the "all
    // months" text does.
    QTest::newRow("month 13") << u"2024年13月"_s << 2 << u"09:00"_s << QString() << QString() << QString();
}

void TstMonthGrid::period()
{
    QFETCH(QString, month);
    QFETCH(int, day);
    QFETCH(QString, time);
    QFETCH(QString, start);
    QFETCH(QString, lastDay);
    QFETCH(QString, dayNumbers);
    const auto p = ReportPeriod(month, day, QTime::fromString(time, u"hh:mm"_s));
    // A row with an empty start ends after this check, before the empty optional could be
    // dereferenced.
    QCOMPARE(p.has_value(), !start.isEmpty());
    if (!p)
        return;
    QCOMPARE(p->start, at(start));
    QCOMPARE(p->lastDay, at(lastDay));
    // the day numbers in runs "a-b"
    QStringList runs;
    // Zero means that no run is open yet, which works because day numbers start at 1.
    int from = 0, prev = 0;
    for (const QDateTime &d : p->days()) {
        const int n = d.date().day();
        // For May from the 2nd, 3 to 31 each extend the run. The following 1 is not 31 + 1, so
        // "2-31" is written and a new run opens at 1.
        if (from && n == prev + 1) {
            prev = n;
            continue;
        }
        if (from)
            runs << (from == prev ? QString::number(from) : u"%1-%2"_s.arg(from).arg(prev));
        from = prev = n;
    }
    // The loop writes a run only when the next one starts, so the last one is written here. A run
    // of a single day is one number, not "1-1".
    runs << (from == prev ? QString::number(from) : u"%1-%2"_s.arg(from).arg(prev));
    QCOMPARE(runs.join(u','), dayNumbers);
}

void TstMonthGrid::numbers()
{
    // Fixed holds ten-thousandths: One is 10000, so 2500 is 0.25 and 205000 is 20.5.
    QCOMPARE(shortest(One), u"1"_s);
    QCOMPARE(shortest(One / 2), u"0.5"_s);
    QCOMPARE(shortest(2500), u"0.25"_s);
    // A double holds 0.3 and 2.55 only approximately, so these two conversions must round to the
    // nearest ten-thousandth to compare equal.
    QCOMPARE(shortest(toFixed(0.3)), u"0.3"_s);
    QCOMPARE(oneDecimal(0), u"0.0"_s);
    QCOMPARE(oneDecimal(15 * One), u"15.0"_s);
    QCOMPARE(oneDecimal(205000), u"20.5"_s);
    QCOMPARE(oneDecimal(2500), u"0.3"_s);     // half away from zero
    QCOMPARE(oneDecimal(-2500), u"-0.3"_s);
    // -400 is -0.04, which rounds to zero and must then lose its sign.
    QCOMPARE(oneDecimal(-400), u"0.0"_s);
    QCOMPARE(toFixed(2.55), Fixed(25500));
    // Codes are padded on the left to four characters, which makes the text order of EmpName
    // follow the number for short codes; a longer code such as 10005 is kept whole.
    QCOMPARE(empName(u"7"_s, u"张三"_s), u"   7\r\n张三"_s);
    QCOMPARE(empName(u"10005"_s, u"李四"_s), u"10005\r\n李四"_s);
}

// The expected total has leave before the slash and rest after it, so "/休2.5" is 2.5 days of rest
// and no leave.
void TstMonthGrid::spread_data()
{
    QTest::addColumn<QString>("kind");
    QTest::addColumn<QString>("from");
    QTest::addColumn<QString>("to");
    QTest::addColumn<QString>("days");   // empty: no Holiday_Days
    QTest::addColumn<QString>("explain");
    QTest::addColumn<QString>("birthday");
    QTest::addColumn<bool>("markBirthdays");
    QTest::addColumn<QString>("cells");
    QTest::addColumn<QString>("total");

    const QString r = u"休息"_s;
    // A given number of days is handed out one whole day at a time with the remainder last: 2.5
    // becomes 1, 1 and 0.5.
    QTest::newRow("rest 2.5 days") << r << u"2024-05-10 09:00"_s << u"2024-05-12 18:00"_s << u"2.5"_s << QString()
                                   << QString() << false << u"10:休(1)|11:休(1)|12:休(0.5)"_s << u"/休2.5"_s;
    // Without Holiday_Days the days touched all get the same share. Two days and 9 hours give
    // three days of 1, while the next row's two days and 3 hours give three of 0.5, in total 1.5.
    QTest::newRow("length 2d 9h") << r << u"2024-05-10 09:00"_s << u"2024-05-12 18:00"_s << QString() << QString()
                                  << QString() << false << u"10:休(1)|11:休(1)|12:休(1)"_s << u"/休3.0"_s;
    QTest::newRow("length 2d 3h") << u"事假"_s << u"2024-05-10 08:00"_s << u"2024-05-12 11:00"_s << QString()
                                  << QString() << QString() << false << u"10:假(0.5)|11:假(0.5)|12:假(0.5)"_s
                                  << u"假1.5"_s;
    // A leave from midnight that ends before noon leaves its last day out; one that ends at 12:00
    // exactly, as in the next row, counts that day in full.
    QTest::newRow("midnight, ends before noon") << u"事假"_s << u"2024-05-10 00:00"_s << u"2024-05-12 10:00"_s
                                                << QString() << QString() << QString() << false
                                                << u"10:假(1)|11:假(1)"_s << u"假2.0"_s;
    QTest::newRow("midnight, ends at noon") << u"事假"_s << u"2024-05-10 00:00"_s << u"2024-05-12 12:00"_s
                                            << QString() << QString() << QString() << false
                                            << u"10:假(1)|11:假(1)|12:假(1)"_s << u"假3.0"_s;
    // A stored 0 is not the same as a missing value: it yields no cells and no total, although the
    // times span three days.
    QTest::newRow("no days") << r << u"2024-05-10 09:00"_s << u"2024-05-12 18:00"_s << u"0"_s << QString()
                             << QString() << false << QString() << QString();
    // Sick days have their own mark in the cells but are added to the leave total, 0.5 + 0.5 =
    // 1.0.
    QTest::newRow("sick") << u"病假"_s << u"2024-05-20 08:00"_s << u"2024-05-21 11:00"_s << QString() << QString()
                          << QString() << false << u"20:病(0.5)|21:病(0.5)"_s << u"假1.0"_s;
    QTest::newRow("absent: the reason, no share") << u"旷工"_s << u"2024-05-20 09:00"_s << u"2024-05-21 18:00"_s
                                                  << QString() << QString() << QString() << false
                                                  << u"20:旷工|21:旷工"_s << QString();
    // The birthday mark replaces the rest mark in the cell, yet the day still counts as rest, so
    // the total stays 2.0.
    QTest::newRow("birthday on a rest day") << r << u"2024-05-10 09:00"_s << u"2024-05-11 18:00"_s << u"2"_s
                                            << QString() << u"05-11"_s << true << u"10:休(1)|11:生(1)"_s
                                            << u"/休2.0"_s;
    // No birth date is given here; the word in the remark alone is enough to mark the day.
    QTest::newRow("birthday named in the remark") << r << u"2024-05-10 09:00"_s << u"2024-05-10 18:00"_s << u"1"_s
                                                  << u"过生日"_s << QString() << true << u"10:生(1)"_s
                                                  << u"/休1.0"_s;
    // Unlike on a rest day, a birthday inside a leave is taken out of the total: two days of leave
    // leave 1.0.
    QTest::newRow("birthday on a leave day") << u"事假"_s << u"2024-05-10 09:00"_s << u"2024-05-11 18:00"_s
                                             << u"2"_s << QString() << u"05-11"_s << true << u"10:假(1)|11:生(1)"_s
                                             << u"假1.0"_s;
    // With the switch off, neither the birth date nor the remark has an effect.
    QTest::newRow("birthdays not marked") << r << u"2024-05-10 09:00"_s << u"2024-05-11 18:00"_s << u"2"_s
                                          << u"生日"_s << u"05-11"_s << false << u"10:休(1)|11:休(1)"_s
                                          << u"/休2.0"_s;
    // The two days are handed out from the first day of the period. Counted from 30 April they
    // would be used up before 2 May and leave the grid empty.
    QTest::newRow("began before the period") << r << u"2024-04-30 09:00"_s << u"2024-05-03 18:00"_s << u"2"_s
                                             << QString() << QString() << false << u"2:休(1)|3:休(1)"_s
                                             << u"/休2.0"_s;
    // Only 31 May and 1 June lie in the period. The days from 2 June on must be dropped, since
    // their numbers would otherwise land in the cells of early May.
    QTest::newRow("runs past the last day") << r << u"2024-05-31 09:00"_s << u"2024-06-04 18:00"_s << QString()
                                            << QString() << QString() << false << u"1:休(1)|31:休(1)"_s
                                            << u"/休2.0"_s;
    // The cell shows the share as it is, 0.25, while the total has one decimal and rounds to 0.3.
    QTest::newRow("seconds dropped") << r << u"2024-05-10 09:00"_s << u"2024-05-10 18:00"_s << u"0.25"_s
                                     << QString() << QString() << false << u"10:休(0.25)"_s << u"/休0.3"_s;
}

void TstMonthGrid::spread()
{
    QFETCH(QString, kind);
    QFETCH(QString, from);
    QFETCH(QString, to);
    QFETCH(QString, days);
    QFETCH(QString, explain);
    QFETCH(QString, birthday);
    QFETCH(bool, markBirthdays);
    QFETCH(QString, cells);
    QFETCH(QString, total);
    // The extra 30 seconds on the start go into every row, so each expectation also shows that
    // seconds do not change the outcome. The days stay nullopt unless the row supplies them.
    LeaveRecord r{at(from).addSecs(30), at(to), {}, std::nullopt, kind, explain};
    if (!days.isEmpty())
        r.days = toFixed(days.toDouble());
    Cells c;
    SpreadLeave(r, may(), birthday, markBirthdays, c);
    QCOMPARE(shown(c), cells);
    QCOMPARE(c.leaveTotal().replace(kLine, u"/"_s), total);
}

// The first day is limited by the period's start time, the last day only by its date. Each
// accepted amount goes both into its day's cell and into the running sum.
void TstMonthGrid::penaltyCells()
{
    const Period p = may();
    Cells c;
    addPenalty(c, at(u"2024-05-10 10:00"_s), u"仪容不整"_s, 15 * One, p);
    addPenalty(c, at(u"2024-05-10 20:00"_s), u"上班时间玩手机被发现"_s, 55000, p);
    addPenalty(c, at(u"2024-05-02 08:00"_s), u"早于首日"_s, 50 * One, p);       // before the start's time: no day
    addPenalty(c, at(u"2024-06-01 23:59"_s), u"末日"_s, 50 * One, p);            // the last day counts
    addPenalty(c, at(u"2024-06-02 09:00"_s), u"期后"_s, 50 * One, p);
    // Entries of the same day are stacked in the order they were added, and the longer reason is
    // cut to its first eight characters.
    QCOMPARE(c.day[10], u"仪容不整\r\n15.0\r\n上班时间玩手机被\r\n5.5"_s);
    QCOMPARE(c.day[1], u"末日\r\n50.0"_s);
    // One separator means two filled cells, so the refused entries of 2 May and 2 June, which
    // would both fall on cell 2, left nothing behind.
    QCOMPARE(shown(c).count(u'|'), 1);
    // 15 + 5.5 + 50 = 70.5; the two refused entries of 50 must not be in the sum.
    QCOMPARE(oneDecimal(c.leave), u"70.5"_s);
}

void TstMonthGrid::leave(const QString &code, const QString &name, const QString &kind, const QString &from,
                         const QString &to, const QVariant &days, const QVariant &status, const QVariant &back)
{
    // A missing return time is passed as a null QVariant, because at() on an empty text would give
    // an invalid date instead.
    DBConn().exec(u"insert into PersonHoliday (EmpCode,EmpName,KindType,StartTime,EndTime,Holiday_Days,Status,ReturnTime)"
                  " values (?,?,?,?,?,?,?,?)"_s,
                  {code, name, kind, at(from), at(to), days, status, back.isNull() ? QVariant() : QVariant(at(back.toString()))});
}

void TstMonthGrid::penalty(const QString &code, int kind, const QString &reason, double money, const QString &date,
                           bool audited)
{
    // An audited entry gets its own date as the time of the audit, an unaudited one NULL.
    // Cancel_ModiTime is not set, so a test that needs a void entry updates it afterwards.
    DBConn().exec(u"insert into Emp_Penalty (EmpCode,PenaltyType,Penalty_Reason,Penalty_Money,Penalty_Date,Affirm_ModiTime)"
                  " values (?,?,?,?,?,?)"_s,
                  {code, kind, reason, money, at(date), audited ? QVariant(at(date)) : QVariant()});
}

QStringList TstMonthGrid::rows(const QString &suffix, const QString &columns)
{
    // The sort by EmpName gives each technician a fixed index in the result. The column list is
    // pasted into the statement, so it may hold expressions such as COALESCE.
    QStringList out = TestDb::rows(u"select %1 from C_Mon_Report where Depart_Name='技师' and UserCode=? order by EmpName"_s
                                       .arg(columns),
                                   {u"op1"_s + suffix});
    for (QString &r : out)
        r.replace(kLine, u"/"_s);
    return out;
}

void TstMonthGrid::leaveBuild()
{
    Database &db = DBConn();
    // The birthday falls on 12 May, the half day of the rest inserted below, which the second
    // build uses for its birthday mark.
    db.exec(u"insert into Employee (EmpCode,EmpName,BirthDay) values ('7','张三','1990-05-12 00:00:00')"_s);
    db.exec(u"insert into Employee (EmpCode,EmpName,OutJobDate) values ('8','李四','2024-01-01 00:00:00')"_s);
    leave(u"7"_s, u"张三"_s, u"休息"_s, u"2024-05-10 09:00"_s, u"2024-05-12 18:00"_s, 2.5);
    leave(u"7"_s, u"张三"_s, u"病假"_s, u"2024-05-20 08:00"_s, u"2024-05-21 11:00"_s, {});
    // a leave over the whole month, then a void one, a stop, and one returned on its second day
    leave(u"8"_s, u"李四"_s, u"事假"_s, u"2024-04-20 09:00"_s, u"2024-06-10 18:00"_s, {});
    leave(u"8"_s, u"李四"_s, u"休息"_s, u"2024-05-05 09:00"_s, u"2024-05-06 18:00"_s, {}, 1);
    leave(u"8"_s, u"李四"_s, u"报停"_s, u"2024-05-05 09:00"_s, u"2024-05-06 18:00"_s, {});
    // Technician 9 has no Employee row, so the name in the grid can only come from the leave
    // record.
    leave(u"9"_s, u"王五"_s, u"休息"_s, u"2024-05-14 09:00"_s, u"2024-05-18 18:00"_s, {}, 0, u"2024-05-15 10:00"_s);
    // outside the period
    leave(u"10"_s, u"赵六"_s, u"休息"_s, u"2024-06-02 09:00"_s, u"2024-06-03 18:00"_s, {});
    // Ends one minute before the period starts at 09:00 on 2 May, while the leave above it starts
    // at the very moment the next period does.
    leave(u"10"_s, u"赵六"_s, u"休息"_s, u"2024-04-30 09:00"_s, u"2024-05-02 08:59"_s, {});
    // The build must replace "old", the technician row of op1_H, and leave the staff row and the
    // other user's row alone.
    db.exec(u"insert into C_Mon_Report (UserCode,Depart_Name,EmpName) values ('op1_H','技师','old'),"
            "('op1_H','员工','staff'),('op2_H','技师','other')"_s);

    State s;
    s.monthText = u"2024年05月"_s;
    // Only the day and the time of day count here, the 2nd at 09:00; year and month come from
    // monthText.
    s.picker = at(u"2000-01-02 09:00"_s);
    Steps steps;
    QStringList captions;
    int written = 0;
    QVERIFY(!BuildMonthGrid(s, &steps, [&](const QString &c) { captions << c; }, &written));
    // Three technicians get a row, but progress counts leaves: two for 7 and one each for 8 and 9.
    // The void one, the stop and those outside the period are not among the four.
    QCOMPARE(written, 3);
    QCOMPARE(steps.total, 4);
    QCOMPARE(steps.steps, 4);
    QCOMPARE(steps.ends, 1);
    QCOMPARE(captions.first(), u"正在处理7 张三的请假记录，请稍候..."_s);
    // An empty caption at the end clears the message from the display.
    QCOMPARE(captions.last(), QString());

    // The value() call gives an empty string when a row is missing, so a short result fails the
    // comparison instead of stopping the program.
    QCOMPARE(rows(u"_H"_s, u"EmpName,StartDay,EndDay,D10,D11,D12,D20,D21,D01,D02,D31,累计"_s).value(0),
             u"   7/张三 2024-05-02 09:00:00 2024-06-01 09:00:00 休(1) 休(1) 休(0.5) 病(0.5) 病(0.5)    假1.0/休2.5"_s);
    // every day of the period written, empty or not
    QCOMPARE(TestDb::rows(u"select count(*) from C_Mon_Report where UserCode='op1_H' and D03='' and D30=''"_s),
             QStringList{u"2"_s});
    // The leave overruns the period at both ends and is cut to its 31 days. D05 and D06 still show
    // leave, so the void rest and the stop on those days wrote nothing.
    QCOMPARE(rows(u"_H"_s, u"EmpName,D05,D06,D07,D02,D01,累计"_s).value(1), u"   8/李四 假(1) 假(1) 假(1) 假(1) 假(1) 假31.0"_s);
    // The return on the 15th ends the rest there instead of on the 18th, and the 15th counts in
    // full although the return was at 10:00.
    QCOMPARE(rows(u"_H"_s, u"EmpName,D14,D15,D16,累计"_s).value(2), u"   9/王五 休(1) 休(1)  /休2.0"_s);
    // the other rows are untouched
    QCOMPARE(TestDb::rows(u"select UserCode,Depart_Name,EmpName from C_Mon_Report where EmpName in ('staff','other') order by UserCode"_s),
             (QStringList{u"op1_H 员工 staff"_s, u"op2_H 技师 other"_s}));

    // technicians left in service only; a birthday marked
    s.inServiceOnly = true;
    // Technician 8 left in January and 9 is not in Employee, so a single row remains. The mark
    // keeps the day's share of 0.5.
    s.markBirthdays = true;
    QVERIFY(!BuildMonthGrid(s));
    QCOMPARE(rows(u"_H"_s, u"EmpName,D12"_s), QStringList{u"   7/张三 生(0.5)"_s});

    // February from the 1st at midnight leaves D30 and D31 unwritten
    s.monthText = u"2024年02月"_s;
    // An empty day inside the period is stored as '', one outside it stays NULL, which COALESCE
    // makes visible. The two switches set above are still on in this build.
    s.picker = at(u"2000-01-01 00:00"_s);
    leave(u"7"_s, u"张三"_s, u"休息"_s, u"2024-02-28 09:00"_s, u"2024-02-28 18:00"_s, {});
    QVERIFY(!BuildMonthGrid(s));
    QCOMPARE(rows(u"_H"_s, u"EndDay,D28,D29,COALESCE(D30,'null'),COALESCE(D31,'null')"_s),
             QStringList{u"2024-02-29 00:00:00 休(1)  null null"_s});
}

void TstMonthGrid::noMonthKeepsRows()
{
    DBConn().exec(u"insert into C_Mon_Report (UserCode,Depart_Name,EmpName) values ('op1_H','技师','old')"_s);
    leave(u"7"_s, u"张三"_s, u"休息"_s, u"2024-05-10 09:00"_s, u"2024-05-12 18:00"_s, 2.5);
    State s;
    s.monthText = u"(全部)"_s;
    s.picker = at(u"2000-01-02 09:00"_s);
    // The refusal takes its replacement month from this date, so 20 May 2024 gives "2024-05".
    s.today = QDate(2024, 5, 20);
    // BuildMonthGrid changes the State it is given: it sets monthText and returns the message
    // before any report row is touched, so calling it again with the same State succeeds.
    const Check refused = BuildMonthGrid(s);
    QVERIFY(refused);
    QCOMPARE(refused->message, u"请选择特定的月份后再打印月报表！"_s);
    QCOMPARE(s.monthText, u"2024-05"_s);
    QCOMPARE(rows(u"_H"_s, u"EmpName"_s), QStringList{u"old"_s});
    // the month it was set to builds
    QVERIFY(!BuildMonthGrid(s));
    QCOMPARE(rows(u"_H"_s, u"EmpName"_s), QStringList{u"   7/张三"_s});
}

void TstMonthGrid::penaltyBuild()
{
    DBConn().exec(u"insert into Employee (EmpCode,EmpName) values ('7','张三')"_s);
    penalty(u"7"_s, 0, u"仪容不整"_s, 15, u"2024-05-10 10:00"_s);
    penalty(u"7"_s, 0, u"上班时间玩手机被发现"_s, 5.5, u"2024-05-10 11:00"_s);
    penalty(u"7"_s, 0, u"未审核"_s, 9, u"2024-05-10 12:00"_s, false);
    penalty(u"7"_s, 1, u"奖励"_s, 100, u"2024-05-11 12:00"_s);
    // Code 99 has no employee, so its name part stays empty, as "  99/" in the result. The entry
    // at 10:00 on the last day counts although EndDay is midnight.
    penalty(u"99"_s, 0, u"迟到"_s, 50, u"2024-05-31 10:00"_s);
    // a void entry
    penalty(u"7"_s, 0, u"作废"_s, 9, u"2024-05-12 12:00"_s);
    DBConn().exec(u"update Emp_Penalty set Cancel_ModiTime=Penalty_Date where Penalty_Reason='作废'"_s);

    State s;
    s.mode = Penalty;
    s.monthText = u"2024年05月"_s;
    s.picker = at(u"2000-01-01 00:00"_s);
    s.markBirthdays = true;   // not read by this grid
    QStringList captions;
    QVERIFY(!BuildMonthGrid(s, nullptr, [&](const QString &c) { captions << c; }));
    QCOMPARE(captions.first(), u"正在处理7的罚款/奖励记录，请稍候..."_s);
    // 15 + 5.5 = 20.5 for technician 7; the unaudited 9, the reward of 100 and the void 9 are
    // absent from both cells and total.
    QCOMPARE(rows(u"_P"_s, u"EmpName,D10,D11,D12,累计,EndDay"_s),
             (QStringList{u"   7/张三 仪容不整/15.0/上班时间玩手机被/5.5   20.5 2024-05-31 00:00:00"_s,
                          u"  99/    50.0 2024-05-31 00:00:00"_s}));
}

void TstMonthGrid::rewardsBesidePenalties()
{
    penalty(u"7"_s, 0, u"迟到"_s, 10, u"2024-05-10 10:00"_s);
    penalty(u"7"_s, 1, u"好评"_s, 30, u"2024-05-11 10:00"_s);
    State s;
    s.mode = Penalty;
    s.monthText = u"2024-05"_s;
    s.picker = at(u"2000-01-01 00:00"_s);
    QVERIFY(!BuildMonthGrid(s));
    // The same State with only the kind changed writes under _R instead of _P. The second build
    // must not remove what the first one stored.
    s.penaltyKind = 1;
    QVERIFY(!BuildMonthGrid(s));
    QCOMPARE(rows(u"_P"_s, u"D10,累计"_s), QStringList{u"迟到/10.0 10.0"_s});
    QCOMPARE(rows(u"_R"_s, u"D11,累计"_s), QStringList{u"好评/30.0 30.0"_s});
}

void TstMonthGrid::failureKeepsRows()
{
    DBConn().exec(u"insert into C_Mon_Report (UserCode,Depart_Name,EmpName) values ('op1_H','技师','old')"_s);
    // With the source table gone, the build fails with a DbError when it reads the leaves, which
    // allows a check of what it leaves behind.
    DBConn().exec(u"drop table PersonHoliday"_s);
    State s;
    s.monthText = u"2024年05月"_s;
    s.picker = at(u"2000-01-02 09:00"_s);
    Steps steps;
    QStringList captions;
    QVERIFY_THROWS_EXCEPTION(DbError, BuildMonthGrid(s, &steps, [&](const QString &c) { captions << c; }));
    // Even when the build throws, progress is ended exactly once and the caption is cleared; no
    // technician's caption came before that.
    QCOMPARE(steps.ends, 1);
    QCOMPARE(captions, QStringList{QString()});
    QCOMPARE(rows(u"_H"_s, u"EmpName"_s), QStringList{u"old"_s});
}

QB_TEST_MAIN(TstMonthGrid)
#include "tst_monthgrid.moc"
