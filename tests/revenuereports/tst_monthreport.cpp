/*
 * Tests the monthly report as a calculation and through the window that shows and prints it.
 * CalcMonthReport stages one row per item in RptAllSum: M0 holds the sum of the period, M1 onwards
 * the business days, and a row with Tno 9999 closes each group with its subtotal. PMode separates
 * the groups, 1 for settled lines by department, 2 for payments, and from 4 on the other receipts
 * by kind. Small helpers insert the source rows, and staged() reads the result back as text.
 */
#include "main/TestMain.h"
#include "support/PrintCheck.h"
#include "support/ServerReplay.h"
#include "support/TestDb.h"
#include "support/WindowTest.h"

#include "core/data/Database.h"
#include "core/data/Globals.h"
#include "core/data/Settings.h"
#include "core/report/GridPrintPreview.h"
#include "core/ui/DataGrid.h"
#include "core/ui/Messages.h"
#include "core/ui/RecordsetModel.h"
#include "revenuereports/MonthReport.h"
#include "revenuereports/RevenueReportsWindows.h"
#include "revenuereports/frmRptRecvMonth.h"

#include <QDateEdit>
#include <QTableView>
#include <QToolButton>
#include <QTemporaryDir>
#include <QtTest>

using namespace Qt::StringLiterals;

// The monthly business report: business days, groups, subtotals and the grid.
class TstMonthReport : public QObject, public WindowTest<frmRptRecvMonth> {
    Q_OBJECT
private Q_SLOTS:
    void initTestCase() { registerRevenueReportsWindows(); }
    void init();
    // Preview hooks refer to locals of the test that set them, so the hook is dropped as soon as
    // the test ends.
    void cleanup()
    {
        setGridPreviewHook({});
        WindowTest::cleanup();
    }
    void check_data();
    void check();
    void workStart_data();
    void workStart();
    void businessDaysAndGroups();
    void equalsTheDayByDayStatements();
    void windowColumnsStylesAndPrint();
    void noSettledLineAndFailures();
    void sumsSideBySidePrintApart();
    void foreignMoneySubtotalledInBase();

private:
    // No department is written, so the report has to find it in Prices through the price code.
    static void line(const QString &price, double money, const QString &when)
    {
        DBConn().exec(u"Insert Into Orders (PriceID,ItemNum,RecvMoney,RecvTime) Values (?,1,?,?)"_s, {price, money, when});
    }
    // The new bill's identity ties the payment to it, and the bill alone carries the time that
    // decides the day. Left_Money is not given.
    static void paid(const QString &code, double money, const QString &when)
    {
        const qint64 id = DBConn().insertIdentity(u"Insert Into Bills (RecvTime) Values (?)"_s, {when});
        DBConn().exec(u"Insert Into Bills_Currency (BillID,PayMentCode,Cy_Money) Values (?,?,?)"_s, {id, code, money});
    }
    // money is the amount in the currency paid, base its worth in the centre's own money. Neither
    // is worked out from the other, so the caller must pass a matching pair, such as 100 and 92 at
    // a rate of 0.92.
    static void paidForeign(const QString &code, double money, double base, const QString &when)
    {
        const qint64 id = DBConn().insertIdentity(u"Insert Into Bills (RecvTime) Values (?)"_s, {when});
        DBConn().exec(u"Insert Into Bills_Currency (BillID,PayMentCode,Cy_Money,Left_Money) Values (?,?,?,?)"_s, {id, code, money, base});
    }
    static void other(const QString &type, const QString &code, double money, const QString &when)
    {
        DBConn().exec(u"Insert Into Other_RecvList (RecvType,PayMentCode,Cy_Money,RecvTime) Values (?,?,?,?)"_s, {type, code, money, when});
    }
    // The last member is the time stamp of the run, fixed so that ModiTime can be compared
    // exactly.
    static MonthReport::Input input(const QString &from, const QString &to)
    {
        return {QDate::fromString(from, u"yyyy-MM-dd"_s), QDate::fromString(to, u"yyyy-MM-dd"_s), u"2024-04-01 09:00:00"_s};
    }
    // As 9999 is above the item numbers used here, ordering by Tno puts each subtotal after its
    // items.
    static QStringList staged(const QString &columns)
    {
        return TestDb::rows(u"Select "_s + columns + u" From RptAllSum Where UserCode='op' Order By PMode,Tno"_s);
    }
};

