#include "main/TestMain.h"
#include "support/PlanCheck.h"
#include "support/ServerReplay.h"
#include "support/TestDb.h"
#include "support/WindowTest.h"

#include "core/data/Database.h"
#include "core/data/Globals.h"
#include "core/report/ReportEngine.h"
#include "core/ui/DataGrid.h"
#include "core/ui/Messages.h"
#include "revenuereports/BusinessSummary.h"
#include "revenuereports/RevenueReportsWindows.h"
#include "revenuereports/frmRptEmpSum.h"

#include <QCheckBox>
#include <QDateTimeEdit>
#include <QPushButton>
#include <QtTest>

using namespace Qt::StringLiterals;

// The brief business summary: its windows, sections, row rules and the window around them.
class TstBusinessSummary : public QObject, public WindowTest<frmRptEmpSum> {
    Q_OBJECT
private Q_SLOTS:
    void initTestCase()
    {
        registerRevenueReportsWindows();
        TestDb::useSourceReports();
    }
    void init();
    void cleanup()
    {
        ReportEngine::setPreviewHook({});
        WindowTest::cleanup();
    }
    void windows();
    void guestsArePairsOfCheckoutAndTag();
    void zeroAmountItems();
    void itemsOutsideTheCatalogue();
    void guestsOfCheckoutsReadWithoutSorting();
    void receiptsAndTheirTotals();
    void windowRunQueryAndPrint();
    void refusalsAndFailures();

private:
    static BusinessSummary::Input input()
    {
        BusinessSummary::Input in;
        in.start = u"2024-02-29 08:00:00"_s;
        in.end = u"2024-03-01 07:59:59"_s;
        in.stamp = u"2024-03-01 09:00:00"_s;
        return in;
    }
    static void line(int bill, const QString &hand, const QString &price, double qty, double due, double recv,
                     const QString &when = u"2024-02-29 12:00:00"_s)
    {
        DBConn().exec(u"Insert Into Orders (BillID,HandCode,PriceID,ItemNum,ShouldMoney,RecvMoney,RecvTime) Values (?,?,?,?,?,?,?)"_s,
                      {bill, hand, price, qty, due, recv, when});
    }
    static void paid(int bill, const QVariant &code, double money, const QString &when = u"2024-02-29 12:00:00"_s)
    {
        DBConn().exec(u"Insert Into Bills (BillID,RecvTime) Values (?,?)"_s, {bill, when});
        DBConn().exec(u"Insert Into Bills_Currency (BillID,PayMentCode,Cy_Money) Values (?,?,?)"_s, {bill, code, money});
    }
    static QStringList staged(const QString &columns, int pmode)
    {
        return TestDb::rows(u"Select "_s + columns + u" From RptAllSum Where UserCode='op' And BillCode='BillSumRecv' And PMode=?"
                                                     " Order By Depart_Name,PriceID,PayMentCode"_s,
                            {pmode});
    }
};

void TstBusinessSummary::init()
{
    WindowTest::init(u"op"_s);
    g().LoginUserName = u"操作员"_s;
    Database &d = DBConn();
    d.exec(u"Insert Into PayMents (PayMentCode,PayMentName,PayMentType) Values ('A','现金',0),('B','抵扣券',1)"_s);
    d.exec(u"Insert Into Prices (PriceID,PriceName,Depart_Name) Values ('P1','足浴','足疗部'),('P2','茶水','餐饮部')"_s);
}

void TstBusinessSummary::windows()
{
    const auto w = BusinessSummary::windowsOf(input());
    QCOMPARE(w.month, u"2024-02-01 08:00:00"_s);
    QCOMPARE(w.year, u"2024-01-01 08:00:00"_s);
    QCOMPARE(w.end, u"2024-03-01 07:59:59"_s);
    QCOMPARE(w.keys, w.period);
    line(1, u"B1"_s, u"P1"_s, 1, 100, 100);
    line(2, u"B1"_s, u"P2"_s, 2, 10, 10, u"2024-01-05 12:00:00"_s);
    QVERIFY(BusinessSummary::run(input()) > 0);
    QCOMPARE(TestDb::rows(u"Select Distinct ItemName From RptAllSum"_s), QStringList{u"2024-02-29 08:00:00 至 2024-03-01 07:59:59"_s});
    QCOMPARE(staged(u"PriceID,PriceName,Depart_Name,M1,M2,M3,M5,M9,M11,ModiTime"_s, 0),
             QStringList{u"P1 足浴 足疗部 1 100 100 1 1 100 2024-03-01 09:00:00"_s});
    // keys of the year: the item sold in January is listed with zero period figures
    BusinessSummary::Input year = input();
    year.periodKeysOnly = false;
    BusinessSummary::run(year);
    QCOMPARE(staged(u"PriceID,M1,M5,M9,M10"_s, 0), (QStringList{u"P2 0 0 2 10"_s, u"P1 1 1 1 100"_s}));
}

