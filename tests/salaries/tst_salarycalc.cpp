#include "main/TestMain.h"
#include "salaries/SalaryCalc.h"

#include "core/data/Database.h"
#include "core/data/Globals.h"
#include "core/data/BaseSchema.h"
#include "core/data/Dialect.h"
#include "core/data/Money.h"
#include "core/data/SqlGuard.h"
#include "support/SalaryFixture.h"
#include "support/ServerArithmetic.h"
#include "support/ServerReplay.h"
#include "support/TestDb.h"

#include <QtTest>

using namespace Qt::StringLiterals;

// The sheet calculation: attendance totals, added staff, carry-over and formulas, all or nothing.
class TstSalaryCalc : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void init();
    void cleanup() { m_db.reset(); }
    void recalculate();
    void faultyItemKeepsTheSheet();
    void formulas_data();
    void formulas();
    void moneySteps_data();
    void moneySteps();
    void datesInFormulas();
    void dateTexts_data();
    void dateTexts();
    void zeroDivisors_data();
    void zeroDivisors();
    void figurePastMoney_data();
    void figurePastMoney();
    void figurePastWhatTheFileKeeps();
    void literalsPastMoney_data();
    void literalsPastMoney();
    void previousSheet();
    void totalsAndAddedStaff();
    void row();

private:
    SalaryCalc::Sheet sheet(int year = 2024, int month = 1)
    {
        SalaryCalc::Sheet s;
        s.year = year;
        s.month = month;
        s.itemFlag = m_table;
        SalaryCalc::FindPreviousSheet(s);
        s.items = SalaryCalc::ReadSalaryItems(m_table);
        return s;
    }
    static QStringList values(const QString &cols = u"S2, S3, S4, S5"_s)
    {
        return TestDb::rows(u"select EMPCODE, "_s + cols + u" from S_Salary where year=2024 and month=1 order by EMPCODE"_s);
    }
    std::unique_ptr<TestDb> m_db;
    int m_table = 0;
};

void TstSalaryCalc::init()
{
    m_db = std::make_unique<TestDb>();
    g().LoginUserCode = u"007"_s;
    SalaryFixture::addStaff();
    m_table = SalaryFixture::addTable();
    SalaryFixture::setItem(m_table, 0, u"基本"_s);
    SalaryFixture::setItem(m_table, 1, u"奖金"_s);
    SalaryFixture::setItem(m_table, 2, u"应发"_s, u"S0+S1"_s);
    SalaryFixture::setItem(m_table, 3, u"个税"_s, u"CASE WHEN S2>3000 THEN (S2-3000)*0.1 ELSE 0 END"_s);
    SalaryFixture::setItem(m_table, 4, u"上月结余"_s, QString(), u"S5"_s);
    SalaryFixture::setItem(m_table, 5, u"实发"_s, u"S2-S3"_s);
    SalaryFixture::addSheetRows(2023, 12, m_table, {u"001"_s});
    SalaryFixture::addSheetRows(2024, 1, m_table, {u"001"_s, u"002"_s});
    Database &db = DBConn();
    db.exec(u"update S_Salary set S5=123.456 where year=2023"_s);
    db.exec(u"update S_Salary set S0=3000, S1=500 where year=2024 and EMPCODE='001'"_s);
    db.exec(u"update S_Salary set S0=2000, S1=0, S4=7 where year=2024 and EMPCODE='002'"_s);
}

void TstSalaryCalc::recalculate()
{
    SalaryCalc::RecalculateSheet(sheet(), nullptr, QDate(2024, 1, 20));
    QCOMPARE(values(), (QStringList{u"001 3500 50 123.46 3450"_s, u"002 2000 0 7 2000"_s}));
    // a second run keeps the result
    SalaryCalc::RecalculateSheet(sheet(), nullptr, QDate(2024, 1, 20));
    QCOMPARE(values(), (QStringList{u"001 3500 50 123.46 3450"_s, u"002 2000 0 7 2000"_s}));
}

