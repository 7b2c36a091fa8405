/*
 * Checks how a stretch of time is cut into labelled bands, by calendar day or month and by
 * half-hour points ticked on a daily list. QtTest runs a slot once for each row its _data slot
 * adds, and QFETCH looks columns up by name, so the two must agree on name and type. The hour
 * bands build on the point list, as the ticks are indexes into what dayPoints returns. Expected
 * bands are written as text, so labels and limits must match to the character.
 */
#include "main/TestMain.h"

#include "salesreports/TimeBands.h"

#include <QtTest>

using namespace Qt::StringLiterals;
using TimeBands::Unit;

// The bands of the time-band chart, without a database.
class TstTimeBands : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void calendarBands_data();
    void calendarBands();
    void dayRunLength();
    void dayPoints_data();
    void dayPoints();
    void hourBands_data();
    void hourBands();
    void windows_data();
    void windows();
};

namespace {
// The text must fit the pattern; anything else gives an invalid QDateTime, not an error.
QDateTime at(const char *text) { return QDateTime::fromString(QString::fromLatin1(text), u"yyyy-MM-dd hh:mm:ss"_s); }
}

void TstTimeBands::calendarBands_data()
{
    QTest::addColumn<QDateTime>("start");
    QTest::addColumn<QDateTime>("end");
    QTest::addColumn<int>("unit");
    QTest::addColumn<QStringList>("bands");   // label, from, to
    // A band starts where the one before it ended. The second would run to 08:00 on the 3rd, but
    // the given end cuts it to 07:59:59.
    QTest::newRow("days, the last cut at the end")
        << at("2016-09-01 08:00:00") << at("2016-09-03 07:59:59") << int(Unit::Day)
        << QStringList{"09-01至09-02 2016-09-01 08:00:00 2016-09-02 08:00:00",
                       "09-02至09-03 2016-09-02 08:00:00 2016-09-03 07:59:59"};
    // An end exactly on a boundary closes the band there and adds no empty one after it.
    QTest::newRow("days ending on a boundary")
        << at("2016-09-01 08:00:00") << at("2016-09-02 08:00:00") << int(Unit::Day)
        << QStringList{"09-01至09-02 2016-09-01 08:00:00 2016-09-02 08:00:00"};
    // Each month is added to the previous band's start, not to the first: 31 January gives 29
    // February in the leap year 2016, and that gives 29 March, so the 31st does not come back.
    QTest::newRow("months from the 31st")
        << at("2016-01-31 08:00:00") << at("2016-04-15 08:00:00") << int(Unit::Month)
        << QStringList{"2016-01至2016-02 2016-01-31 08:00:00 2016-02-29 08:00:00",
                       "2016-02至2016-03 2016-02-29 08:00:00 2016-03-29 08:00:00",
                       "2016-03至2016-04 2016-03-29 08:00:00 2016-04-15 08:00:00"};
    // The second label names September twice because 5 September lies in the month the band starts
    // in.
    QTest::newRow("months, the last within one month")
        << at("2016-08-01 08:00:00") << at("2016-09-05 07:59:59") << int(Unit::Month)
        << QStringList{"2016-08至2016-09 2016-08-01 08:00:00 2016-09-01 08:00:00",
                       "2016-09至2016-09 2016-09-01 08:00:00 2016-09-05 07:59:59"};
}

void TstTimeBands::calendarBands()
{
    QFETCH(QDateTime, start);
    QFETCH(QDateTime, end);
    QFETCH(int, unit);
    QFETCH(QStringList, bands);
    QStringList got;
    for (const TimeBands::Band &b : TimeBands::calendarBands(start, end, Unit(unit)))
        got << b.label + u' ' + b.from.toString(u"yyyy-MM-dd hh:mm:ss"_s) + u' ' + b.to.toString(u"yyyy-MM-dd hh:mm:ss"_s);
    QCOMPARE(got, bands);
}

void TstTimeBands::dayRunLength()
{
    // The limit is 31 days between the dates: 1 September to 2 October is 31 and passes, 3 October
    // makes 32.
    QVERIFY(!TimeBands::dayRunTooLong(QDate(2016, 9, 1), QDate(2016, 10, 2)));
    QVERIFY(TimeBands::dayRunTooLong(QDate(2016, 9, 1), QDate(2016, 10, 3)));
}

