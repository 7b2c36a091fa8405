/*
 * Tests the run that counts technicians' clocks and amounts into RptAllSum, one row per technician
 * and one M column per template item. A test writes the template into System_Setup, adds opening
 * lines to Center_Orders or checkout lines to Orders, runs the count and compares the figures as
 * text. Counted columns are filled from the lines first, and formula columns are then worked out
 * from them. The results are checked against fixed figures, a reference count written out in the
 * test, an evaluation of the SQL Server statements, and the grouped variant of the run. A run adds
 * to rows it finds, so tests that run twice empty RptAllSum in between.
 */
#include "main/TestMain.h"
#include "support/TestDb.h"

#include "clockstats/ClockStatsRun.h"
#include "clockstats/StatConditions.h"
#include "clockstats/StatFormula.h"
#include "clockstats/StatTemplate.h"
#include "support/ServerArithmetic.h"
#include "core/data/Database.h"
#include "core/data/Globals.h"
#include "core/data/Money.h"
#include "core/data/TextUtil.h"
#include "core/ui/Messages.h"

#include <QRegularExpression>
#include <QtTest>

using namespace Qt::StringLiterals;

namespace {
const QString kStart = u"2024-05-01 08:00:00"_s;
const QString kEnd = u"2024-05-02 07:59:59"_s;

// One line of an item with its clocks. With the default bill and hand tag, several lines of a
// technician fall into the same group, over which a clock window is applied.
struct Line {
    QString price;
    double clocks;
    int bill = 700;
    QString hand = u"A08"_s;
};
}
// Stands outside the unnamed namespace because the macro specializes a Qt template in the global
// one; the windows table carries lists of this type.
Q_DECLARE_METATYPE(Line)

// The counting engine over a template's item columns.
class TstClockStatsRun : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void init();
    void cleanup() { db.reset(); }
    void windows_data();
    void windows();
    void handTags_data();
    void handTags();
    void amountOnOpeningTimeStops();
    void templateFaults();
    void technicianFilters();
    void linesJoinItemAndTechnician_data();
    void linesJoinItemAndTechnician();
    void guestKindsAddUp();
    void drillDownCondition();
    void addsToRowsFound();
    void formulas_data();
    void formulas();
    void asTheServer_data();
    void asTheServer();
    void formulaFaults_data();
    void formulaFaults();
    void zeroDivisors_data();
    void zeroDivisors();
    void figurePastMoney_data();
    void figurePastMoney();
    void figureReadPastMoney();
    void linePastMoney_data();
    void linePastMoney();
    void serverUpdateText();
    void formulaTextOrder();
    void onePassEqualsQueryPerColumn();
    void groupedAgrees_data();
    void groupedAgrees();
    void groupedGroupsByHandTag();
    void groupedStarredStart();

private:
    std::unique_ptr<TestDb> db;
    // Filled by a run with the captions, conditions, formulas and zero divisor notes of the
    // columns; init() replaces it so that no test sees another's.
    ClockStatsState state;
    // The value is the column number as text, so "03" fills M3. A definition is split at slashes:
    // type, caption, Y or N for printing, then for type A the items, the work kinds or Null, the
    // clock window, the guest kind and what is counted (0 clocks, 1 amount due, 2 amount
    // received). For type B the rest is the formula, which may contain slashes itself.
    static void column(const QString &tpl, const QString &value, const QString &definition)
    {
        DBConn().exec(u"Insert Into System_Setup (Main_Item,Sub_Item,Item_Value,Item_Remark) Values (?,?,?,?)"_s,
                      {StatTemplate::kMainItem, tpl, value, definition});
    }
    // Options are kept beside the columns under a main item of their own, made from the prefix and
    // the template name.
    static void option(const QString &tpl, const QString &sub, const QString &value)
    {
        DBConn().exec(u"Insert Into System_Setup (Main_Item,Sub_Item,Item_Value) Values (?,?,?)"_s,
                      {StatTemplate::kOptionPrefix + tpl, sub, value});
    }
    // An order ID of 0 stands for an order not checked out; another one names the checkout line
    // from which the booking is taken.
    static void opening(const QString &emp, const Line &l, int workSele = 1, int orderId = 0,
                        const QString &time = u"2024-05-01 10:00:00"_s)
    {
        DBConn().exec(u"Insert Into Center_Orders (SourceId,EmpCode,HandCode,PriceID,ItemNum,WorkSele,OrderID,ModiTime,OperateTime)"
                      " Values (?,?,?,?,?,?,?,?,?)"_s,
                      {l.bill, emp, l.hand, l.price, l.clocks, workSele, orderId, time, time});
    }
    // No OrderID is given, so the database numbers the lines. onePassEqualsQueryPerColumn() and
    // groupedAgrees() update them afterwards and rely on the numbers starting at 1 and following
    // the order of insertion.
    static void checkout(const QString &emp, const Line &l, const QVariant &booking, double due = 0, double recv = 0)
    {
        DBConn().exec(u"Insert Into Orders (BillID,EmpCode,HandCode,PriceID,ItemNum,ShouldMoney,RecvMoney,WorkSele,BookingNo,RecvTime,WorkStartTime)"
                      " Values (?,?,?,?,?,?,?,1,?,'2024-05-01 12:00:00','2024-05-01 10:00:00')"_s,
                      {l.bill, emp, l.hand, l.price, l.clocks, due, recv, booking});
    }
    // Basis 0 counts opening lines by opening time, basis 1 checkout lines by checkout time.
    ClockStatsParams params(int basis = 0) const
    {
        ClockStatsParams p;
        p.templateName = u"T1"_s;
        p.basis = basis;
        p.title = u"技师钟数统计表"_s;
        p.periodStart = QDateTime::fromString(kStart, u"yyyy-MM-dd HH:mm:ss"_s);
        p.periodEnd = QDateTime::fromString(kEnd, u"yyyy-MM-dd HH:mm:ss"_s);
        return p;
    }
    bool run(const ClockStatsParams &p) { return RunClockStats(p, kStart, kEnd, u"2024-05-03 09:00:00"_s, state); }
    // PriceID holds the technician's code here. The result has one text per technician, sorted by
    // code, with the figures separated by blanks. The column list is pasted into the statement, so
    // it has to be a fixed text from the test.
    static QStringList figures(const QString &cols = u"M0"_s)
    {
        return TestDb::rows(u"Select PriceID,%1 From RptAllSum Where UserCode='op' Order By PriceID"_s.arg(cols));
    }
    // SQL Server's figure of the formula's statement over each technician's row (its M0 and M1, the
    // period's amounts as the run binds them), in the form figures() answers; the run's check of its
    // figures is sent too, and a statement the server refuses is told in place of the figure
    static QStringList serverFigures(const QString &formula, const QList<QVariantHash> &rows,
                                     const QList<QHash<QString, QVariant>> &sums)
    {
        const Dialect server(Dialect::SqlServer);
        // Declares the M columns as money and the other fields as text, so that the evaluation
        // applies the server's rules for those types.
        const auto type = [](const QString &name) { return name.startsWith(u"RptAllSum.M"_s) ? u"money"_s : u"varchar(20)"_s; };
        const QStringList codes{u"012"_s, u"013"_s};
        QStringList out;
        for (int k = 0; k < rows.size(); ++k) {
            // An amount not listed for a technician is 0, as for someone without rewards or
            // penalties in the period.
            const auto amount = [&](const QString &f) { return sums.value(k).value(f, 0); };
            // The check statement goes first and yields no output unless it is refused; a refusal
            // of either one ends that technician, so there is a single text per row.
            for (const bool check : {true, false}) {
                const SqlPiece p = StatFormula::ToSql(formula, server, amount, check);
                try {
                    const ServerArithmetic::Expression e(p.text, p.params, type);
                    // The field name loses its table and its capitals: RptAllSum.M0 is looked up
                    // as m0, so the keys of the rows have to be in small letters.
                    const ServerArithmetic::Value v = e.evaluate([&](const QString &name) {
                        return rows.at(k).value(name.section(u'.', -1).toLower());
                    });
                    if (!check)
                        out << codes.value(k) + u' ' + v.money().plainText();
                } catch (const ServerArithmetic::Refused &r) {
                    out << u"%1 %2 refused: %3"_s.arg(codes.value(k), check ? u"check"_s : u"figure"_s, QString::fromStdString(r.what()));
                    break;
                }
            }
        }
        return out;
    }
};