void TstSalaryCalc::faultyItemKeepsTheSheet()
{
    // a run that would import totals and add a staff member
    Database &db = DBConn();
    db.exec(u"insert into S_Employee (CODE,Name,LevelB) values ('004','赵六','经理')"_s);
    db.exec(u"insert into Emp_MonthResult (MonPeriod,员工代码,T1,T22) values ('2024-01-31','001',9,8)"_s);
    SalaryFixture::setItem(m_table, 2, u"应发"_s, u"S0+"_s);
    const QStringList before = TestDb::rows(u"select * from S_Salary order by id"_s);
    try {
        SalaryCalc::RecalculateSheet(sheet(), nullptr, QDate(2024, 1, 20));
        QFAIL("the faulty item ran");
    } catch (const SalaryCalc::FaultyItem &e) {
        QCOMPARE(e.message(), u"应发的公式设置有误，请立即修改！"_s);
    }
    QCOMPARE(TestDb::rows(u"select * from S_Salary order by id"_s), before);
}

void TstSalaryCalc::formulas_data()
{
    QTest::addColumn<QString>("formula");
    QTest::addColumn<QString>("result");   // S2 of 001 and 002, or empty for a faulty item
    QTest::newRow("plain number") << u"100"_s << u"100 100"_s;
    QTest::newRow("staff column outside a case") << u"Kind_Code"_s << QString();
    QTest::newRow("staff column inside a case") << u"case when Kind_Code='技工' then 1 else 2 end"_s << u"1 2"_s;
    // no row keeps a figure of an earlier run
    QTest::newRow("a null figure is written") << u"CASE WHEN S0>2500 THEN S0 END"_s << u"3000 null"_s;
    QTest::newRow("statement after a formula") << u"S0;delete from S_Salary"_s << QString();
    QTest::newRow("subquery") << u"(select max(S0) from S_Salary)"_s << QString();
    QTest::newRow("comment") << u"S0--1"_s << QString();
    QTest::newRow("unknown function") << u"exec(S0)"_s << QString();
    QTest::newRow("predicates") << u"case when S1 is not null and S0 between 2500 and 3500 and S1 not in (1, 2) then 1 else 0 end"_s
                                << u"1 0"_s;
    QTest::newRow("functions") << u"round(isnull(S4, 1) * 1.5, 0) + abs(-1)"_s << u"3 12"_s;
    QTest::newRow("row-wise rounding") << u"CASE WHEN 1=1 THEN S0/7 END"_s << u"428.57 285.71"_s;
    // a text is no amount, and a date only a date to compare with a date column
    QTest::newRow("a text added") << u"S0+'abc'"_s << QString();
    QTest::newRow("a number as a text") << u"S0*'2'"_s << QString();
    QTest::newRow("a date as the figure") << u"'2025-03-01'"_s << QString();
    QTest::newRow("a text among amounts") << u"case when S0>2500 then 'abc' else S0 end"_s << QString();
    QTest::newRow("a text compared with an amount") << u"case when S0>'abc' then 1 else 0 end"_s << QString();
    QTest::newRow("the sign of a text") << u"-'abc'"_s << QString();
    // the round of a written decimal keeps its digits on the server: 0.95 cannot become 1.00
    QTest::newRow("a written decimal rounded past its digits") << u"round(0.95, 0)*S0"_s << QString();
    QTest::newRow("a written decimal rounded within") << u"round(0.94, 1)*S0"_s << u"2700 1800"_s;
    QTest::newRow("a written whole number rounded") << u"round(95, -2)+S0"_s << u"3100 2100"_s;
    // 0.99/1 is the server's decimal(6,6): its round needs a whole digit it has not
    QTest::newRow("a written quotient rounded past its digits") << u"round(0.99/1, 0)*S0"_s << QString();
    QTest::newRow("a written quotient rounded within") << u"round(2/3.0, 2)*S0"_s << u"2010 1340"_s;
    QTest::newRow("written whole numbers past int") << u"S0*(2147483647+1)"_s << QString();
    // the server keeps 1/300 of a second, the embedded file the second: a fraction typed is refused
    QTest::newRow("a fraction of a second") << u"case when Prof_date>='2026-03-05 08:30:00.5' then 1 else 0 end"_s << QString();
    QTest::newRow("a whole second") << u"case when Prof_date>='2026-03-05 08:30:00' then 1 else 0 end"_s << u"0 0"_s;
}