void TstTimeBands::dayPoints_data()
{
    QTest::addColumn<QDateTime>("start");
    QTest::addColumn<int>("count");
    QTest::addColumn<QStringList>("ends");   // the first two and the last two
    // From 08:00 to 08:00 the next day are 48 half-hour steps, hence 49 points with both ends.
    QTest::newRow("on the hour") << at("2016-09-01 08:00:00") << 49 << QStringList{"08:00", "08:30", "07:30", "08:00"};
    QTest::newRow("minutes past") << at("2016-09-01 08:29:59") << 49 << QStringList{"08:00", "08:30", "07:30", "08:00"};
    // The list still opens on the full hour but now runs to 08:30 the next day: 49 steps, 50
    // points.
    QTest::newRow("half past") << at("2016-09-01 08:30:00") << 50 << QStringList{"08:00", "08:30", "08:00", "08:30"};
}

void TstTimeBands::dayPoints()
{
    QFETCH(QDateTime, start);
    QFETCH(int, count);
    QFETCH(QStringList, ends);
    const QStringList points = TimeBands::dayPoints(start);
    // A failed QCOMPARE leaves the function, so a list of the wrong length never reaches the at()
    // calls below.
    QCOMPARE(points.size(), count);
    QCOMPARE((QStringList{points.at(0), points.at(1), points.at(count - 2), points.at(count - 1)}), ends);
}

void TstTimeBands::hourBands_data()
{
    QTest::addColumn<QList<int>>("ticks");   // entries of the 08:00 day
    QTest::addColumn<QStringList>("labels");
    QTest::addColumn<bool>("disjoint");
    // Index n is 08:00 plus n half hours: 8 is 12:00, 20 is 18:00, 48 is 08:00 the next day.
    // Neighbouring ticks pair up, so four ticks give three bands.
    QTest::newRow("three bands round the day") << QList<int>{0, 8, 20, 48}
                                              << QStringList{"08:00至12:00", "12:00至18:00", "18:00至08:00"} << true;
    // A lone tick has no partner and gives no band; an empty list counts as disjoint.
    QTest::newRow("one tick") << QList<int>{8} << QStringList{} << true;
    QTest::newRow("first and last: the whole day") << QList<int>{0, 48} << QStringList{"08:00至08:00"} << true;
    QTest::newRow("neighbours in list order") << QList<int>{0, 47, 48}
                                             << QStringList{"08:00至07:30", "07:30至08:00"} << true;
}

void TstTimeBands::hourBands()
{
    QFETCH(QList<int>, ticks);
    QFETCH(QStringList, labels);
    QFETCH(bool, disjoint);
    const QStringList points = TimeBands::dayPoints(at("2016-09-01 08:00:00"));
    // One flag per point, in the same order, so a tick in the table must stay below 49.
    QList<bool> ticked(points.size(), false);
    for (int t : ticks)
        ticked[t] = true;
    QStringList got;
    const QList<TimeBands::Window> bands = TimeBands::hourBands(points, ticked);
    for (const TimeBands::Window &w : bands)
        got << w.label;
    QCOMPARE(got, labels);
    QCOMPARE(TimeBands::disjoint(bands), disjoint);
}

void TstTimeBands::windows_data()
{
    QTest::addColumn<QString>("from");
    QTest::addColumn<QString>("to");
    QTest::addColumn<QString>("time");
    QTest::addColumn<bool>("admitted");
    QTest::newRow("inside") << "08:00:00" << "12:00:00" << "08:00:00" << true;
    QTest::newRow("to excluded") << "08:00:00" << "12:00:00" << "12:00:00" << false;
    // When from is later than to, the window wraps past midnight.
    QTest::newRow("before midnight") << "22:00:00" << "02:00:00" << "23:30:00" << true;
    QTest::newRow("after midnight") << "22:00:00" << "02:00:00" << "01:00:00" << true;
    QTest::newRow("outside the wrap") << "22:00:00" << "02:00:00" << "03:00:00" << false;
    QTest::newRow("equal admits all") << "08:00:00" << "08:00:00" << "03:00:00" << true;
}

void TstTimeBands::windows()
{
    QFETCH(QString, from);
    QFETCH(QString, to);
    QFETCH(QString, time);
    QFETCH(bool, admitted);
    QCOMPARE((TimeBands::Window{from, to, {}}.admits(time)), admitted);
    // overlapping windows are told apart from disjoint ones
    QVERIFY(!TimeBands::disjoint({{u"08:00:00"_s, u"08:00:00"_s, {}}, {u"08:00:00"_s, u"08:30:00"_s, {}}}));
}

QB_TEST_MAIN(TstTimeBands)
#include "tst_timebands.moc"
