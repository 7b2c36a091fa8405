#include "main/TestMain.h"
#include "commissions/ClockTotals.h"

#include "core/data/Database.h"
#include "core/data/DbError.h"
#include "core/data/Globals.h"
#include "support/TestDb.h"
#include "support/WorkSpan.h"

#include <QtTest>
#include <memory>

using namespace Qt::StringLiterals;
using namespace Commission;

// Clock totals counted from sub-tables, taken back, and the rule moves they cause.
class TstClockTotals : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void init();
    void cleanup() { m_db.reset(); }
    void countTwiceThenUndo();
    void weights_data();
    void weights();
    void emptySubTableRemovesEarlierCount();
    void failureLeavesAllAsBefore();
    void ruleMoves_data();
    void ruleMoves();
    void unmovedTechnicians();
    void cycleEnds();

private:
    int rule(const QString &name) const { return m_rules.value(name); }
    void member(const QString &emp, int ruleId)
    {
        DBConn().exec(u"insert into EmpGongZi_PriceTC (SourceID, EmpCode) values (?, ?)"_s, {ruleId, emp});
    }
    void orderRow(int sub, const QString &emp, const QString &item, double qty)
    {
        DBConn().exec(u"insert into EmpGongZi_OrderList (SourceID, EmpCode, PriceName, ItemNum, ChangeItemNum) "
                      "values (?, ?, ?, ?, ?)"_s,
                      {sub, emp, item, qty, qty});
    }
    static int ruleOf(const QString &emp)
    {
        return DBConn().scalar(u"select SourceID from EmpGongZi_PriceTC where EmpCode=?"_s, {emp}).toInt();
    }
    static QStringList totals()
    {
        return TestDb::rows(u"select EmpCode, BaseNum, StatNum, AllNum from Emp_ShangZhongShu order by EmpCode"_s);
    }
    static QStringList counted()
    {
        return TestDb::rows(u"select Bill_SourceID, Sub_SourceID, EmpCode, ItemNum, UserCode from Emp_ShangZhongShu_List "
                            "order by Sub_SourceID, EmpCode"_s);
    }
    std::unique_ptr<TestDb> m_db;
    QHash<QString, int> m_rules;
    int m_sheet = 0;
    int m_s1 = 0;
    int m_s2 = 0;
};

void TstClockTotals::init()
{
    m_db = std::make_unique<TestDb>();
    g().LoginUserCode = u"007"_s;
    Database &db = DBConn();
    m_rules.clear();
    // A upgrades into B at 100, B into C at 200
    for (const char *n : {"C", "B", "A"})
        m_rules.insert(QString::fromUtf8(n),
                       int(db.insertIdentity(u"insert into EmpGongZi_PriceTC (ItemName) values (?)"_s, {QString::fromUtf8(n)})));
    db.exec(u"update EmpGongZi_PriceTC set AutoUp_TargetID=?, AutoUp_Num=100 where ID=?"_s, {rule(u"B"_s), rule(u"A"_s)});
    db.exec(u"update EmpGongZi_PriceTC set AutoUp_TargetID=?, AutoUp_Num=200 where ID=?"_s, {rule(u"C"_s), rule(u"B"_s)});
    m_sheet = int(db.insertIdentity(u"insert into EmpGongZi_Bills (ItemName) values ('五月')"_s));
    m_s1 = int(db.insertIdentity(u"insert into EmpGongZi_Bills (SourceID, ItemName) values (?, 'S1')"_s, {m_sheet}));
    m_s2 = int(db.insertIdentity(u"insert into EmpGongZi_Bills (SourceID, ItemName) values (?, 'S2')"_s, {m_sheet}));
}