void TstSalaryCalc::formulas()
{
    QFETCH(QString, formula);
    QFETCH(QString, result);
    DBConn().exec(u"update S_Salary set S2=5"_s);
    DBConn().exec(u"update S_Item set S_Name=null where S_CODE<>'S2'"_s);
    SalaryFixture::setItem(m_table, 2, u"应发"_s, formula);
    const int rows = TestDb::rows(u"select * from S_Salary"_s).size();
    try {
        SalaryCalc::RecalculateSheet(sheet(), nullptr, QDate(2024, 1, 20));
        QVERIFY(!result.isEmpty());
        QCOMPARE(TestDb::rows(u"select S2 from S_Salary where year=2024 order by EMPCODE"_s).join(u' '), result);
    } catch (const SalaryCalc::FaultyItem &e) {
        QVERIFY2(result.isEmpty(), qPrintable(formula));
        QCOMPARE(e.item(), u"应发"_s);
        QCOMPARE(TestDb::rows(u"select S2 from S_Salary where year=2024"_s).join(u' '), u"5 5"_s);
    }
    QCOMPARE(TestDb::rows(u"select * from S_Salary"_s).size(), rows);
}

void TstSalaryCalc::moneySteps_data()
{
    QTest::addColumn<QString>("formula");
    QTest::addColumn<QString>("values");   // S0, S1, S3 of 001
    QTest::addColumn<QString>("result");   // S2 of 001 as SQL Server computes it
    // money over a whole number is money, cut at 4 decimals: 173.0769 × 21
    QTest::newRow("pro-rated") << u"S0/26*S1"_s << u"4500, 21, 0"_s << u"3634.6149"_s;
    QTest::newRow("pro-rated, row-wise") << u"case when S1>0 then S0/26*S1 end"_s << u"4500, 21, 0"_s << u"3634.61"_s;
    // 127.2727 / 8 = 15.909, then a decimal rate: 15.909 × 1.5 × 12.5
    QTest::newRow("overtime") << u"S0/S1/8*1.5*S3"_s << u"2800, 22, 12.5"_s << u"298.2938"_s;
    QTest::newRow("overtime, row-wise") << u"case when S1>0 then S0/S1/8*1.5*S3 end"_s << u"2800, 22, 12.5"_s << u"298.29"_s;
    // isnull, case and round keep money for the next step; a whole number among money is money
    QTest::newRow("a guarded share") << u"isnull(S0,0)/S1*100"_s << u"2, 3, 0"_s << u"66.66"_s;
    QTest::newRow("a share by case") << u"case when S1>0 then S0 else 0 end/S1*100"_s << u"1, 18.4172, 0"_s << u"5.42"_s;
    QTest::newRow("a rounded step") << u"round(S0/S1, 3)/S3"_s << u"2, 3, 7"_s << u"0.0952"_s;
    QTest::newRow("a whole number among money") << u"case when S1>2 then 7 else S0 end/2"_s << u"0, 3, 0"_s << u"3.5"_s;
    // places left of the point round to tens and hundreds, half away from zero
    QTest::newRow("round to hundreds") << u"round(S0,-2)"_s << u"3333, 0, 0"_s << u"3300"_s;
    QTest::newRow("round up to hundreds") << u"round(S0/26*S1,-2)"_s << u"4500, 23, 0"_s << u"4000"_s;
    QTest::newRow("round to tens, a half") << u"Round(S0/S1*S3,-1)"_s << u"2600, 26, 28.45"_s << u"2850"_s;
    QTest::newRow("round to tens, row-wise") << u"case when S1>0 then round(S0/S1*S3,-1) end"_s << u"2800, 26, 26.6"_s
                                             << u"2860"_s;
    QTest::newRow("round a negative to tens") << u"round(S0-S1,-1)"_s << u"5, 20, 0"_s << u"-20"_s;
    // the decimal's half, not the double's (3442.05 - 4000 is a little less than -557.95 as a double)
    QTest::newRow("round a half to tenths") << u"round(S0,1)"_s << u"192.45, 0, 0"_s << u"192.5"_s;
    QTest::newRow("round a difference's half") << u"round(S0-S1,1)"_s << u"3442.05, 4000, 0"_s << u"-558"_s;
    // exact at every size: a double's error past half a million no longer takes the 4th decimal
    QTest::newRow("a quotient past half a million") << u"S0/S1"_s << u"1072327.63, 2, 0"_s << u"536163.815"_s;
    QTest::newRow("a quotient past half a million, row-wise") << u"case when S1>0 then S0/S1 end"_s << u"1072327.63, 2, 0"_s
                                                              << u"536163.82"_s;
    QTest::newRow("a quotient of billions") << u"S0/S1"_s << u"98765432109.87, 3, 0"_s << u"32921810703.29"_s;
    QTest::newRow("a product's half") << u"S0*S1"_s << u"1234567.0001, 0.5, 0"_s << u"617283.5001"_s;
    // a whole number past int is a decimal: it divides with a fraction
    QTest::newRow("a literal past int") << u"3000000000/7+S0"_s << u"3000, 0, 0"_s << u"428574428.5714"_s;
    QTest::newRow("a literal past int, row-wise") << u"case when S0>0 then 3000000000/7+S0 end"_s << u"3000, 0, 0"_s
                                                  << u"428574428.57"_s;
    // a written number by a written number is the server's decimal, cut at its scale: 2/3.0 is 0.666666
    QTest::newRow("two thirds of the base") << u"S0*(2/3.0)"_s << u"5200, 0, 0"_s << u"3466.6632"_s;
    QTest::newRow("a third, rounded") << u"round(S0*(1.0/3),2)"_s << u"8765.45, 0, 0"_s << u"2921.81"_s;
    QTest::newRow("two thirds, a decimal first") << u"S0*(2.0/3)"_s << u"100000, 0, 0"_s << u"66666.6"_s;
    QTest::newRow("by a written quotient") << u"S0/(30/7.0)"_s << u"987654.32, 0, 0"_s << u"230452.69"_s;
    QTest::newRow("two thirds, row-wise") << u"case when S0>0 then S0*(2/3.0) end"_s << u"5200, 0, 0"_s << u"3466.66"_s;
}

