#include "main/TestMain.h"
#include "core/data/Database.h"
#include "rooms/RoomTiming.h"
#include "support/TestDb.h"

#include <QtTest>

using namespace RoomTiming;

class TstRoomTiming : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void encodeDecode_data();
    void encodeDecode();
    void listTexts_data();
    void listTexts();
    void panelChecks_data();
    void panelChecks();
    void pricesKeptExactly();
    void timedItemReplacedAtomically();
};

static QTime t(const char *s) { return QTime::fromString(QLatin1String(s), u"hh:mm:ss"_s); }

void TstRoomTiming::encodeDecode_data()
{
    QTest::addColumn<QList<int>>("days");
    QTest::addColumn<QTime>("start");
    QTest::addColumn<QTime>("end");
    QTest::addColumn<bool>("other");
    QTest::addColumn<QString>("price");
    QTest::addColumn<QString>("half");
    QTest::addColumn<bool>("nextDay");
    QTest::addColumn<QString>("stored");
    QTest::newRow("weekdays") << QList<int>{2, 3, 4, 5, 6} << t("10:00:00") << t("18:00:00") << false << "60" << "35"
                              << false << "/,2,3,4,5,6,/10:00:00/18:00:00/0/60/35/";
    QTest::newRow("weekend night") << QList<int>{7, 1} << t("20:00:00") << t("02:00:00") << true << "80" << ""
                                   << true << "/,1,7,/20:00:00/02:00:00/1/80/Null//为次日";
    QTest::newRow("no day, decimal") << QList<int>{} << t("00:00:00") << t("01:30:00") << false << "12.5" << "6.25"
                                     << false << "/Null/00:00:00/01:30:00/0/12.5/6.25/";
    QTest::newRow("all days") << QList<int>{1, 2, 3, 4, 5, 6, 7} << t("23:00:00") << t("01:00:00") << false << " 100 "
                              << "" << true << "/,1,2,3,4,5,6,7,/23:00:00/01:00:00/0/100/Null//为次日";
}

void TstRoomTiming::encodeDecode()
{
    QFETCH(QList<int>, days);
    QFETCH(QTime, start);
    QFETCH(QTime, end);
    QFETCH(bool, other);
    QFETCH(QString, price);
    QFETCH(QString, half);
    QFETCH(bool, nextDay);
    QFETCH(QString, stored);
    QCOMPARE(encode(fromPanel(days, start, end, other, price, half, nextDay)), stored);
    // what is written reads back whole
    const Rule r = decode(stored);
    QCOMPARE(encode(r), stored);
    QCOMPARE(r.nextDay, nextDay);
    QCOMPARE(r.otherRulesFirst, other);
    QCOMPARE(r.start, start);
}

void TstRoomTiming::listTexts_data()
{
    QTest::addColumn<QString>("stored");
    QTest::addColumn<QString>("shown");
    QTest::newRow("weekdays")
        << "/,2,3,4,5,6,/10:00:00/18:00:00/0/60/35/"
        << "周1,周2,周3,周4,周5/时间段:10:00:00至18:00:00/以本规则优先计算/一个钟价：60.00/半个钟价：35.00";
    QTest::newRow("marker not shown")
        << "/,1,7,/20:00:00/02:00:00/1/80/Null//为次日"
        << "周日,周6/时间段:20:00:00至02:00:00/以其它规则优先计算/一个钟价：80.00";
    QTest::newRow("no day") << "/Null/08:00:00/09:00:00/0/50/Null/"
                            << "/时间段:08:00:00至09:00:00/以本规则优先计算/一个钟价：50.00";
    // texts written elsewhere: what cannot be read is left out
    QTest::newRow("bad fields") << "/,3,x/25:00:00/9:5:0/2/abc/7"
                                << "周2/时间段:至09:05:00/以本规则优先计算/一个钟价：/半个钟价：7.00";
    QTest::newRow("empty") << "" << "/时间段:至/以本规则优先计算/一个钟价：";
}

