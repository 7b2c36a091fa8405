#include "main/TestMain.h"
#include "support/TestDb.h"
#include "support/WindowTest.h"

#include "core/data/Database.h"
#include "core/data/Globals.h"
#include "core/ui/Messages.h"
#include "serviceorders/OrderCorrection.h"
#include "serviceorders/frmQuery_Center_Orders_Edit.h"

#include <QApplication>
#include <QLineEdit>
#include <QPushButton>
#include <QtTest>

using namespace Qt::StringLiterals;

// The correction dialog: the group's totals, the input checks, the re-checks and the one
// compensating row.
class TstOrderCorrection : public QObject, public WindowTest<frmQuery_Center_Orders_Edit> {
    Q_OBJECT
private Q_SLOTS:
    void init();
    void cleanup() { WindowTest::cleanup(); }
    void correctionStoresDifference();
    void input_data();
    void input();
    void refusedOrders_data();
    void refusedOrders();
    void handInCheckoutWritesNothing();
    void lockFromOtherStation();
    void failedInsertKeepsDialog();
    void nullAmountsAndKeys();
    void enterMovesOn();

private:
    frmQuery_Center_Orders_Edit *openFor(qint64 id)
    {
        g().FormParam = id;
        return open();
    }
    void type(const QString &qty, const QString &amount)
    {
        w->quantityBox()->setText(qty);
        if (w->amountBox()->isEnabled())
            w->amountBox()->setText(amount);
    }
    static QStringList centerOrders()
    {
        return TestDb::rows(u"select ID,SourceId,HandCode,HouseCode,EmpCode,PriceID,ItemNum,ItemMoney,WorkSele,"
                            "WorkStartTime,WorkEndTime,DZOK,UserCode,ModiTime from Center_Orders order by ID"_s);
    }
};

void TstOrderCorrection::init()
{
    WindowTest::init();
    TestDb::installGuardReporter();
    DBConn().exec(u"insert into Prices (PriceID,PriceName) values ('0101','足疗')"_s);
    DBConn().exec(u"insert into Center_Orders (ID,SourceId,HandCode,HouseCode,EmpCode,PriceID,ItemNum,ItemMoney,WorkSele,"
                  "WorkStartTime,WorkEndTime,OrderID,ModiTime) values (100,55,'A12',null,'08','0101',2,200,1,"
                  "'2024-05-01 10:00:00',null,0,'2024-05-01 09:58:00')"_s);
}

void TstOrderCorrection::correctionStoresDifference()
{
    openFor(100);
    QCOMPARE(w->shownValue(u"原数量："_s), u"2"_s);
    QCOMPARE(w->shownValue(u"原金额："_s), u"200"_s);
    QCOMPARE(w->shownValue(u"项目："_s), u"足疗"_s);
    type(u"1"_s, u"100"_s);
    Messages::script({Messages::AnsYes});
    const QDateTime before = QDateTime::currentDateTime().addSecs(-2);
    w->confirmButton()->click();
    QCOMPARE(Messages::lastText(), u"操作成功！"_s);
    QCOMPARE(g().FormParam.toString(), u"OK"_s);
    QCOMPARE(centerOrders().last(), u"101 55 A12 null 08 0101 -1 -100 1 2024-05-01 10:00:00 null 1 007 2024-05-01 09:58:00"_s);
    const QDateTime stamped = QDateTime::fromString(
        DBConn().scalar(u"select OperateTime from Center_Orders where ID=101"_s).toString().left(19), u"yyyy-MM-dd HH:mm:ss"_s);
    QVERIFY(stamped >= before);

    // reopened it shows the group's totals
    openFor(100);
    QCOMPARE(w->quantityBox()->text(), u"1"_s);
    QCOMPARE(w->amountBox()->text(), u"100"_s);
    type(u"1.0"_s, u"100"_s);
    w->confirmButton()->click();
    QCOMPARE(Messages::lastText(), u"没有更改任何数据时，无需保存！"_s);
    type(u"0"_s, u"50"_s);
    w->confirmButton()->click();
    QCOMPARE(Messages::lastText(), u"数量为零时，金额也必须为零！"_s);
    Messages::script({Messages::AnsNo});
    type(u"3"_s, u"0"_s);
    w->confirmButton()->click();
    QCOMPARE(centerOrders().size(), 2);
    QVERIFY(w->isVisible());
}