void TstClockStatsRun::init()
{
    db = std::make_unique<TestDb>();
    TestDb::installGuardReporter();
    Messages::setScripted(true);
    Messages::clear();
    // The run stores its rows under this code, and figures() reads them by it.
    g().LoginUserCode = u"op"_s;
    g().LoginUserName = u"操作员"_s;
    // The minutes 60, 45 and 20 matter to starred windows: with a threshold of 45, P01 and P02
    // reach it and P03 does not.
    DBConn().exec(u"Insert Into Prices (PriceID,PriceName,TcEnable,HourNum) Values ('P01','足疗',1,60),('P02','推拿',1,45),('P03','修脚',1,20)"_s);
    // Sex 0 is matched as 女 and 1 as 男; 099, used in some tests, has no row here on purpose of the
    // join.
    DBConn().exec(u"Insert Into Employee (EmpCode,EmpName,Sex,Depart_Name) Values ('012','小红',0,'足疗部'),('013','小明',1,'推拿部')"_s);
    state = ClockStatsState{};
}

void TstClockStatsRun::windows_data()
{
    QTest::addColumn<QString>("rule");
    QTest::addColumn<QList<Line>>("lines");
    QTest::addColumn<QString>("figure");   // empty: no row
    // Together 2.5 clocks in one bill: the window 0-1 keeps 1 of them and 1-99 keeps the remaining
    // 1.5.
    const QList<Line> oneAndHalf{{u"P01"_s, 1}, {u"P01"_s, 1.5}};
    QTest::newRow("head 0-1") << u"0-1"_s << oneAndHalf << u"012 1"_s;
    QTest::newRow("extra 1-99") << u"1-99"_s << oneAndHalf << u"012 1.5"_s;
    QTest::newRow("half head") << u"0-1"_s << QList<Line>{{u"P01"_s, 0.5}} << u"012 0.5"_s;
    // Half a clock does not reach the start of the window at 1, so nothing counts and no row is
    // written.
    QTest::newRow("half extra") << u"1-99"_s << QList<Line>{{u"P01"_s, 0.5}} << QString();
    // The star places the item after the clocks already done in the bill: P02 takes the first one,
    // P01 runs from 1 to 2, and all of it lies inside 1-99.
    QTest::newRow("starred after other") << u"*1-99"_s << QList<Line>{{u"P02"_s, 1}, {u"P01"_s, 1}} << u"012 1"_s;
    // P03 with its 20 minutes is below the threshold and does not move the start. P01 runs from 0
    // to 1, before the window.
    QTest::newRow("starred, other below threshold") << u"*1-99"_s << QList<Line>{{u"P03"_s, 1}, {u"P01"_s, 1}} << QString();
    // Without the star P02 is ignored, so P01 again runs from 0 to 1.
    QTest::newRow("not starred") << u"1-99"_s << QList<Line>{{u"P02"_s, 1}, {u"P01"_s, 1}} << QString();
    // The reduction of -1 cancels the clock, and a total of 0 writes no row.
    QTest::newRow("reduction") << u"0-1"_s << QList<Line>{{u"P01"_s, 1}, {u"P01"_s, -1}} << QString();
    // A window whose start is not below its end is taken as no window, so the full 2.5 count.
    QTest::newRow("X not below Y") << u"2-1"_s << oneAndHalf << u"012 2.5"_s;
    QTest::newRow("no window") << u"Null"_s << oneAndHalf << u"012 2.5"_s;
    // The window is applied per bill: 2 clocks cut to 1 in each of the two bills.
    QTest::newRow("two bills") << u"0-1"_s << QList<Line>{{u"P01"_s, 2, 700}, {u"P01"_s, 2, 701}} << u"012 2"_s;
}

void TstClockStatsRun::windows()
{
    QFETCH(QString, rule);
    QFETCH(QList<Line>, lines);
    QFETCH(QString, figure);
    column(u"T1"_s, u"00"_s, u"A/钟/Y/,P01,/Null/%1/0/0"_s.arg(rule));
    // The threshold is written with its unit here and as a bare 45 in
    // onePassEqualsQueryPerColumn(); both forms are accepted.
    option(u"T1"_s, StatTemplate::kMinutesOption, u"45分钟"_s);
    for (const Line &l : lines)
        opening(u"012"_s, l);
    QVERIFY(run(params()));
    // An empty expectation means that the technician has no row at all, not a row with 0.
    QCOMPARE(figures(), figure.isEmpty() ? QStringList() : QStringList{figure});
}

void TstClockStatsRun::handTags_data()
{
    QTest::addColumn<QString>("setting");
    QTest::addColumn<QString>("figure");
    // With 是 each hand tag is a group with a first clock of its own, giving 1 + 1. With 否 the two
    // tags are one group of 2 clocks, cut to 1.
    QTest::newRow("是") << u"是"_s << u"012 2"_s;
    QTest::newRow("否") << u"否"_s << u"012 1"_s;
}

void TstClockStatsRun::handTags()
{
    QFETCH(QString, setting);
    QFETCH(QString, figure);
    column(u"T1"_s, u"00"_s, u"A/头钟/Y/,P01,/Null/0-1/0/0"_s);
    option(u"T1"_s, StatTemplate::kHandGroupOption, setting);
    opening(u"012"_s, {u"P01"_s, 1, 700, u"A08"_s});
    opening(u"012"_s, {u"P01"_s, 1, 700, u"A09"_s});
    QVERIFY(run(params()));
    QCOMPARE(figures(), QStringList{figure});
}

void TstClockStatsRun::amountOnOpeningTimeStops()
{
    column(u"T1"_s, u"00"_s, u"A/钟/Y/,P01,/Null/Null/0/0"_s);
    column(u"T1"_s, u"01"_s, u"A/金额/Y/,P01,/Null/Null/0/1"_s);
    opening(u"012"_s, {u"P01"_s, 2});
    // The run stops at M1, which counts an amount while opening lines are the basis. M0 was
    // counted before and stays with its 2.
    QVERIFY(!run(params()));
    QCOMPARE(Messages::lastText(), u"项目：金额 设置了按金额统计，时间类别必须选择“按结帐时间”方可统计"_s);
    QCOMPARE(figures(u"M0,M1"_s), QStringList{u"012 2 0"_s});
    // on checkout time the amounts count: due for kind 1, received for kind 2
    column(u"T1"_s, u"02"_s, u"A/实收/Y/,P01,/Null/0-1/0/2"_s);
    // The window 0-1 of M2 does not cut the amount: the line has 2 clocks, and the whole 80
    // received counts.
    checkout(u"012"_s, {u"P01"_s, 2}, u""_s, 100, 80);
    DBConn().exec(u"Delete From RptAllSum"_s);
    QVERIFY(run(params(1)));
    QCOMPARE(figures(u"M0,M1,M2"_s), QStringList{u"012 2 100 80"_s});
}

void TstClockStatsRun::templateFaults()
{
    // No column has been defined yet, which is the first fault tested.
    QVERIFY(!run(params()));
    QCOMPARE(Messages::lastText(), u"没有找到该模板的统计项目，请重新定义模板！"_s);

    column(u"T1"_s, u"00"_s, u"A/钟/Y/,P01,/Null/Null/0/0"_s);
    // The column number 162 is refused with a message that names no single item.
    column(u"T1"_s, u"162"_s, u"A/钟/Y/,P01,/Null/Null/0/0"_s);
    QVERIFY(!run(params()));
    QCOMPARE(Messages::lastText(), u"该统计模板的设置有误，请在定义模板中点击“保存”按钮重新保存！"_s);

    DBConn().exec(u"Delete From System_Setup Where Item_Value='162'"_s);
    // This definition ends after the caption. M0 has its figure by the time M5 fails.
    column(u"T1"_s, u"05"_s, u"A/坏"_s);
    opening(u"012"_s, {u"P01"_s, 1});
    // One row of the user who runs the count and one of somebody else: the failed run removes the
    // first together with its own figures and leaves the other.
    DBConn().exec(u"Insert Into RptAllSum (UserCode,PriceID) Values ('op','old'),('other','keep')"_s);
    QVERIFY(!run(params()));
    QVERIFY(Messages::lastText().startsWith(u"统计项目 M5 时出错，可能是模板定义有误。原因：\r\n"_s));
    QCOMPARE(TestDb::rows(u"Select UserCode,PriceID From RptAllSum"_s), QStringList{u"other keep"_s});
}

