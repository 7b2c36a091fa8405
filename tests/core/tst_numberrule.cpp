#include "main/TestMain.h"
#include "core/data/Database.h"
#include "core/data/DbError.h"
#include "core/data/NumberRule.h"
#include "core/data/SqlGuard.h"
#include "core/data/Staging.h"
#include "support/TestDb.h"

#include <QtTest>
#include <limits>

using namespace Qt::StringLiterals;

// Numbers against their column as SQL Server holds it, on every write path.
class TstNumberRule : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void fit_data();
    void fit();
    void writePaths_data();
    void writePaths();
    void guardFinding();
};

void TstNumberRule::fit_data()
{
    QTest::addColumn<QString>("type");
    QTest::addColumn<QVariant>("value");
    QTest::addColumn<QString>("outcome");   // the kept value, or the message for the field 价
    const double inf = std::numeric_limits<double>::infinity();
    QTest::newRow("money plain") << u"money"_s << QVariant(u"12.5"_s) << u"12.5"_s;
    QTest::newRow("money largest") << u"money"_s << QVariant(u"922337203685477.5807"_s) << u"922337203685477.5807"_s;
    QTest::newRow("money one past") << u"money"_s << QVariant(u"922337203685477.5808"_s)
                                    << u"价的数值超出范围（最大 922337203685477.5807），请重输！"_s;
    QTest::newRow("money smallest") << u"money"_s << QVariant(u"-922337203685477.5808"_s) << u"-922337203685477.5808"_s;
    QTest::newRow("money below") << u"money"_s << QVariant(u"-922337203685477.5809"_s)
                                 << u"价的数值超出范围（最小 -922337203685477.5808），请重输！"_s;
    QTest::newRow("money whole past") << u"money"_s << QVariant(u"922337203685478"_s)
                                      << u"价的数值超出范围（最大 922337203685477.5807），请重输！"_s;
    QTest::newRow("money 1e308 as number") << u"money"_s << QVariant(1e308)
                                           << u"价的数值超出范围（最大 922337203685477.5807），请重输！"_s;
    QTest::newRow("money inf") << u"money"_s << QVariant(inf) << u"价的数值超出范围（最大 922337203685477.5807），请重输！"_s;
    QTest::newRow("money -inf") << u"money"_s << QVariant(-inf) << u"价的数值超出范围（最小 -922337203685477.5808），请重输！"_s;
    QTest::newRow("money nan") << u"money"_s << QVariant(std::nan("")) << u"价应为数字，请重输！"_s;
    QTest::newRow("money rounded as the server") << u"money"_s << QVariant(u"0.00005"_s) << u"0.0001"_s;
    QTest::newRow("money finer rounds to 0") << u"money"_s << QVariant(u"0.00001"_s) << u"0"_s;
    QTest::newRow("money far finer") << u"money"_s << QVariant(u"5e-7"_s) << u"0"_s;
    QTest::newRow("money exponent") << u"money"_s << QVariant(u"1e3"_s) << u"1000"_s;
    QTest::newRow("money text") << u"money"_s << QVariant(u"abc"_s) << u"价应为数字，请重输！"_s;
    QTest::newRow("money inf text") << u"money"_s << QVariant(u"inf"_s) << u"价应为数字，请重输！"_s;
    QTest::newRow("empty is null") << u"money"_s << QVariant(u" "_s) << u"null"_s;
    QTest::newRow("smallmoney past") << u"smallmoney"_s << QVariant(214748.3648)
                                     << u"价的数值超出范围（最大 214748.3647），请重输！"_s;
    QTest::newRow("int largest") << u"int"_s << QVariant(2147483647LL) << u"2147483647"_s;
    QTest::newRow("int past") << u"int"_s << QVariant(u"99999999999"_s) << u"价的数值超出范围（最大 2147483647），请重输！"_s;
    QTest::newRow("int fraction") << u"int"_s << QVariant(u"1.5"_s) << u"价应为整数，请重输！"_s;
    QTest::newRow("int written whole") << u"int"_s << QVariant(u"7.0"_s) << u"7"_s;
    QTest::newRow("int from 1e9") << u"int"_s << QVariant(u"1e9"_s) << u"1000000000"_s;
    QTest::newRow("smallint below") << u"smallint"_s << QVariant(-32769) << u"价的数值超出范围（最小 -32768），请重输！"_s;
    QTest::newRow("tinyint negative") << u"tinyint"_s << QVariant(-1) << u"价的数值超出范围（最小 0），请重输！"_s;
    QTest::newRow("tinyint negative double") << u"tinyint"_s << QVariant(-1.0) << u"价的数值超出范围（最小 0），请重输！"_s;
    QTest::newRow("int past as double") << u"int"_s << QVariant(3e9) << u"价的数值超出范围（最大 2147483647），请重输！"_s;
    QTest::newRow("smallint past as double") << u"smallint"_s << QVariant(40000.0) << u"价的数值超出范围（最大 32767），请重输！"_s;
    QTest::newRow("bit 2") << u"bit"_s << QVariant(2) << u"2"_s;   // kept by the server as 1
    QTest::newRow("bit fraction") << u"bit"_s << QVariant(u"0.5"_s) << u"价应为整数，请重输！"_s;
    QTest::newRow("bigint past") << u"bigint"_s << QVariant(u"9223372036854775808"_s)
                                 << u"价的数值超出范围（最大 9223372036854775807），请重输！"_s;
    QTest::newRow("decimal(18,2) 1e30") << u"decimal(18,2)"_s << QVariant(u"1e30"_s)
                                        << u"价的数值超出范围（最大 9999999999999999.99），请重输！"_s;
    QTest::newRow("decimal(18,2) rounds") << u"decimal(18,2)"_s << QVariant(7283.125) << u"7283.13"_s;
    QTest::newRow("decimal(18,4) largest") << u"decimal(18,4)"_s << QVariant(u"99999999999999.9999"_s) << u"99999999999999.9999"_s;
    QTest::newRow("float 1e308") << u"float"_s << QVariant(u"1e308"_s) << u"1e+308"_s;
    QTest::newRow("float beyond") << u"float"_s << QVariant(u"1e309"_s) << u"价的数值超出范围，请重输！"_s;
    QTest::newRow("real beyond") << u"real"_s << QVariant(1e39) << u"价的数值超出范围，请重输！"_s;
}

