#include "main/TestMain.h"
#include "support/WindowTest.h"

#include "core/data/Globals.h"
#include "core/data/ServerTime.h"
#include "core/ui/DataGrid.h"
#include "core/ui/Progress.h"
#include "groups/GroupsWindows.h"
#include "groups/frmGroup_TCSum.h"

#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QRadioButton>
#include <QtTest>

using namespace Qt::StringLiterals;

namespace tcsum {

// booking 000001 of the worked case, due now: P01 at 80 / 100, and 150 / 190 for two clocks
void booking(const QString &arrival)
{
    auto &db = DBConn();
    db.exec("insert into Prices (PriceID,PriceName) values ('P01','足浴')");
    db.exec("insert into Group_Booking (BookingNo,GroupName,BookingDate) values ('000001','华东团',?)", {arrival});
    db.exec("insert into Group_Booking_Price (BookingNo,PriceGroup,PriceID,Guide_Price,Guest_Price) values ('000001','','P01',80,100)");
    db.exec("insert into Group_Booking_MultiPrice (BookingNo,PriceID,ItemNum,Guide_Price,Guest_Price) values ('000001','P01',2,150,190)");
    const char *ins = "insert into Orders (OrderID,BillID,BillCode,BookingNo,Group_PayMode,HandCode,PriceID,ItemNum,PriceRecvMoney,Group_TcMoney) "
                      "values (?,?,?,'000001',?,?,'P01',?,?,?)";
    db.exec(ins, {1, 10, "B10", 2, "A01", 2, 190, QVariant()});
    db.exec(ins, {2, 11, "B11", 2, "A02", 1, 100, QVariant()});
    db.exec(ins, {3, 11, "B11", 2, "A02", 2, 200, QVariant()});
    db.exec(ins, {4, 12, "B12", 1, "A03", 1, 100, 7});
    db.exec(ins, {5, 12, "B12", 2, "", 1, 100, 7});
    db.exec(ins, {6, 12, "B12", 2, "A03", 0, 100, 7});
}

QString hoursAgo(double hours)
{
    return QDateTime::fromString(GetServerTime(), ServerTime::kFormat).addSecs(qint64(-hours * 3600)).toString(ServerTime::kFormat);
}

QStringList stored()
{
    return TestDb::rows("select PMode,BillCode,HandCode,PriceName,ItemNum,Pay_Money,TC_Money from Group_TCList order by PMode,ID");
}

QStringList shares() { return TestDb::rows("select Group_TcMoney from Orders order by OrderID"); }

}

using namespace tcsum;

class TstGroupTCSum : public QObject, public WindowTest<frmGroup_TCSum> {
    Q_OBJECT
private Q_SLOTS:
    void initTestCase() { registerGroupWindows(); }
    void init()
    {
        WindowTest::init(u"001"_s);
        g().FormParam = u"000001"_s;
    }
    void cleanup() { WindowTest::cleanup(); }

    void firstCount();
    void recountGuards_data();
    void recountGuards();
    void failedCount();
    void closingWithoutCount();

private:
    QString footer(const QString &caption) const { return w->grid()->column(caption).footerText; }
};

void TstGroupTCSum::firstCount()
{
    booking(hoursAgo(0));
    open();
    QCOMPARE(w->windowTitle(), u"团体领队提成统计  ------   团体预约号：000001"_s);
    QVERIFY(w->detailOption()->isChecked());
    QCOMPARE(footer(u"数量"_s), u"0"_s);
    QCOMPARE(footer(u"项目名称"_s), u"合计："_s);
    QCOMPARE(w->counter()->text(), u"0/0"_s);
    QVERIFY(w->progress()->bar()->isHidden());

    w->countButton()->click();
    QVERIFY(Messages::shown().isEmpty());
    QCOMPARE(stored(), (QStringList{"0 B10 A01 足浴 2 190 40", "0 B11 A02 足浴 3 300 60",
                                    "1   足浴(2) 1 0 40", "1   足浴(3) 1 0 60"}));
    QCOMPARE(TestDb::rows("select ShouldTC_Money,TC_Money,Sub_Money,Free_Money,Pay_Money from Group_TC"),
             QStringList{"100 100 0 0 0"});
    QCOMPARE(shares(), (QStringList{"40", "60", "0", "7", "7", "7"}));
    QCOMPARE(TestDb::rows("select Item_Value from System_Setup where Main_Item='团体管理'"), (QStringList{"", ""}));
    QCOMPARE(w->grid()->rowCount(), 2);
    QCOMPARE(footer(u"数量"_s) + u'/' + footer(u"收款金额"_s) + u'/' + footer(u"提成金额"_s), u"5/490.00/100.00"_s);
    QCOMPARE(w->counter()->text(), u"1/2"_s);
    QVERIFY(w->progress()->bar()->isHidden());

    w->summaryOption()->click();
    QCOMPARE(w->grid()->rowCount(), 2);
    QCOMPARE(w->grid()->textAt(0, u"项目名称"_s), u"足浴(2)"_s);
    QCOMPARE(footer(u"数量"_s) + u'/' + footer(u"提成金额"_s), u"2/100.00"_s);

    // the price row removed: the recount finds nothing, every share and amount goes to 0
    DBConn().exec("delete from Group_Booking_Price");
    Messages::script({Messages::AnsYes});
    w->countButton()->click();
    QCOMPARE(Messages::shown().last().text, u"没有发现该团体可提成的结帐记录！"_s);
    QCOMPARE(Messages::shown().last().title, u"提成统计"_s);
    QVERIFY(stored().isEmpty());
    QCOMPARE(TestDb::rows("select ShouldTC_Money,TC_Money,Pay_Money from Group_TC"), QStringList{"0 0 0"});
    QCOMPARE(shares(), (QStringList{"0", "0", "0", "7", "7", "7"}));
    QCOMPARE(footer(u"数量"_s), u"0"_s);
    w->close();
    QCOMPARE(g().FormParam.toString(), u"OK"_s);
}

