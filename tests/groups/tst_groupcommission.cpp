#include "main/TestMain.h"
#include "core/data/Database.h"
#include "core/data/DbError.h"
#include "core/data/Globals.h"
#include "core/ui/Progress.h"
#include "groups/GroupCommission.h"
#include "support/TestDb.h"

#include <QProgressBar>
#include <QtTest>

using namespace GroupCommission;

namespace {

// booking B1: item A at guest 100 / leader 80, and 190 / 160 for exactly two
void bookingWithItemA()
{
    auto &db = DBConn();
    db.exec("insert into Prices (PriceID,PriceName) values ('A','足浴'),('A2','修脚'),('RF','房费'),('Z','茶水')");
    db.exec("insert into Group_Booking (BookingNo,GroupName) values ('B1','旅行团')");
    db.exec("insert into Group_Booking_Price (BookingNo,PriceGroup,PriceID,Guide_Price,Guest_Price) values ('B1',NULL,'A',80,100)");
    db.exec("insert into Group_Booking_MultiPrice (BookingNo,PriceID,ItemNum,Guide_Price,Guest_Price) values ('B1','A',2,160,190)");
}

void order(int bill, const QString &hand, const QString &item, double num, double recv = 100, int payMode = 2,
           const QString &house = QString())
{
    DBConn().exec("insert into Orders (BillID,BillCode,BookingNo,Group_PayMode,HandCode,HouseCode,PriceID,ItemNum,PriceRecvMoney) "
                  "values (?,?,'B1',?,?,?,?,?,?)",
                  {bill, QString("S%1").arg(bill), payMode, hand, house, item, num, recv});
}

void workedExampleOrders()
{
    order(1, "001", "A", 1);
    order(1, "001", "A", 1);
    order(2, "002", "A", 3, 300);
}

QStringList rows(const QString &sql)
{
    return TestDb::rows(sql);
}

QStringList details() { return rows("select HandCode,BillCode,PriceID,PriceName,ItemNum,Pay_Money,TC_Money from Group_TCList where PMode=0 order by ID"); }
QStringList summaries() { return rows("select PriceName,ItemNum,TC_Money,BillCode,HandCode,PriceID from Group_TCList where PMode=1 order by ID"); }
QStringList lineMoney() { return rows("select OrderID,Group_TcMoney from Orders order by OrderID"); }
QStringList header() { return rows("select ShouldTC_Money,TC_Money,Sub_Money,Free_Money,Pay_Money from Group_TC where BookingNo='B1'"); }

} // namespace

class TstGroupCommission : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void init()
    {
        m_db.reset(new TestDb);
        g().LoginUserCode = "001";
        bookingWithItemA();
    }
    void cleanup() { m_db.reset(); }

    void priceDiff_data();
    void priceDiff();
    void workedExample();
    void countingOnlyWritesNothing();
    void failureKeepsEarlierCommission();
    void nothingCounts();
    void priceGroupFormsOneRun();
    void roomTie_data();
    void roomTie();
    void negativeRun();
    void unagreedItemKeepsNoShare();
    void deductionsAndFreeBills();
    void noPriceRows();
    void recount_data();
    void recount();
    void countText_data();
    void countText();

private:
    std::unique_ptr<TestDb> m_db;
};

void TstGroupCommission::priceDiff_data()
{
    QTest::addColumn<QString>("item");
    QTest::addColumn<double>("count");
    QTest::addColumn<double>("diff");
    QTest::newRow("unit times count") << "A" << 3.0 << 60.0;
    QTest::newRow("by-count row for the whole count") << "A" << 2.0 << 30.0;
    QTest::newRow("half clock") << "A" << 0.5 << 10.0;
    QTest::newRow("case-blind code") << "a" << 1.0 << 20.0;
    QTest::newRow("item not agreed") << "Z" << 2.0 << 0.0;
}

void TstGroupCommission::priceDiff()
{
    QFETCH(QString, item);
    QFETCH(double, count);
    QFETCH(double, diff);
    QCOMPARE(GetGroupPriceDiff(item, count, BookingPrices::read("B1")), diff);
}