void TstClockStatsRun::technicianFilters()
{
    column(u"T1"_s, u"00"_s, u"A/钟/Y/,P01,/Null/Null/0/0"_s);
    opening(u"012"_s, {u"P01"_s, 1});
    opening(u"013"_s, {u"P01"_s, 2});
    opening(u"099"_s, {u"P01"_s, 3});
    ClockStatsParams p = params();
    // With this value only 099 is left, the technician who has no row in Employee.
    p.inService = 3;
    QVERIFY(run(p));
    // a technician without a catalogue row is named by the code
    QCOMPARE(TestDb::rows(u"Select PriceID,PriceName,M0,UserName,ModiTime From RptAllSum"_s),
             QStringList{u"099 099 3 操作员 2024-05-03 09:00:00"_s});
    // Emptied before each further run, which would otherwise add its figures to the earlier ones.
    DBConn().exec(u"Delete From RptAllSum"_s);
    p = params();
    p.sex = u"男"_s;
    QVERIFY(run(p));
    QCOMPARE(figures(), QStringList{u"013 2"_s});
    DBConn().exec(u"Delete From RptAllSum"_s);
    p = params();
    // Department and code are applied together, and 012 meets both.
    p.department = u"足疗部"_s;
    p.empCode = u"012"_s;
    QVERIFY(run(p));
    QCOMPARE(figures(), QStringList{u"012 1"_s});
    DBConn().exec(u"Delete From RptAllSum"_s);
    p.empCode = u"012' Or '1'='1"_s;   // a typed quote matches nothing
    QVERIFY(run(p));
    QCOMPARE(figures(), QStringList());
}

void TstClockStatsRun::linesJoinItemAndTechnician_data()
{
    QTest::addColumn<int>("basis");
    QTest::newRow("by opening time") << 0;
    QTest::newRow("by checkout time") << 1;
}

// a line counts as the database joins it: with the item the catalogue holds under the code as it
// compares codes, not at all without one, once for each row of its technician; technicians' codes of
// another spelling come in the database's order
void TstClockStatsRun::linesJoinItemAndTechnician()
{
    QFETCH(int, basis);
    column(u"T1"_s, u"00"_s, u"A/钟/Y/,P01,P02,/Null/Null/0/0"_s);
    // The codes 014 and "014 " are equal to the database, which ignores trailing blanks, so a line
    // of 014 joins both rows and its 2 clocks become 4.
    DBConn().exec(u"Insert Into Employee (EmpCode,EmpName) Values ('014','甲'),('014 ','乙'),('B1','丙')"_s);
    // P99 is missing from the catalogue, so its 5 clocks count nowhere. The three spellings of B1
    // carry different clocks and bills, which shows that they stay three rows.
    const QList<std::pair<QString, Line>> lines{
        {u"012"_s, {u"p01 "_s, 1}}, {u"012"_s, {u"P99"_s, 5}}, {u"014"_s, {u"P02"_s, 2}},
        {u"b1"_s, {u"P01"_s, 1, 702}}, {u"B1"_s, {u"P01"_s, 2, 701}}, {u"b1 "_s, {u"P02"_s, 4, 700}}};
    for (const auto &[emp, l] : lines) {
        if (basis == 0)
            opening(emp, l);
        else
            checkout(emp, l, QVariant());
    }
    QVERIFY(run(params(basis)));
    QCOMPARE(figures(), (QStringList{u"014 4"_s, u"b1  4"_s, u"B1 2"_s, u"b1 1"_s}));
}

// The clocks are powers of two, so each sum tells which lines are in it.
void TstClockStatsRun::guestKindsAddUp()
{
    column(u"T1"_s, u"00"_s, u"A/全部/Y/,P01,/Null/Null/0/0"_s);
    column(u"T1"_s, u"01"_s, u"A/散客/Y/,P01,/Null/Null/1/0"_s);
    column(u"T1"_s, u"02"_s, u"A/团体/Y/,P01,/Null/Null/2/0"_s);
    checkout(u"012"_s, {u"P01"_s, 1, 700}, u""_s);
    checkout(u"012"_s, {u"P01"_s, 2, 701}, u"G1"_s);
    checkout(u"012"_s, {u"P01"_s, 4, 702}, QVariant());
    QVERIFY(run(params(1)));
    // A null booking counts as a walk-in like an empty one: 1 + 4 = 5, against 2 for the group and
    // 7 for both.
    QCOMPARE(figures(u"M0,M1,M2"_s), QStringList{u"012 7 5 2"_s});
    // on opening time through the checkout line behind the order
    DBConn().exec(u"Delete From RptAllSum"_s);
    // The last argument is the OrderID of one of the three checkout lines above, from which the
    // order takes its booking.
    opening(u"012"_s, {u"P01"_s, 1, 800}, 1, 1);   // OrderID 1: walk-in
    opening(u"012"_s, {u"P01"_s, 2, 801}, 1, 2);   // group
    opening(u"012"_s, {u"P01"_s, 4, 802}, 1, 3);   // null booking
    opening(u"012"_s, {u"P01"_s, 8, 803}, 1, 0);   // not checked out
    QVERIFY(run(params(0)));
    // The order not checked out counts as a walk-in: 1 + 4 + 8 = 13, with 2 for the group.
    QCOMPARE(figures(u"M0,M1,M2"_s), QStringList{u"012 15 13 2"_s});
}

void TstClockStatsRun::drillDownCondition()
{
    column(u"T1"_s, u"00"_s, u"A/钟/Y/,P01,P02,/,1,2,/0-1/0/0"_s);
    column(u"T1"_s, u"01"_s, u"A/钟/N/,P01,/Null/Null/0/0"_s);
    column(u"T1"_s, u"02"_s, u"B/合计/Y/[M0]/[M1]"_s);
    // There are no lines to count; the conditions and captions are filled from the template alone.
    QVERIFY(run(params(1)));
    // The condition lists lines and not clocks, so the window 0-1 has no part in it. Items and
    // work kinds become two bracketed groups joined by And.
    QCOMPARE(inlined(state.conditions[0]),
             u" Orders.RecvTime>='2024-05-01 08:00:00' and Orders.RecvTime<='2024-05-02 07:59:59'"
             " And (Orders.PriceID ='P01' Or Orders.PriceID ='P02') And (Orders.WorkSele =1 Or Orders.WorkSele =2)"_s);
    // Null for the work kinds leaves that part out.
    QCOMPARE(inlined(state.conditions[1]),
             u" Orders.RecvTime>='2024-05-01 08:00:00' and Orders.RecvTime<='2024-05-02 07:59:59' And (Orders.PriceID ='P01')"_s);
    QCOMPARE(state.captions[2], u"合计"_s);
    QVERIFY(state.isFormula[2] && state.printed[2] && !state.printed[1]);
    // The slash of the division survives, although slashes also separate the parts of a
    // definition.
    QCOMPARE(state.formulas[2], u"[M0]/[M1]"_s);
    QCOMPARE(state.summaryText, u"统计时间:2024-05-01 08:00:00 至 2024-05-02 07:59:59(按结帐时间统计)"_s);
}

void TstClockStatsRun::addsToRowsFound()
{
    column(u"T1"_s, u"00"_s, u"A/钟/Y/,P01,/Null/Null/0/0"_s);
    column(u"T1"_s, u"01"_s, u"A/推/Y/,P02,/Null/Null/0/0"_s);
    opening(u"012"_s, {u"P01"_s, 1});
    opening(u"013"_s, {u"P02"_s, 1});
    // 012 already has 5 in M0 and gets 1 more, giving 6; 013 has no row yet and gets a new one.
    DBConn().exec(u"Insert Into RptAllSum (UserCode,PriceID,PriceName,M0,M1) Values ('op','012','小红',5,0)"_s);
    QVERIFY(run(params()));
    QCOMPARE(figures(u"PriceName,M0,M1"_s), (QStringList{u"012 小红 6 0"_s, u"013 小明 0 1"_s}));
}