void TstOrderCorrection::input_data()
{
    QTest::addColumn<QString>("qty");
    QTest::addColumn<QString>("amount");
    QTest::addColumn<QString>("refusal");
    QTest::newRow("blank") << u"  "_s << u"1"_s << u"数量不能为空"_s;
    QTest::newRow("comma") << u"1,5"_s << u"1"_s << u"数量必须为数字"_s;
    QTest::newRow("exponent") << u"1e2"_s << u"1"_s << u"数量必须为数字"_s;
    QTest::newRow("trailing letters") << u"12abc"_s << u"1"_s << u"数量必须为数字"_s;
    QTest::newRow("negative") << u"-1"_s << u"1"_s << u"数量不能小于零"_s;
    QTest::newRow("no amount") << u"1"_s << u""_s << u"金额不能为空"_s;
    QTest::newRow("amount letters") << u"1"_s << u"1.2.3"_s << u"金额必须为数字"_s;
    QTest::newRow("negative amount") << u"1"_s << u"-5"_s << u"金额不能小于零"_s;
    QTest::newRow("zero with money") << u"0"_s << u"50"_s << u"数量为零时，金额也必须为零！"_s;
    QTest::newRow("same as shown") << u" 2.0 "_s << u"200.00"_s << u"没有更改任何数据时，无需保存！"_s;
    QTest::newRow("zero and zero") << u"0"_s << u"0"_s << QString();
    QTest::newRow("three for nothing") << u"3"_s << u"0"_s << QString();
}

void TstOrderCorrection::input()
{
    QFETCH(QString, qty);
    QFETCH(QString, amount);
    QFETCH(QString, refusal);
    OrderCorrection::Group shown;
    shown.quantity = 2;
    shown.amount = 200;
    const Check c = OrderCorrection::checkInput({qty, amount, true}, shown);
    QCOMPARE(c ? c->message : QString(), refusal);
}

void TstOrderCorrection::refusedOrders_data()
{
    QTest::addColumn<QString>("change");
    QTest::addColumn<QString>("message");
    QTest::newRow("missing") << u"delete from Center_Orders"_s << u"系统出现错误，未能找到该开单记录，操作无效！"_s;
    QTest::newRow("locked") << u"update Center_Orders set OrderID=30"_s << u"该开单记录可能已被结帐或锁定，操作无效！"_s;
    QTest::newRow("settled, OrderID 0") << u"update Center_Orders set BillID=12"_s << u"该开单记录可能已被结帐或锁定，操作无效！"_s;
}

void TstOrderCorrection::refusedOrders()
{
    QFETCH(QString, change);
    QFETCH(QString, message);
    DBConn().exec(change);
    openFor(100);
    QCOMPARE(Messages::lastText(), message);
    QVERIFY(!w->confirmButton()->isEnabled());
    QCOMPARE(w->shownValue(u"原数量："_s), QString());
}

void TstOrderCorrection::handInCheckoutWritesNothing()
{
    openFor(100);
    DBConn().exec(u"insert into OrderTemp (OrderID,HandCode) values (9,'A12')"_s);
    type(u"1"_s, u"100"_s);
    Messages::script({Messages::AnsYes});
    w->confirmButton()->click();
    QCOMPARE(Messages::lastText(), u"该手牌正在结帐中，禁止操作！"_s);
    QCOMPARE(centerOrders().size(), 1);
    QCOMPARE(g().FormParam.toLongLong(), 100);
}