void TstMonthReport::init()
{
    WindowTest::init(u"op"_s);
    Database &d = DBConn();
    d.exec(u"Insert Into PayMents (PayMentCode,PayMentName) Values ('A','现金'),('D','微信')"_s);
    d.exec(u"Insert Into Prices (PriceID,PriceName,Depart_Name) Values ('P1','足浴','足疗部'),('P2','茶水',NULL),('P3','饮料','餐饮部')"_s);
}

// Both ends count: 1 to 31 January is 31 days and allowed, while 1 February as the end makes 32. A
// single day is a valid period.
void TstMonthReport::check_data()
{
    QTest::addColumn<QString>("from");
    QTest::addColumn<QString>("to");
    QTest::addColumn<QString>("message");
    QTest::newRow("31 days") << u"2016-01-01"_s << u"2016-01-31"_s << QString();
    QTest::newRow("32 days") << u"2016-01-01"_s << u"2016-02-01"_s << u"开始日期与结束日期相差不能超过31天！"_s;
    QTest::newRow("start after end") << u"2016-01-02"_s << u"2016-01-01"_s << u"开始日期不能大于结束日期！"_s;
    QTest::newRow("one day") << u"2016-01-01"_s << u"2016-01-01"_s << QString();
}

void TstMonthReport::check()
{
    QFETCH(QString, from);
    QFETCH(QString, to);
    QFETCH(QString, message);
    const auto r = MonthReport::check(input(from, to));
    // A valid input gives no value, which is turned into an empty message so that one column
    // serves both outcomes.
    QCOMPARE(r ? r->message : QString(), message);
}

// A setting that cannot be read as a time of day falls back to 08:00:00. Tests that set no work
// start therefore count their days from 08:00.
void TstMonthReport::workStart_data()
{
    QTest::addColumn<QString>("setting");
    QTest::addColumn<QString>("used");
    QTest::newRow("06:30:00") << u"06:30:00"_s << u"06:30:00"_s;
    QTest::newRow("6点") << u"6点"_s << u"08:00:00"_s;
    QTest::newRow("empty") << QString() << u"08:00:00"_s;
}

void TstMonthReport::workStart()
{
    QFETCH(QString, setting);
    QTEST(MonthReport::workStart(setting), "used");
}

