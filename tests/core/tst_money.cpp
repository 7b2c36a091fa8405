#include "main/TestMain.h"
#include "core/data/Database.h"
#include "core/data/DbError.h"
#include "core/data/Money.h"
#include "support/TestDb.h"

#include <QRandomGenerator>
#include <QtTest>
#include <limits>

using namespace Qt::StringLiterals;

class TstMoney : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void read_data();
    void read();
    void badText_data();
    void badText();
    void sums();
    void doubleAsItsDecimal();
    void scaled_data();
    void scaled();
    void text_data();
    void text();
    void splitEven_data();
    void splitEven();
    void splitByWeights_data();
    void splitByWeights();
    void columnRoundTrip();
    void readBack_data();
    void readBack();
    void timesAndOver_data();
    void timesAndOver();
};

void TstMoney::read_data()
{
    QTest::addColumn<QVariant>("value");
    QTest::addColumn<qint64>("units");
    QTest::newRow("null") << QVariant() << qint64(0);
    QTest::newRow("int") << QVariant(12) << qint64(120000);
    QTest::newRow("double of a sum") << QVariant(0.1 + 0.2) << qint64(3000);
    QTest::newRow("double tie up") << QVariant(1.00005) << qint64(10001);
    QTest::newRow("double tie negative") << QVariant(-1.00005) << qint64(-10001);
    QTest::newRow("double below tie") << QVariant(2.00004999) << qint64(20000);
    QTest::newRow("tiny double") << QVariant(1e-9) << qint64(0);
    QTest::newRow("large double") << QVariant(12345678.9012) << qint64(123456789012);
    QTest::newRow("server decimal text") << QVariant(u"1234.5600"_s) << qint64(12345600);
    QTest::newRow("negative text") << QVariant(u"-0.30"_s) << qint64(-3000);
    QTest::newRow("text past 4 places") << QVariant(u"0.12345"_s) << qint64(1235);
    QTest::newRow("text leading point") << QVariant(u".5"_s) << qint64(5000);
    QTest::newRow("text exponent") << QVariant(u"1.5e3"_s) << qint64(15000000);
    QTest::newRow("bytes") << QVariant(QByteArray("7.25")) << qint64(72500);
    // every amount a money column holds
    QTest::newRow("largest text") << QVariant(u"922337203685477.5807"_s) << std::numeric_limits<qint64>::max();
    QTest::newRow("smallest text") << QVariant(u"-922337203685477.5808"_s) << std::numeric_limits<qint64>::min();
    QTest::newRow("past a quarter") << QVariant(794700000000000.0) << qint64(7947000000000000000);
    // past 10^11 a double is the shortest decimal that gives it back: 15 digits would drop decimals
    QTest::newRow("large double's decimals") << QVariant(330400000005234.5625) << qint64(3304000000052345600);
    QTest::newRow("large double's ten-thousandths") << QVariant(123456789012.3457) << qint64(1234567890123457);
    QTest::newRow("large double's fen") << QVariant(12345678901234.56) << qint64(123456789012345600);
    QTest::newRow("whole past int") << QVariant(qint64(700000000000000)) << qint64(7000000000000000000);
}

void TstMoney::read()
{
    QFETCH(QVariant, value);
    QFETCH(qint64, units);
    QCOMPARE(Money::fromVariant(value).units(), units);
}

void TstMoney::badText_data()
{
    QTest::addColumn<QString>("text");
    QTest::newRow("empty") << "";
    QTest::newRow("letters") << "abc";
    QTest::newRow("trailing junk") << "12.5元";
    QTest::newRow("two points") << "1.2.3";
    QTest::newRow("sign only") << "-";
    QTest::newRow("out of range") << "99999999999999999999";
}

void TstMoney::badText()
{
    QFETCH(QString, text);
    QVERIFY(!Money::fromText(text).has_value());
}

