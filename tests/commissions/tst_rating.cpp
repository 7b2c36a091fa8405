#include "main/TestMain.h"
#include "commissions/Rating.h"

#include "core/data/Database.h"
#include "core/data/Globals.h"
#include "core/data/SafeFile.h"
#include "support/TestDb.h"
#include "support/WorkSpan.h"

#include <QtTest>
#include <memory>

using namespace Qt::StringLiterals;
using namespace Commission;

// The arithmetic of commission lines: rules at a count, weights, rates, ladders, splits, sys.ini keys.
class TstRating : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void init();
    void cleanup() { m_db.reset(); }
    void lines_data();
    void lines();
    void writtenRows();
    void empRule_data();
    void empRule();
    void rates_data();
    void rates();
    void iniKeys_data();
    void iniKeys();
    void clockList();
    void totalClockStandard_data();
    void totalClockStandard();

private:
    static Money m(const QString &t) { return *Money::fromText(t); }
    static QString rowsText(const QList<Row> &rows)
    {
        QStringList out;
        for (const Row &r : rows)
            out << u"%1 %2 %3 %4"_s.arg(r.itemNum.plainText(), r.changeNum.plainText(), r.price.plainText(),
                                        r.money.plainText());
        return out.join(u'|');
    }
    RunContext context(const QString &emp, const QString &count, int clockKind = 1);
    std::unique_ptr<TestDb> m_db;
    int m_a = 0, m_b = 0;
};

void TstRating::init()
{
    m_db = std::make_unique<TestDb>();
    g().LoginUserCode = u"007"_s;
    Database &db = DBConn();
    m_b = int(db.insertIdentity(u"insert into EmpGongZi_PriceTC (ItemName) values ('B')"_s));
    m_a = int(db.insertIdentity(u"insert into EmpGongZi_PriceTC (ItemName, AutoUp_TargetID, AutoUp_Num) values ('A', ?, 10)"_s,
                                {m_b}));
    db.exec(u"insert into EmpGongZi_PriceTC (SourceID, PriceID, PaiZhongTC, DianZhongTC) values (?, 'P01', 30, 0), "
            "(?, 'P01', 40, 0)"_s,
            {m_a, m_b});
    db.exec(u"insert into EmpGongZi_PriceTC (SourceID, EmpCode) values (?, '001')"_s, {m_a});
    db.exec(u"insert into Prices (PriceID, PriceName, EmpSumPrice, TcEnable) values ('P01', '足浴', 50, 1)"_s);
}

RunContext TstRating::context(const QString &emp, const QString &count, int clockKind)
{
    RunContext ctx;
    ctx.iniFile = m_db->dir() + u"/sys.ini"_s;
    ctx.subTableId = 5;
    ctx.billCode = "B1";
    ctx.empName = u"甲"_s.toUtf8();
    ctx.clockKind = clockKind;
    ctx.loadSnapshots();
    ctx.seedClockCounts();
    ctx.setCount(emp, m(count));
    ctx.beginGroup(emp);
    return ctx;
}

