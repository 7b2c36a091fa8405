/*
 * Checks the cashier settlement calculation directly against a test database. init() seeds the
 * shared bill, payments and users; a test adds rows, builds an Input, lets CalcCashierSettlement
 * stage its result in LoginUserRecv and compares those rows as text. Sections are numbered: 1 for
 * bills, 98 for commission paid out, 99 for totals, 100 for card gains, and from 2 up for other
 * receipts. Changing a seeded amount moves the expected totals of several tests.
 */
#include "main/TestMain.h"
#include "support/TestDb.h"
#include "support/WindowTest.h"

#include "core/data/Database.h"
#include "core/data/Globals.h"
#include "core/data/ProgressReport.h"
#include "revenuereports/CashierSettlement.h"

#include <QtTest>

using namespace Qt::StringLiterals;
using namespace CashierSettlement;

namespace {
// Logs the position reached, not the size of each advance, so {1, 3, 4, 5} stands for steps of 1,
// 2, 1 and 1.
struct StepLog : ProgressReport {
    QList<int> values;
    int at = 0;
    void begin(int total) override { QCOMPARE(total, 5); at = 0; }
    void step(int steps) override { values << (at += steps); }
    void end() override {}
};
}

// The settlement run: its sections, numbers, labels, totals and gains.
class TstCashierSettlement : public QObject, public WindowTest<> {
    Q_OBJECT
private Q_SLOTS:
    void init();
    void cleanup() { WindowTest::cleanup(); }
    void combinedRunOfOneCashier();
    void labelsAndRunsPerCashier();
    void zeroCommissionPaymentsStillTotal();
    void zeroOtherReceiptFindsNothing();
    void gainsCountEachLedgerRowOnce();
    void cardGroupsAndKindNumbers();

private:
    // All three cashiers are listed whatever is ticked. Rows a test adds must fall between 08:00
    // and 20:00 to be counted.
    static Input input(const QStringList &ticked = {u"001"_s})
    {
        Input in;
        in.start = u"2024-05-01 08:00:00"_s;
        in.end = u"2024-05-01 20:00:00"_s;
        for (const QString &c : {u"001"_s, u"002"_s, u"003"_s})
            in.cashiers << Cashier{c, ticked.contains(c)};
        return in;
    }
    // The transaction is committed even when nothing was found, so staged() reads exactly what the
    // run left behind.
    static bool run(const Input &in, const QString &code = QString(), ProgressReport *p = nullptr)
    {
        Transaction tx;
        const bool found = CalcCashierSettlement(in, code, p);
        tx.commit();
        return found;
    }
    // Sorting by Remark first keeps the rows of differently labelled runs apart.
    static QStringList staged()
    {
        return TestDb::rows(u"Select GroupSort,GroupName,MainItemType,MainItemCode,MainItem,Item_RecvMoney,Standard_Money,"
                            "RecordSort,Remark From LoginUserRecv Where UserCode='op' Order By Remark,RecordSort"_s);
    }
};

void TstCashierSettlement::init()
{
    WindowTest::init(u"op"_s);
    g().LoginUserName = u"操作员"_s;
    Database &d = DBConn();
    // The payment type picks the block: 0 is staged as 收入项, 1 as 抵扣项.
    d.exec(u"Insert Into PayMents (PayMentCode,PayMentName,PayMentType) Values ('A','现金',0),('B','抵扣券',1)"_s);
    d.exec(u"Insert Into Users (UserCode,ChineseName,RoleID) Values ('001','甲',1),('002','乙',1),('003',NULL,1)"_s);
    d.exec(u"Insert Into Bills (BillID,RecvUser,RecvTime) Values (1,'001','2024-05-01 10:00:00')"_s);
    d.exec(u"Insert Into Bills_Currency (BillID,PayMentCode,Cy_Money,Left_Money) Values (1,'A',300,0),(1,'B',50,0)"_s);
    // Commission is money paid out, so it enters the settlement as -100.
    d.exec(u"Insert Into Group_TC_PayMoney (Pay_Money,PayMentCode,ModiTime,UserCode) Values (100,'A','2024-05-01 11:00:00','001')"_s);
}

void TstCashierSettlement::combinedRunOfOneCashier()
{
    StepLog steps;
    QVERIFY(run(input(), QString(), &steps));
    QCOMPARE(steps.values, (QList<int>{1, 3, 4, 5}));
    // RecordSort counts on through all sections. The cash total is 300 - 100 = 200, while
    // Standard_Money carries the commission as a positive 100 into section 99.
    QCOMPARE(staged(), (QStringList{
                           u"1 消费项目收款 收入项 A 现金 300 0 0 001(甲)"_s,
                           u"1 消费项目收款 抵扣项 B 抵扣券 50 0 1 001(甲)"_s,
                           u"98 团体提成付款 收入项 A 现金 -100 100 2 001(甲)"_s,
                           u"99 以上各项汇总 收入项 A 现金 200 100 3 001(甲)"_s,
                           u"99 以上各项汇总 抵扣项 B 抵扣券 50 0 4 001(甲)"_s,
                       }));
    QCOMPARE(TestDb::rows(u"Select Distinct UserName,StartDate,EndDate From LoginUserRecv"_s),
             QStringList{u"操作员 2024-05-01 08:00:00 2024-05-01 20:00:00"_s});
}