void TstClockTotals::countTwiceThenUndo()
{
    const WorkSpan span;
    member(u"001"_s, rule(u"A"_s));
    DBConn().exec(u"insert into Emp_ShangZhongShu (EmpCode, BaseNum, StatNum, AllNum) values ('001', 95, 0, 95)"_s);
    DBConn().exec(u"insert into Emp_ShangZhongShu_Set (PriceID, PriceName, CalNum) values ('P1', '足浴', 0.5)"_s);
    orderRow(m_s1, u"001"_s, u"足浴"_s, 6);
    orderRow(m_s1, u"001"_s, u"按摩"_s, 2);
    orderRow(m_s2, u"001"_s, u"按摩"_s, 7);

    for (int pass = 0; pass < 2; ++pass) {
        CountSubTableClocks(m_sheet, m_s1, nullptr);
        QCOMPARE(counted(), QStringList{u"%1 %2 001 5 007"_s.arg(m_sheet).arg(m_s1)});
        QCOMPARE(totals(), QStringList{u"001 95 5 100"_s});
        QCOMPARE(ruleOf(u"001"_s), rule(u"B"_s));
    }
    const QDateTime stamp = DBConn().scalar(u"select ModiTime from Emp_ShangZhongShu_List"_s).toDateTime();
    QCOMPARE(span.misses(stamp), QString());

    // a second sub-table adds to the total; undoing the first takes back only its own clocks
    CountSubTableClocks(m_sheet, m_s2, nullptr);
    QCOMPARE(totals(), QStringList{u"001 95 12 107"_s});
    UndoSubTableClocks(m_s1, nullptr);
    QCOMPARE(totals(), QStringList{u"001 95 7 102"_s});
    QCOMPARE(counted(), QStringList{u"%1 %2 001 7 007"_s.arg(m_sheet).arg(m_s2)});
    UndoSubTableClocks(m_s2, nullptr);
    QCOMPARE(totals(), QStringList{u"001 95 0 95"_s});
    QVERIFY(counted().isEmpty());
    QCOMPARE(ruleOf(u"001"_s), rule(u"A"_s));

    // undoing an uncounted sub-table changes no total but still moves by the totals
    DBConn().exec(u"update EmpGongZi_PriceTC set SourceID=? where EmpCode='001'"_s, {rule(u"C"_s)});
    UndoSubTableClocks(m_s1, nullptr);
    QCOMPARE(totals(), QStringList{u"001 95 0 95"_s});
    QCOMPARE(ruleOf(u"001"_s), rule(u"A"_s));
}

void TstClockTotals::weights_data()
{
    QTest::addColumn<QVariant>("weight");   // an invalid variant: no weight row
    QTest::addColumn<QString>("clocks");
    QTest::newRow("no row") << QVariant() << u"3.5"_s;
    QTest::newRow("half") << QVariant(0.5) << u"1.75"_s;
    QTest::newRow("fraction") << QVariant(0.3) << u"1.05"_s;
    QTest::newRow("zero") << QVariant(0) << u"0"_s;
    QTest::newRow("negative") << QVariant(-2) << u"0"_s;
    QTest::newRow("null") << QVariant(QMetaType::fromType<double>()) << u"0"_s;
}

void TstClockTotals::weights()
{
    QFETCH(QVariant, weight);
    QFETCH(QString, clocks);
    if (weight.isValid())
        DBConn().exec(u"insert into Emp_ShangZhongShu_Set (PriceID, PriceName, CalNum) values ('P1', '足浴', ?)"_s, {weight});
    orderRow(m_s1, u"002"_s, u"足浴"_s, 1.5);
    orderRow(m_s1, u"002"_s, u"足浴"_s, 2);
    CountSubTableClocks(m_sheet, m_s1, nullptr);
    // a technician new to the totals starts from 0 initial clocks, also when nothing counts
    QCOMPARE(totals(), QStringList{u"002 0 %1 %1"_s.arg(clocks)});
    QCOMPARE(counted(), QStringList{u"%1 %2 002 %3 007"_s.arg(m_sheet).arg(m_s1).arg(clocks)});
}

void TstClockTotals::emptySubTableRemovesEarlierCount()
{
    orderRow(m_s1, u"001"_s, u"足浴"_s, 4);
    DBConn().exec(u"insert into Emp_ShangZhongShu (EmpCode, BaseNum, StatNum, AllNum) values ('009', 3, 1, 0)"_s);
    CountSubTableClocks(m_sheet, m_s1, nullptr);
    DBConn().exec(u"delete from EmpGongZi_OrderList"_s);
    CountSubTableClocks(m_sheet, m_s1, nullptr);
    QVERIFY(counted().isEmpty());
    QCOMPARE(totals(), QStringList({u"001 0 0 0"_s, u"009 3 1 4"_s}));
}