void TstNumberRule::fit()
{
    QFETCH(QString, type);
    QFETCH(QVariant, value);
    QFETCH(QString, outcome);
    const NumberRule::Fit f = NumberRule::fit(type, value);
    if (!f) {
        QCOMPARE(NumberRule::message(u"价"_s, f), outcome);
        return;
    }
    const QString kept = f.value.isNull() ? u"null"_s
        : f.value.typeId() == QMetaType::QString ? f.value.toString()
                                                  : QString::number(f.value.toDouble(), 'g', 19);
    if (f.value.typeId() == QMetaType::QString)   // exact texts pass as typed
        QCOMPARE(kept, outcome);
    else
        QCOMPARE(f.value.toDouble(), outcome.toDouble());
}

// Every way a value reaches a number column refuses the same values, before anything is written.
void TstNumberRule::writePaths_data()
{
    QTest::addColumn<QString>("path");
    for (const char *p : {"exec insert", "exec update", "prepared", "prepared values", "batched", "staging"})
        QTest::newRow(p) << QString::fromLatin1(p);
}

void TstNumberRule::writePaths()
{
    QFETCH(QString, path);
    TestDb db;
    Database &c = DBConn();
    c.exec(u"insert into Prices (PriceID, PriceName, Price) values ('P0','甲',1)"_s);
    const auto write = [&](const QVariant &price) {
        if (path == u"exec insert"_s) {
            c.exec(u"insert into Prices (PriceID, PriceName, Price) values (?,?,?)"_s, {u"P1"_s, u"乙"_s, price});
        } else if (path == u"exec update"_s) {
            c.exec(u"update Prices set Price=? where PriceID=?"_s, {price, u"P0"_s});
        } else if (path == u"prepared"_s) {
            Transaction tx;
            PreparedStatement st(c, u"insert into Prices (PriceID, PriceName, Price) values (?,?,?)"_s);
            st.run({u"P1"_s, u"乙"_s, price});
            tx.commit();
        } else if (path == u"prepared values"_s) {
            Transaction tx;
            PreparedStatement st(c, u"insert into Prices (PriceID, PriceName, Price) values (?,?,?)"_s);
            st.runValues({SqlValue(u"P1"_s), SqlValue(u"乙"_s), SqlValue(price.toDouble())});
            tx.commit();
        } else if (path == u"batched"_s) {
            Transaction tx;
            PreparedStatement st(c, u"insert into Prices (PriceID, PriceName, Price) values (?,?,?)"_s, PreparedStatement::Batched);
            for (int k = 1; k < 300; ++k)
                st.run({u"P%1"_s.arg(k), u"乙"_s, k == 250 ? price : QVariant(k)});
            tx.commit();
        } else {
            Staging staging(u"Prices"_s, Staging::Keys{{u"PriceType"_s, u"T"_s}});
            Transaction tx;
            staging.insertRows({u"PriceID"_s, u"PriceName"_s, u"Price"_s}, {{u"P1"_s, u"乙"_s, price}});
            tx.commit();
        }
    };
    for (const QVariant &v : {QVariant(1e308), QVariant(922337203685478.0), QVariant(std::numeric_limits<double>::infinity())}) {
        try {
            write(v);
            QFAIL(qPrintable(u"%1 was written"_s.arg(v.toString())));
        } catch (const NumberRefused &e) {
            QCOMPARE(e.column(), u"Price"_s);
            QVERIFY2(e.message(u"标准价"_s).startsWith(u"标准价的数值超出范围（最大 922337203685477.5807）"_s), qPrintable(e.message(u"标准价"_s)));
        }
        QCOMPARE(TestDb::rows(u"select PriceID, Price from Prices"_s), QStringList{u"P0 1"_s});
    }
    if (path != u"staging"_s)
        write(QVariant(922337203685.47));   // a large amount that fits goes through
}

// the guard names a number outside its column as SQL Server would refuse it
void TstNumberRule::guardFinding()
{
    TestDb db;
    const QStringList found = SqlGuard::check(u"update S_Employee set Height=? where ID=?"_s, {1e30, 1});
    QCOMPARE(found.size(), 1);
    QVERIFY2(found.first().contains(u"outside the column S_Employee.Height (decimal(18,2))"_s), qPrintable(found.first()));
    QVERIFY(SqlGuard::check(u"update S_Employee set Height=? where ID=?"_s, {1.75, 1}).isEmpty());
    // a comparison stores nothing: any number may be compared
    QVERIFY(SqlGuard::check(u"select ID from S_Employee where Height<?"_s, {1e30}).isEmpty());
}

QB_TEST_MAIN(TstNumberRule)
#include "tst_numberrule.moc"
