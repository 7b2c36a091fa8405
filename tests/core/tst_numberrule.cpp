#include "main/TestMain.h"
#include "core/data/BaseSchema.h"
#include "core/data/Database.h"
#include "core/data/DbError.h"
#include "core/data/NumberRule.h"
#include "core/data/MoneyRange.h"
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
    void typedDomain_data();
    void typedDomain();
    void schemaDomains_data();
    void schemaDomains();
    void writePaths_data();
    void writePaths();
    void guardFinding();
};

void TstNumberRule::fit_data()
{
    QTest::addColumn<QString>("type");
    QTest::addColumn<QVariant>("value");
    QTest::addColumn<QString>("outcome");   // the kept value as its exact decimal, or the message for the field 价
    const double inf = std::numeric_limits<double>::infinity();
    const QString large = u"价的数值过大，请重输！"_s, small = u"价的数值过小，请重输！"_s;
    QTest::newRow("money plain") << u"money"_s << QVariant(u"12.5"_s) << u"12.5"_s;
    QTest::newRow("money largest") << u"money"_s << QVariant(u"922337203685477.5807"_s) << u"922337203685477.5807"_s;
    QTest::newRow("money one past") << u"money"_s << QVariant(u"922337203685477.5808"_s) << large;
    QTest::newRow("money smallest") << u"money"_s << QVariant(u"-922337203685477.5808"_s) << u"-922337203685477.5808"_s;
    QTest::newRow("money below") << u"money"_s << QVariant(u"-922337203685477.5809"_s) << small;
    QTest::newRow("money whole past") << u"money"_s << QVariant(u"922337203685478"_s) << large;
    QTest::newRow("money 1e308 as number") << u"money"_s << QVariant(1e308) << large;
    QTest::newRow("money inf") << u"money"_s << QVariant(inf) << large;
    QTest::newRow("money -inf") << u"money"_s << QVariant(-inf) << small;
    QTest::newRow("money nan") << u"money"_s << QVariant(std::nan("")) << u"价应为数字，请重输！"_s;
    QTest::newRow("money rounded as the server") << u"money"_s << QVariant(u"0.00005"_s) << u"0.0001"_s;
    QTest::newRow("money finer rounds to 0") << u"money"_s << QVariant(u"0.00001"_s) << u"0"_s;
    QTest::newRow("money far finer") << u"money"_s << QVariant(u"5e-7"_s) << u"0"_s;
    QTest::newRow("money exponent") << u"money"_s << QVariant(u"1e3"_s) << u"1000"_s;
    QTest::newRow("money text") << u"money"_s << QVariant(u"abc"_s) << u"价应为数字，请重输！"_s;
    QTest::newRow("money inf text") << u"money"_s << QVariant(u"inf"_s) << u"价应为数字，请重输！"_s;
    QTest::newRow("empty is null") << u"money"_s << QVariant(u" "_s) << u"null"_s;
    QTest::newRow("smallmoney past") << u"smallmoney"_s << QVariant(214748.3648) << large;
    QTest::newRow("int largest") << u"int"_s << QVariant(2147483647LL) << u"2147483647"_s;
    QTest::newRow("int past") << u"int"_s << QVariant(u"99999999999"_s) << large;
    QTest::newRow("int fraction") << u"int"_s << QVariant(u"1.5"_s) << u"价应为整数，请重输！"_s;
    QTest::newRow("int written whole") << u"int"_s << QVariant(u"7.0"_s) << u"7"_s;
    QTest::newRow("int from 1e9") << u"int"_s << QVariant(u"1e9"_s) << u"1000000000"_s;
    QTest::newRow("smallint below") << u"smallint"_s << QVariant(-32769) << small;
    QTest::newRow("tinyint negative") << u"tinyint"_s << QVariant(-1) << u"价不能为负数，请重输！"_s;
    QTest::newRow("tinyint negative double") << u"tinyint"_s << QVariant(-1.0) << u"价不能为负数，请重输！"_s;
    QTest::newRow("int past as double") << u"int"_s << QVariant(3e9) << large;
    QTest::newRow("smallint past as double") << u"smallint"_s << QVariant(40000.0) << large;
    QTest::newRow("bit 2") << u"bit"_s << QVariant(2) << u"2"_s;   // kept by the server as 1
    QTest::newRow("bit fraction") << u"bit"_s << QVariant(u"0.5"_s) << u"价应为整数，请重输！"_s;
    QTest::newRow("bigint past") << u"bigint"_s << QVariant(u"9223372036854775808"_s) << large;
    QTest::newRow("decimal(18,2) 1e30") << u"decimal(18,2)"_s << QVariant(u"1e30"_s) << large;
    QTest::newRow("decimal(18,2) rounds") << u"decimal(18,2)"_s << QVariant(7283.125) << u"7283.13"_s;
    QTest::newRow("decimal(18,4) largest") << u"decimal(18,4)"_s << QVariant(u"99999999999999.9999"_s) << u"99999999999999.9999"_s;
    QTest::newRow("numeric(18,4) smallest") << u"numeric(18,4)"_s << QVariant(u"-99999999999999.9999"_s) << u"-99999999999999.9999"_s;
    QTest::newRow("decimal(38,0) past a long") << u"decimal(38,0)"_s << QVariant(u"123456789012345678901234567890"_s)
                                               << u"123456789012345678901234567890"_s;
    QTest::newRow("decimal(38,0) past a long, negative") << u"decimal(38,0)"_s << QVariant(u"-1e20"_s) << u"-100000000000000000000"_s;
    QTest::newRow("decimal(20,0) past") << u"decimal(20,0)"_s << QVariant(u"1e20"_s) << large;
    QTest::newRow("dec(5,2) past") << u"dec(5,2)"_s << QVariant(u"1000"_s) << large;
    QTest::newRow("dec(5,2) kept") << u"dec(5,2)"_s << QVariant(u"999.994"_s) << u"999.99"_s;
    QTest::newRow("float 1e308") << u"float"_s << QVariant(u"1e308"_s) << u"1e+308"_s;
    QTest::newRow("float beyond") << u"float"_s << QVariant(u"1e309"_s) << large;
    QTest::newRow("float(53) 1e308") << u"float(53)"_s << QVariant(u"1e308"_s) << u"1e+308"_s;
    QTest::newRow("float(24) beyond a real") << u"float(24)"_s << QVariant(1e39) << large;
    QTest::newRow("real beyond") << u"real"_s << QVariant(1e39) << large;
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
    // what is kept, exactly: a double by its shortest text, a text (a decimal no double holds) as it is
    const QString kept = f.value.isNull() ? u"null"_s
        : f.value.typeId() == QMetaType::Double ? QString::number(f.value.toDouble(), 'g', 15)
                                                 : f.value.toString();
    QCOMPARE(kept, outcome);
}