void TstClockTotals::failureLeavesAllAsBefore()
{
    member(u"001"_s, rule(u"A"_s));
    DBConn().exec(u"insert into Emp_ShangZhongShu (EmpCode, BaseNum, StatNum, AllNum) values ('001', 95, 0, 95)"_s);
    orderRow(m_s1, u"001"_s, u"足浴"_s, 5);
    CountSubTableClocks(m_sheet, m_s1, nullptr);
    QCOMPARE(ruleOf(u"001"_s), rule(u"B"_s));
    const QStringList before = totals() + counted();
    orderRow(m_s1, u"001"_s, u"足浴"_s, 200);
    // the new rows are refused after the earlier count was taken back
    DBConn().execScript(u"create trigger NoCount before insert on Emp_ShangZhongShu_List "
                        "begin select raise(abort, 'count refused'); end"_s);
    QVERIFY_THROWS_EXCEPTION(DbError, CountSubTableClocks(m_sheet, m_s1, nullptr));
    QCOMPARE(totals() + counted(), before);
    QCOMPARE(ruleOf(u"001"_s), rule(u"B"_s));

    DBConn().execScript(u"drop trigger NoCount; create trigger NoMove before update on EmpGongZi_PriceTC "
                        "begin select raise(abort, 'move refused'); end"_s);
    QVERIFY_THROWS_EXCEPTION(DbError, UndoSubTableClocks(m_s1, nullptr));
    QCOMPARE(totals() + counted(), before);
}

void TstClockTotals::ruleMoves_data()
{
    QTest::addColumn<QString>("from");
    QTest::addColumn<double>("total");
    QTest::addColumn<QString>("to");
    QTest::newRow("A 250 up two") << u"A"_s << 250.0 << u"C"_s;
    QTest::newRow("A 150 up one") << u"A"_s << 150.0 << u"B"_s;
    QTest::newRow("A at threshold") << u"A"_s << 100.0 << u"B"_s;
    QTest::newRow("A 99 stays") << u"A"_s << 99.0 << u"A"_s;
    QTest::newRow("C 150 down one") << u"C"_s << 150.0 << u"B"_s;
    QTest::newRow("C 50 down two") << u"C"_s << 50.0 << u"A"_s;
    QTest::newRow("C at threshold stays") << u"C"_s << 200.0 << u"C"_s;
    QTest::newRow("B 99 down") << u"B"_s << 99.0 << u"A"_s;
    QTest::newRow("B 150 stays") << u"B"_s << 150.0 << u"B"_s;
}

void TstClockTotals::ruleMoves()
{
    QFETCH(QString, from);
    QFETCH(double, total);
    QFETCH(QString, to);
    member(u"001"_s, rule(from));
    member(u"001"_s, rule(from));
    DBConn().exec(u"insert into Emp_ShangZhongShu (EmpCode, BaseNum, StatNum, AllNum) values ('001', 0, 0, ?)"_s, {total});
    ApplyRuleUpgrades(nullptr);
    QCOMPARE(TestDb::rows(u"select SourceID from EmpGongZi_PriceTC where EmpCode='001'"_s),
             QStringList(2, QString::number(rule(to))));
}

void TstClockTotals::unmovedTechnicians()
{
    // no member row, a member of a rule that is gone, a rule that upgrades into itself
    const int gone = rule(u"C"_s) + 100;
    member(u"002"_s, gone);
    const int self = int(DBConn().insertIdentity(u"insert into EmpGongZi_PriceTC (ItemName, AutoUp_Num) values ('S', 10)"_s));
    DBConn().exec(u"update EmpGongZi_PriceTC set AutoUp_TargetID=ID where ID=?"_s, {self});
    member(u"003"_s, self);
    DBConn().exec(u"insert into Emp_ShangZhongShu (EmpCode, BaseNum, StatNum, AllNum) values "
                  "('001', 0, 0, 500), ('002', 0, 0, 500), ('003', 0, 0, 500)"_s);
    ApplyRuleUpgrades(nullptr);
    QCOMPARE(ruleOf(u"002"_s), gone);
    QCOMPARE(ruleOf(u"003"_s), self);
    QCOMPARE(DBConn().scalar(u"select count(*) from EmpGongZi_PriceTC where EmpCode='001'"_s).toInt(), 0);
}

void TstClockTotals::cycleEnds()
{
    // C upgrades into B, which upgrades into C: a walk from A ends
    DBConn().exec(u"update EmpGongZi_PriceTC set AutoUp_TargetID=?, AutoUp_Num=1 where ID=?"_s, {rule(u"B"_s), rule(u"C"_s)});
    member(u"001"_s, rule(u"A"_s));
    DBConn().exec(u"insert into Emp_ShangZhongShu (EmpCode, BaseNum, StatNum, AllNum) values ('001', 0, 0, 500)"_s);
    ApplyRuleUpgrades(nullptr);
    const int now = ruleOf(u"001"_s);
    QVERIFY(now == rule(u"B"_s) || now == rule(u"C"_s));
}

QB_TEST_MAIN(TstClockTotals)
#include "tst_clocktotals.moc"