void TstRating::lines_data()
{
    QTest::addColumn<QString>("emp");
    QTest::addColumn<QString>("count");
    QTest::addColumn<QString>("quantity");
    QTest::addColumn<QVariant>("weight");
    QTest::addColumn<QString>("rows");
    QTest::addColumn<QString>("after");
    const QVariant none;
    QTest::newRow("split 9.5 + 2") << u"001"_s << u"9.5"_s << u"2"_s << none << u"0.5 0.5 30 15|1.5 1.5 40 60"_s << u"11.5"_s;
    QTest::newRow("9.1 + 1: tenth drops") << u"001"_s << u"9.1"_s << u"1"_s << none << u"1 1 30 30"_s << u"10.1"_s;
    QTest::newRow("exactly 10 before") << u"001"_s << u"10"_s << u"1"_s << none << u"1 1 40 40"_s << u"11"_s;
    QTest::newRow("to exactly 10") << u"001"_s << u"9"_s << u"1"_s << none << u"1 1 30 30"_s << u"10"_s;
    QTest::newRow("9.7 + 1: half step") << u"001"_s << u"9.7"_s << u"1"_s << none << u"0.5 0.5 30 15|0.5 0.5 40 20"_s
                                        << u"10.7"_s;
    QTest::newRow("8.48 + 2: five tenths stay") << u"001"_s << u"8.48"_s << u"2"_s << none
                                                << u"1.52 1.52 30 45.6|0.48 0.48 40 19.2"_s << u"10.48"_s;
    QTest::newRow("weight 2") << u"001"_s << u"9"_s << u"1"_s << QVariant(2) << u"0.5 0.5 30 15|0.5 0.5 40 20"_s
                              << u"11"_s;
    QTest::newRow("weight 0") << u"001"_s << u"9.5"_s << u"1"_s << QVariant(0) << u"1 1 30 30"_s << u"9.5"_s;
    QTest::newRow("negative weight counts plain") << u"001"_s << u"9.5"_s << u"1"_s << QVariant(-1)
                                                  << u"0.5 0.5 30 15|0.5 0.5 40 20"_s << u"10.5"_s;
    QTest::newRow("reduction takes clocks back") << u"001"_s << u"10.5"_s << u"-1"_s << none << u"-1 -1 40 -40"_s
                                                 << u"9.5"_s;
    QTest::newRow("reduction below never splits") << u"001"_s << u"10.5"_s << u"-2"_s << none << u"-2 -2 40 -80"_s
                                                  << u"8.5"_s;
    QTest::newRow("zero") << u"001"_s << u"9"_s << u"0"_s << none << QString() << u"9"_s;
    QTest::newRow("no member row") << u"002"_s << u"50"_s << u"1"_s << none << u"1 1 50 50"_s << u"51"_s;
}

void TstRating::lines()
{
    QFETCH(QString, emp);
    QFETCH(QString, count);
    QFETCH(QString, quantity);
    QFETCH(QVariant, weight);
    QFETCH(QString, rows);
    QFETCH(QString, after);
    if (weight.isValid())
        DBConn().exec(u"insert into Emp_ShangZhongShu_Set (PriceID, PriceName, CalNum) values ('P01', '足浴', ?)"_s, {weight});
    RunContext ctx = context(emp, count);
    QCOMPARE(rowsText(RateLine(ctx, emp, u"P01"_s, m(quantity), QString(), u"足浴"_s)), rows);
    QCOMPARE(GetRunClockCount(ctx, emp).plainText(), after);
}

void TstRating::writtenRows()
{
    const WorkSpan span;
    DBConn().exec(u"insert into Emp_ShangZhongShu (EmpCode, BaseNum, StatNum, AllNum) values ('001', 9.5, 0, 9.5)"_s);
    RunContext ctx = context(u"001"_s, u"9.5"_s);
    AddCommissionRow(ctx, u"001"_s, u"P01"_s, m(u"2"_s), {}, "2024-05-01 10:00:00", QString(), u"足浴"_s);
    QCOMPARE(TestDb::rows(u"select SourceID, BillCode, EmpCode, EmpName, PriceName, ItemNum, ChangeItemNum, EmpSumPrice, "
                          "EmpSumMoney, WorkSele, RecvPrice_Type, WorkStartTime, WorkEndTime, UserCode "
                          "from EmpGongZi_OrderList order by ID"_s),
             QStringList({u"5 B1 001 甲 足浴 0.5 0.5 30 15 1  1900-01-01 00:00:00 2024-05-01 10:00:00 007"_s,
                          u"5 B1 001 甲 足浴 1.5 1.5 40 60 1  1900-01-01 00:00:00 2024-05-01 10:00:00 007"_s}));
    const QDateTime stamp = DBConn().scalar(u"select max(ModiTime) from EmpGongZi_OrderList"_s).toDateTime();
    QCOMPARE(span.misses(stamp), QString());
    QCOMPARE(TestDb::rows(u"select AllNum from Emp_ShangZhongShu"_s), QStringList{u"9.5"_s});
}

void TstRating::empRule_data()
{
    QTest::addColumn<QString>("member");   // the technician's own rule
    QTest::addColumn<QString>("count");
    QTest::addColumn<QString>("rule");
    QTest::newRow("A at 100") << u"A"_s << u"100"_s << u"A"_s;
    QTest::newRow("A above 100") << u"A"_s << u"100.5"_s << u"B"_s;
    QTest::newRow("A at 150") << u"A"_s << u"150"_s << u"B"_s;
    QTest::newRow("A at 250") << u"A"_s << u"250"_s << u"C"_s;
    QTest::newRow("B at 250") << u"B"_s << u"250"_s << u"C"_s;
    QTest::newRow("D and E name each other") << u"D"_s << u"999"_s << u"E"_s;
    QTest::newRow("own target") << u"F"_s << u"999"_s << u"F"_s;
    QTest::newRow("no member") << QString() << u"999"_s << QString();
}

