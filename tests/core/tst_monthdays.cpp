#include "main/TestMain.h"
#include "core/data/Database.h"
#include "core/data/Dialect.h"
#include "support/TestDb.h"

#include <QtTest>

using namespace Qt::StringLiterals;

class TstMonthDays : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void boundaries_data();
    void boundaries();
    void sameMonthOnSqlite();
    void sameMonthOnServer();
};

void TstMonthDays::boundaries_data()
{
    QTest::addColumn<QDate>("date");
    QTest::addColumn<QString>("first");
    QTest::addColumn<QString>("last");
    QTest::addColumn<int>("days");
    QTest::newRow("31 days") << QDate(2026, 1, 15) << "2026-01-01" << "2026-01-31" << 31;
    QTest::newRow("30 days, on its last day") << QDate(2026, 4, 30) << "2026-04-01" << "2026-04-30" << 30;
    QTest::newRow("february") << QDate(2026, 2, 1) << "2026-02-01" << "2026-02-28" << 28;
    QTest::newRow("leap february") << QDate(2024, 2, 10) << "2024-02-01" << "2024-02-29" << 29;
    QTest::newRow("century, not leap") << QDate(1900, 2, 3) << "1900-02-01" << "1900-02-28" << 28;
    QTest::newRow("400 years, leap") << QDate(2000, 2, 3) << "2000-02-01" << "2000-02-29" << 29;
    QTest::newRow("december") << QDate(2026, 12, 31) << "2026-12-01" << "2026-12-31" << 31;
    QTest::newRow("invalid date") << QDate() << "" << "" << 0;
}

void TstMonthDays::boundaries()
{
    QFETCH(QDate, date);
    QFETCH(QString, first);
    QFETCH(QString, last);
    QFETCH(int, days);
    QCOMPARE(Dialect::monthFirstDay(date), first);
    QCOMPARE(Dialect::monthLastDay(date), last);
    QCOMPARE(Dialect::daysInMonth(date), days);
}

void TstMonthDays::sameMonthOnSqlite()
{
    TestDb db;
    auto &c = DBConn();
    c.exec(u"create table T (N int, D datetime)"_s);
    c.exec(u"insert into T values (1,'2026-01-31 23:59:59'),(2,'2026-02-01 00:00:00'),(3,'2026-02-28 12:00:00'),"
           "(4,'2026-03-01 00:00:00'),(5,'2025-02-10 08:00:00'),(6,NULL)"_s);
    const QString sql = u"select N from T where "_s + c.dialect().sameMonth(u"D"_s) + u" order by N"_s;
    QCOMPARE(TestDb::rows(sql, {u"2026-02-15"_s}), (QStringList{u"2"_s, u"3"_s}));
    // the month's first day, or a full time, names the same month
    QCOMPARE(TestDb::rows(sql, {Dialect::monthFirstDay(QDate(2026, 1, 9))}), QStringList{u"1"_s});
    QCOMPARE(TestDb::rows(sql, {u"2026-03-01 10:00:00"_s}), QStringList{u"4"_s});
}

void TstMonthDays::sameMonthOnServer()
{
    QCOMPARE(Dialect(Dialect::SqlServer).sameMonth(u"Bills.BillDate"_s), u"DATEDIFF(month,Bills.BillDate,?)=0"_s);
}

QB_TEST_MAIN(TstMonthDays)
#include "tst_monthdays.moc"