// A typed number against its column's domain, declared beside the column's type: a sign, a zero, a
// fraction or decimals the domain does not take are refused in a manager's words.
void TstNumberRule::typedDomain_data()
{
    QTest::addColumn<QString>("declared");   // the column's declaration after its name
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QString>("outcome");    // the kept value, or the message for the box 兑换率
    QTest::newRow("above 0: negative") << u"money >0"_s << u"-50"_s << u"兑换率必须大于零，请重输！"_s;
    QTest::newRow("above 0: zero") << u"money >0"_s << u"0"_s << u"兑换率必须大于零，请重输！"_s;
    QTest::newRow("above 0: minus zero") << u"money >0"_s << u"-0.00"_s << u"兑换率必须大于零，请重输！"_s;
    QTest::newRow("above 0: finest") << u"money >0"_s << u"0.0001"_s << u"0.0001"_s;
    QTest::newRow("not below 0: negative") << u"money >=0"_s << u"-0.5"_s << u"兑换率不能为负数，请重输！"_s;
    QTest::newRow("not below 0: zero") << u"money >=0"_s << u"0"_s << u"0"_s;
    QTest::newRow("not below 0: whole column") << u"int >=0"_s << u"-50"_s << u"兑换率不能为负数，请重输！"_s;
    QTest::newRow("not below 0: too large") << u"money >=0"_s << u"99999999999999999999"_s << u"兑换率的数值过大，请重输！"_s;
    QTest::newRow("no domain: negative") << u"money"_s << u"-50"_s << u"-50"_s;
    QTest::newRow("no domain: finer than the column") << u"money"_s << u"0.00001"_s << u"兑换率最多只能有4位小数，请重输！"_s;
    QTest::newRow("whole in a money column") << u"money >=0 whole"_s << u"1.5"_s << u"兑换率应为整数，请重输！"_s;
    QTest::newRow("whole in a money column, whole") << u"money >=0 whole"_s << u"2.000"_s << u"2"_s;
    QTest::newRow("fen") << u"money >=0 scale 2"_s << u"0.001"_s << u"兑换率最多只能有2位小数，请重输！"_s;
    QTest::newRow("fen, kept") << u"money >=0 scale 2"_s << u"12.50"_s << u"12.5"_s;
    QTest::newRow("at most") << u"money >0 scale 2 <=10"_s << u"10.01"_s << u"兑换率不能大于10，请重输！"_s;
    QTest::newRow("at most, kept") << u"money >0 scale 2 <=10"_s << u"10.00"_s << u"10"_s;
    QTest::newRow("above 0 while: zero") << u"money >0 while D scale 2"_s << u"0"_s << u"0"_s;
    QTest::newRow("above 0 while: negative") << u"money >0 while D scale 2"_s << u"-1"_s << u"兑换率不能为负数，请重输！"_s;
    QTest::newRow("empty") << u"money >0"_s << u""_s << u"null"_s;
}