// a double becomes the decimal its 15 significant digits show, whatever way it is read
void TstMoney::doubleAsItsDecimal()
{
    const auto byText = [](double v) { return Money::fromText(QString::number(v, 'g', 15)).value_or(Money()); };
    QList<double> values{0, 0.1, 0.3, 1.1, 19.99, 59.97, -0.0001, 0.00005, 0.00015, 1e-9, 123456789.1234, 99999999999.9999,
                         12345.678901, -1234.5, 0.1 + 0.2};
    QRandomGenerator rnd(7);
    for (int i = 0; i < 20000; ++i) {
        const qint64 units = qint64(rnd.bounded(2000000000)) * (i % 3 == 0 ? 1000 : 1) - 1000000000;
        values << double(units) / Money::unitsPerYuan << double(units) / Money::unitsPerYuan * 1.0000001
               << rnd.generateDouble() * 1e6;
    }
    for (double v : values) {
        QVERIFY2(Money::fromDouble(v) == byText(v), qPrintable(QString::number(v, 'g', 17)));
        QVERIFY2(Money::fromNumber(v) == Money::fromText(QString::number(v, 'g', 15)), qPrintable(QString::number(v, 'g', 17)));
    }
    // a number money cannot hold is none as a typed or computed value, and never taken as another when
    // read: not even a stored one is zero
    for (double v : {qInf(), -qInf(), qQNaN(), 1e20, -1e20, 1e308, 922337203685477.625}) {
        QVERIFY2(!Money::fromNumber(v), qPrintable(QString::number(v, 'g', 17)));
        QVERIFY_THROWS_EXCEPTION(MoneyOverflow, Money::fromDouble(v));
        QVERIFY_THROWS_EXCEPTION(MoneyOverflow, Money::fromVariant(v));
    }
    QVERIFY_THROWS_EXCEPTION(MoneyOverflow, Money::fromVariant(u"1e20"_s));
    QVERIFY_THROWS_EXCEPTION(MoneyOverflow, Money::fromVariant(std::numeric_limits<qint64>::max()));
}

void TstMoney::sums()
{
    const Money a = Money::fromDouble(0.1), b = Money::fromDouble(0.2);
    QCOMPARE(a + b, Money::fromDouble(0.3));
    QCOMPARE((a + b).toDouble(), 0.3);
    QCOMPARE(a - b, -a);
    QCOMPARE(Money::fromDouble(19.99) * 3, Money::fromDouble(59.97));
    QVERIFY(b > a && -b < a && Money().isZero());
    Money total;
    for (int k = 0; k < 10; ++k)
        total += a;
    QCOMPARE(total, Money::fromUnits(10000));
    // checked at the edges of the range
    const Money unit = Money::fromUnits(1);
    QCOMPARE(Money::highest() - Money::highest(), Money());
    QCOMPARE(Money::lowest() + Money::highest(), -unit);
    QVERIFY_THROWS_EXCEPTION(MoneyOverflow, Money::highest() + unit);
    QVERIFY_THROWS_EXCEPTION(MoneyOverflow, Money::lowest() - unit);
    QVERIFY_THROWS_EXCEPTION(MoneyOverflow, -Money::lowest());
    QVERIFY_THROWS_EXCEPTION(MoneyOverflow, Money::highest() * 2);
    QVERIFY_THROWS_EXCEPTION(MoneyOverflow, Money::highest().times(Money::fromUnits(20000)));
    QVERIFY_THROWS_EXCEPTION(MoneyOverflow, Money::highest().over(Money::fromUnits(5000)));
    QVERIFY_THROWS_EXCEPTION(MoneyOverflow, Money::highest().scaled(1.5));
    QCOMPARE(Money::highest().over(Money::fromUnits(20000)).units(), 4611686018427387904);
}

void TstMoney::scaled_data()
{
    QTest::addColumn<double>("amount");
    QTest::addColumn<double>("factor");
    QTest::addColumn<qint64>("units");
    QTest::newRow("count") << 20.0 << 3.0 << qint64(600000);
    QTest::newRow("half clock") << 20.0 << 0.5 << qint64(100000);
    QTest::newRow("discount") << 99.99 << 0.85 << qint64(849915);
    QTest::newRow("tie rounds up") << 0.0001 << 0.5 << qint64(1);
    QTest::newRow("tie negative rounds down") << -0.0003 << 0.5 << qint64(-2);
    QTest::newRow("rate stored inexactly") << 10.0 << 0.00035 << qint64(35);
    QTest::newRow("tie of an inexact rate") << 0.001 << 0.35 << qint64(4);
    QTest::newRow("third") << 100.0 << 1.0 / 3 << qint64(333333);
    QTest::newRow("negative rate") << 10.0 << -1.5 << qint64(-150000);
}