void TstOrderCorrection::lockFromOtherStation()
{
    DBConn().exec(u"insert into Center_Orders (ID,SourceId,HandCode,EmpCode,PriceID,ItemNum,ItemMoney,WorkSele,OrderID,ModiTime)"
                  " values (101,55,'A12','08','0101',1,100,1,null,'2024-05-01 10:30:00')"_s);
    openFor(100);
    QCOMPARE(w->shownValue(u"原数量："_s), u"3"_s);
    {
        Database station(u"station2"_s);
        station.openSqlite(db->path());
        station.exec(u"update Center_Orders set OrderID=77 where ID=101"_s);
        station.close();
    }
    type(u"1"_s, u"100"_s);
    for (int k = 0; k < 2; ++k) {
        Messages::script({Messages::AnsYes});
        w->confirmButton()->click();
        QCOMPARE(Messages::lastText(), u"该原始单记录已变更，请退出本窗口重新操作！"_s);
    }
    QCOMPARE(centerOrders().size(), 2);
}

void TstOrderCorrection::failedInsertKeepsDialog()
{
    openFor(100);
    {
        Database::EmbeddedOnly plain;
        DBConn().exec(u"create trigger refuse_orders before insert on Center_Orders begin select raise(abort,'no new orders'); end"_s);
    }
    type(u"1"_s, u"100"_s);
    Messages::script({Messages::AnsYes});
    w->confirmButton()->click();
    QCOMPARE(Messages::shown().last().icon, Messages::Critical);
    QCOMPARE(Messages::lastText(), u"系统出现错误，原因：\r\nno new orders"_s);
    QCOMPARE(centerOrders().size(), 1);
    QCOMPARE(g().FormParam.toLongLong(), 100);
    QVERIFY(w->isVisible());
}

void TstOrderCorrection::nullAmountsAndKeys()
{
    DBConn().exec(u"insert into Center_Orders (ID,SourceId,HandCode,PriceID,ItemNum,OrderID,ModiTime)"
                  " values (200,56,null,'0101',2,null,'2024-05-01 11:00:00')"_s);
    // same ticket and item, but a hand tag: another group
    DBConn().exec(u"insert into Center_Orders (ID,SourceId,HandCode,PriceID,ItemNum,OrderID,ModiTime)"
                  " values (201,56,'',  '0101',5,null,'2024-05-01 11:00:00')"_s);
    DBConn().exec(u"insert into OrderTemp (OrderID,HandCode) values (9,'B7')"_s);
    openFor(200);
    QCOMPARE(w->shownValue(u"原数量："_s), u"2"_s);
    QVERIFY(!w->amountBox()->isEnabled());
    type(u"1"_s, QString());
    Messages::script({Messages::AnsYes});
    w->confirmButton()->click();
    QCOMPARE(Messages::lastText(), u"操作成功！"_s);
    QCOMPARE(TestDb::rows(u"select SourceId,HandCode,HouseCode,EmpCode,ItemNum,ItemMoney,WorkSele,WorkStartTime"
                          " from Center_Orders where ID>201"_s),
             QStringList{u"56 null null null -1 null null null"_s});
}

void TstOrderCorrection::enterMovesOn()
{
    openFor(100);
    w->activateWindow();
    QTRY_COMPARE_WITH_TIMEOUT(QApplication::focusWidget(), w->quantityBox(), kLongWait);
    QTest::keyClick(w->quantityBox(), Qt::Key_Return);
    QCOMPARE(QApplication::focusWidget(), w->amountBox());
    QTRY_COMPARE_WITH_TIMEOUT(w->amountBox()->selectedText(), u"200"_s, kLongWait);
    QTest::keyClick(w->amountBox(), Qt::Key_Return);
    QCOMPARE(QApplication::focusWidget(), w->confirmButton());
    QVERIFY(Messages::shown().isEmpty());

    // without amounts the quantity leads to the confirmation at once
    DBConn().exec(u"update Center_Orders set ItemMoney=null"_s);
    openFor(100);
    w->activateWindow();
    QTRY_COMPARE_WITH_TIMEOUT(QApplication::focusWidget(), w->quantityBox(), kLongWait);
    QTest::keyClick(w->quantityBox(), Qt::Key_Return);
    QCOMPARE(QApplication::focusWidget(), w->confirmButton());
}

QB_TEST_MAIN(TstOrderCorrection)
#include "tst_ordercorrection.moc"
