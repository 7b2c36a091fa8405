/*
 * Checks the card rules with fixed inputs and exact results. State, expiry and the totals text
 * need no database: each has a data function that feeds the test of the same name, one run per
 * row. The month difference is a piece of SQL, so its SQLite form is run on a test database, while
 * the SQL Server form is compared as text only.
 */
#include "main/TestMain.h"

#include "cards/CardListQuery.h"
#include "cards/CardState.h"
#include "core/data/Database.h"
#include "core/data/Dialect.h"
#include "support/TestDb.h"

#include <QtTest>

using namespace Qt::StringLiterals;

// The card's state and expiry, the month-boundary piece and the totals line.
class TstCardState : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void status_data();
    void status();
    void expiry_data();
    void expiry();
    void monthBoundaries();
    void totalsLine_data();
    void totalsLine();
};

// A lost date outranks the issue day: with both set the card is Lost, and a lost date alone gives
// Lost too. Unissued needs both to be null.
void TstCardState::status_data()
{
    QTest::addColumn<QVariant>("replDay");
    QTest::addColumn<QVariant>("lostDate");
    QTest::addColumn<int>("status");
    QTest::newRow("blank") << QVariant() << QVariant() << int(CardState::Unissued);
    QTest::newRow("issued") << QVariant(u"2024-01-01"_s) << QVariant() << int(CardState::Issued);
    QTest::newRow("issued and lost") << QVariant(u"2024-01-01"_s) << QVariant(u"2024-02-01"_s) << int(CardState::Lost);
    QTest::newRow("lost unissued") << QVariant() << QVariant(u"2024-02-01"_s) << int(CardState::Lost);
}

void TstCardState::status()
{
    QFETCH(QVariant, replDay);
    QFETCH(QVariant, lostDate);
    QFETCH(int, status);
    QCOMPARE(int(CardState::status(replDay, lostDate)), status);
}

// The end day itself already counts as expired and its time must not matter: 18:30 on 10 June lies
// after the midnight of the day checked, yet the card is expired. A null end day is expired as
// well.
void TstCardState::expiry_data()
{
    QTest::addColumn<QVariant>("endDay");
    QTest::addColumn<bool>("expired");
    QTest::newRow("no end day") << QVariant() << true;
    QTest::newRow("today with a time") << QVariant(u"2025-06-10 18:30:00"_s) << true;
    QTest::newRow("yesterday") << QVariant(QDate(2025, 6, 9)) << true;
    QTest::newRow("tomorrow") << QVariant(QDateTime(QDate(2025, 6, 11), QTime(0, 0))) << false;
}

void TstCardState::expiry()
{
    QFETCH(QVariant, endDay);
    QFETCH(bool, expired);
    QCOMPARE(CardState::isExpired(endDay, QDate(2025, 6, 10)), expired);
}

void TstCardState::monthBoundaries()
{
    TestDb db;
    const Dialect lite(Dialect::Sqlite);
    auto months = [&](const QVariant &from, const QVariant &to) {
        return DBConn().scalar(u"select "_s + lite.monthsBetween(u"f.a"_s, u"f.b"_s) + u" from (select ? as a, ? as b) f"_s,
                               {from, to});
    };
    // dates bound as dates: the derived table names no column to read them by
    QCOMPARE(months(QDate(2024, 1, 31), QDateTime(QDate(2024, 2, 1), QTime(0, 0))).toInt(), 1);
    // Month boundaries are counted, not full months: 15 December to 14 January is only 30 days but
    // gives 1, while 1 to 31 March gives 0.
    QCOMPARE(months(QDate(2023, 12, 15), QDate(2024, 1, 14)).toInt(), 1);
    QCOMPARE(months(QDate(2024, 3, 1), QDate(2024, 3, 31)).toInt(), 0);
    QVERIFY(months(QVariant(), QDate(2024, 3, 31)).isNull());
    QCOMPARE(Dialect(Dialect::SqlServer).monthsBetween(u"ReplDay"_s, u"GETDATE()"_s),
             u"DATEDIFF(Month, ReplDay, GETDATE())"_s);
}

// The row is read by position, in the order of the captions. Null is not treated alike everywhere:
// the three sums and the last two counts stay blank, but the number of purchases becomes 0 and the
// amount spent 0.00.
void TstCardState::totalsLine_data()
{
    QTest::addColumn<QVariantList>("row");
    QTest::addColumn<QString>("text");
    QTest::newRow("empty result") << QVariantList{QVariant(), QVariant(), QVariant(), QVariant(), QVariant(), QVariant(), QVariant()}
                                  << u"余额合计:;赠送金额合计:;积分合计:; 已消费次数:0; 已消费金额:0.00; 已领卡:; 已到期:"_s;
    // amounts and points in two decimals as the list shows them, counts as held
    QTest::newRow("plain numbers") << QVariantList{u"1250.5000"_s, 30.0, 0, 7, u"99.9900"_s, 3, 2}
                                   << u"余额合计:1250.50;赠送金额合计:30.00;积分合计:0.00; 已消费次数:7; 已消费金额:99.99; 已领卡:3; 已到期:2"_s;
}

void TstCardState::totalsLine()
{
    QFETCH(QVariantList, row);
    QFETCH(QString, text);
    QCOMPARE(CardListQuery::totalsText(row), text);
}

QB_TEST_MAIN(TstCardState)
#include "tst_cardstate.moc"