// A business day runs from one work start up to the next. With 06:30:00, a line of 06:29:59 on 2
// March still belongs to day 1, and one a second later to day 2.
void TstMonthReport::businessDaysAndGroups()
{
    GetSysSetup(u"WorkTime"_s, u"WorkStart"_s, u"06:30:00"_s, QString());
    line(u"P1"_s, 10, u"2024-03-02 06:29:59"_s);   // day 1
    line(u"P1"_s, 20, u"2024-03-02 06:30:00"_s);   // day 2
    line(u"P2"_s, 5, u"2024-03-01 12:00:00"_s);    // no department
    line(u"P9"_s, 7, u"2024-03-03 12:00:00"_s);    // no Prices row
    line(u"P3"_s, 0, u"2024-03-01 12:00:00"_s);    // zero: no row
    paid(u"A"_s, 30, u"2024-03-01 12:00:00"_s);
    // X has no entry in PayMents, so its row is named by the code.
    paid(u"X"_s, 9, u"2024-03-02 12:00:00"_s);
    other(u"租柜"_s, u"A"_s, 4, u"2024-03-01 12:00:00"_s);
    other(u"贵宾卡充值"_s, u"D"_s, 100, u"2024-03-03 12:00:00"_s);   // first met on day 3
    other(u"租柜"_s, u"D"_s, -4, u"2024-03-03 13:00:00"_s);
    // This brings the cash sum of 租柜 to 4 - 4 = 0, yet the row stays because its days have
    // amounts. The zero line of P3, with no amount on any day, gets no row.
    other(u"租柜"_s, u"A"_s, -4, u"2024-03-03 13:00:00"_s);
    const MonthReport::Result r = MonthReport::CalcMonthReport(input(u"2024-03-01"_s, u"2024-03-03"_s));
    QVERIFY(r.message.isEmpty());
    // The 12 under 无部门 are 5 from P2 and 7 from P9, and with 足疗部 the subtotal is 12 + 30 = 42.
    // Other receipts are numbered by the day they first occur: 租柜 on day 1 gets 4, 贵宾卡充值 on day 3
    // gets 5. M4 is null because the period has three days.
    QCOMPARE(staged(u"PMode,Tno,Group_Name,ItemName,M0,M1,M2,M3,M4"_s),
             (QStringList{
                 u"1 0 消费项目 无部门 12 5 null 7 null"_s,
                 u"1 1 消费项目 足疗部 30 10 20 null null"_s,
                 u"1 9999 消费项目 消费项目 小计： 42 15 20 7 null"_s,
                 u"2 0 收款 现金 30 30 null null null"_s,
                 u"2 1 收款 X 9 null 9 null null"_s,
                 u"2 9999 收款 收款 小计： 39 30 9 null null"_s,
                 u"4 0 租柜 现金 0 4 null -4 null"_s,
                 u"4 1 租柜 微信 -4 null null -4 null"_s,
                 u"4 9999 租柜 租柜 小计： -4 4 null -8 null"_s,
                 u"5 0 贵宾卡充值 微信 100 null null 100 null"_s,
                 u"5 9999 贵宾卡充值 贵宾卡充值 小计： 100 null null 100 null"_s,
             }));
    QCOMPARE(TestDb::rows(u"Select Distinct ModiTime From RptAllSum"_s), QStringList{u"2024-04-01 09:00:00"_s});
    // every line's item in the catalogue: the departments' days read item by item, the same days
    DBConn().exec(u"Delete From Orders Where PriceID='P9'"_s);
    // Logging covers this one run and is switched off before the check, as a failing QVERIFY2
    // leaves the method at once and would skip anything after it.
    Database::setStatementLog(true);
    MonthReport::CalcMonthReport(input(u"2024-03-01"_s, u"2024-03-03"_s));
    const QStringList misread = ServerReplay().judgeAll(Database::loggedStatements());
    Database::setStatementLog(false);
    QVERIFY2(misread.isEmpty(), qPrintable(misread.join(u'\n')));   // the day table's days reach SQL Server as datetimes
    QCOMPARE(staged(u"PMode,Tno,Group_Name,ItemName,M0,M1,M2,M3,M4"_s).mid(0, 3),
             (QStringList{u"1 0 消费项目 无部门 5 5 null null null"_s, u"1 1 消费项目 足疗部 30 10 20 null null"_s,
                          u"1 9999 消费项目 消费项目 小计： 35 15 20 null null"_s}));
    // a line of an item gone from the catalogue counts under the department it is booked to
    DBConn().exec(u"Insert Into Orders (PriceID,ItemNum,RecvMoney,RecvTime,Depart_Name) Values ('P9',1,7,'2024-03-03 12:00:00','餐饮部')"_s);
    MonthReport::CalcMonthReport(input(u"2024-03-01"_s, u"2024-03-03"_s));
    // The 7 now stands under the line's own department although P9 is still not in Prices. The new
    // row comes first, so the item numbers behind it move up by one; the subtotal is 42 again.
    QCOMPARE(staged(u"PMode,Tno,Group_Name,ItemName,M0,M1,M2,M3,M4"_s).mid(0, 4),
             (QStringList{u"1 0 消费项目 餐饮部 7 null null 7 null"_s, u"1 1 消费项目 无部门 5 5 null null null"_s,
                          u"1 2 消费项目 足疗部 30 10 20 null null"_s, u"1 9999 消费项目 消费项目 小计： 42 15 20 7 null"_s}));
}

