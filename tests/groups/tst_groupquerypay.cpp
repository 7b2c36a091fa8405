#include "main/TestMain.h"
#include "support/WindowTest.h"

#include "core/data/Globals.h"
#include "core/data/ServerTime.h"
#include "core/ui/DataGrid.h"
#include "core/ui/GroupingTree.h"
#include "groups/GroupCheckout.h"
#include "groups/GroupsWindows.h"
#include "groups/frmGroup_QueryPay.h"

#include <QAction>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QRadioButton>
#include <QtTest>

using namespace Qt::StringLiterals;

namespace querypay {

QString hoursFromNow(int hours)
{
    return QDateTime::fromString(GetServerTime(), ServerTime::kFormat).addSecs(hours * 3600).toString(ServerTime::kFormat);
}

// booking 000007: P01 and P02 share price group A, P03 stands alone; X99 is an item gone from the catalogue
void booking()
{
    auto &db = DBConn();
    db.exec("insert into Prices (PriceID,PriceName) values ('P01','足浴'),('P02','修脚'),('P03','推拿')");
    db.exec("insert into Group_Booking (BookingNo,GroupName,GuideName,Booking_GuestNum,BookingDate) values "
            "('000007','华东团','王',5,?)", {hoursFromNow(72)});
    db.exec("insert into Group_Booking_Price (BookingNo,PriceGroup,PriceID) values ('000007','A','P01'),('000007','A','P02'),('000007','','P03')");
    int id = 0;
    auto order = [&](const QString &tag, const QString &item, bool settled = false) {
        ++id;
        db.exec("insert into Orders (OrderID,BillID,BillCode,BookingNo,HandCode,PriceID,ItemNum,RecvMoney,Group_PayMode,RecvTime,OrderTime) "
                "values (?,?,?,'000007',?,?,1,100,2,?,?)",
                {id, id, QString("S%1").arg(id), tag, item, settled ? QVariant("2025-01-01 10:00:00") : QVariant(),
                 QString("2025-01-01 09:%1:00").arg(10 + id)});
    };
    order("T1", "P01", true);
    order("T2", "P01");
    order("T3", "P01");
    order("T4", "P01");
    order("T4", "P02");
    order("T4", "P03");
    order("T5", "X99");
}

}

using namespace querypay;

class TstGroupQueryPay : public QObject, public WindowTest<frmGroup_QueryPay> {
    Q_OBJECT
private Q_SLOTS:
    void initTestCase() { registerGroupWindows(); }
    void init()
    {
        WindowTest::init(u"001"_s);
        windowSize = {1000, 700};
        booking();
    }
    void cleanup() { WindowTest::cleanup(); }

    void handedBooking();
    void bookingsDueNow();
    void detail_data();
    void detail();

private:
    QTreeWidgetItem *node(const QString &text) const
    {
        for (int i = 0; i < w->tree()->root()->childCount(); ++i)
            if (w->tree()->root()->child(i)->text(0) == text)
                return w->tree()->root()->child(i);
        return nullptr;
    }
};

void TstGroupQueryPay::handedBooking()
{
    g().GroupPayBookingNo = u"000007"_s;
    open();
    QCOMPARE(w->bookingList()->currentText(), u"000007 -> 华东团(王) 人数:5"_s);
    QCOMPARE(w->grid()->caption(), u"000007团体结帐明细查询(流水号)"_s);
    // the line of X99, an item gone from the catalogue, with the others
    QCOMPARE(w->grid()->rowCount(), 7);
    QCOMPARE(w->grid()->textAt(6, u"服务项目"_s), u"X99"_s);
    auto colour = [this](int row) { return w->grid()->model()->index(row, 0).data(Qt::BackgroundRole).value<QColor>(); };
    QCOMPARE(w->grid()->textAt(0, u"状态"_s), u"结帐"_s);
    QCOMPARE(colour(0), QColor(128, 240, 255));
    QCOMPARE(w->grid()->textAt(1, u"状态"_s), u"锁定"_s);
    QCOMPARE(colour(1), QColor(224, 255, 192));
    QCOMPARE(w->grid()->textAt(0, u"收款对象"_s), u"客人"_s);
    QCOMPARE(w->totals()->text(), u"合计数量： 7； 收款金额合计：700.00"_s);
    QCOMPARE(w->detailLine()->text(), u"项目分组名细:足浴->1(3)  足浴->2(1)  推拿->1(1)  X99->1(1)  "_s);
    QCOMPARE(w->counterLabel()->text(), u"当前记录:1/7"_s);

    w->option(1)->click();
    QCOMPARE(w->grid()->caption(), u"000007团体结帐明细查询(手牌)"_s);
    QCOMPARE(w->tree()->root()->text(0), u"共有手牌:5"_s);
    w->tree()->choose(node(u"T4"_s));
    QCOMPARE(w->grid()->rowCount(), 3);
    QCOMPARE(w->totals()->text(), u"合计数量： 3； 收款金额合计：300.00"_s);
    w->tree()->choose(w->tree()->root());
    QCOMPARE(w->grid()->rowCount(), 7);
    QCOMPARE(w->totals()->text(), u"合计数量： 7； 收款金额合计：700.00"_s);

    // item names and a quoted tag
    DBConn().exec("insert into Orders (OrderID,BookingNo,HandCode,PriceID,ItemNum,RecvMoney) values (20,'000007','A''1','P03',2,50)");
    w->option(4)->click();
    QCOMPARE(w->tree()->root()->text(0), u"共有服务项目:4"_s);
    QVERIFY(node(u"修脚"_s));
    QVERIFY(node(u"X99"_s));
    w->option(1)->click();
    w->tree()->choose(node(u"A'1"_s));
    QCOMPARE(w->grid()->rowCount(), 1);
    QCOMPARE(w->totals()->text(), u"合计数量： 2； 收款金额合计：50.00"_s);
}

