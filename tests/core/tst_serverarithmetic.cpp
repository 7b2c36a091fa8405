#include "main/TestMain.h"
#include "support/ServerArithmetic.h"

#include <QtTest>

using namespace Qt::StringLiterals;

// The tests' evaluator of SQL Server's arithmetic against results the server's documentation gives
// (its own examples where it has one) or the money steps the dialect keeps.
class TstServerArithmetic : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void evaluate_data();
    void evaluate();
    void moneyOfTheColumnsRange();
};

namespace {

// the columns of the rows evaluated: name, type, value
struct ArithmeticColumn {
    QString type;
    QVariant value;
};

const QHash<QString, ArithmeticColumn> &arithmeticColumns()
{
    static const QHash<QString, ArithmeticColumn> c{
        {u"M"_s, {u"money"_s, 4500}},
        {u"N"_s, {u"money"_s, 3}},
        {u"D"_s, {u"datetime"_s, u"2026-04-04 00:00:00"_s}},
        {u"I"_s, {u"int"_s, 3}},
        {u"G"_s, {u"bigint"_s, 3}},
        {u"S"_s, {u"smallint"_s, 3}},
        {u"SX"_s, {u"smallint"_s, 20000}},
        {u"T"_s, {u"tinyint"_s, 3}},
        {u"TX"_s, {u"tinyint"_s, 200}},
        {u"B"_s, {u"bit"_s, 1}},
        {u"SM"_s, {u"smallmoney"_s, u"214748.3647"_s}},
        {u"R"_s, {u"real"_s, 0.1}},
        {u"F"_s, {u"float"_s, 0.1}},
        {u"X"_s, {u"money"_s, u"922337203685477.5807"_s}},
        {u"V"_s, {u"varchar(10)"_s, u"abc"_s}},
    };
    return c;
}

ServerArithmetic::Value evaluatedOnServer(const QString &sql, const QVariantList &params)
{
    const ServerArithmetic::Expression e(sql, params, [](const QString &name) { return arithmeticColumns().value(name).type; });
    return e.evaluate([](const QString &name) { return arithmeticColumns().value(name).value; });
}

}