// Holds the report against a second, simpler way to the same figures: for each day, three plain
// grouped sums over the source tables must give the values of that day's column.
void TstMonthReport::equalsTheDayByDayStatements()
{
    // lines and payments spread over the hours around the day's start, on four days
    const QStringList prices{u"P1"_s, u"P2"_s, u"P3"_s};
    const QStringList codes{u"A"_s, u"D"_s};
    for (int k = 0; k < 60; ++k) {
        // Steps of 5417 seconds, about an hour and a half, lead from 05:00 on 1 March to 21:46 on
        // 4 March. The first two entries, at 05:00 and 06:30, lie before the first work start and
        // must not be counted.
        const QString when = QDateTime(QDate(2024, 3, 1), QTime(5, 0)).addSecs(qint64(k) * 5417).toString(u"yyyy-MM-dd HH:mm:ss"_s);
        // Every amount is at least 1, so no sum can cancel to zero and be missing from one side
        // only.
        line(prices.at(k % 3), 1 + k % 7, when);
        paid(codes.at(k % 2), 2 + k % 5, when);
        other(k % 4 ? u"租柜"_s : u"押金"_s, codes.at(k % 2), 1 + k % 3, when);
    }
    const MonthReport::Input in = input(u"2024-03-01"_s, u"2024-03-04"_s);
    MonthReport::CalcMonthReport(in);
    Database &db = DBConn();
    for (int b = 1; b <= 4; ++b) {
        // The range is half open, so an entry at exactly 08:00:00 would belong to the day that
        // begins then and to no other.
        const QString s = in.start.addDays(b - 1).toString(u"yyyy-MM-dd"_s) + u" 08:00:00"_s;
        const QString e = in.start.addDays(b).toString(u"yyyy-MM-dd"_s) + u" 08:00:00"_s;
        QStringList expected =
            TestDb::rows(u"Select Sum(Orders.RecvMoney) From Orders Inner Join Prices On Orders.PriceId=Prices.PriceID"
                         " Where Orders.RecvTime>=? And Orders.RecvTime<? Group By Prices.Depart_Name"_s,
                         {s, e})
            + TestDb::rows(u"Select Sum(Bills_Currency.Cy_Money) From Bills Inner Join Bills_Currency On Bills.BillId=Bills_Currency.BillID"
                           " Where Bills.RecvTime>=? And Bills.RecvTime<? Group By Bills_Currency.PayMentCode"_s,
                           {s, e})
            + TestDb::rows(u"Select Sum(Cy_Money) From Other_RecvList Where RecvTime>=? And RecvTime<?"
                           " Group By RecvType,PayMentCode"_s,
                           {s, e});
        QStringList got;
        // Subtotals are left out because the plain sums have none. Empty cells are too, since a
        // group without entries on a day gives no row there.
        Recordset r = db.query(u"Select M%1 From RptAllSum Where UserCode='op' And Tno<>9999 And M%1 Is Not Null"
                               " Order By PMode,Tno"_s.arg(b));
        for (r.moveFirst(); !r.eof(); r.moveNext())
            got << r.value(0).toString();
        // The two sides list their groups in different orders, so the sorted values are compared.
        // Which group a value belongs to is not checked here.
        got.sort();
        expected.sort();
        QCOMPARE(got, expected);
    }
}

void TstMonthReport::windowColumnsStylesAndPrint()
{
    line(u"P1"_s, 136943.9561, u"2024-03-02 12:00:00"_s);
    QVERIFY(open());
    QVERIFY(!w->toolButton(u"Print"_s)->isEnabled());
    QCOMPARE(w->toolButton(u"Sum"_s)->toolTip(), u"按照指定条件查找开单情况"_s);
    w->picker(0)->setDate(QDate(2024, 2, 20));
    w->picker(1)->setDate(QDate(2024, 3, 19));
    QTest::mouseClick(w->toolButton(u"Sum"_s), Qt::LeftButton);
    QVERIFY2(Messages::shown().isEmpty(), qPrintable(Messages::lastText()));
    QTableView *v = w->grid()->view();
    QStringList captions;
    for (int c = 0; c < v->model()->columnCount(); ++c)
        if (!v->isColumnHidden(c))
            captions << v->model()->headerData(c, Qt::Horizontal).toString();
    // Item and total, then ten days of February and nineteen of March.
    QCOMPARE(captions.size(), 2 + 29);
    QCOMPARE(captions.mid(0, 3), (QStringList{u"项目"_s, u"合计"_s, u"02-20"_s}));
    // The days begin at index 2 with 20 February, which puts the leap day at 2 + 9 = 11.
    QCOMPARE(captions.mid(11, 2), (QStringList{u"02-29"_s, u"03-01"_s}));
    QCOMPARE(captions.last(), u"03-19"_s);
    QCOMPARE(w->grid()->rowCount(), 2);
    QCOMPARE(w->grid()->valueAt(1, u"项目"_s).toString(), u"消费项目 小计："_s);
    // Row 1 is the subtotal and has this background; row 0 must have another or none.
    QCOMPARE(v->model()->index(1, 1).data(Qt::BackgroundRole).value<QBrush>().color(), QColor(255, 192, 192));
    QVERIFY(!v->model()->index(0, 1).data(Qt::BackgroundRole).value<QBrush>().color().isValid()
            || v->model()->index(0, 1).data(Qt::BackgroundRole).value<QBrush>().color() != QColor(255, 192, 192));
    QVERIFY(w->grid()->valueAt(0, u"M2"_s).isNull());   // a day without amount is empty
    // amounts with two decimals, as printed; the rows keep what was summed
    QCOMPARE(v->model()->index(0, w->grid()->columnIndex(u"合计"_s)).data().toString(), u"136943.96"_s);
    QCOMPARE(v->model()->index(0, w->grid()->columnIndex(u"03-02"_s)).data().toString(), u"136943.96"_s);
    QCOMPARE(w->grid()->valueAt(0, u"合计"_s).toDouble(), 136943.9561);
    QVERIFY(w->toolButton(u"Print"_s)->isEnabled());
    QVERIFY(w->toolButton(u"ExportFile"_s)->isEnabled());
    GridPrintSettings printed;
    setGridPreviewHook([&](const QList<PrintPage> &, const GridPrintSettings &s) { printed = s; });
    // the days' columns name no year: the header says the period shown, a later choice changes nothing
    w->picker(1)->setDate(QDate(2024, 3, 10));
    QTest::mouseClick(w->toolButton(u"Print"_s), Qt::LeftButton);
    QCOMPARE(printed.header, u"营业情况月报表\\t\\t2024-02-20 至 2024-03-19"_s);
    QCOMPARE(printed.footer, u"\\tPage: \\p"_s);
    // printed as every print is: the title bold over the middle, the period under it, the pages in one form
    GridPrint print;
    setGridPrintHook([&](const QTableView *, const GridPrint &p) { print = p; });
    QTest::mouseClick(w->toolButton(u"Print"_s), Qt::LeftButton);
    // The hook writes to the local print, so it is removed before a failing check can leave the
    // method.
    setGridPrintHook({});
    QVERIFY(!print.pages.isEmpty());
    const QList<PrintText> &first = print.pages.first().texts;
    QCOMPARE(first.at(0).text, u"营业情况月报表"_s);
    QVERIFY(first.at(0).font.bold() && !first.at(0).font.italic() && (first.at(0).align & Qt::AlignHCenter));
    QCOMPARE(first.at(1).text, u"2024-02-20 至 2024-03-19"_s);
    QCOMPARE(first.last().text, u"第 1 页 共 %1 页"_s.arg(print.pages.size()));
}