void TstGroupCommission::workedExample()
{
    workedExampleOrders();
    QProgressBar bar;
    Progress progress(&bar);
    QCOMPARE(CalcGroupTC("B1", QString(), true, &progress), 90.0);
    QCOMPARE(details(), (QStringList{"001 S1 A 足浴 2 200 30", "002 S2 A 足浴 3 300 60"}));
    QCOMPARE(summaries(), (QStringList{"足浴(2) 1 30   ", "足浴(3) 1 60   "}));
    QCOMPARE(lineMoney(), (QStringList{"1 30", "2 0", "3 60"}));
    QCOMPARE(header(), QStringList{"90 90 0 0 0"});
    QVERIFY(bar.isHidden());
    QCOMPARE(rows("select GroupName,UserCode from Group_TCList group by GroupName,UserCode"), QStringList{"旅行团 001"});
    // the two settings are created empty on first use
    QCOMPARE(rows("select Sub_Item,Item_Value from System_Setup where Main_Item='团体管理' order by Sub_Item").size(), 2);

    // a second count replaces the first and keeps what was paid
    DBConn().exec("update Group_TC set Pay_Money=40");
    QCOMPARE(CalcGroupTC("B1", QString(), true, &progress), 90.0);
    QCOMPARE(details().size(), 2);
    QCOMPARE(summaries().size(), 2);
    QCOMPARE(header(), QStringList{"90 90 0 0 40"});
}

void TstGroupCommission::countingOnlyWritesNothing()
{
    workedExampleOrders();
    QCOMPARE(CalcGroupTC("B1", QString(), false, nullptr), 90.0);
    QVERIFY(details().isEmpty() && summaries().isEmpty() && header().isEmpty());
    QCOMPARE(lineMoney(), (QStringList{"1 null", "2 null", "3 null"}));
    // an extra condition narrows the lines, its values bound
    QCOMPARE(CalcGroupTC("B1", " And BillID=?", false, nullptr, {2}), 60.0);
}

void TstGroupCommission::failureKeepsEarlierCommission()
{
    workedExampleOrders();
    CalcGroupTC("B1", QString(), true, nullptr);
    DBConn().exec("update Group_TC set Pay_Money=40");
    const QStringList before = rows("select * from Group_TCList order by ID") + lineMoney() + header();

    // new prices, and the summary insert fails after the details and lines were rewritten
    DBConn().exec("update Group_Booking_Price set Guest_Price=120");
    DBConn().exec("delete from Group_Booking_MultiPrice");
    DBConn().exec("create trigger boom before insert on Group_TCList when NEW.PMode=1 "
                  "begin select raise(abort,'injected'); end");
    QProgressBar bar;
    Progress progress(&bar);
    QVERIFY_THROWS_EXCEPTION(DbError, CalcGroupTC("B1", QString(), true, &progress));
    QCOMPARE(rows("select * from Group_TCList order by ID") + lineMoney() + header(), before);
    QVERIFY(bar.isHidden());
    QVERIFY(!DBConn().inTransaction());

    DBConn().exec("drop trigger boom");
    QCOMPARE(CalcGroupTC("B1", QString(), true, nullptr), 200.0);
    QCOMPARE(lineMoney(), (QStringList{"1 80", "2 0", "3 120"}));
}

void TstGroupCommission::nothingCounts()
{
    order(1, "001", "A", 1, 100, 1);   // the leader settled
    order(2, "", "A", 1);              // no hand tag
    order(3, "003", "A", 0);           // nothing served
    DBConn().exec("update Orders set Group_TcMoney=9");
    DBConn().exec("insert into Group_TCList (BookingNo,PMode,TC_Money) values ('B1',0,5)");
    DBConn().exec("insert into Group_TC (BookingNo,ShouldTC_Money,TC_Money,Sub_Money,Free_Money,Pay_Money) values ('B1',5,4,1,2,7)");
    QProgressBar bar;
    bar.hide();
    Progress progress(&bar);
    QCOMPARE(CalcGroupTC("B1", QString(), true, &progress), 0.0);
    QVERIFY(rows("select * from Group_TCList").isEmpty());
    QCOMPARE(header(), QStringList{"0 0 0 0 7"});
    QCOMPARE(lineMoney(), (QStringList{"1 9", "2 9", "3 9"}));
    QVERIFY(bar.isHidden());

    // without a header row none is made
    DBConn().exec("delete from Group_TC");
    QCOMPARE(CalcGroupTC("B1", QString(), true, nullptr), 0.0);
    QVERIFY(header().isEmpty());
}