void TstRating::empRule()
{
    QFETCH(QString, member);
    QFETCH(QString, count);
    QFETCH(QString, rule);
    Database &db = DBConn();
    db.exec(u"delete from EmpGongZi_PriceTC"_s);
    QHash<QString, int> ids;
    for (const char *n : {"A", "B", "C", "D", "E", "F"})
        ids.insert(QString::fromLatin1(n),
                   int(db.insertIdentity(u"insert into EmpGongZi_PriceTC (ItemName) values (?)"_s, {QString::fromLatin1(n)})));
    auto target = [&](const char *from, const char *to, int num) {
        db.exec(u"update EmpGongZi_PriceTC set AutoUp_TargetID=?, AutoUp_Num=? where ID=?"_s,
                {ids.value(QString::fromLatin1(to)), num, ids.value(QString::fromLatin1(from))});
    };
    target("A", "B", 100);
    target("B", "C", 200);
    target("D", "E", 10);
    target("E", "D", 20);
    target("F", "F", 1);
    if (!member.isEmpty())
        db.exec(u"insert into EmpGongZi_PriceTC (SourceID, EmpCode) values (?, '009')"_s, {ids.value(member)});
    RunContext ctx;
    ctx.loadSnapshots();
    QCOMPARE(GetEmpRule(ctx, u"009"_s, m(count)), rule.isEmpty() ? 0 : ids.value(rule));
}

void TstRating::rates_data()
{
    QTest::addColumn<QString>("item");
    QTest::addColumn<QString>("priceKind");
    QTest::addColumn<int>("clockKind");
    QTest::addColumn<QString>("clocks");
    QTest::addColumn<QString>("expected");   // amount rate
    QTest::newRow("member price, no rule row") << u"I"_s << u"会员价"_s << 1 << u"1"_s << u"45 45"_s;
    QTest::newRow("member price 0, no rule row") << u"K"_s << u"会员价"_s << 1 << u"1"_s << u"50 50"_s;
    QTest::newRow("card kind, no rule row") << u"I"_s << u"贵宾卡项目划卡"_s << 1 << u"1"_s << u"50 50"_s;
    QTest::newRow("member price, rule row at 0") << u"J"_s << u"会员价"_s << 2 << u"1"_s << u"20 20"_s;
    QTest::newRow("group price, rule rate") << u"J"_s << u"团体价"_s << 2 << u"2"_s << u"66 33"_s;
    QTest::newRow("CALL without rate or ladder") << u"J"_s << QString() << 4 << u"1"_s << u"20 20"_s;
    QTest::newRow("self-chosen as requested") << u"J"_s << QString() << 3 << u"2"_s << u"40 20"_s;
    QTest::newRow("ladder 1 clock") << u"J"_s << QString() << 1 << u"1"_s << u"35 25"_s;
    QTest::newRow("ladder 1.0 clock") << u"J"_s << QString() << 1 << u"1.0"_s << u"35 25"_s;
    QTest::newRow("ladder without entry") << u"J"_s << QString() << 1 << u"1.5"_s << u"37.5 25"_s;
    QTest::newRow("CALL ladder with rate 0") << u"L"_s << QString() << 4 << u"2"_s << u"0 0"_s;
    QTest::newRow("CALL ladder entry") << u"L"_s << QString() << 4 << u"1"_s << u"60 0"_s;
    QTest::newRow("missing item") << u"X"_s << QString() << 1 << u"1"_s << u"0 0"_s;
    QTest::newRow("rate half to even") << u"M"_s << QString() << 1 << u"0.5"_s << u"0.0012 0.0025"_s;
}