void TstMonthReport::noSettledLineAndFailures()
{
    other(u"租柜"_s, u"A"_s, 4, u"2024-03-01 12:00:00"_s);
    line(u"P1"_s, 10, u"2024-02-02 12:00:00"_s);
    QVERIFY(open());
    w->picker(0)->setDate(QDate(2024, 2, 1));
    w->picker(1)->setDate(QDate(2024, 2, 29));
    QTest::mouseClick(w->toolButton(u"Sum"_s), Qt::LeftButton);
    QCOMPARE(w->grid()->rowCount(), 2);
    const QStringList before = staged(u"ID"_s);

    // a failing statement keeps the previous rows and the grid
    DBConn().exec(u"Drop Table Other_RecvList"_s);
    // The failed run leaves the February figures in the table and on screen, but Print must be
    // disabled.
    QTest::mouseClick(w->toolButton(u"Sum"_s), Qt::LeftButton);
    QVERIFY(Messages::lastText().startsWith(u"统计时出错，原因：\n"_s));
    QCOMPARE(staged(u"ID"_s), before);
    QCOMPARE(w->grid()->rowCount(), 2);
    QVERIFY(!w->toolButton(u"Print"_s)->isEnabled());

    // other receipts but no settled line: the rows are cleared first
    DBConn().exec(u"Create Table Other_RecvList (ID integer primary key, RecvType varchar(30), PayMentCode varchar(8),"
                  " Cy_Money real, Left_Money real, RecvTime datetime)"_s);
    // The one settled line is of 2 February, so this period has none. Unlike the failure above,
    // this outcome removes the earlier rows, and the table does not keep figures of another
    // period.
    w->picker(0)->setDate(QDate(2024, 3, 1));
    w->picker(1)->setDate(QDate(2024, 3, 2));
    QTest::mouseClick(w->toolButton(u"Sum"_s), Qt::LeftButton);
    QCOMPARE(Messages::lastText(), u"此时间段内没有数据！"_s);
    QVERIFY(staged(u"ID"_s).isEmpty());
}