void TstBusinessSummary::guestsArePairsOfCheckoutAndTag()
{
    Database &d = DBConn();
    d.exec(u"Insert Into HandTypes (HandType,TypeName) Values ('1','VIP'),('2','散客')"_s);
    d.exec(u"Insert Into HandKeys (HandCode,HandType) Values ('B7','1'),('C3','1'),('C3','2')"_s);
    line(1, u"B7"_s, u"P1"_s, 1, 100, 100);
    line(1, u"B7"_s, u"P2"_s, 1, 10, 10);
    line(2, u"B7"_s, u"P1"_s, 1, 100, 100);
    line(3, u"B7"_s, u"P1"_s, 0, 0, 0);
    line(4, u"X9"_s, u"P1"_s, 1, 100, 100);   // a tag without HandKeys row: the empty type
    line(5, QString(), u"P1"_s, 1, 100, 100);   // no tag: no guest
    line(6, u"C3"_s, u"P1"_s, 1, 100, 100);   // a tag of two types: a guest of each
    line(7, u"  "_s, u"P1"_s, 1, 100, 100);   // blank tags: no guest
    line(8, u"\u3000"_s, u"P1"_s, 1, 100, 100);
    BusinessSummary::run(input());
    QCOMPARE(staged(u"Depart_Name,M26,M27,M28,M1"_s, 1),
             (QStringList{u" 1 1 1 null"_s, u"VIP 3 3 3 null"_s, u"散客 1 1 1 null"_s}));
}

void TstBusinessSummary::zeroAmountItems()
{
    line(1, u"B1"_s, u"P1"_s, 3, 0, 0);
    line(2, u"B1"_s, u"P2"_s, 1, 0, 0);
    line(3, u"B1"_s, u"P2"_s, 1, 5, 5, u"2024-01-05 12:00:00"_s);
    line(4, u"B1"_s, u"P3"_s, -1, -10, -10);   // never listed: no positive quantity
    BusinessSummary::Input in = input();
    in.zeroAmountItems = false;
    BusinessSummary::run(in);
    QCOMPARE(staged(u"PriceID,PriceName,M1,M2,M10"_s, 0), QStringList{u"P2 茶水 1 0 5"_s});
    in.zeroAmountItems = true;
    BusinessSummary::run(in);
    QCOMPARE(staged(u"PriceID"_s, 0), (QStringList{u"P2"_s, u"P1"_s}));
}

// lines of codes the catalogue lacks (or none) are listed by their code (as the lines spell it), named by
// it, under the department the lines are booked to, beside the named ones
void TstBusinessSummary::itemsOutsideTheCatalogue()
{
    line(1, u"B1"_s, u"P1"_s, 1, 100, 100);
    line(2, u"B1"_s, u"X9"_s, 2, 30, 30);
    line(3, u"B1"_s, u"x9 "_s, 1, 10, 10);   // the same code as the database compares
    line(4, u"B1"_s, QString(), 1, 5, 5);
    DBConn().exec(u"Update Orders Set Depart_Name='前厅部'"_s);
    BusinessSummary::run(input());
    QCOMPARE(staged(u"PriceID,PriceName,Depart_Name,M1,M2"_s, 0),
             (QStringList{u"  前厅部 1 5"_s, u"x9  x9  前厅部 3 40"_s, u"P1 足浴 足疗部 1 100"_s}));
}

