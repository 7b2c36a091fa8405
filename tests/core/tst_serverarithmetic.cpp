#include "main/TestMain.h"
#include "support/ServerArithmetic.h"

#include <QtTest>

using namespace Qt::StringLiterals;

// The tests' evaluator of SQL Server's arithmetic against results the server's documentation gives
// or the money steps the dialect keeps.
class TstServerArithmetic : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void evaluate_data();
    void evaluate();
};

void TstServerArithmetic::evaluate_data()
{
    QTest::addColumn<QString>("sql");
    QTest::addColumn<QVariantList>("params");
    QTest::addColumn<QString>("result");   // M is money 4500, N money 3, D the datetime 2026-04-04
    QTest::newRow("a decimal over an int constant") << u"2.0/3"_s << QVariantList{} << u"0.666666"_s;
    QTest::newRow("whole numbers") << u"7 / 2 + 7 % 2"_s << QVariantList{} << u"4"_s;
    QTest::newRow("money over a whole number, cut") << u"M / 26"_s << QVariantList{} << u"173.0769"_s;
    QTest::newRow("money steps") << u"((M / 26) * 21)"_s << QVariantList{} << u"3634.6149"_s;
    QTest::newRow("money over money") << u"2 * N / (N * 3 + ?)"_s << QVariantList{qlonglong(9)} << u"0.3333"_s;
    QTest::newRow("money times a decimal") << u"(M / 26) * 1.5"_s << QVariantList{} << u"259.61535"_s;
    QTest::newRow("a float") << u"N * ?"_s << QVariantList{0.5} << u"1.5"_s;
    QTest::newRow("coalesce keeps money") << u"COALESCE(NULL, 2) / N"_s << QVariantList{} << u"0.6666"_s;
    QTest::newRow("case keeps money") << u"(CASE WHEN N > 2 THEN 7 ELSE N END) / 2"_s << QVariantList{} << u"3.5000"_s;
    QTest::newRow("round half away") << u"ROUND(N / 8 * 1.0, 2)"_s << QVariantList{} << u"0.38000"_s;
    QTest::newRow("a date bound as one") << u"CASE WHEN D < ? THEN 1 ELSE 0 END"_s << QVariantList{QDate(2026, 3, 5)} << u"0"_s;
    // a date sent as a text, read by a day-month-year login: 5 May
    QTest::newRow("a date sent as text") << u"CASE WHEN D < ? THEN 1 ELSE 0 END"_s << QVariantList{u"2026-03-05"_s} << u"1"_s;
}

void TstServerArithmetic::evaluate()
{
    QFETCH(QString, sql);
    QFETCH(QVariantList, params);
    QFETCH(QString, result);
    const ServerArithmetic::Expression e(sql, params, [](const QString &name) {
        return name == u"D"_s ? u"datetime"_s : u"money"_s;
    });
    const ServerArithmetic::Value v = e.evaluate([](const QString &name) -> QVariant {
        return name == u"M"_s ? QVariant(4500) : name == u"N"_s ? QVariant(3) : QVariant(u"2026-04-04 00:00:00"_s);
    });
    QCOMPARE(v.shown(), result);
}

QB_TEST_GUILESS_MAIN(TstServerArithmetic)
#include "tst_serverarithmetic.moc"