void TstClockStatsRun::formulas_data()
{
    QTest::addColumn<QString>("formula");
    QTest::addColumn<QStringList>("expected");   // 012 (Sex 0), 013 (Sex 1)
    // The counted columns are M0 = 1 and M1 = 2 for 012, and M0 = 2 and M1 = 3 for 013, in all
    // rows of this table.
    QTest::newRow("sum of columns") << u"[M0]+[M1]"_s << QStringList{u"012 3"_s, u"013 5"_s};
    QTest::newRow("sex") << u"Case When [性别]='男' Then 1 Else 2 End"_s << QStringList{u"012 2"_s, u"013 1"_s};
    QTest::newRow("IsNull") << u"IsNull([M0],0)*2"_s << QStringList{u"012 2"_s, u"013 4"_s};
    // For 012 the reward is 80, so 80 + 1 = 81; 013 has none and keeps its M0 of 2.
    QTest::newRow("reward") << u"[奖励金额]+[M0]"_s << QStringList{u"012 81"_s, u"013 2"_s};
    // The 5 of 013 is a penalty and not a reward, which gives 2 - 5 = -3.
    QTest::newRow("penalty") << u"[M0]-[罚款金额]"_s << QStringList{u"012 1"_s, u"013 -3"_s};
    QTest::newRow("item sales") << u"[消费项目推销提成]"_s << QStringList{u"012 12.5"_s, u"013 0"_s};
    QTest::newRow("card sales") << u"[贵宾卡推销提成]*2"_s << QStringList{u"012 0"_s, u"013 14"_s};
    // "\\" divides whole numbers without a remainder, after * and /, before MOD, + and -
    QTest::newRow("integer division") << u"([M0]+[M1]*3)\\2"_s << QStringList{u"012 3"_s, u"013 5"_s};
    // For 013 the product comes first: 3 * 3 = 9, and 9 divided by 2 without remainder is 4.
    QTest::newRow("integer division after *") << u"[M1]*3\\2"_s << QStringList{u"012 3"_s, u"013 4"_s};
    // For 013: 3 * 5 = 15, divided by 2 is 7, and 7 MOD 4 is 3. Taking MOD before the division
    // would give another figure.
    QTest::newRow("integer division before MOD") << u"[M1]*5\\2 MOD 4"_s << QStringList{u"012 1"_s, u"013 3"_s};
    // The division cuts toward zero: -3 divided by 2 is -1 and not -2, so adding 1 gives 0 for
    // both technicians.
    QTest::newRow("integer division of a negative") << u"-[M1]\\2 + 1"_s << QStringList{u"012 0"_s, u"013 0"_s};
    // the server's money arithmetic on both databases: a quotient of money cut at 4 decimals, each step
    QTest::newRow("division") << u"[M0]/[M1]"_s << QStringList{u"012 0.5"_s, u"013 0.6666"_s};
    // Two thirds are cut to 0.6666 and not rounded to 0.6667.
    QTest::newRow("a third") << u"[M0]/3"_s << QStringList{u"012 0.3333"_s, u"013 0.6666"_s};
    // The cut is made at the division, before the multiplication: 0.6666 * 100 = 66.66, where a
    // cut at the end would give 66.6666.
    QTest::newRow("a share in hundredths") << u"[M0]/[M1]*100"_s << QStringList{u"012 50"_s, u"013 66.66"_s};
    QTest::newRow("a share of a decimal") << u"[M0]/[M1]*100.0"_s << QStringList{u"012 50"_s, u"013 66.66"_s};
    // IsNull and Case keep the money type for the next step
    QTest::newRow("a guarded share") << u"IsNull([M0],0)/[M1]*100"_s << QStringList{u"012 50"_s, u"013 66.66"_s};
    QTest::newRow("a share by case") << u"Case When [M1]>0 Then [M0] Else 0 End/[M1]*100"_s
                                     << QStringList{u"012 50"_s, u"013 66.66"_s};
    // For 013 the branch yields the whole number 7, but the other branch is money, so the result
    // is 7 / 2 = 3.5 and not 3.
    QTest::newRow("a whole number among money") << u"Case When [M1]>2 Then 7 Else [M1] End/2"_s
                                                << QStringList{u"012 1"_s, u"013 3.5"_s};
    // a whole number past int is a decimal, as the server takes it
    QTest::newRow("a literal past int") << u"3000000000/7+[M1]"_s
                                        << QStringList{u"012 428571430.5714"_s, u"013 428571431.5714"_s};
}

void TstClockStatsRun::formulas()
{
    QFETCH(QString, formula);
    QFETCH(QStringList, expected);
    column(u"T1"_s, u"00"_s, u"A/足疗/Y/,P01,/Null/Null/0/0"_s);
    column(u"T1"_s, u"01"_s, u"A/推拿/Y/,P02,/Null/Null/0/0"_s);
    column(u"T1"_s, u"02"_s, u"B/公式/Y/"_s + formula);
    opening(u"012"_s, {u"P01"_s, 1});
    opening(u"012"_s, {u"P02"_s, 2});
    opening(u"013"_s, {u"P01"_s, 2});
    opening(u"013"_s, {u"P02"_s, 3});
    Database &d = DBConn();
    // Type 1 is a reward and type 0 a penalty. The cancelled 50 and the 30 from the day before the
    // period must not count, which leaves 80 for 012.
    d.exec(u"Insert Into Emp_Penalty (EmpCode,PenaltyType,Penalty_Money,Penalty_Date,Cancel_ModiTime) Values"
           " ('012',1,80,'2024-05-01 09:00:00',Null),('012',1,50,'2024-05-01 09:00:00','2024-05-01 10:00:00'),"
           " ('013',0,5,'2024-05-01 09:00:00',Null),('012',1,30,'2024-04-30 09:00:00',Null)"_s);
    // A commission counts when TcGroup is 1 and the user is written as code, two blanks and name.
    // So 012 has 12.5 without the 99, and the 4 under a bare 013 counts for nobody.
    d.exec(u"Insert Into Servfee_Detail (TcUser,TcModi,TcGroup,OrderTime) Values ('012  小红',12.5,1,'2024-05-01 09:00:00'),"
           "('012  小红',99,0,'2024-05-01 09:00:00'),('013',4,1,'2024-05-01 09:00:00')"_s);
    d.exec(u"Insert Into ServFee_CardTcList (TcUser,TcModi,TcGroup,AcTime) Values ('013  小明',7,1,'2024-05-01 09:00:00')"_s);
    QVERIFY(run(params()));
    QCOMPARE(figures(u"M2"_s), expected);
    QVERIFY(state.isFormula[2]);
    const Database::EmbeddedOnly stored;   // as held, not as a recordset rounds it on reading
    // Counts rows whose stored figure has more than four decimals, which would mean that the cut
    // was made for display and not in what is kept.
    QCOMPARE(d.scalar(u"Select Count(*) From RptAllSum Where M2<>Round(M2,4)"_s).toInt(), 0);
}

void TstClockStatsRun::formulaFaults_data()
{
    QTest::addColumn<QString>("formula");
    QTest::newRow("syntax") << u"[M0]+*2"_s;
    QTest::newRow("missing column") << u"[M0]+Nothing"_s;
    // A formula has to be a single expression; a second statement, a comment or a subquery is
    // refused as a fault of the item.
    QTest::newRow("second statement") << u"1; Delete From Users"_s;
    QTest::newRow("comment") << u"1 -- x"_s;
    QTest::newRow("another table") << u"[M0]+(Select Count(*) From Users)"_s;
    // a text is no amount: the server would refuse it or convert it
    QTest::newRow("a text added") << u"[M0]+'abc'"_s;
    QTest::newRow("a date as the figure") << u"'2025-03-01'"_s;
    QTest::newRow("a technician's text as a number") << u"[部门]*2"_s;
    QTest::newRow("a text's remainder") << u"'abc' MOD 3"_s;
    QTest::newRow("a text divided") << u"[M0]\\'2'"_s;
}

void TstClockStatsRun::formulaFaults()
{
    QFETCH(QString, formula);
    column(u"T1"_s, u"00"_s, u"A/足疗/Y/,P01,/Null/Null/0/0"_s);
    // Number 03 without 01 and 02 before it: the message has to name the item by its stored
    // number, M3.
    column(u"T1"_s, u"03"_s, u"B/坏/Y/"_s + formula);
    opening(u"012"_s, {u"P01"_s, 1});
    QVERIFY(!run(params()));
    QVERIFY2(Messages::lastText().startsWith(u"统计项目 M3 时出错，可能是模板定义有误。原因：\r\n"_s), qPrintable(Messages::lastText()));
    // The clock already counted in M0 is withdrawn with the failed formula.
    QCOMPARE(figures(), QStringList());
}