// with every line's checkout at hand the guests come grouped from the checkouts and the items from
// the item index: the same figures, and no statement sorts the period's lines to group them
void TstBusinessSummary::guestsOfCheckoutsReadWithoutSorting()
{
    Database &d = DBConn();
    d.exec(u"Insert Into HandTypes (HandType,TypeName) Values ('1','VIP'),('2','散客')"_s);
    d.exec(u"Insert Into HandKeys (HandCode,HandType) Values ('B7','1'),('b7 ','1'),('C3','1'),('C3','2')"_s);   // one tag twice
    line(1, u"B7"_s, u"P1"_s, 1, 100, 100);
    line(1, u"b7"_s, u"P2"_s, 1, 10, 10);
    line(2, u"B7"_s, u"P1"_s, 1, 100, 100, u"2024-02-10 12:00:00"_s);   // in the month only
    line(3, u"B7"_s, u"P1"_s, 0, 0, 0);
    line(4, u"X9"_s, u"P1"_s, 1, 100, 100);
    line(5, QString(), u"P1"_s, 1, 100, 100);
    line(6, u"c3"_s, u"P1"_s, 1, 100, 100);   // a tag of two types, spelt otherwise
    line(7, u"  "_s, u"P1"_s, 1, 100, 100);
    line(8, u"\u3000"_s, u"P1"_s, 1, 100, 100);
    for (int bill = 1; bill <= 8; ++bill)
        d.exec(u"Insert Into Bills (BillID,RecvTime) Select BillID,Max(RecvTime) From Orders Where BillID=? Group By BillID"_s, {bill});
    Database::setStatementLog(true);
    BusinessSummary::run(input());
    const PlanCheck::Statements sent = Database::loggedStatements();
    Database::setStatementLog(false);
    QCOMPARE(staged(u"Depart_Name,M26,M27,M28"_s, 1), (QStringList{u" 1 1 1"_s, u"VIP 2 3 3"_s, u"散客 1 1 1"_s}));
    QCOMPARE(staged(u"PriceID,M1,M5"_s, 0), (QStringList{u"P2 1 1"_s, u"P1 6 7"_s}));
    const QStringList sorts = PlanCheck::groupingSorts(d, sent, {u"Orders"_s});
    QVERIFY2(sorts.isEmpty(), qPrintable(sorts.join(u'\n')));
    // the windows' starts compared with the pairs' derived times reach SQL Server as datetimes
    const QStringList misread = ServerReplay().judgeAll(sent);
    QVERIFY2(misread.isEmpty(), qPrintable(misread.join(u'\n')));
}

void TstBusinessSummary::receiptsAndTheirTotals()
{
    paid(1, u"A"_s, 80);
    paid(2, u"B"_s, 15);
    paid(3, QVariant(), 7);   // a null code is a key of its own
    paid(4, u"A"_s, 30, u"2024-02-10 12:00:00"_s);
    DBConn().exec(u"Insert Into Other_RecvList (RecvType,PayMentCode,Cy_Money,RecvTime) Values "
                  "('贵宾卡充值','A',20,'2024-02-29 13:00:00'),('贵宾卡充值',NULL,3,'2024-02-29 13:00:00')"_s);
    BusinessSummary::run(input());
    QCOMPARE(staged(u"Depart_Name,PayMentCode,PayMentName,CurrencyId,M20,M22,M24"_s, 2),
             (QStringList{u"贵宾卡充值    1 3 3 3"_s, u"贵宾卡充值 收入 A 现金 1 20 20 20"_s, u"消费收款    1 7 7 7"_s,
                          u"消费收款 抵扣 B 抵扣券 1 15 15 15"_s, u"消费收款 收入 A 现金 1 80 110 110"_s}));
    QCOMPARE(staged(u"Depart_Name,PayMentCode,PayMentName,M20,M22,M24"_s, 3),
             (QStringList{u"以上所有收款汇总   10 10 10"_s, u"以上所有收款汇总 A 现金 100 130 130"_s,
                          u"以上所有收款汇总 B 抵扣券 15 15 15"_s}));
    // one group only: no totals
    BusinessSummary::Input in = input();
    in.otherReceipts = false;
    DBConn().exec(u"Delete From Bills_Currency Where PayMentCode<>'A' Or PayMentCode Is Null"_s);
    BusinessSummary::run(in);
    QVERIFY(staged(u"ID"_s, 3).isEmpty());
    QCOMPARE(staged(u"PayMentCode"_s, 2).size(), 1);
}