// a busy month's sums, eight figures with four decimals on every one of 31 days: printed with two
// decimals, each whole and apart from the sums beside it
void TstMonthReport::sumsSideBySidePrintApart()
{
    // The two payments add up to the settled line, 3672093.3682 + 4504673.1619 = 8176766.5301,
    // with d added to each payment and 2d to the line. Every day column is thus filled with wide
    // figures in all rows.
    for (int d = 1; d <= 31; ++d) {
        const QString day = u"2024-03-%1 12:00:00"_s.arg(d, 2, 10, QChar(u'0'));
        paid(u"A"_s, 3672093.3682 + d, day);
        paid(u"D"_s, 4504673.1619 + d, day);
        line(u"P1"_s, 8176766.5301 + 2 * d, day);
    }
    QVERIFY(open());
    w->picker(0)->setDate(QDate(2024, 3, 1));
    w->picker(1)->setDate(QDate(2024, 3, 31));
    QTest::mouseClick(w->toolButton(u"Sum"_s), Qt::LeftButton);
    // The preview only tells which settings the window asks for. The pages are then built from
    // them with gridPrint, printed to a temporary file and searched for faults.
    GridPrintSettings asked;
    setGridPreviewHook([&](const QList<PrintPage> &, const GridPrintSettings &s) { asked = s; });
    QTest::mouseClick(w->toolButton(u"Print"_s), Qt::LeftButton);
    const GridPrint print = gridPrint(w->grid()->view(), asked);
    QTemporaryDir dir;
    const QStringList faults = PrintCheck::faults(PrintCheck::print(print.pages, print.layout(), dir.filePath(u"m.pdf"_s)),
                                                  print.layout());
    QVERIFY2(faults.isEmpty(), qPrintable(faults.join(u'\n')));
    QStringList texts;
    for (const PrintPage &p : print.pages)
        for (const PrintText &t : p.texts)
            texts << t.text;
    // These are the line on day 1 (8176766.5301 + 2), on day 31 (+ 62), its total (31 x
    // 8176766.5301 + 992) and the first payment of day 1, all rounded to two decimals.
    for (const QString &sum : {u"8176768.53"_s, u"8176828.53"_s, u"253480754.43"_s, u"3672094.37"_s})
        QVERIFY2(texts.contains(sum), qPrintable(sum));
    QVERIFY(!texts.contains(u"8176768.5301"_s));
}

// a payment in a foreign currency keeps its own amount on its row; the subtotal adds every row in the
// centre's own money and says so, a group all in that money keeps its plain subtotal
void TstMonthReport::foreignMoneySubtotalledInBase()
{
    // The base amounts below follow this rate: 100 gives 92, 50 gives 46 and 10 gives 9.2.
    DBConn().exec(u"Insert Into PayMents (PayMentCode,PayMentName,ExchangeRate) Values ('F','港币',0.92)"_s);
    line(u"P1"_s, 200, u"2024-03-01 12:00:00"_s);
    paid(u"A"_s, 30, u"2024-03-01 12:00:00"_s);
    paidForeign(u"F"_s, 100, 92, u"2024-03-01 13:00:00"_s);
    paidForeign(u"F"_s, 50, 46, u"2024-03-02 13:00:00"_s);
    DBConn().exec(u"Insert Into Other_RecvList (RecvType,PayMentCode,Cy_Money,Left_Money,RecvTime) Values (?,?,?,?,?)"_s,
                  {u"贵宾卡充值"_s, u"F"_s, 10, 9.2, u"2024-03-02 12:00:00"_s});
    other(u"租柜"_s, u"A"_s, 4, u"2024-03-01 12:00:00"_s);
    QVERIFY(MonthReport::CalcMonthReport(input(u"2024-03-01"_s, u"2024-03-02"_s)).message.isEmpty());
    // The row of 港币 shows 150 in its own currency, but the subtotal is 30 + 92 + 46 = 168, not
    // 180. The cash payment counts in full although it gives no Left_Money. Only groups with
    // foreign money get the longer caption, even when, as in the last group, the subtotal covers a
    // single row: 10 there becomes 9.2.
    QCOMPARE(staged(u"PMode,Tno,ItemName,M0,M1,M2"_s),
             (QStringList{
                 u"1 0 足疗部 200 200 null"_s,
                 u"1 9999 消费项目 小计： 200 200 null"_s,
                 u"2 0 现金 30 30 null"_s,
                 u"2 1 港币 150 100 50"_s,
                 u"2 9999 收款 小计(折本位币)： 168 122 46"_s,
                 u"4 0 现金 4 4 null"_s,
                 u"4 9999 租柜 小计： 4 4 null"_s,
                 u"5 0 港币 10 null 10"_s,
                 u"5 9999 贵宾卡充值 小计(折本位币)： 9.2 null 9.2"_s,
             }));
}

QB_TEST_MAIN(TstMonthReport)
#include "tst_monthreport.moc"