// One run over several cashiers gives a single label and 300 + 40 = 340 in cash. Run one by one,
// each cashier has a label of their own and RecordSort starts at 0 again.
void TstCashierSettlement::labelsAndRunsPerCashier()
{
    DBConn().exec(u"Insert Into Bills (BillID,RecvUser,RecvTime) Values (2,'002','2024-05-01 12:00:00')"_s);
    DBConn().exec(u"Insert Into Bills_Currency (BillID,PayMentCode,Cy_Money,Left_Money) Values (2,'A',40,0)"_s);
    const Input all = input({u"001"_s, u"002"_s, u"003"_s});
    QVERIFY(run(all));
    QCOMPARE(TestDb::rows(u"Select Distinct Remark From LoginUserRecv"_s), QStringList{u"001/002/003"_s});
    QCOMPARE(TestDb::rows(u"Select Item_RecvMoney From LoginUserRecv Where MainItemCode='A' And GroupSort=1"_s),
             QStringList{u"340"_s});

    DBConn().exec(u"Delete From LoginUserRecv"_s);
    Input cross = all;
    cross.crossTab = true;
    QVERIFY(run(cross, u"001"_s));
    QVERIFY(run(cross, u"002"_s));
    // Cashier 003 took nothing, so the run reports false; the rows of 002 must survive it.
    QVERIFY(!run(cross, u"003"_s));
    QCOMPARE(TestDb::rows(u"Select GroupSort,MainItemCode,Item_RecvMoney,RecordSort From LoginUserRecv"
                          " Where Remark='002(乙)' Order By RecordSort"_s),
             (QStringList{u"1 A 40 0"_s, u"99 A 40 1"_s}));
    // a code without a name (no operator of it) labels with the code alone
    QCOMPARE(choiceOf(all, u"003"_s).label, u"003"_s);
    QCOMPARE(choiceOf(all, u"104"_s).label, u"104"_s);
    Input everyone = all;
    everyone.allCashiers = true;
    QCOMPARE(choiceOf(everyone, QString()).label, u"全部收银"_s);
    // An empty code list here means everyone, not nobody.
    QVERIFY(choiceOf(everyone, QString()).codes.isEmpty());
}

// The second payment brings the commission to 100 - 100 = 0. Section 98 then has no row, but the
// totals must still be written, with the full 300.
void TstCashierSettlement::zeroCommissionPaymentsStillTotal()
{
    DBConn().exec(u"Insert Into Group_TC_PayMoney (Pay_Money,PayMentCode,ModiTime,UserCode) Values (-100,'A','2024-05-01 12:00:00','001')"_s);
    QVERIFY(run(input()));
    QCOMPARE(TestDb::rows(u"Select GroupSort,MainItemCode,Item_RecvMoney From LoginUserRecv Order By RecordSort"_s),
             (QStringList{u"1 A 300"_s, u"1 B 50"_s, u"99 A 300"_s, u"99 B 50"_s}));
}

// 20 and -20 cancel out and nothing else is left to settle, so the run must report false instead
// of staging a row of zero.
void TstCashierSettlement::zeroOtherReceiptFindsNothing()
{
    DBConn().exec(u"Delete From Bills_Currency"_s);
    DBConn().exec(u"Delete From Group_TC_PayMoney"_s);
    DBConn().exec(u"Insert Into Other_RecvList (RecvType,PayMentCode,Cy_Money,Left_Money,RecvUser,RecvTime) Values "
                  "('手牌押金','A',20,0,'001','2024-05-01 10:00:00'),('手牌押金','A',-20,0,'001','2024-05-01 11:00:00')"_s);
    QVERIFY(!run(input()));
    QVERIFY(staged().isEmpty());
}