void TstSalaryCalc::moneySteps()
{
    QFETCH(QString, formula);
    QFETCH(QString, values);
    QFETCH(QString, result);
    const QStringList v = values.split(u", "_s);
    DBConn().exec(u"update S_Salary set S0=?, S1=?, S3=? where EMPCODE='001'"_s, {v.at(0).toDouble(), v.at(1).toDouble(), v.at(2).toDouble()});
    DBConn().exec(u"update S_Item set S_Name=null where S_CODE<>'S2'"_s);
    SalaryFixture::setItem(m_table, 2, u"应发"_s, formula);
    SalaryCalc::RecalculateSheet(sheet(), nullptr, QDate(2024, 1, 20));
    QCOMPARE(TestDb::rows(u"select S2 from S_Salary where year=2024 and EMPCODE='001'"_s).join(u' '), result);
}

// A date in a formula reaches SQL Server as a date-time, whatever it is compared with or stands for;
// a date text compared with a column of the salary view is tied to it as to a table's column.
void TstSalaryCalc::datesInFormulas()
{
    ServerReplay server;
    const Dialect sqlServer(Dialect::SqlServer);
    for (const QString &formula : {u"case when Leave_Date<'2026-03-05' then S0/2 else S0 end"_s,
                                   u"case when Prof_date>'2026-03-05 08:30' then S0 end"_s,
                                   u"case when Prof_date between '2026-03-01' and '2026-03-31 23:59:59' then 1 end"_s}) {
        const SqlPiece f = SalaryCalc::render(formula, SalaryCalc::Form::RowWise, sqlServer);
        const QString sql = u"Select "_s + f.text + u" as v, id from Q_Salary where id=?"_s;
        const QStringList found = server.judge(sql, f.params + QVariantList{1});
        QVERIFY2(found.isEmpty(), qPrintable(formula + u": "_s + found.join(u"; "_s)));
    }
    const QString compared = u"select S0 from Q_Salary where Leave_Date<? and Prof_date>=? and year=?"_s;
    // the views the calculation reads take their columns' types from the tables they name
    for (const QString &sql : {compared, u"select year from Q_S_Procedure where Prof_date<?"_s,
                               u"Select * from Q_ResultNamed where MonPeriod>=? and MonPeriod<?"_s}) {
        const SqlGuard::Param p = SqlGuard::shape(sql).params.value(0);
        QCOMPARE(p.column ? p.column->type : QString(), u"datetime"_s);
    }
    QVERIFY2(server.judge(compared, {u"2026-03-05"_s, u"2026-03-05 08:30"_s, 2026}).isEmpty(),
             qPrintable(server.judge(compared, {u"2026-03-05"_s, u"2026-03-05 08:30"_s, 2026}).join(u"; "_s)));
    // and the embedded database takes the same formula as before
    SalaryFixture::setItem(m_table, 2, u"应发"_s, u"case when EmpCode='001' and Prof_date<'2100-01-01' then S0/2 else S0 end"_s);
    DBConn().exec(u"update S_Item set S_Name=null where S_CODE<>'S2'"_s);
    SalaryCalc::RecalculateSheet(sheet(), nullptr, QDate(2024, 1, 20));
    QCOMPARE(values(u"S2"_s), (QStringList{u"001 1500"_s, u"002 2000"_s}));
}