// MOD and the money quotient as the server computes them, on both databases: the remainder of the
// exact amounts (columns and the period's amounts alike), its sign the dividend's, and a quotient exact
// at the 4th decimal at any size. The run's check of its figures sends the server what the run sends, a
// form it takes (its % takes no float).
void TstClockStatsRun::asTheServer_data()
{
    QTest::addColumn<QString>("formula");
    QTest::addColumn<QList<double>>("clocks");   // M0 and M1 of 012, then of 013
    QTest::addColumn<QStringList>("expected");
    QTest::newRow("a fraction's remainder") << u"[M0] MOD 3"_s << QList<double>{1234.56, 1, 7.5, 1}
                                            << QStringList{u"012 1.56"_s, u"013 1.5"_s};
    // The remainder takes the sign of the dividend: -1234.56 leaves -1.56, not 1.44.
    QTest::newRow("a negative's remainder") << u"-[M0] MOD 3"_s << QList<double>{1234.56, 1, 7.5, 1}
                                            << QStringList{u"012 -1.56"_s, u"013 -1.5"_s};
    // 1.25 holds 0.1 twelve times and leaves exactly 0.05; 0.1 has no exact binary form, so this
    // fails when the remainder is taken with doubles.
    QTest::newRow("by a tenth") << u"[M0] MOD [M1]"_s << QList<double>{1.25, 0.1, 7.5, 2}
                                << QStringList{u"012 0.05"_s, u"013 1.5"_s};
    // The remainder is money for the next step too: 0.05 / 3 is cut to 0.0166.
    QTest::newRow("a remainder divided") << u"([M0] MOD [M1])/3"_s << QList<double>{1.25, 0.1, 7.5, 2}
                                         << QStringList{u"012 0.0166"_s, u"013 0.5"_s};
    // Half of 6582003.81 ends in a 5 at the third decimal, which has to be kept.
    QTest::newRow("a quotient of millions") << u"[M0]/2"_s << QList<double>{6582003.81, 1, 1072327.63, 1}
                                            << QStringList{u"012 3291001.905"_s, u"013 536163.815"_s};
    // The larger quotient, 98765432109.87 / 3, comes out even at 32921810703.29; the other is cut
    // to 1763668414.4614.
    QTest::newRow("a quotient of billions") << u"[M0]/[M1]"_s << QList<double>{98765432109.87, 3, 12345678901.23, 7}
                                            << QStringList{u"012 32921810703.29"_s, u"013 1763668414.4614"_s};
    // the period's amounts are money as the server sums them, under MOD too (012's reward 80.5, 013's
    // penalty 5.25; none the other way): the server's % takes no float
    const QList<double> clocks{1, 4, 2, 3};
    QTest::newRow("a reward's remainder") << u"[奖励金额] MOD 3"_s << clocks << QStringList{u"012 2.5"_s, u"013 0"_s};
    // 012 has no penalty, so the divisor is 0 and the step gives 0; for 013, 2 MOD 5.25 leaves 2.
    QTest::newRow("by a penalty") << u"[M0] MOD [罚款金额]"_s << clocks << QStringList{u"012 0"_s, u"013 2"_s};
    QTest::newRow("an amount by a column") << u"[奖励金额] MOD [M1]"_s << clocks << QStringList{u"012 0.5"_s, u"013 0"_s};
    // 5.25 holds 0.4 thirteen times, which is 5.2, and leaves 0.05.
    QTest::newRow("an amount by a tenth") << u"[罚款金额] MOD 0.4"_s << clocks << QStringList{u"012 0"_s, u"013 0.05"_s};
    QTest::newRow("a third of a reward") << u"[奖励金额]/3"_s << clocks << QStringList{u"012 26.8333"_s, u"013 0"_s};
    QTest::newRow("a penalty's product") << u"[罚款金额]*[M1]"_s << clocks << QStringList{u"012 0"_s, u"013 15.75"_s};
}

void TstClockStatsRun::asTheServer()
{
    QFETCH(QString, formula);
    QFETCH(QList<double>, clocks);
    QFETCH(QStringList, expected);
    column(u"T1"_s, u"00"_s, u"A/足疗/Y/,P01,/Null/Null/0/0"_s);
    column(u"T1"_s, u"01"_s, u"A/推拿/Y/,P02,/Null/Null/0/0"_s);
    column(u"T1"_s, u"02"_s, u"B/式/Y/"_s + formula);
    opening(u"012"_s, {u"P01"_s, clocks.at(0)});
    opening(u"012"_s, {u"P02"_s, clocks.at(1)});
    opening(u"013"_s, {u"P01"_s, clocks.at(2)});
    opening(u"013"_s, {u"P02"_s, clocks.at(3)});
    DBConn().exec(u"Insert Into Emp_Penalty (EmpCode,PenaltyType,Penalty_Money,Penalty_Date) Values"
                  " ('012',1,80.5,'2024-05-01 09:00:00'),('013',0,5.25,'2024-05-01 09:00:00')"_s);
    QVERIFY2(run(params()), qPrintable(Messages::lastText()));
    // The run's own figures come first; the same expectation is then applied to the statements for
    // SQL Server, so the two databases cannot drift apart unnoticed.
    QCOMPARE(figures(u"M2"_s), expected);
    // the statements the server is sent, the figure's and the check's, over the same rows
    const QList<QVariantHash> rows{{{u"m0"_s, clocks.at(0)}, {u"m1"_s, clocks.at(1)}},
                                   {{u"m0"_s, clocks.at(2)}, {u"m1"_s, clocks.at(3)}}};
    // Each technician's own amount is given; the other one is missing from the hash and is read as
    // 0.
    const QList<QHash<QString, QVariant>> sums{{{u"[奖励金额]"_s, Money::fromText(u"80.5"_s)->toVariant()}},
                                               {{u"[罚款金额]"_s, Money::fromText(u"5.25"_s)->toVariant()}}};
    QCOMPARE(serverFigures(formula, rows, sums), expected);
}

// A zero divisor makes that step 0 on both databases; the run tells which technicians met one.
void TstClockStatsRun::zeroDivisors_data()
{
    QTest::addColumn<QString>("formula");
    QTest::addColumn<QStringList>("expected");   // 012 (M0 1, M1 2, no penalty), 013 (M0 2, M1 0, penalty 5)
    QTest::addColumn<QString>("note");
    QTest::newRow("a column holding 0") << u"[M0]/[M1]"_s << QStringList{u"012 0.5"_s, u"013 0"_s}
                                        << u"“比”（M2）：1 名技师的除数为零，已按 0 计算（013 小明）"_s;
    // Only the division becomes 0, not the whole formula: 013 gets 10 + 0 * 2 = 10, and 012 gets
    // 10 + 0.5 * 2 = 11.
    QTest::newRow("the step, not the figure") << u"10+[M0]/[M1]*2"_s << QStringList{u"012 11"_s, u"013 10"_s}
                                              << u"“比”（M2）：1 名技师的除数为零，已按 0 计算（013 小明）"_s;
    // Both figures are 0, but for different reasons: 1 divided by 2 without remainder is a true 0,
    // so the note names 013 alone.
    QTest::newRow("a whole division") << u"[M0]\\[M1]"_s << QStringList{u"012 0"_s, u"013 0"_s}
                                      << u"“比”（M2）：1 名技师的除数为零，已按 0 计算（013 小明）"_s;
    QTest::newRow("a remainder") << u"[M0] MOD [M1]"_s << QStringList{u"012 1"_s, u"013 0"_s}
                                 << u"“比”（M2）：1 名技师的除数为零，已按 0 计算（013 小明）"_s;
    // Here 012 is the one named, having no penalty in the period; 013 gets 2 / 5 = 0.4.
    QTest::newRow("a sum of the period") << u"[M0]/[罚款金额]"_s << QStringList{u"012 0"_s, u"013 0.4"_s}
                                         << u"“比”（M2）：1 名技师的除数为零，已按 0 计算（012 小红）"_s;
    // The guarded division is not reached for 013, so its 0 is the Else branch and no note is
    // made.
    QTest::newRow("a guard") << u"Case When [M1]>0 Then [M0]/[M1] Else 0 End"_s << QStringList{u"012 0.5"_s, u"013 0"_s}
                             << QString();
}