void TstRoomTiming::listTexts()
{
    QFETCH(QString, stored);
    QFETCH(QString, shown);
    QCOMPARE(listText(stored), shown);
}

void TstRoomTiming::panelChecks_data()
{
    QTest::addColumn<QString>("price");
    QTest::addColumn<QString>("half");
    QTest::addColumn<QTime>("start");
    QTest::addColumn<QTime>("end");
    QTest::addColumn<QString>("message");
    QTest::addColumn<QString>("focus");
    const QTime a = t("10:00:00"), b = t("12:00:00");
    QTest::newRow("empty") << "" << "" << a << b << "一个钟价不能为空！" << PriceBox;
    QTest::newRow("not numeric") << "6x" << "" << a << b << "一个钟价必须为数字！" << PriceBox;
    QTest::newRow("zero") << "0" << "" << a << b << "一个钟价必须大于零" << PriceBox;
    QTest::newRow("negative") << "-5" << "" << a << b << "一个钟价必须大于零" << PriceBox;
    QTest::newRow("half not numeric") << "60" << "a" << a << b << "半个钟价必须为数字！" << HalfPriceBox;
    QTest::newRow("half zero") << "60" << "0" << a << b << "半个钟价必须大于零！" << HalfPriceBox;
    QTest::newRow("equal times") << "60" << "" << a << a << "开始时间与结束时间不能相同" << EndBox;
    QTest::newRow("price first") << "" << "0" << a << a << "一个钟价不能为空！" << PriceBox;
    QTest::newRow("passes") << "12.5" << "" << b << a << "" << "";
    // kept in the rule text, a price is checked as the item's price column holds it
    QTest::newRow("beyond a price") << "99999999999999999999" << "" << a << b << "一个钟价的数值过大，请重输！" << PriceBox;
    QTest::newRow("finer than a price") << "0.00001" << "" << a << b << "一个钟价最多只能有2位小数，请重输！" << PriceBox;
    QTest::newRow("finer than a fen") << "60.001" << "" << a << b << "一个钟价最多只能有2位小数，请重输！" << PriceBox;
    QTest::newRow("half beyond a price") << "60" << "99999999999999999999" << a << b << "半个钟价的数值过大，请重输！"
                                         << HalfPriceBox;
}

void TstRoomTiming::panelChecks()
{
    QFETCH(QString, price);
    QFETCH(QString, half);
    QFETCH(QTime, start);
    QFETCH(QTime, end);
    QFETCH(QString, message);
    QFETCH(QString, focus);
    const auto r = check(price, half, start, end);
    QCOMPARE(r ? r->message : QString(), message);
    QCOMPARE(r ? r->focus : QString(), focus);
}

// the rule text keeps the price the panel's check passed, to its last digit
void TstRoomTiming::pricesKeptExactly()
{
    const Rule r = fromPanel({}, t("00:00:00"), t("01:00:00"), false, u"922337203685477.58"_s, u"0.01"_s, false);
    QCOMPARE(encode(r), u"/Null/00:00:00/01:00:00/0/922337203685477.5800/0.01/"_s);
}

void TstRoomTiming::timedItemReplacedAtomically()
{
    TestDb db;
    setTimedItem("01", "P1");
    setTimedItem("01", "P2");
    QCOMPARE(timedItem("01"), QString("P2"));
    QCOMPARE(DBConn().scalar("select count(*) from System_Setup where Sub_Item='01'").toInt(), 1);
    // a failing write leaves the old item in place
    DBConn().exec("create trigger NoP3 before update on System_Setup when new.Item_Value='P3' "
                  "begin select raise(abort,'refused'); end");
    QVERIFY_THROWS_EXCEPTION(std::exception, setTimedItem("01", "P3"));
    QCOMPARE(timedItem("01"), QString("P2"));
    setTimedItem("01", "");
    QCOMPARE(timedItem("01"), QString());
}

QB_TEST_MAIN(TstRoomTiming)
#include "tst_roomtiming.moc"

using namespace Qt::StringLiterals;