// A date text compared with a date column is bound as the date it names, however it is spelled;
// a text that names no date there makes the item faulty.
void TstSalaryCalc::dateTexts_data()
{
    QTest::addColumn<QString>("condition");   // 001 leaves 2026-03-04, 002 at the start of 2026-03-06
    QTest::addColumn<QString>("result");      // S2 of 001 and 002, or empty for a faulty item
    QTest::newRow("unpadded") << u"Leave_Date<'2026-3-5'"_s << u"1 0"_s;
    QTest::newRow("slashed") << u"Leave_Date<'2026/03/05'"_s << u"1 0"_s;
    QTest::newRow("slashed, unpadded, a time") << u"Leave_Date<'2026/3/5 8:30'"_s << u"1 0"_s;
    QTest::newRow("digits only") << u"Leave_Date<'20260305'"_s << u"1 0"_s;
    QTest::newRow("the text first") << u"'2026-3-5'>Leave_Date"_s << u"1 0"_s;
    QTest::newRow("between") << u"Leave_Date between '2026-3-4' and '2026/3/5'"_s << u"1 0"_s;
    // the day itself: a date is the midnight that starts it, on both databases
    QTest::newRow("up to the day") << u"Leave_Date<='2026-03-06'"_s << u"1 1"_s;
    QTest::newRow("after the day before") << u"Leave_Date>'2026-3-5 23:59'"_s << u"0 1"_s;
    QTest::newRow("on the day") << u"Leave_Date in ('2026/3/6', '2026-03-01')"_s << u"0 1"_s;
    QTest::newRow("no such day") << u"Leave_Date<'2026-2-30'"_s << QString();
    QTest::newRow("day first") << u"Leave_Date<'5/3/2026'"_s << QString();
    QTest::newRow("no date") << u"Leave_Date<>'离职'"_s << QString();
}

void TstSalaryCalc::dateTexts()
{
    QFETCH(QString, condition);
    QFETCH(QString, result);
    Database &db = DBConn();
    db.exec(u"update S_Employee set Leave_Date=? where CODE='001'"_s, {u"2026-03-04 00:00:00"_s});
    db.exec(u"update S_Employee set Leave_Date=? where CODE='002'"_s, {u"2026-03-06 00:00:00"_s});
    db.exec(u"update S_Salary set S2=5"_s);
    db.exec(u"update S_Item set S_Name=null where S_CODE<>'S2'"_s);
    const QString formula = u"case when %1 then 1 else 0 end"_s.arg(condition);
    SalaryFixture::setItem(m_table, 2, u"应发"_s, formula);
    try {
        SalaryCalc::RecalculateSheet(sheet(), nullptr, QDate(2024, 1, 20));
        QVERIFY(!result.isEmpty());
        QCOMPARE(TestDb::rows(u"select S2 from S_Salary where year=2024 order by EMPCODE"_s).join(u' '), result);
        // SQL Server gets a date-time, not a text its login's date format would read
        const SqlPiece server = SalaryCalc::render(formula, SalaryCalc::Form::RowWise, Dialect(Dialect::SqlServer));
        for (const QVariant &p : server.params)
            QVERIFY2(p.typeId() == QMetaType::QDate || p.typeId() == QMetaType::QDateTime, p.typeName());
        const QStringList found = ServerReplay().judge(u"Select "_s + server.text + u" as v, id from Q_Salary where id=?"_s,
                                                       server.params + QVariantList{1});
        QVERIFY2(found.isEmpty(), qPrintable(found.join(u"; "_s)));
    } catch (const SalaryCalc::FaultyItem &e) {
        QVERIFY2(result.isEmpty(), qPrintable(formula));
        QCOMPARE(e.message(), u"应发的公式设置有误，请立即修改！"_s);
        QCOMPARE(TestDb::rows(u"select S2 from S_Salary where year=2024"_s).join(u' '), u"5 5"_s);
        QVERIFY(!SalaryCalc::itemTextsAccepted(formula, QString()));
    }
}