void TstServerArithmetic::evaluate_data()
{
    QTest::addColumn<QString>("sql");
    QTest::addColumn<QVariantList>("params");
    QTest::addColumn<QString>("result");   // the value shown, or "error" and the server's error number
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

    // the examples of SQL Server's documentation, page by page
    // ROUND: 748.58 is decimal(5,2), which cannot hold 1000.00
    QTest::newRow("round to tens") << u"ROUND(748.58, -1)"_s << QVariantList{} << u"750.00"_s;
    QTest::newRow("round to hundreds") << u"ROUND(748.58, -2)"_s << QVariantList{} << u"700.00"_s;
    QTest::newRow("round past the precision") << u"ROUND(748.58, -3)"_s << QVariantList{} << u"error 8115"_s;
    QTest::newRow("round past every digit") << u"ROUND(748.58, -4)"_s << QVariantList{} << u"0.00"_s;
    QTest::newRow("round a wider decimal") << u"ROUND(CAST(748.58 AS decimal(6,2)), -3)"_s << QVariantList{} << u"1000.00"_s;
    QTest::newRow("round to truncate") << u"ROUND(150.75, 0, 1)"_s << QVariantList{} << u"150.00"_s;
    QTest::newRow("round an int past its range") << u"ROUND(2147483647, -1)"_s << QVariantList{} << u"error 8115"_s;

    // int, bigint, smallint, and tinyint; money and smallmoney: each in its own range
    QTest::newRow("int overflow") << u"2147483647 + 1"_s << QVariantList{} << u"error 8115"_s;
    QTest::newRow("int constant divided") << u"2147483647 / 2"_s << QVariantList{} << u"1073741823"_s;
    QTest::newRow("constant past int is a decimal") << u"2147483649 / 2"_s << QVariantList{} << u"1073741824.500000"_s;
    QTest::newRow("bigint overflow") << u"? + 1"_s << QVariantList{qlonglong(9223372036854775807LL)} << u"error 8115"_s;
    QTest::newRow("money overflow") << u"X + 1"_s << QVariantList{} << u"error 8115"_s;
    QTest::newRow("money's own top") << u"X"_s << QVariantList{} << u"922337203685477.5807"_s;
    QTest::newRow("smallint overflow") << u"SX + SX"_s << QVariantList{} << u"error 8115"_s;
    QTest::newRow("smallint beside an int is int") << u"SX + 20000"_s << QVariantList{} << u"40000"_s;
    QTest::newRow("tinyint overflow") << u"TX + TX"_s << QVariantList{} << u"error 8115"_s;
    QTest::newRow("tinyint below zero") << u"T - 4 * T"_s << QVariantList{} << u"-9"_s;
    QTest::newRow("tinyint minus tinyint") << u"T - TX"_s << QVariantList{} << u"error 8115"_s;
    QTest::newRow("bit arithmetic") << u"B + B"_s << QVariantList{} << u"error 8117"_s;
    QTest::newRow("bit beside an int") << u"B + 1"_s << QVariantList{} << u"2"_s;
    QTest::newRow("smallmoney overflow") << u"SM + SM"_s << QVariantList{} << u"error 8115"_s;
    QTest::newRow("smallmoney beside an int") << u"SM + 1"_s << QVariantList{} << u"error 8115"_s;
    QTest::newRow("smallmoney beside money") << u"SM + N"_s << QVariantList{} << u"214751.3647"_s;

    // Precision, scale, and length: beside a decimal bit is (1,0), tinyint (3,0), smallint (5,0), int
    // (10,0), bigint (19,0); a quotient's scale is max(6, s1 + p2 + 1)
    QTest::newRow("decimal over tinyint") << u"1.0 / T"_s << QVariantList{} << u"0.333333"_s;
    QTest::newRow("decimal over smallint") << u"2.0 / S"_s << QVariantList{} << u"0.6666666"_s;
    QTest::newRow("decimal over int") << u"2.0 / I"_s << QVariantList{} << u"0.666666666666"_s;
    QTest::newRow("decimal over bigint") << u"2.0 / G"_s << QVariantList{} << u"0.666666666666666666666"_s;
    QTest::newRow("decimal over bit") << u"1.00 / B"_s << QVariantList{} << u"1.000000"_s;
    // a product keeps 38 digits: decimal(38,17) without rounding
    QTest::newRow("product of wide decimals")
        << u"CAST(0.0000009000 AS decimal(30,20)) * CAST(1.0000000000 AS decimal(30,20))"_s << QVariantList{}
        << u"0.00000090000000000"_s;
    QTest::newRow("product cut to six places")
        << u"CAST(0.0000009000 AS decimal(30,10)) * CAST(1.0000000000 AS decimal(30,10))"_s << QVariantList{} << u"0.000001"_s;

    // float and real: real is float(24), a single, not a double
    QTest::newRow("real") << u"R * 3"_s << QVariantList{} << u"0.300000012"_s;
    QTest::newRow("float") << u"F * 3"_s << QVariantList{} << u"0.30000000000000004"_s;
    QTest::newRow("real beside float") << u"R + F"_s << QVariantList{} << u"0.20000000149011612"_s;

    // CAST and CONVERT: to int a decimal and a float are cut, money rounded; to numeric or money all is
    // rounded
    QTest::newRow("decimal to int") << u"CAST(10.6496 AS int)"_s << QVariantList{} << u"10"_s;
    QTest::newRow("negative decimal to int") << u"CAST(-10.6496 AS int)"_s << QVariantList{} << u"-10"_s;
    QTest::newRow("decimal to numeric") << u"CAST(10.6496 AS numeric)"_s << QVariantList{} << u"11"_s;
    QTest::newRow("negative decimal to numeric") << u"CAST(-10.6496 AS numeric)"_s << QVariantList{} << u"-11"_s;
    QTest::newRow("money to int") << u"CAST(CAST(10.6496 AS money) AS int)"_s << QVariantList{} << u"11"_s;
    QTest::newRow("float to int") << u"CAST(CAST(10.6496 AS float) AS int)"_s << QVariantList{} << u"10"_s;
    QTest::newRow("float to int, cut before any rounding") << u"CAST(? AS int)"_s << QVariantList{2.99999} << u"2"_s;
    QTest::newRow("decimal to money") << u"CAST(10.3496847 AS money)"_s << QVariantList{} << u"10.3497"_s;
    QTest::newRow("decimal past int") << u"CAST(3000000000.0 AS int)"_s << QVariantList{} << u"error 8115"_s;

    // % (Modulus) takes whole numbers, money and decimals
    QTest::newRow("remainder") << u"38 % 5"_s << QVariantList{} << u"3"_s;
    QTest::newRow("remainder of money") << u"M % 7"_s << QVariantList{} << u"6.0000"_s;
    QTest::newRow("remainder of a float") << u"F % 2"_s << QVariantList{} << u"error 402"_s;

    // = (String comparison): texts compare padded with blanks at the end, 'abc' = 'abc ', not ' abc'
    QTest::newRow("trailing blanks") << u"CASE WHEN V = 'ABC  ' THEN 1 ELSE 0 END"_s << QVariantList{} << u"1"_s;
    QTest::newRow("leading blanks") << u"CASE WHEN V = ' abc' THEN 1 ELSE 0 END"_s << QVariantList{} << u"0"_s;
    QTest::newRow("ordered with blanks") << u"CASE WHEN V < 'abd ' THEN 1 ELSE 0 END"_s << QVariantList{} << u"1"_s;

    // + (Addition), Data type precedence: a text beside an int becomes an int
    QTest::newRow("text plus int") << u"'125127' + ?"_s << QVariantList{15} << u"125142"_s;
    QTest::newRow("decimal text plus int") << u"'1.5' + 15"_s << QVariantList{} << u"error 245"_s;
    QTest::newRow("text compared with int") << u"CASE WHEN '10' > I THEN 1 ELSE 0 END"_s << QVariantList{} << u"1"_s;
    QTest::newRow("text beside money") << u"'1.5' + N"_s << QVariantList{} << u"4.5000"_s;

    // + (Addition): a number added to a datetime is days
    QTest::newRow("datetime plus days") << u"? + 1.25"_s << QVariantList{QDateTime(QDate(1900, 1, 10), QTime(0, 0))}
                                        << u"1900-01-11 06:00:00.000"_s;
    QTest::newRow("datetime plus int") << u"? + ?"_s << QVariantList{QDateTime(QDate(1900, 1, 10), QTime(0, 0)), 5}
                                       << u"1900-01-15 00:00:00.000"_s;
    QTest::newRow("datetime minus days") << u"D - 35"_s << QVariantList{} << u"2026-02-28 00:00:00.000"_s;

    // SET ARITHABORT: with ANSI_WARNINGS on (as ODBC connects) a division by zero ends the query, error 8134
    QTest::newRow("money over zero") << u"N / 0"_s << QVariantList{} << u"error 8134"_s;
    QTest::newRow("int over zero") << u"1 / (I - 3)"_s << QVariantList{} << u"error 8134"_s;
    QTest::newRow("float over zero") << u"F / 0"_s << QVariantList{} << u"error 8134"_s;
    QTest::newRow("remainder of zero") << u"7 % 0"_s << QVariantList{} << u"error 8134"_s;
}