void TstRating::rates()
{
    QFETCH(QString, item);
    QFETCH(QString, priceKind);
    QFETCH(int, clockKind);
    QFETCH(QString, clocks);
    QFETCH(QString, expected);
    Database &db = DBConn();
    db.exec(u"insert into Prices (PriceID, PriceName, EmpSumPrice, CardPrice_Emp, TcEnable) values "
            "('I', 'i', 50, 45, 1), ('J', 'j', 50, 45, 1), ('K', 'k', 50, 0, 1), ('L', 'l', 50, 0, 1), ('M', 'm', 1, 0, 1)"_s);
    db.exec(u"insert into EmpGongZi_PriceTC (SourceID, PriceID, PaiZhongTC, DianZhongTC, CallZhongTC, CardPrice_EmpTC, "
            "GroupPrice_EmpTC, PaiZhongTC_List) values (?, 'J', 25, 20, 0, 0, 33, ',0.5-15,1-35,')"_s,
            {m_a});
    db.exec(u"insert into EmpGongZi_PriceTC (SourceID, PriceID, PaiZhongTC, DianZhongTC, CallZhongTC, CallZhongTC_List) "
            "values (?, 'L', 25, 20, 0, ',1-60,')"_s,
            {m_a});
    db.exec(u"insert into EmpGongZi_PriceTC (SourceID, PriceID, PaiZhongTC) values (?, 'M', 0.0025)"_s, {m_a});
    RunContext ctx;
    ctx.loadSnapshots();
    const Rate r = GetCommissionRate(ctx, item, m(clocks), priceKind, m_a, clockKind);
    QCOMPARE(r.amount.plainText() + u" "_s + r.rate.plainText(), expected);
}

void TstRating::iniKeys_data()
{
    QTest::addColumn<QStringList>("keys");   // section, key, value, ...
    QTest::addColumn<QString>("quantity");
    QTest::addColumn<QString>("rows");
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("after");
    const QStringList two{u"足浴TC"_s, u"M2.TC"_s, u"45"_s, u"足浴TC"_s, u"M2.Name"_s, u"双钟足浴"_s};
    QTest::newRow("fixed for 2") << two << u"2"_s << u"2 1 45 45"_s << u"双钟足浴"_s << u"5"_s;
    QTest::newRow("fixed for -2") << two << u"-2"_s << u"-2 -1 45 -45"_s << u"双钟足浴"_s << u"5"_s;
    QTest::newRow("other quantity by rule") << two << u"1"_s << u"1 1 30 30"_s << u"足浴"_s << u"6"_s;
    QTest::newRow("names without regard to case") << QStringList({u"足浴tc"_s, u"m2.tc"_s, u"\"45\""_s}) << u"2"_s
                                                  << u"2 1 45 45"_s << u"足浴"_s << u"5"_s;
    QTest::newRow("half key") << QStringList({u"足浴TC"_s, u"M1.5.TC"_s, u"12"_s}) << u"1.5"_s << u"1.5 1 12 12"_s
                              << u"足浴"_s << u"5"_s;
    const QString money = u"项目数量统计为金额"_s;
    QTest::newRow("money, fraction") << QStringList({money, u"足浴.Money"_s, u"100"_s, money, u"足浴.TC"_s, u"0.1"_s})
                                     << u"2"_s << u"2 200 0.1 20"_s << u"足浴"_s << u"5"_s;
    QTest::newRow("money, per unit") << QStringList({money, u"足浴.Money"_s, u"100"_s, money, u"足浴.TC"_s, u"5"_s})
                                     << u"2"_s << u"2 200 5 10"_s << u"足浴"_s << u"5"_s;
    QTest::newRow("money, no rate") << QStringList({money, u"足浴.Money"_s, u"100"_s}) << u"2"_s << u"2 200 0 0"_s
                                    << u"足浴"_s << u"5"_s;
    QTest::newRow("money, cents away from zero") << QStringList({money, u"足浴.Money"_s, u"0.5"_s, money, u"足浴.TC"_s, u"0.05"_s})
                                                 << u"0.5"_s << u"0.5 0.25 0.05 0.01"_s << u"足浴"_s << u"5"_s;
    QTest::newRow("no number") << QStringList({u"足浴TC"_s, u"M1.TC"_s, u"abc"_s}) << u"1"_s << u"1 1 30 30"_s
                               << u"足浴"_s << u"6"_s;
    QTest::newRow("leading number") << QStringList({u"足浴TC"_s, u"M1.TC"_s, u"20元"_s}) << u"1"_s << u"1 1 20 20"_s
                                    << u"足浴"_s << u"5"_s;
}