void TstGroupCommission::priceGroupFormsOneRun()
{
    auto &db = DBConn();
    db.exec("update Group_Booking_Price set PriceGroup='G1'");
    db.exec("insert into Group_Booking_Price (BookingNo,PriceGroup,PriceID,Guide_Price,Guest_Price) values ('B1','g1','A2',10,90)");
    db.exec("delete from Group_Booking_MultiPrice");
    order(1, "001", "A2", 2);
    order(1, "001", "A", 1);
    QCOMPARE(CalcGroupTC("B1", QString(), true, nullptr), 60.0);   // count 3 at A's difference
    QCOMPARE(details(), QStringList{"001 S1 A 足浴 3 200 60"});
}

void TstGroupCommission::roomTie_data()
{
    QTest::addColumn<QString>("itemPriceId");
    QTest::addColumn<QVariant>("flag");
    QTest::addColumn<double>("total");
    QTest::addColumn<QStringList>("lines");
    // two lines of A in room R1 (type VIP): 30 for the pair, 2 x 10 for the room charge
    QTest::newRow("tied and flagged") << "A" << QVariant(1) << 50.0 << QStringList{"1 30", "2 20"};
    QTest::newRow("flag not set") << "A" << QVariant(0) << 30.0 << QStringList{"1 30", "2 0"};
    QTest::newRow("flag null") << "A" << QVariant() << 30.0 << QStringList{"1 30", "2 0"};
    QTest::newRow("empty item") << "" << QVariant(1) << 30.0 << QStringList{"1 30", "2 0"};
    QTest::newRow("tied to another item") << "A2" << QVariant(1) << 30.0 << QStringList{"1 30", "2 0"};
}

void TstGroupCommission::roomTie()
{
    QFETCH(QString, itemPriceId);
    QFETCH(QVariant, flag);
    QFETCH(double, total);
    QFETCH(QStringList, lines);
    auto &db = DBConn();
    db.exec("insert into Houses (HouseCode,HouseType) values ('R1','VIP'),('R2','STD')");
    db.exec("insert into HouseType_Prices (HouseType,TypePriceID,ItemPriceID,HeBingBL) values ('VIP','RF',?,?)",
            {itemPriceId, flag});
    db.exec("insert into Group_Booking_Price (BookingNo,PriceID,Guide_Price,Guest_Price) values ('B1','RF',40,50)");
    order(1, "001", "A", 1, 100, 2, "R1");
    order(1, "001", "A", 1, 100, 2, "R1");
    QCOMPARE(CalcGroupTC("B1", QString(), true, nullptr), total);
    QCOMPARE(lineMoney(), lines);
}

void TstGroupCommission::negativeRun()
{
    DBConn().exec("update Group_Booking_Price set Guest_Price=70");   // 10 below the leader's price
    DBConn().exec("delete from Group_Booking_MultiPrice");
    order(1, "001", "A", 1);
    order(1, "001", "A", 1);
    order(2, "002", "A", 3);
    // 001: -20, 002: -30; no detail rows, the total goes down
    QCOMPARE(CalcGroupTC("B1", QString(), true, nullptr), -50.0);
    QVERIFY(details().isEmpty());
    QVERIFY(summaries().isEmpty());
    QCOMPARE(lineMoney(), (QStringList{"1 -20", "2 0", "3 -30"}));
    QCOMPARE(header(), QStringList{"-50 -50 0 0 0"});
}

void TstGroupCommission::unagreedItemKeepsNoShare()
{
    // a countable line of an item the booking has no price for earns nothing, also from an earlier count
    order(1, "001", "Z", 1);
    order(1, "001", "A", 1);
    DBConn().exec("update Orders set Group_TcMoney=5");
    QCOMPARE(CalcGroupTC("B1", QString(), true, nullptr), 20.0);
    QCOMPARE(lineMoney(), (QStringList{"1 0", "2 20"}));
}

void TstGroupCommission::deductionsAndFreeBills()
{
    auto &db = DBConn();
    db.exec("insert into System_Setup (Main_Item,Sub_Item,Item_Value) values ('团体管理','内扣付款方式的代码','K'),"
            "('团体管理','免单付款方式的代码','F')");
    workedExampleOrders();
    db.exec("insert into Bills (BillID,BookingNo) values (1,'B1'),(2,'B1'),(3,'B9')");
    db.exec("insert into Bills_Currency (BillID,PayMentCode,Cy_Money) values (1,'K',10),(2,'K',5),(2,'F',7),(3,'K',100),(1,'A',50)");
    QCOMPARE(CalcGroupTC("B1", QString(), true, nullptr), 90.0);
    QCOMPARE(header(), QStringList{"90 75 15 7 0"});
}