// A zero divisor makes that step 0 on both databases: the item gets a figure, the items after it
// are computed from it, and the run tells which staff met one.
void TstSalaryCalc::zeroDivisors_data()
{
    QTest::addColumn<QString>("formula");
    QTest::addColumn<QString>("result");   // S2 and S5 (S2 - S3) of 001 (S1 500) and 002 (S1 0)
    QTest::addColumn<QString>("note");
    QTest::newRow("a column holding 0") << u"S0/S1"_s << u"001 6 6|002 0 0"_s
                                        << u"应发：1 名员工的除数为零，已按 0 计算（002 李四）"_s;
    QTest::newRow("a difference of 0") << u"S0/(S1-S1)"_s << u"001 0 0|002 0 0"_s
                                       << u"应发：2 名员工的除数为零，已按 0 计算（001 张三、002 李四）"_s;
    QTest::newRow("a written 0") << u"S0/0"_s << u"001 0 0|002 0 0"_s
                                 << u"应发：2 名员工的除数为零，已按 0 计算（001 张三、002 李四）"_s;
    QTest::newRow("the step, not the item") << u"100+S0/S1*2"_s << u"001 112 112|002 100 100"_s
                                            << u"应发：1 名员工的除数为零，已按 0 计算（002 李四）"_s;
    QTest::newRow("row-wise") << u"case when S0>0 then S0/S1 end"_s << u"001 6 6|002 0 0"_s
                              << u"应发：1 名员工的除数为零，已按 0 计算（002 李四）"_s;
    QTest::newRow("a branch not taken") << u"case when S1>0 then S0/S1 else 7 end"_s << u"001 6 6|002 7 7"_s << QString();
    QTest::newRow("a guard before it") << u"case when S1>0 and S0/S1>1 then 5 else 7 end"_s << u"001 5 5|002 7 7"_s << QString();
    QTest::newRow("a guard that decides") << u"case when S1=0 or S0/S1>1 then 5 else 7 end"_s << u"001 5 5|002 5 5"_s
                                          << QString();
    QTest::newRow("no guard") << u"case when S0/S1>1 and S1>0 then 5 else 7 end"_s << u"001 5 5|002 7 7"_s
                              << u"应发：1 名员工的除数为零，已按 0 计算（002 李四）"_s;
    QTest::newRow("isnull over it") << u"isnull(S0/S1, 9)"_s << u"001 6 6|002 0 0"_s
                                    << u"应发：1 名员工的除数为零，已按 0 计算（002 李四）"_s;
    QTest::newRow("a null divisor is no zero") << u"S0/S4"_s << u"001 null null|002 0 0"_s
                                               << u"应发：1 名员工的除数为零，已按 0 计算（002 李四）"_s;
}