void TstBusinessSummary::windowRunQueryAndPrint()
{
    line(1, u"B1"_s, u"P1"_s, 1, 100, 100);
    QVERIFY(open());
    QVERIFY(!w->printButton()->isEnabled());
    QVERIFY(w->zeroAmountBox()->isEnabled());
    w->zeroAmountBox()->setChecked(false);
    w->periodKeysBox()->click();
    QVERIFY(w->zeroAmountBox()->isChecked());
    QVERIFY(!w->zeroAmountBox()->isEnabled());
    w->periodKeysBox()->click();
    QVERIFY(w->zeroAmountBox()->isEnabled());
    QVERIFY(w->zeroAmountBox()->isChecked());

    w->picker(0)->setDateTime(QDateTime::fromString(input().start, u"yyyy-MM-dd HH:mm:ss"_s));
    w->picker(1)->setDateTime(QDateTime::fromString(input().end, u"yyyy-MM-dd HH:mm:ss"_s));
    QTest::mouseClick(w->recalcButton(), Qt::LeftButton);
    QVERIFY(Messages::shown().isEmpty());
    QCOMPARE(w->grid()->rowCount(), 2);   // the item and the guests of the tag without a type
    QVERIFY(w->printButton()->isEnabled());
    QString selection, text;
    ReportEngine::setPreviewHook([&](const ReportEngine &r) {
        selection = r.selectionFormula();
        text = r.text();
    });
    QTest::mouseClick(w->printButton(), Qt::LeftButton);
    QCOMPARE(selection, u"{RptAllSum.UserCode}='op' And {RptAllSum.BillCode}='BillSumRecv'"_s);
    QVERIFY2(text.contains(u"2024-02-29 08:00:00 至 2024-03-01 07:59:59"_s), qPrintable(text));

    // a period without activity clears the previous result
    w->picker(0)->setDateTime(QDateTime::fromString(u"2023-02-01 08:00:00"_s, u"yyyy-MM-dd HH:mm:ss"_s));
    w->picker(1)->setDateTime(QDateTime::fromString(u"2023-02-02 07:59:59"_s, u"yyyy-MM-dd HH:mm:ss"_s));
    QTest::mouseClick(w->recalcButton(), Qt::LeftButton);
    QCOMPARE(Messages::lastText(), u"未有找到该时间段内的数据"_s);
    QCOMPARE(w->grid()->rowCount(), 0);
    QVERIFY(!w->printButton()->isEnabled());
}

void TstBusinessSummary::refusalsAndFailures()
{
    WindowTest::init(u"other"_s);   // an operator without rows
    line(1, u"B1"_s, u"P1"_s, 1, 100, 100);
    QVERIFY(open());
    QTest::mouseClick(w->queryButton(), Qt::LeftButton);
    QCOMPARE(w->grid()->rowCount(), 0);
    QVERIFY(!w->printButton()->isEnabled());
    QVERIFY(Messages::shown().isEmpty());

    g().LoginUserCode = u"op"_s;
    BusinessSummary::run(input());
    const QStringList mine = TestDb::rows(u"Select ID From RptAllSum"_s);
    w->picker(0)->setDateTime(QDateTime::fromString(input().end, u"yyyy-MM-dd HH:mm:ss"_s));
    w->picker(1)->setDateTime(QDateTime::fromString(input().start, u"yyyy-MM-dd HH:mm:ss"_s));
    QTest::mouseClick(w->recalcButton(), Qt::LeftButton);
    QCOMPARE(Messages::lastText(), u"开始日期不能大于结束日期！"_s);
    QCOMPARE(TestDb::rows(u"Select ID From RptAllSum"_s), mine);
    // an equal end is accepted; a failing statement keeps the previous rows
    w->picker(1)->setDateTime(w->picker(0)->dateTime());
    DBConn().exec(u"Drop Table Other_RecvList"_s);
    QTest::mouseClick(w->recalcButton(), Qt::LeftButton);
    QVERIFY(Messages::lastText().startsWith(u"统计时出错，原因：\n"_s));
    QCOMPARE(TestDb::rows(u"Select ID From RptAllSum"_s), mine);
    QVERIFY(w->recalcButton()->isEnabled());
}

QB_TEST_MAIN(TstBusinessSummary)
#include "tst_businesssummary.moc"