void TstGroupCommission::noPriceRows()
{
    auto &db = DBConn();
    db.exec("insert into System_Setup (Main_Item,Sub_Item,Item_Value) values ('团体管理','内扣付款方式的代码','K')");
    db.exec("insert into Bills (BillID,BookingNo) values (1,'B1')");
    db.exec("insert into Bills_Currency (BillID,PayMentCode,Cy_Money) values (1,'K',12)");
    db.exec("delete from Group_Booking_Price");
    workedExampleOrders();
    db.exec("insert into Group_TCList (BookingNo,PMode,TC_Money) values ('B1',0,5)");
    QCOMPARE(CalcGroupTC("B1", QString(), true, nullptr), 0.0);
    QVERIFY(rows("select * from Group_TCList").isEmpty());
    QCOMPARE(header(), QStringList{"0 -12 12 0 0"});
}

void TstGroupCommission::recount_data()
{
    QTest::addColumn<QString>("change");
    QTest::addColumn<double>("total");
    QTest::addColumn<QStringList>("lines");
    QTest::addColumn<int>("detailRows");
    // after a first count (30 / 0 / 60), lines 4-6 are not countable and hold 7 throughout
    const QStringList rest{"4 7", "5 7", "6 7"};
    QTest::newRow("unchanged") << "" << 90.0 << (QStringList{"1 30", "2 0", "3 60"} + rest) << 2;
    QTest::newRow("item again under a later group")
        << "insert into Group_Booking_Price (BookingNo,PriceGroup,PriceID,Guide_Price,Guest_Price) values ('B1','G','A',10,90)"
        << 90.0 << (QStringList{"1 30", "2 0", "3 60"} + rest) << 2;
    QTest::newRow("item twice in one group")
        << "insert into Group_Booking_Price (BookingNo,PriceGroup,PriceID,Guide_Price,Guest_Price) values "
           "('B1','G','A2',0,5),('B1','G','A',10,90)"
        << 90.0 << (QStringList{"1 30", "2 0", "3 60"} + rest) << 2;
    QTest::newRow("price row removed") << "delete from Group_Booking_Price" << 0.0
                                       << (QStringList{"1 0", "2 0", "3 0"} + rest) << 0;
    QTest::newRow("line moved to another bill")
        << "update Orders set BillID=9, BillCode='S9' where OrderID=2" << 100.0
        << (QStringList{"1 20", "2 20", "3 60"} + rest) << 3;
}

// a second count replaces every share of the first; what it does not count keeps its value
void TstGroupCommission::recount()
{
    QFETCH(QString, change);
    QFETCH(double, total);
    QFETCH(QStringList, lines);
    QFETCH(int, detailRows);
    workedExampleOrders();
    order(4, "004", "A", 1, 100, 1);
    order(5, "", "A", 1);
    order(6, "006", "A", 0);
    DBConn().exec("update Orders set Group_TcMoney=7 where OrderID>3");
    CalcGroupTC("B1", QString(), true, nullptr);
    if (!change.isEmpty())
        DBConn().exec(change);
    QCOMPARE(CalcGroupTC("B1", QString(), true, nullptr), total);
    QCOMPARE(lineMoney(), lines);
    QCOMPARE(details().size(), detailRows);
    QCOMPARE(header().value(0).section(u' ', 0, 1), QString::number(total) + u' ' + QString::number(total));
}

void TstGroupCommission::countText_data()
{
    QTest::addColumn<double>("count");
    QTest::addColumn<QString>("text");
    QTest::newRow("whole") << 2.0 << "2";
    QTest::newRow("half") << 1.5 << "1.5";
    QTest::newRow("four places") << 0.1234 << "0.1234";
    QTest::newRow("sum of tenths") << 0.1 + 0.2 << "0.3";
}

void TstGroupCommission::countText()
{
    QFETCH(double, count);
    QFETCH(QString, text);
    QCOMPARE(GroupCommission::countText(count), text);
}

QB_TEST_MAIN(TstGroupCommission)
#include "tst_groupcommission.moc"