void TstGroupQueryPay::bookingsDueNow()
{
    auto &db = DBConn();
    db.exec("insert into Group_Booking (BookingNo,GroupName,BookingDate) values ('000008','早团',?),('000009','晚团',?),('000010','远团',?)",
            {hoursFromNow(-11), hoursFromNow(11), hoursFromNow(-13)});
    g().GroupPayBookingNo = QString();
    open();
    QCOMPARE(w->bookingList()->count(), 2);
    QCOMPARE(w->bookingList()->itemText(0), u"000009 -> 晚团 人数:0"_s);
    QCOMPARE(w->bookingList()->currentIndex(), -1);
    QCOMPARE(w->grid()->rowCount(), 0);
    QCOMPARE(w->grid()->caption(), u"结帐明细查询"_s);
    QCOMPARE(w->detailLine()->text(), u"项目分组名细："_s);
    QCOMPARE(w->counterLabel()->text(), u"0/0"_s);
}

void TstGroupQueryPay::detail_data()
{
    QTest::addColumn<QStringList>("rows");     // tag:item:count
    QTest::addColumn<QStringList>("groups");   // item:group
    QTest::addColumn<QString>("text");
    QTest::newRow("grouped pair") << QStringList{"T1:P01:1", "T1:P02:1"} << QStringList{"P01:G", "P02:G"} << "a->2(1)  ";
    QTest::newRow("ungrouped pair") << QStringList{"T1:P01:1", "T1:P02:1"} << QStringList{} << "a->1(1)  b->1(1)  ";
    QTest::newRow("equal quantities")
        << QStringList{"T1:P01:1", "T2:P01:1.0", "T3:P01:1"} << QStringList{} << "a->1(3)  ";
    QTest::newRow("same item twice in a tag") << QStringList{"T1:P01:1", "T1:p01:0.5"} << QStringList{} << "a->1.5(1)  ";
    QStringList many;
    for (int i = 0; i < 25; ++i)
        many << QString("T1:I%1:1").arg(i, 2, 10, QChar('0'));
    QTest::newRow("25 items") << many << QStringList{} << QString();
}

void TstGroupQueryPay::detail()
{
    QFETCH(QStringList, rows);
    QFETCH(QStringList, groups);
    QFETCH(QString, text);
    QList<GroupCheckout::TagItem> items;
    for (const QString &r : rows)
        items.append({r.section(':', 0, 0), r.section(':', 1, 1), r.section(':', 2, 2).toDouble()});
    QList<GroupCheckout::GroupedItem> grouped;
    for (const QString &g : groups)
        grouped.append({g.section(':', 0, 0), g.section(':', 1, 1)});
    const auto entries = GroupCheckout::priceGroupDetail(items, grouped);
    if (text.isEmpty()) {
        QCOMPARE(entries.size(), 25);
        return;
    }
    QCOMPARE(GroupCheckout::detailText(entries, {{u"P01"_s, u"a"_s}, {u"P02"_s, u"b"_s}}), u"项目分组名细:"_s + text);
}

QB_TEST_MAIN(TstGroupQueryPay)
#include "tst_groupquerypay.moc"