void TstNumberRule::typedDomain()
{
    QFETCH(QString, declared);
    QFETCH(QString, typed);
    QFETCH(QString, outcome);
    const QList<BaseSchema::Table> t = BaseSchema::parse(u"table T\n  C  "_s + declared + u"\n  D  money\n"_s);
    const BaseSchema::Column &c = t.first().columns.first();
    const NumberRule::Fit f = NumberRule::typed(c.type, typed, c.domain);
    if (!f) {
        QCOMPARE(NumberRule::message(u"兑换率"_s, f), outcome);
        return;
    }
    QCOMPARE(f.value.isNull() ? u"null"_s : QString::number(f.value.toDouble(), 'g', 15), outcome);
}

// What the schema's own columns take when a manager types into them: a zero that gives money away or
// voids the record, a negative, a fraction finer than the box counts, a clock count past what a service
// takes by default are refused in the box's words.
void TstNumberRule::schemaDomains_data()
{
    QTest::addColumn<QString>("column");
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QString>("outcome");   // the kept value, or the message for the box 框
    const QString above = u"框必须大于零，请重输！"_s, negative = u"框不能为负数，请重输！"_s, whole = u"框应为整数，请重输！"_s;
    const QString fen = u"框最多只能有2位小数，请重输！"_s;
    QTest::newRow("card type discount 0") << u"CardTypes.BrokeRate"_s << u"0"_s << above;
    QTest::newRow("card type discount finer") << u"CardTypes.BrokeRate"_s << u"0.885"_s << fen;
    QTest::newRow("card type discount") << u"CardTypes.BrokeRate"_s << u"0.85"_s << u"0.85"_s;
    QTest::newRow("card type months 0") << u"CardTypes.ValiMonth"_s << u"0"_s << above;
    QTest::newRow("card type price finer") << u"CardTypes.Sell_Price"_s << u"0.001"_s << fen;
    QTest::newRow("exchange points finer") << u"Card_JFExchange_Template.UseJiFen"_s << u"0.001"_s << fen;
    QTest::newRow("top-up price negative") << u"Card_AC_Template.Sell_Price"_s << u"-50"_s << negative;
    QTest::newRow("ticket quantity 0") << u"Prices_TicketSet.Free_Num"_s << u"0"_s << above;
    QTest::newRow("package quantity 0") << u"Prices_PackSet.Free_Num"_s << u"0"_s << above;
    QTest::newRow("package quantity finer") << u"Prices_PackSet.Free_Num"_s << u"0.001"_s << fen;
    QTest::newRow("room package quantity 0") << u"HouseType_PackSet.Free_Num"_s << u"0"_s << above;
    QTest::newRow("reduction count 0") << u"Prices_FreePackSet.FreeNum"_s << u"0"_s << above;
    QTest::newRow("band clocks 0") << u"MultiTime_Prices.ItemNum"_s << u"0"_s << above;
    QTest::newRow("band minutes 0") << u"MultiTime_Prices.TimeLen"_s << u"0"_s << above;
    QTest::newRow("band price finer") << u"MultiTime_Prices.ItemPrice"_s << u"0.001"_s << fen;
    QTest::newRow("surcharge rate 0") << u"Prices_ServiceSet.Rate"_s << u"0"_s << above;
    QTest::newRow("surcharge rate finer") << u"Prices_ServiceSet.Rate"_s << u"0.001"_s << fen;
    QTest::newRow("rest fee minutes negative") << u"Prices_XiuXiFei.TimeOut"_s << u"-50"_s << negative;
    QTest::newRow("rest fee minutes fraction") << u"Prices_XiuXiFei.TimeOut"_s << u"0.001"_s << whole;
    QTest::newRow("rest fee range negative") << u"Prices_XiuXiFei.EndMoney"_s << u"-50"_s << negative;
    QTest::newRow("rest fee after minutes negative") << u"Prices_XiuXiFei.AfterMinute"_s << u"-50"_s << negative;
    QTest::newRow("price finer") << u"Prices.Price"_s << u"0.001"_s << fen;
    QTest::newRow("price") << u"Prices.Price"_s << u"108.00"_s << u"108"_s;
    QTest::newRow("minutes a clock fraction") << u"Prices.HourNum"_s << u"0.001"_s << whole;
    QTest::newRow("default clocks finer") << u"Prices.WorkHour"_s << u"0.001"_s << fen;
    QTest::newRow("default clocks 1e9") << u"Prices.WorkHour"_s << u"1e9"_s << u"框不能大于10，请重输！"_s;
    QTest::newRow("default clocks 10") << u"Prices.WorkHour"_s << u"10"_s << u"10"_s;
    QTest::newRow("commission clocks finer") << u"EmpGongZi_OrderList.ChangeItemNum"_s << u"0.001"_s << fen;
    QTest::newRow("commission rate finer") << u"EmpGongZi_OrderList.EmpSumPrice"_s << u"0.001"_s << fen;
    QTest::newRow("fine finer") << u"Emp_Penalty.Penalty_Money"_s << u"0.001"_s << fen;
    QTest::newRow("points deducted finer") << u"Emp_Penalty.Penalty_Score"_s << u"0.001"_s << fen;
    QTest::newRow("staff fine finer") << u"S_Emp_Penalty.Penalty_Money"_s << u"0.001"_s << fen;
    QTest::newRow("surcharge range negative") << u"Prices_ServiceSet.MoneyRule_MinMoney"_s << u"-50"_s << negative;
    QTest::newRow("reduction base finer") << u"Prices_FreePackSet.Rule_MultipleMoney"_s << u"0.001"_s << fen;
    // an upgrade threshold is a clock count, a status's default end whole minutes, a card type's rates and
    // its items' quantities to two decimals, their prices to the fen
    QTest::newRow("upgrade clocks negative") << u"EmpGongZi_PriceTC.AutoUp_Num"_s << u"-50"_s << negative;
    QTest::newRow("upgrade clocks finer") << u"EmpGongZi_PriceTC.AutoUp_Num"_s << u"0.001"_s << fen;
    QTest::newRow("upgrade clocks") << u"EmpGongZi_PriceTC.AutoUp_Num"_s << u"12.5"_s << u"12.5"_s;
    QTest::newRow("status minutes negative") << u"House_OtherStatus_Type.DefaultTime"_s << u"-50"_s << negative;
    QTest::newRow("status minutes fraction") << u"House_OtherStatus_Type.DefaultTime"_s << u"0.5"_s << whole;
    QTest::newRow("points multiple finer") << u"CardTypes.JiFen_Multiple"_s << u"0.001"_s << fen;
    QTest::newRow("gift pay rate finer") << u"CardTypes.GiftMoneyPayRate"_s << u"0.001"_s << fen;
    QTest::newRow("card item quantity finer") << u"CardTypes_Item_Prices.ItemNum"_s << u"0.001"_s << fen;
    QTest::newRow("card item price finer") << u"CardTypes_Item_Prices.ItemMoney"_s << u"0.001"_s << fen;
    QTest::newRow("card item book amount finer") << u"CardTypes_Item_Prices.AccountMoney"_s << u"0.001"_s << fen;
    QTest::newRow("card item price") << u"CardTypes_Item_Prices.ItemMoney"_s << u"88.8"_s << u"88.8"_s;
}