void TstClockStatsRun::zeroDivisors()
{
    QFETCH(QString, formula);
    QFETCH(QStringList, expected);
    QFETCH(QString, note);
    column(u"T1"_s, u"00"_s, u"A/足疗/Y/,P01,/Null/Null/0/0"_s);
    column(u"T1"_s, u"01"_s, u"A/推拿/Y/,P02,/Null/Null/0/0"_s);
    column(u"T1"_s, u"02"_s, u"B/比/Y/"_s + formula);
    opening(u"012"_s, {u"P01"_s, 1});
    opening(u"012"_s, {u"P02"_s, 2});
    // 013 gets no P02 line, which leaves M1 at 0 for the divisions.
    opening(u"013"_s, {u"P01"_s, 2});
    DBConn().exec(u"Insert Into Emp_Penalty (EmpCode,PenaltyType,Penalty_Money,Penalty_Date) Values ('013',0,5,'2024-05-01 09:00:00')"_s);
    QVERIFY2(run(params()), qPrintable(Messages::lastText()));
    QCOMPARE(figures(u"M2"_s), expected);
    QCOMPARE(state.zeroDivisorNotes().join(u'\n'), note);
}

// A figure no money column holds stops the run with the column and the technician; nothing stays, and
// the template is not blamed for the rows' figures.
void TstClockStatsRun::figurePastMoney_data()
{
    QTest::addColumn<QString>("formula");
    QTest::addColumn<QString>("named");
    // The clocks 5 and 0.5 give 5e15 and 5e14. Both are beyond 2^39, about 5.5e11, so both
    // technicians are named.
    QTest::newRow("a product") << u"[M0]*1000000000000000"_s << u"012 小红、013 小明"_s;
    // Only 012 has a penalty: 5 * 2e14 = 1e15 is too large, while 013 gets 0.5 * 0 = 0.
    QTest::newRow("a sum of the period") << u"[M0]*[罚款金额]"_s << u"012 小红"_s;
    // on the embedded database from 2^39 on, where its doubles no longer keep the ten-thousandth
    QTest::newRow("past what the file keeps") << u"[M0]*200000000000"_s << u"012 小红"_s;
}

void TstClockStatsRun::figurePastMoney()
{
    QFETCH(QString, formula);
    QFETCH(QString, named);
    column(u"T1"_s, u"00"_s, u"A/足疗/Y/,P01,/Null/Null/0/0"_s);
    column(u"T1"_s, u"03"_s, u"B/大/Y/"_s + formula);
    opening(u"012"_s, {u"P01"_s, 5});
    opening(u"013"_s, {u"P01"_s, 0.5});
    // The penalty of 2e14 is itself within the limit of the money type; it is the product that
    // goes past it.
    DBConn().exec(u"Insert Into Emp_Penalty (EmpCode,PenaltyType,Penalty_Money,Penalty_Date) Values ('012',0,?,'2024-05-01 09:00:00')"_s,
                  {200000000000000.0});
    QVERIFY(!run(params()));
    // the rows' figures, not the template, are at fault
    QCOMPARE(Messages::lastText(), u"统计项目“大”时出错，原因：\r\n“大”的计算结果过大，超出金额能存放的范围"
                                   "（技师 %1），本次统计的结果已全部撤消。"_s.arg(named));
    // The good figures in M0 are taken back too, for both technicians.
    QCOMPARE(figures(), QStringList());
}

// A penalty another program wrote past what money holds, read for a formula: the run stops naming the
// technician's row, in Chinese, without blaming the template; nothing stays.
void TstClockStatsRun::figureReadPastMoney()
{
    column(u"T1"_s, u"00"_s, u"A/足疗/Y/,P01,/Null/Null/0/0"_s);
    column(u"T1"_s, u"03"_s, u"B/罚/Y/[M0]+[罚款金额]"_s);
    opening(u"012"_s, {u"P01"_s, 5});
    {
        // Limited to this block, so the run itself takes place after the fixture object is gone.
        const Database::EmbeddedOnly otherProgram;
        DBConn().exec(u"Insert Into Emp_Penalty (EmpCode,PenaltyType,Penalty_Money,Penalty_Date) Values ('012',0,1e16,'2024-05-01 09:00:00')"_s);
    }
    QVERIFY(!run(params()));
    const QString told = Messages::lastText();
    QVERIFY2(told.startsWith(u"统计项目“罚”时出错，原因：\r\n"_s), qPrintable(told));
    QVERIFY2(told.contains(u"技师 012 的罚 10000000000000000.00"_s), qPrintable(told));
    // Three Latin letters in a row would be a field name or a database error text; codes such as
    // 012 pass.
    QVERIFY2(!told.contains(QRegularExpression(u"[A-Za-z]{3,}"_s)), qPrintable(told));
    QCOMPARE(figures(), QStringList());
}

// A checkout line another program wrote with an amount past what money holds: a column that counts the
// amount refuses the run under the caption the window shows it by, naming the line; a count of clocks
// never reads the amount and counts.
void TstClockStatsRun::linePastMoney_data()
{
    QTest::addColumn<bool>("amounts");   // the template counts the received amount too
    QTest::newRow("clocks only") << false;
    QTest::newRow("the received amount") << true;
}

void TstClockStatsRun::linePastMoney()
{
    QFETCH(bool, amounts);
    // This column counts clocks alone, so it succeeds over the faulty line as long as no amount
    // column is beside it.
    column(u"T1"_s, u"00"_s, u"A/足疗/Y/,P01,/Null/Null/0/0"_s);
    if (amounts)
        column(u"T1"_s, u"08"_s, u"A/实收额/Y/,P01,/Null/Null/0/2"_s);
    {
        const Database::EmbeddedOnly otherProgram;
        DBConn().exec(u"Insert Into Orders (BillID,EmpCode,HandCode,PriceID,ItemNum,RecvMoney,WorkSele,RecvTime,WorkStartTime)"
                      " Values (700,'012','A08','P01',5,1e16,1,'2024-05-01 12:00:00','2024-05-01 10:00:00')"_s);
    }
    const bool finished = run(params(1));
    const QString told = Messages::lastText();
    // The same line is accepted or refused depending only on whether the template reads its
    // amount.
    QCOMPARE(finished, !amounts);
    if (!amounts) {
        QCOMPARE(figures(), QStringList{u"012 5"_s});
        return;
    }
    // The column is named by its caption and not as M8, the number it has in the template.
    QVERIFY2(told.startsWith(u"统计项目“实收额”时出错，原因：\r\n实收额 10000000000000000.00 超出金额能存放的范围"_s), qPrintable(told));
    QVERIFY2(told.contains(u"\n技师 012 项目 P01 的实收额 10000000000000000.00"_s), qPrintable(told));
    // The 5 clocks of M0 are gone as well: the run leaves all its columns or none here.
    QCOMPARE(figures(), QStringList());
}

// Compares the text of the statement without running it. The left join keeps technicians who have
// no row in Employee, and the single question mark is left for the user's code.
void TstClockStatsRun::serverUpdateText()
{
    const Dialect server(Dialect::SqlServer);
    QCOMPARE(server.updateFromLeftJoin(u"RptAllSum"_s, u"M3"_s, ExpandTemplateFields(u"[M0]+[M1]"_s), u"Employee"_s,
                                       u"RptAllSum.PriceID = Employee.EmpCode"_s, u"RptAllSum.UserCode=?"_s),
             u"Update RptAllSum Set M3=[M0]+[M1] FROM RptAllSum LEFT OUTER JOIN Employee ON RptAllSum.PriceID = Employee.EmpCode"
             " Where RptAllSum.UserCode=?"_s);
}