// Ledger rows count when a card operation matches them by card and time, fractions of a second
// aside. Two operations share 09:00:00, yet each ledger row counts once: 150 + 150 = 300, where a
// plain join would double it. The 999 belongs to a cancelled operation and V2 has no operation, so
// both stay out.
void TstCashierSettlement::gainsCountEachLedgerRowOnce()
{
    Database &d = DBConn();
    d.exec(u"Insert Into Card_ACList (CardNo,OptType,UserCode,ModiTime) Values ('V1','发行','001','2024-05-01 09:00:00'),"
           "('V1','充值','001','2024-05-01 09:00:00'),('V1','充值','001','2024-05-01 09:30:00')"_s);
    d.exec(u"Update Card_ACList Set Cancel_Time='2024-05-01 09:40:00' Where ModiTime='2024-05-01 09:30:00'"_s);
    d.exec(u"Insert Into Card_UseList (CardNo,RecvTime,Gain_Money,Gain_GiftMoney,Gain_JiFen) Values "
           "('V1','2024-05-01 09:00:00',150,30,5),('V1','2024-05-01 09:00:00.250',150,30,5),"
           "('V1','2024-05-01 09:30:00',999,99,9),('V2','2024-05-01 09:00:00',777,77,7)"_s);
    QVERIFY(run(input()));
    QCOMPARE(TestDb::rows(u"Select MainItemCode,MainItem,Item_RecvMoney,Standard_Money,RecordSort From LoginUserRecv"
                          " Where GroupSort=100 Order By RecordSort"_s),
             (QStringList{u"1 获取金额 300 300 5"_s, u"2 赠送金额 60 60 6"_s, u"3 获取积分 10 10 7"_s}));
    // money credited alone writes no gains
    d.exec(u"Update Card_UseList Set Gain_GiftMoney=0,Gain_JiFen=0"_s);
    d.exec(u"Delete From LoginUserRecv"_s);
    QVERIFY(run(input()));
    QVERIFY(TestDb::rows(u"Select ID From LoginUserRecv Where GroupSort=100"_s).isEmpty());
}

// SourceID leads from a receipt to the card operation with that ID and on to the card's type: 1 to
// 金卡, 2 to 银卡, while 77 matches nothing.
void TstCashierSettlement::cardGroupsAndKindNumbers()
{
    Database &d = DBConn();
    d.exec(u"Delete From Group_TC_PayMoney"_s);
    d.exec(u"Insert Into CardTypes (CardType,CardName) Values ('01','金卡'),('02','银卡')"_s);
    d.exec(u"Insert Into Cards (CardNo,CardType) Values ('V1','01'),('V2','02')"_s);
    d.exec(u"Insert Into Card_ACList (ID,CardNo,OptType,UserCode,ModiTime) Values (1,'V1','发行','001','2024-05-01 09:00:00'),"
           "(2,'V2','充值','001','2024-05-01 09:10:00')"_s);
    // kinds ever recorded, in collation order: 手牌押金, 贵宾卡充值, 贵宾卡发行, 其它 ... by pinyin
    d.exec(u"Insert Into Other_RecvList (SourceID,RecvType,PayMentCode,Cy_Money,Left_Money,RecvUser,RecvTime) Values "
           "(1,'贵宾卡发行','A',500,500,'001','2024-05-01 09:00:00'),"
           "(2,'贵宾卡充值','A',300,300,'001','2024-05-01 09:10:00'),"
           "(77,'贵宾卡充值','B',100,100,'001','2024-05-01 09:20:00'),"
           "(NULL,'手牌押金','A',20,0,'001','2024-05-01 10:00:00'),"
           "(NULL,'租柜','A',30,0,'001','2024-04-01 10:00:00')"_s);
    // A section number is the kind's place plus 1. 租柜 was received in April, outside the period,
    // and gets no row.
    QVERIFY(run(input()));
    // kinds: 贵宾卡充值 1, 贵宾卡发行 2, 手牌押金 3, 租柜 4 (gui < shou < zu)
    QCOMPARE(TestDb::rows(u"Select GroupSort,GroupName,MainItemCode,Item_RecvMoney From LoginUserRecv"
                          " Where GroupSort Between 2 And 97 Order By RecordSort"_s),
             (QStringList{u"2 贵宾卡充值 A 300"_s, u"2 贵宾卡充值 B 100"_s, u"3 贵宾卡发行 A 500"_s, u"4 手牌押金 A 20"_s}));

    d.exec(u"Delete From LoginUserRecv"_s);
    Input byType = input();
    byType.byCardType = true;
    // Three card groups take sections 2 to 4 and the kinds follow from 5, so 手牌押金 at place 3 lands
    // on 7. The two card kinds leave 5 and 6 empty, their money being in the card groups.
    QVERIFY(run(byType));
    // the receipt without an issue record first, then the card types by name; the kinds keep their
    // places after the card groups
    QCOMPARE(TestDb::rows(u"Select GroupSort,GroupName,MainItemCode,Item_RecvMoney From LoginUserRecv"
                          " Where GroupSort Between 2 And 97 Order By RecordSort"_s),
             (QStringList{u"2 无卡类别-充值发行 B 100"_s, u"3 金卡-充值发行 A 500"_s, u"4 银卡-充值发行 A 300"_s,
                          u"7 手牌押金 A 20"_s}));
    // The bill's 300, the cards' 500 and 300 and the deposit of 20 make 1120.
    QCOMPARE(TestDb::rows(u"Select Item_RecvMoney From LoginUserRecv Where GroupSort=99 And MainItemCode='A'"_s),
             QStringList{u"1120"_s});
}

QB_TEST_MAIN(TstCashierSettlement)
#include "tst_cashiersettlement.moc"