void TstRating::iniKeys()
{
    QFETCH(QStringList, keys);
    QFETCH(QString, quantity);
    QFETCH(QString, rows);
    QFETCH(QString, name);
    QFETCH(QString, after);
    // the keys as a hand writes them into the file, a value in quotes too
    QString text;
    for (int i = 0; i + 2 < keys.size(); i += 3)
        text += u"[%1]\r\n%2=%3\r\n"_s.arg(keys.at(i), keys.at(i + 1), keys.at(i + 2));
    QVERIFY(SafeFile::write(m_db->dir() + u"/sys.ini"_s, text.toUtf8(), nullptr));
    RunContext ctx = context(u"001"_s, u"5"_s);
    const QList<Row> got = RateLine(ctx, u"001"_s, u"P01"_s, m(quantity), QString(), u"足浴"_s);
    QCOMPARE(rowsText(got), rows);
    QCOMPARE(got.value(0).priceName, name);
    QCOMPARE(GetRunClockCount(ctx, u"001"_s).plainText(), after);
}

void TstRating::clockList()
{
    DBConn().exec(u"insert into Emp_ShangZhongShu (EmpCode, AllNum) values ('002', 3), ('001', null), ('a1', 7)"_s);
    RunContext ctx;
    ctx.seedClockCounts();
    QCOMPARE(ctx.countEntries(), 3);
    QCOMPARE(GetRunClockCount(ctx, u"002"_s).plainText(), u"3"_s);
    QCOMPARE(GetRunClockCount(ctx, u"001"_s).plainText(), u"0"_s);
    // codes match exactly: "A1" is another technician, appended with 0
    QCOMPARE(GetRunClockCount(ctx, u"A1"_s).plainText(), u"0"_s);
    QCOMPARE(ctx.countEntries(), 4);
    for (int i = 0; i < 3500; ++i)
        GetRunClockCount(ctx, u"T%1"_s.arg(i));
    QCOMPARE(ctx.countEntries(), 3504);
}

void TstRating::totalClockStandard_data()
{
    QTest::addColumn<QString>("total");
    QTest::addColumn<QString>("value");
    QTest::addColumn<QString>("remark");
    QTest::addColumn<QString>("amount");
    QTest::newRow("above") << u"120"_s << u"100,50"_s << u"R"_s << u"50"_s;
    QTest::newRow("exactly") << u"100"_s << u"100,50"_s << u"R"_s << u"0"_s;
    QTest::newRow("no comma") << u"120"_s << u"100"_s << u"R"_s << u"0"_s;
    QTest::newRow("no number before the comma") << u"1"_s << u"x,50"_s << u"R"_s << u"50"_s;
    QTest::newRow("other remark") << u"120"_s << u"100,50"_s << u"S"_s << u"0"_s;
    QTest::newRow("no technician row") << QString() << u"100,50"_s << u"R"_s << u"0"_s;
}

void TstRating::totalClockStandard()
{
    QFETCH(QString, total);
    QFETCH(QString, value);
    QFETCH(QString, remark);
    QFETCH(QString, amount);
    if (!total.isEmpty())
        DBConn().exec(u"insert into Emp_ShangZhongShu (EmpCode, AllNum) values ('001', ?)"_s, {m(total).toVariant()});
    DBConn().exec(u"insert into System_Setup (Main_Item, Sub_Item, Item_Value, Item_Remark) values "
                  "('技师提成表', '总钟数提成标准', ?, 'R')"_s,
                  {value});
    QCOMPARE(CalcTotalClockStandard(u"001"_s, remark).plainText(), amount);

    // without the setting: inserted once, with an empty value
    DBConn().exec(u"delete from System_Setup"_s);
    QCOMPARE(CalcTotalClockStandard(u"001"_s, remark).plainText(), u"0"_s);
    QCOMPARE(CalcTotalClockStandard(u"001"_s, remark).plainText(), u"0"_s);
    if (!total.isEmpty())
        QCOMPARE(TestDb::rows(u"select COALESCE(Item_Value,'(null)') from System_Setup where Main_Item='技师提成表'"_s),
                 QStringList{QString()});
}

QB_TEST_GUILESS_MAIN(TstRating)
#include "tst_rating.moc"