void TstSalaryCalc::zeroDivisors()
{
    QFETCH(QString, formula);
    QFETCH(QString, result);
    QFETCH(QString, note);
    Database &db = DBConn();
    db.exec(u"update S_Salary set S2=5, S5=5, S3=0, S4=null where year=2024"_s);
    db.exec(u"update S_Salary set S4=0 where year=2024 and EMPCODE='002'"_s);
    db.exec(u"update S_Item set S_Name=null where S_CODE not in ('S2','S5')"_s);
    SalaryFixture::setItem(m_table, 2, u"应发"_s, formula);
    const SalaryCalc::ZeroDivisorNotes notes = SalaryCalc::RecalculateSheet(sheet(), nullptr, QDate(2024, 1, 20));
    QCOMPARE(values(u"S2, S5"_s).join(u'|'), result);
    QCOMPARE(notes.join(u'\n'), note);
    // one row after a save says the same of that row
    const int id = db.scalar(u"select id from S_Salary where year=2024 and EMPCODE='002'"_s).toInt();
    db.exec(u"update S_Salary set S2=5 where id=?"_s, {id});
    SalaryCalc::ZeroDivisorNotes rowNotes;
    {
        Transaction tx;
        rowNotes = SalaryCalc::RecalculateRow(sheet(), id);
        tx.commit();
    }
    QCOMPARE(values(u"S2, S5"_s).join(u'|'), result);
    QCOMPARE(rowNotes.isEmpty(), !note.contains(u"李四"_s));

    // SQL Server computes its own rendering of 002's figure without a division error, to the same figure
    const SqlPiece server = SalaryCalc::render(formula, SalaryCalc::formOf(formula), Dialect(Dialect::SqlServer));
    const ServerArithmetic::Expression e(server.text, server.params, [](const QString &) { return u"money"_s; });
    const QVariantHash row{{u"s0"_s, 3000}, {u"s1"_s, 0}, {u"s4"_s, 0}};
    const ServerArithmetic::Value v = e.evaluate([&](const QString &name) { return row.value(name.toLower()); });
    QCOMPARE(v.money().toText(2), Money::fromText(result.section(u'|', 1).section(u' ', 1, 1))->toText(2));
}

// A figure no money column holds is refused with the item and the staff, and nothing is written.
void TstSalaryCalc::figurePastMoney_data()
{
    QTest::addColumn<QString>("formula");
    QTest::newRow("one statement") << u"S0*S1"_s;
    QTest::newRow("row-wise") << u"case when S0>0 then S0*S1 end"_s;
    QTest::newRow("a sum") << u"S0+S1+S1"_s;
}

void TstSalaryCalc::figurePastMoney()
{
    QFETCH(QString, formula);
    Database &db = DBConn();
    db.exec(u"update S_Salary set S0=?, S1=? where year=2024 and EMPCODE='001'"_s, {400000000000000.0, 300000000000000.0});
    db.exec(u"insert into S_Employee (CODE,Name,LevelB) values ('004','赵六','经理')"_s);
    SalaryFixture::setItem(m_table, 2, u"应发"_s, formula);
    const QStringList before = TestDb::rows(u"select * from S_Salary order by id"_s);
    try {
        SalaryCalc::RecalculateSheet(sheet(), nullptr, QDate(2024, 1, 20));
        QFAIL("the run kept a figure past money");
    } catch (const SalaryCalc::FaultyItem &e) {
        QCOMPARE(e.item(), u"应发"_s);
        QCOMPARE(e.message(), u"应发的计算结果过大，超出金额能存放的范围（001 张三），本次计算已全部撤消，请修改公式或数据！"_s);
    }
    QCOMPARE(TestDb::rows(u"select * from S_Salary order by id"_s), before);
}

// On the embedded file a figure from 2^39 on is refused too: its doubles no longer keep the
// ten-thousandth there, and the sheet's later items would read back other figures (a balance of 0.125)
void TstSalaryCalc::figurePastWhatTheFileKeeps()
{
    SalaryFixture::setItem(m_table, 2, u"补贴"_s, u"S0*100000000000"_s);
    const QStringList before = TestDb::rows(u"select * from S_Salary order by id"_s);
    try {
        SalaryCalc::RecalculateSheet(sheet(), nullptr, QDate(2024, 1, 20));
        QFAIL("the run kept a figure the file cannot keep");
    } catch (const SalaryCalc::FaultyItem &e) {
        QCOMPARE(e.message(), u"补贴的计算结果过大，超出金额能存放的范围（001 张三、002 李四），本次计算已全部撤消，请修改公式或数据！"_s);
    }
    QCOMPARE(TestDb::rows(u"select * from S_Salary order by id"_s), before);
    // below it every figure reads back as itself
    SalaryFixture::setItem(m_table, 2, u"补贴"_s, u"S0*100000000+0.0001"_s);
    SalaryCalc::RecalculateSheet(sheet(), nullptr, QDate(2024, 1, 20));
    QCOMPARE(values(u"S2"_s), (QStringList{u"001 300000000000.0001"_s, u"002 200000000000.0001"_s}));
    Recordset r = DBConn().query(u"select S2 from S_Salary where year=2024 order by EMPCODE"_s);
    QCOMPARE(Money::fromVariant(r.value(0)).toText(4), u"300000000000.0001"_s);
}