void TstClockStatsRun::formulaTextOrder()
{
    column(u"T1"_s, u"00"_s, u"A/足疗/Y/,P01,/Null/Null/0/0"_s);
    // The two loops fill the numbers around 11 with counted columns, so that the template reaches
    // from 00 to 100.
    for (int n = 1; n < 11; ++n)
        column(u"T1"_s, StatTemplate::itemValueText(n), u"A/c/Y/,P01,/Null/Null/0/0"_s);
    // These two formulas read each other, so the figures show which ran first. In text order "100"
    // comes before "11": M100 = 0 + 2 * 10 = 20, then M11 = 20 + 1 = 21. In number order M11 would
    // be 1 and M100 would be 21.
    column(u"T1"_s, u"11"_s, u"B/读100/Y/[M100]+1"_s);
    for (int n = 12; n < 100; ++n)
        column(u"T1"_s, StatTemplate::itemValueText(n), u"A/c/Y/,P01,/Null/Null/0/0"_s);
    column(u"T1"_s, u"100"_s, u"B/读11/Y/[M11]+[M0]*10"_s);
    opening(u"012"_s, {u"P01"_s, 2});
    QVERIFY(run(params()));
    // 100 runs before 11 in text order: it reads 11 as 0, and 11 sees its figure
    QCOMPARE(figures(u"M11,M100"_s), QStringList{u"012 21 20"_s});
}

// The one ordered read counted per column equals the count over one query per column with the
// column's conditions in SQL (checkout time, minute threshold 45, hand tags grouped).
void TstClockStatsRun::onePassEqualsQueryPerColumn()
{
    // The six columns mix plain and starred windows, work kinds, guest kinds and an amount, so the
    // reference below passes through each of its branches for them.
    const QStringList defs{u"A/a/Y/,P01,/Null/0-1/0/0"_s, u"A/b/Y/,P01,P02,/,2,/1-99/0/0"_s, u"A/c/Y/,P01,/Null/*1-2/1/0"_s,
                           u"A/d/Y/,P02,/,1,/*0-1.5/2/0"_s, u"A/e/Y/,P01,P03,/Null/Null/0/1"_s, u"A/f/Y/,P03,/,1,2,/0.5-3/0/0"_s};
    for (int n = 0; n < defs.size(); ++n)
        column(u"T1"_s, StatTemplate::itemValueText(n), defs.at(n));
    option(u"T1"_s, StatTemplate::kMinutesOption, u"45"_s);
    int k = 0;
    const QStringList prices{u"P01"_s, u"P02"_s, u"P03"_s};
    for (const QString &emp : {u"012"_s, u"013"_s})
        for (int bill = 0; bill < 4; ++bill)
            for (int i = 0; i < 6; ++i, ++k) {
                // Lines have 0.5, 1 or 1.5 clocks in turn, and each seventh one is a reduction of
                // -1, which exercises the cancelling of clocks inside a group.
                const double clocks = (k % 7 == 3) ? -1 : 0.5 * (1 + k % 3);
                checkout(emp, {prices.at(k % 3), clocks, 700 + bill, k % 4 == 0 ? u"B01"_s : u"A01"_s},
                         k % 5 == 0 ? u"G"_s : u""_s, 10 * clocks, 9 * clocks);
                // The line just added has the number k + 1. The start time rises by a minute per
                // line, which fixes the order inside a bill.
                DBConn().exec(u"Update Orders Set WorkSele=?,WorkStartTime=? Where OrderID=?"_s,
                              {1 + k % 2, u"2024-05-01 10:%1:00"_s.arg(i, 2, 10, QChar(u'0')), k + 1});
            }
    QVERIFY(run(params(1)));
    const QStringList onePass = figures(u"M0,M1,M2,M3,M4,M5"_s);
    // Guards the comparison at the end: both technicians must have figures, or two empty lists
    // would be equal.
    QCOMPARE(onePass.size(), 2);

    // the reference: the Part's query per column, counted row by row
    QHash<QString, QList<double>> expected;
    for (int n = 0; n < defs.size(); ++n) {
        const StatTemplate::StatDefinitionFields f = StatTemplate::SplitColumnDefinition(defs.at(n));
        const QString items = f.fields.at(0), kinds = f.fields.at(1) == u"Null"_s ? QString() : f.fields.at(1);
        QString rule = f.fields.at(2);
        // The star is taken off before the bounds are read, as it would spoil the number in front
        // of the dash.
        const bool starred = rule.startsWith(u'*');
        if (starred)
            rule.remove(0, 1);
        double x = 0, y = 0;
        // Null has no dash, so both bounds stay 0 and the later test x < y fails, which means no
        // window.
        if (rule.contains(u'-')) {
            x = rule.section(u'-', 0, 0).toDouble();
            y = rule.section(u'-', 1).toDouble();
        }
        const int value = f.fields.at(4).toInt();
        QString sql = u"SELECT Orders.PriceID,Orders.ItemNum,Orders.ShouldMoney,Orders.RecvMoney,Orders.BillID,Orders.EmpCode,"
                      "Orders.HandCode,Orders.WorkSele,Prices.HourNum FROM Orders INNER JOIN Prices ON Orders.PriceID=Prices.PriceID"
                      " Where Orders.RecvTime>=? And Orders.RecvTime<=? And Orders.EmpCode<>'' And Orders.HandCode<>''"_s;
        QVariantList ps{kStart, kEnd};
        const SqlPiece kindCond = StatConditions::MakeListCondition(kinds, u"WorkSele"_s, u"Num"_s);
        sql += kindCond.text;
        ps += kindCond.params;
        // An empty booking is a walk-in and a filled one a group. The lines of this test have no
        // null booking, which neither comparison would match.
        if (f.fields.at(3) == u"1"_s)
            sql += u" And Orders.BookingNo=''"_s;
        else if (f.fields.at(3) == u"2"_s)
            sql += u" And Orders.BookingNo<>''"_s;
        // A starred column must read the other items too, because their clocks move its start; a
        // plain one needs its own items only.
        if (!starred) {
            const SqlPiece itemCond = StatConditions::MakeListCondition(items, u"Prices.PriceID"_s, u"Char"_s);
            sql += itemCond.text;
            ps += itemCond.params;
        }
        // Groups are found by comparing neighbouring rows, so technician, bill, work kind and tag
        // have to lead the order. Time and OrderID then decide which item came first.
        sql += u" Order By Orders.EmpCode,Orders.BillID,Orders.WorkSele,Orders.HandCode,Orders.WorkStartTime,Orders.OrderID"_s;
        Recordset r = DBConn().query(sql, ps);
        const QString slashes = StatConditions::MakeSlashList(items);
        QString emp, key;
        // Per group: L is the clocks of the column's items, W their amount, P the clocks passed so
        // far, O the clocks of other items, and S and R the positions where the two began. -999
        // marks a start not set.
        double total = 0, L = 0, W = 0, P = 0, O = 0, S = -999, R = -999;
        // Keeps the part of the group that lies in the window. For 1-99 and 2.5 clocks from 0 it
        // is 2.5 - 1 = 1.5; for *1-2 with a start at 1 and 1 clock it is 2 - 1 = 1. A start still
        // at -999 gives a negative length, which becomes 0.
        const auto endGroup = [&] {
            if (x < y) {
                const double a = starred && value <= 0 ? S : 0;
                L = std::max(0.0, std::min(a + L, y) - std::max(a, x));
            }
            // Amounts are added whole; the window bears on clocks alone.
            total += value <= 0 ? L : W;
        };
        const auto endEmp = [&] {
            // A technician gets an entry once a column is above 0; resizing fills the columns not
            // reached with 0.
            if (total > 0)
                expected[emp].resize(defs.size()), expected[emp][n] = total;
            total = 0;
        };
        for (r.moveFirst(); !r.eof(); r.moveNext()) {
            const QString e = r.text(u"EmpCode"_s);
            const QString g = r.text(u"BillID"_s) + u'|' + r.text(u"WorkSele"_s) + u'|' + r.text(u"HandCode"_s);
            // The old group is closed before the old technician, so that its last group is still
            // in the total that is stored.
            if (e != emp || g != key) {
                if (!emp.isEmpty())
                    endGroup();
                if (e != emp && !emp.isEmpty())
                    endEmp();
                emp = e;
                key = g;
                L = W = P = O = 0;
                S = R = -999;
            }
            const double num = r.value(u"ItemNum"_s).toDouble();
            // With a slash on both sides a code matches as a whole and not as part of a longer
            // one.
            if (slashes.contains(u'/' + r.text(u"PriceID"_s) + u'/')) {
                W += r.value(value == 1 ? u"ShouldMoney"_s : u"RecvMoney"_s).toDouble();
                L += num;
                // The start is taken before this line's clocks are added to P, so it is the sum of
                // what came earlier.
                if (S == -999)
                    S = P;
                // Once reductions have cancelled the column's clocks the start is forgotten, and
                // the next such line sets a new one.
                if (L <= 0)
                    S = -999;
                // Own items and other items that reach the threshold both advance the position;
                // shorter ones leave it.
                P += num;
            } else if (r.value(u"HourNum"_s).toDouble() >= 45) {
                if (R == -999)
                    R = P;
                O += num;
                // When the other items are cancelled and the column's items began after them,
                // nothing comes before the column any more, so its start returns to 0.
                if (O <= 0) {
                    if (S >= R)
                        S = 0;
                    R = -999;
                }
                P += num;
            }
        }
        // No further row closes the last group and technician, so it is done here; an empty result
        // has nothing to close.
        if (!emp.isEmpty()) {
            endGroup();
            endEmp();
        }
    }
    QStringList reference;
    for (const QString &emp : {u"012"_s, u"013"_s}) {
        // The run writes no row for a technician without a positive figure, so the reference
        // leaves that one out too.
        if (!expected.contains(emp))
            continue;
        QStringList line{emp};
        for (int n = 0; n < defs.size(); ++n)
            line << TextUtil::numberText(n < expected[emp].size() ? expected[emp][n] : 0);
        reference << line.join(u' ');
    }
    QCOMPARE(onePass, reference);
}