void TstNumberRule::schemaDomains()
{
    QFETCH(QString, column);
    QFETCH(QString, typed);
    QFETCH(QString, outcome);
    const NumberRule::Fit f = NumberRule::typedFor(column, typed);
    if (!f) {
        QCOMPARE(NumberRule::message(u"框"_s, f), outcome);
        return;
    }
    QCOMPARE(QString::number(f.value.toDouble(), 'g', 15), outcome);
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
        } catch (const MoneyOverflow &e) {
            // a figure past what money holds: refused as such, in full, for the writer to name its row
            // (a box that holds it names it in the box's words: Refusals)
            QCOMPARE(e.field(), u"Price"_s);
            QCOMPARE(e.figure(), MoneyRange::figureText(v.toDouble()));
            QVERIFY2(!e.text().contains(u"Price"_s) && !e.text().contains(u"请重输"_s)
                         && e.text().endsWith(u"超出金额能存放的范围（-922337203685477.5808 至 922337203685477.5807）"_s),
                     qPrintable(e.text()));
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
    // every spelling of a number type is one
    for (const char *type : {"dec(5,2)", "numeric(18,4)", "float(24)", "float(53)", "smallmoney"})
        QVERIFY2(SqlGuard::isNumberType(QString::fromLatin1(type)), type);
    QVERIFY(!SqlGuard::isNumberType(u"varchar(10)"_s));
}

QB_TEST_MAIN(TstNumberRule)
#include "tst_numberrule.moc"