void TstMoney::scaled()
{
    QFETCH(double, amount);
    QFETCH(double, factor);
    QFETCH(qint64, units);
    QCOMPARE(Money::fromDouble(amount).scaled(factor).units(), units);
}

void TstMoney::text_data()
{
    QTest::addColumn<qint64>("units");
    QTest::addColumn<int>("decimals");
    QTest::addColumn<QString>("text");
    QTest::newRow("two places") << qint64(123456) << 2 << "12.35";
    QTest::newRow("four places") << qint64(123456) << 4 << "12.3456";
    QTest::newRow("tie at the cent") << qint64(50) << 2 << "0.01";
    QTest::newRow("negative tie") << qint64(-50) << 2 << "-0.01";
    QTest::newRow("below half a cent") << qint64(-49) << 2 << "0.00";
    QTest::newRow("small negative") << qint64(-3000) << 4 << "-0.3000";
    QTest::newRow("whole") << qint64(70000) << 0 << "7";
    QTest::newRow("carry") << qint64(99995) << 2 << "10.00";
}

void TstMoney::text()
{
    QFETCH(qint64, units);
    QFETCH(int, decimals);
    QFETCH(QString, text);
    QCOMPARE(Money::fromUnits(units).toText(decimals), text);
}

void TstMoney::splitEven_data()
{
    QTest::addColumn<qint64>("units");
    QTest::addColumn<int>("parts");
    QTest::addColumn<QList<qint64>>("shares");
    QTest::newRow("exact") << qint64(90000) << 3 << QList<qint64>{30000, 30000, 30000};
    QTest::newRow("last carries the rest") << qint64(100000) << 3 << QList<qint64>{33333, 33333, 33334};
    QTest::newRow("negative") << qint64(-100000) << 3 << QList<qint64>{-33333, -33333, -33334};
    QTest::newRow("less than a unit each") << qint64(2) << 3 << QList<qint64>{0, 0, 2};
    QTest::newRow("one part") << qint64(5) << 1 << QList<qint64>{5};
    QTest::newRow("no parts") << qint64(5) << 0 << QList<qint64>{};
}

void TstMoney::splitEven()
{
    QFETCH(qint64, units);
    QFETCH(int, parts);
    QFETCH(QList<qint64>, shares);
    QList<qint64> got;
    for (Money m : Money::fromUnits(units).split(parts))
        got << m.units();
    QCOMPARE(got, shares);
}

void TstMoney::splitByWeights_data()
{
    QTest::addColumn<qint64>("units");
    QTest::addColumn<QList<qint64>>("weights");
    QTest::addColumn<QList<qint64>>("shares");
    QTest::newRow("proportional") << qint64(100000) << QList<qint64>{10000, 30000} << QList<qint64>{25000, 75000};
    QTest::newRow("thirds add up") << qint64(100000) << QList<qint64>{1, 1, 1} << QList<qint64>{33333, 33334, 33333};
    QTest::newRow("negative amount") << qint64(-100000) << QList<qint64>{1, 1, 1} << QList<qint64>{-33333, -33334, -33333};
    QTest::newRow("zero weight gets nothing") << qint64(10) << QList<qint64>{0, 5, 5} << QList<qint64>{0, 5, 5};
    QTest::newRow("weights add to zero") << qint64(10) << QList<qint64>{5, -5} << QList<qint64>{5, 5};
    QTest::newRow("negative weights") << qint64(90) << QList<qint64>{-1, -2} << QList<qint64>{30, 60};
}