void TstClockStatsRun::groupedAgrees_data()
{
    QTest::addColumn<int>("basis");
    QTest::newRow("opening time") << 0;
    QTest::newRow("checkout time") << 1;
}

void TstClockStatsRun::groupedAgrees()
{
    QFETCH(int, basis);
    // Plain windows, a work kind, both guest kinds and a formula over two counted columns; none of
    // the windows is starred.
    const QStringList defs{u"A/头/Y/,P01,/Null/0-1/0/0"_s, u"A/加/Y/,P01,P02,/Null/1-99/0/0"_s, u"A/全/Y/,P02,/,1,/Null/0/0"_s,
                           u"A/散/Y/,P01,/Null/0-2/1/0"_s, u"A/团/Y/,P01,/Null/Null/2/0"_s, u"B/和/Y/[M0]+[M1]*2"_s};
    // The amount column is added for checkout time only, since a run by opening time stops on it.
    if (basis == 1)
        column(u"T1"_s, u"06"_s, u"A/额/Y/,P01,/Null/0-1/0/2"_s);
    for (int n = 0; n < defs.size(); ++n)
        column(u"T1"_s, StatTemplate::itemValueText(n), defs.at(n));
    // The grouped run keeps hand tags apart, so the other run has to be told to do the same.
    option(u"T1"_s, StatTemplate::kHandGroupOption, u"是"_s);
    int order = 1;
    // 099 has no row in Employee, which puts the naming by code into the comparison as well.
    for (const QString &emp : {u"012"_s, u"013"_s, u"099"_s})
        for (int bill = 0; bill < 3; ++bill)
            for (const Line &l : {Line{u"P01"_s, 1, 700 + bill}, Line{u"P02"_s, 1.5, 700 + bill, u"B01"_s},
                                  Line{u"P01"_s, 0.5, 700 + bill}, Line{u"P01"_s, 1, 700 + bill, u"B01"_s}}) {
                if (basis == 0) {
                    // The order IDs go round from 0 to 3; 0 is an order not checked out, and the
                    // others point to the checkout lines added below.
                    opening(emp, l, 1 + order % 2, order % 4);
                } else {
                    // The booking changes in turn between empty, group and null, which covers what
                    // the guest kinds distinguish.
                    checkout(emp, l, order % 3 == 0 ? QVariant() : order % 3 == 1 ? u""_s : u"G"_s, 10 * l.clocks, 8 * l.clocks);
                    DBConn().exec(u"Update Orders Set WorkSele=? Where OrderID=?"_s, {1 + order % 2, order});
                }
                ++order;
            }
    if (basis == 0)   // the checkout lines behind the orders
        for (int id = 1; id < 4; ++id)
            DBConn().exec(u"Insert Into Orders (OrderID,BookingNo) Values (?,?)"_s, {id, id == 1 ? QVariant(u""_s) : id == 2 ? QVariant(u"G"_s) : QVariant()});
    const QString cols = u"M0,M1,M2,M3,M4,M5,M6"_s;
    QVERIFY(run(params(basis)));
    const QStringList rowByRow = figures(cols);
    // Three technicians must have rows, so that the comparison below is not one of two empty
    // lists.
    QVERIFY(rowByRow.size() == 3);
    // Without this the grouped run would add its figures to those of the first and show them
    // doubled.
    DBConn().exec(u"Delete From RptAllSum"_s);
    QVERIFY(RunClockStatsGrouped(params(basis), kStart, kEnd, u"2024-05-03 09:00:00"_s, state));
    QCOMPARE(figures(cols), rowByRow);
}

// The grouped run counts each hand tag by itself even when the option says 否.
void TstClockStatsRun::groupedGroupsByHandTag()
{
    column(u"T1"_s, u"00"_s, u"A/头钟/Y/,P01,/Null/0-1/0/0"_s);
    column(u"T1"_s, u"01"_s, u"B/奖/Y/[奖励金额]+[M0]"_s);
    option(u"T1"_s, StatTemplate::kHandGroupOption, u"否"_s);
    opening(u"012"_s, {u"P01"_s, 1, 700, u"A08"_s});
    opening(u"012"_s, {u"P01"_s, 1, 700, u"A09"_s});
    opening(u"012"_s, {u"P01"_s, 1, 701});
    opening(u"012"_s, {u"P01"_s, -1, 701});   // an order and its reduction
    DBConn().exec(u"Insert Into Emp_Penalty (EmpCode,PenaltyType,Penalty_Money,Penalty_Date) Values ('012',1,80,'2024-05-01 09:00:00')"_s);
    QVERIFY(RunClockStatsGrouped(params(), kStart, kEnd, u"2024-05-03 09:00:00"_s, state));
    // In bill 700 the two tags give 1 each, and in bill 701 the order and its reduction cancel
    // out, so M0 is 2. M1 equals M0: the grouped run leaves the reward of 80 out of the formula.
    QCOMPARE(figures(u"M0,M1"_s), QStringList{u"012 2 2"_s});
}

// The start of a starred window is the clocks before the column's items in the bill; a later
// reduction of those earlier items counts only when the later rows add up above 0, so the reduction
// of the other item leaves the start at 1 and the figure at 1.
void TstClockStatsRun::groupedStarredStart()
{
    column(u"T1"_s, u"00"_s, u"A/星加钟/Y/,P01,/Null/*1-99/0/0"_s);
    const auto at = [](const QString &t) { return u"2024-05-01 "_s + t; };
    // P02 takes the clock from 0 to 1 and P01 the one from 1 to 2, which lies in the window.
    DBConn().exec(u"Insert Into Center_Orders (SourceId,EmpCode,HandCode,PriceID,ItemNum,WorkSele,OrderID,ModiTime,OperateTime)"
                  " Values (700,'012','A08','P02',1,1,0,?,?),(700,'012','A08','P01',1,1,0,?,?)"_s,
                  {at(u"10:00:00"_s), at(u"10:00:00"_s), at(u"11:00:00"_s), at(u"11:00:00"_s)});
    QVERIFY(RunClockStatsGrouped(params(), kStart, kEnd, u"2024-05-03 09:00:00"_s, state));
    QCOMPARE(figures(), QStringList{u"012 1"_s});
    DBConn().exec(u"Delete From RptAllSum"_s);
    // The reference in onePassEqualsQueryPerColumn() would move the start back to 0 after such a
    // reduction and count 0; the grouped run keeps the figure of 1.
    DBConn().exec(u"Insert Into Center_Orders (SourceId,EmpCode,HandCode,PriceID,ItemNum,WorkSele,OrderID,ModiTime,OperateTime)"
                  " Values (700,'012','A08','P02',-1,1,0,?,?)"_s, {at(u"12:00:00"_s), at(u"12:00:00"_s)});
    QVERIFY(RunClockStatsGrouped(params(), kStart, kEnd, u"2024-05-03 09:00:00"_s, state));
    QCOMPARE(figures(), QStringList{u"012 1"_s});
}

QB_TEST_MAIN(TstClockStatsRun)
#include "tst_clockstatsrun.moc"