// The item check refuses a number no money column holds (and one of more digits than the server takes).
void TstSalaryCalc::literalsPastMoney_data()
{
    QTest::addColumn<QString>("formula");
    QTest::addColumn<bool>("accepted");
    QTest::newRow("the largest amount") << u"S0+922337203685477.5807"_s << true;
    QTest::newRow("a fraction rounding within") << u"S0*0.00000000001+922337203685477.58074"_s << true;
    QTest::newRow("past it") << u"S0+922337203685477.5808"_s << false;
    QTest::newRow("a fraction rounding past") << u"S0+922337203685477.58075"_s << false;
    QTest::newRow("twenty nines") << u"S0*99999999999999999999"_s << false;
    QTest::newRow("forty-one digits") << u"99999999999999999999999999999999999999999"_s << false;
    QTest::newRow("in a case") << u"case when S0>0 then 1000000000000000 end"_s << false;
}

void TstSalaryCalc::literalsPastMoney()
{
    QFETCH(QString, formula);
    QFETCH(bool, accepted);
    QCOMPARE(SalaryCalc::itemTextsAccepted(formula, QString()), accepted);
}

void TstSalaryCalc::previousSheet()
{
    QCOMPARE(sheet().previousYear * 100 + sheet().previousMonth, 202312);
    DBConn().exec(u"delete from S_Salary where year=2023"_s);
    SalaryFixture::addSheetRows(2022, 12, m_table, {u"001"_s});
    SalaryFixture::addSheetRows(2023, 10, m_table, {u"001"_s});
    SalaryFixture::addSheetRows(2024, 2, m_table, {u"001"_s});
    QCOMPARE(sheet().previousYear * 100 + sheet().previousMonth, 202310);
    QCOMPARE(sheet(2022, 12).previousYear, 0);
}

void TstSalaryCalc::totalsAndAddedStaff()
{
    Database &db = DBConn();
    // totals: column 4 → S59, 6 → S41, 25 → S38; a NULL total keeps that item, the import goes on
    db.exec(u"insert into Emp_MonthResult (MonPeriod,员工代码,T1,T3,T22) values ('2024-01-31','001',1,3,null),"
            "('2024-01-05','002',2,null,22),('2024-02-01','002',7,7,7)"_s);
    db.exec(u"update S_Salary set S38=99, S41=98"_s);
    // staff: left 31 days ago, 30 days ago, later; none of these has a salary row; a NULL code in S_Salary
    db.exec(u"insert into S_Employee (CODE,LevelB,Leave_Date) values ('010','经理','2023-12-20'),"
            "('011','经理','2023-12-21'),('012','经理','2030-01-01'),('013','店员',null),('014','经理','1900-01-01')"_s);
    db.exec(u"insert into S_Salary (year,month,EMPCODE,ItemFlag) values (2020,1,null,5)"_s);
    SalaryCalc::RecalculateSheet(sheet(), nullptr, QDate(2024, 1, 20));
    QCOMPARE(values(u"S59, S41, S38"_s),
             (QStringList{u"001 1 3 99"_s, u"002 2 98 22"_s, u"011 null null null"_s, u"012 null null null"_s,
                          u"014 null null null"_s}));
}

void TstSalaryCalc::row()
{
    const int id = DBConn().scalar(u"select id from S_Salary where year=2024 and EMPCODE='002'"_s).toInt();
    {
        Transaction tx;
        SalaryCalc::RecalculateRow(sheet(), id);
        tx.commit();
    }
    // formulas only, this row only
    QCOMPARE(values(), (QStringList{u"001 null null null null"_s, u"002 2000 0 7 2000"_s}));
}

QB_TEST_MAIN(TstSalaryCalc)
#include "tst_salarycalc.moc"