void TstServerArithmetic::evaluate()
{
    QFETCH(QString, sql);
    QFETCH(QVariantList, params);
    QFETCH(QString, result);
    QString got;
    try {
        got = evaluatedOnServer(sql, params).shown();
    } catch (const ServerArithmetic::Refused &r) {
        got = r.error() ? u"error %1"_s.arg(r.error()) : u"not taken: "_s + QString::fromStdString(r.what());
    }
    QCOMPARE(got, result);
}

// money the server holds but the program's amounts do not: held exactly, and never read as 0
void TstServerArithmetic::moneyOfTheColumnsRange()
{
    // the program holds every amount a money column holds, and nothing past it
    const ServerArithmetic::Value v = evaluatedOnServer(u"X - 0.0001"_s, {});
    QCOMPARE(v.shown(), u"922337203685477.5806"_s);
    QCOMPARE(v.money(), Money::fromUnits(9223372036854775806));
    QVERIFY_THROWS_EXCEPTION(ServerArithmetic::Refused, evaluatedOnServer(u"X * 1.5"_s, {}).money());
    QCOMPARE(evaluatedOnServer(u"N * 2"_s, {}).money(), Money::fromUnits(60000));
}

QB_TEST_GUILESS_MAIN(TstServerArithmetic)
#include "tst_serverarithmetic.moc"