void TstMoney::splitByWeights()
{
    QFETCH(qint64, units);
    QFETCH(QList<qint64>, weights);
    QFETCH(QList<qint64>, shares);
    QList<Money> w;
    for (qint64 u : weights)
        w << Money::fromUnits(u);
    QList<qint64> got;
    qint64 sum = 0;
    for (Money m : Money::fromUnits(units).split(w)) {
        got << m.units();
        sum += m.units();
    }
    QCOMPARE(got, shares);
    QCOMPARE(sum, units);
}

void TstMoney::columnRoundTrip()
{
    TestDb db;
    DBConn().exec(u"create table T (M money)"_s);
    const Money sum = Money::fromDouble(0.1) + Money::fromDouble(0.2) + Money::fromUnits(1);
    DBConn().exec(u"insert into T (M) values (?)"_s, {sum.toVariant()});
    const QVariant back = DBConn().scalar(u"select M from T"_s);
    QCOMPARE(Money::fromVariant(back), sum);
    QCOMPARE(Money::fromVariant(back).toText(4), u"0.3001"_s);
    // a sum the database made is read back to the same amount
    DBConn().exec(u"insert into T (M) values (0.2)"_s);
    QCOMPARE(Money::fromVariant(DBConn().scalar(u"select sum(M) from T"_s)), sum + Money::fromDouble(0.2));
}

// A recordset keeps a real to the ten-thousandth: an amount a money column holds comes back as itself
// up to 2^39, where doubles still keep every ten-thousandth apart; another value is rounded
void TstMoney::readBack_data()
{
    QTest::addColumn<QString>("stored");    // a decimal, bound as the double nearest it
    QTest::addColumn<QString>("read");
    for (const char *amount : {"354107622254.8154", "361039813664.4899", "391865693387.2623", "413117152558.1384",
                               "274877906944.0001", "549755813887.9999", "0.0001", "-391145243064.9946", "1.00005"})
        QTest::newRow(amount) << QString(amount) << (QString(amount) == u"1.00005"_s ? u"1.0001"_s : QString(amount));
    QTest::newRow("a third") << u"0.333333333333"_s << u"0.3333"_s;
    QTest::newRow("two thirds") << u"0.666666666666"_s << u"0.6667"_s;
}

void TstMoney::readBack()
{
    QFETCH(QString, stored);
    QFETCH(QString, read);
    TestDb db;
    DBConn().exec(u"insert into RptAllSum (UserCode,M1) values ('op',?)"_s, {stored.toDouble()});
    Recordset r = DBConn().query(u"select M1 from RptAllSum where UserCode='op'"_s);
    QCOMPARE(Money::fromVariant(r.value(0)).toText(4), Money::fromText(read)->toText(4));
    QCOMPARE(r.value(0).toDouble(), read.toDouble());
}

void TstMoney::timesAndOver_data()
{
    QTest::addColumn<QString>("a");
    QTest::addColumn<QString>("b");
    QTest::addColumn<QString>("product");
    QTest::addColumn<QString>("quotient");
    QTest::newRow("plain") << u"15"_s << u"2"_s << u"30"_s << u"7.5"_s;
    QTest::newRow("half to even down") << u"0.0025"_s << u"0.5"_s << u"0.0012"_s << u"0.005"_s;
    QTest::newRow("half to even up") << u"0.0035"_s << u"0.5"_s << u"0.0018"_s << u"0.007"_s;
    QTest::newRow("negative") << u"-0.0025"_s << u"0.5"_s << u"-0.0012"_s << u"-0.005"_s;
    QTest::newRow("thirds") << u"1"_s << u"3"_s << u"3"_s << u"0.3333"_s;
    QTest::newRow("by zero") << u"1"_s << u"0"_s << u"0"_s << u"0"_s;
}

void TstMoney::timesAndOver()
{
    QFETCH(QString, a);
    QFETCH(QString, b);
    QFETCH(QString, product);
    QFETCH(QString, quotient);
    const Money x = *Money::fromText(a), y = *Money::fromText(b);
    QCOMPARE(x.times(y).plainText(), product);
    QCOMPARE(x.over(y).plainText(), quotient);
}

QB_TEST_MAIN(TstMoney)
#include "tst_money.moc"