void TstGroupTCSum::recountGuards_data()
{
    QTest::addColumn<double>("hoursAgo");
    QTest::addColumn<bool>("bookingKept");
    QTest::addColumn<bool>("yes");
    QTest::addColumn<QString>("message");
    QTest::newRow("no") << 1.0 << true << false << "";
    // the server clock moves on while the test runs: half a minute inside the limit
    QTest::newRow("just inside 48 hours") << 48.0 - 30.0 / 3600 << true << true << "";
    QTest::newRow("a minute more") << 48.0 + 1.0 / 60 << true << true
                                   << "该团体已到达了48个小时以上并且已有提成记录，不可以再重新统计！";
    QTest::newRow("booking gone") << 1.0 << false << true << "未找到该团体的预约记录，不可以统计！";
}

void TstGroupTCSum::recountGuards()
{
    QFETCH(double, hoursAgo);
    QFETCH(bool, bookingKept);
    QFETCH(bool, yes);
    QFETCH(QString, message);
    booking(tcsum::hoursAgo(hoursAgo));
    open();
    w->countButton()->click();
    g().FormParam = u"000001"_s;
    DBConn().exec("update Group_TCList set TC_Money=1");   // marks the stored rows
    if (!bookingKept)
        DBConn().exec("delete from Group_Booking");
    Messages::clear();
    Messages::script({yes ? Messages::AnsYes : Messages::AnsNo});
    w->summaryOption()->click();   // the question comes in either view
    w->countButton()->click();
    QCOMPARE(Messages::shown().first().text, u"该团体已统计出提成，重新统计后之前的统计结果将不可以恢复。是否继续？"_s);
    const bool counted = yes && message.isEmpty();
    QCOMPARE(Messages::shown().size(), message.isEmpty() ? 1 : 2);
    if (!message.isEmpty())
        QCOMPARE(Messages::shown().last().text, message);
    QCOMPARE(TestDb::rows("select count(*) from Group_TCList where TC_Money=1"), QStringList{counted ? "0" : "4"});
    QCOMPARE(g().FormParam.toString(), counted ? u"OK"_s : u"000001"_s);
}

void TstGroupTCSum::failedCount()
{
    booking(hoursAgo(0));
    open();
    w->countButton()->click();
    g().FormParam = u"000001"_s;
    const QStringList before = stored() + shares();
    DBConn().exec("update Group_Booking_Price set Guest_Price=120");
    DBConn().exec("create trigger boom before insert on Group_TCList when NEW.PMode=1 "
                  "begin select raise(abort,'injected'); end");
    Messages::script({Messages::AnsYes});
    w->countButton()->click();
    QVERIFY(Messages::shown().last().text.contains(u"injected"_s));
    QCOMPARE(stored() + shares(), before);
    QVERIFY(w->progress()->bar()->isHidden());
    QCOMPARE(g().FormParam.toString(), u"000001"_s);
    QCOMPARE(w->grid()->rowCount(), 2);
}

void TstGroupTCSum::closingWithoutCount()
{
    booking(hoursAgo(0));
    QVERIFY(!Windows::showWith(u"frmGroup_TCSum"_s, u"000001"_s, Windows::FormParamOK, Windows::NonModal) );
    auto *win = qobject_cast<frmGroup_TCSum *>(Windows::instance(u"frmGroup_TCSum"_s));
    QVERIFY(win);
    win->close();
    QCOMPARE(g().FormParam.toString(), u"000001"_s);
}

QB_TEST_MAIN(TstGroupTCSum)
#include "tst_grouptcsum.moc"
