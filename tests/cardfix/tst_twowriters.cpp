#include "main/TestMain.h"

#include "DemoData.h"
#include "cardfix/CardCorrection.h"
#include "cardfix/CardItemFix.h"
#include "core/data/Collation.h"
#include "core/data/Database.h"
#include "core/data/TextUtil.h"
#include "support/TestDb.h"

#include <QThread>
#include <QtTest>
#include <atomic>
#include <sqlite3.h>

using namespace Qt::StringLiterals;

namespace {

const QString TheCard = u"8001"_s;

// A cashier station on a connection of its own: each checkout reads the card and its item and
// writes them with their ledger rows in one transaction that takes the write lock first.
class Station {
public:
    explicit Station(const QString &path)
    {
        sqlite3_open_v2(QFile::encodeName(path).constData(), &m_db, SQLITE_OPEN_READWRITE, nullptr);
        Collation::registerOn(m_db);
        sqlite3_busy_timeout(m_db, 20000);
    }
    ~Station() { sqlite3_close(m_db); }
    Station(const Station &) = delete;
    Station &operator=(const Station &) = delete;

    // uses 1.5 of the money and one of the item, gains 2 points
    bool checkout(int itemId)
    {
        if (!run("BEGIN IMMEDIATE", {}))
            return false;
        const double money = one("select RemainNum from Cards where CardNo=?", {TheCard});
        const double points = one("select JiFen from Cards where CardNo=?", {TheCard});
        const double gift = one("select GiftMoney from Cards where CardNo=?", {TheCard});
        const double count = one("select RemainNum from Card_Item_Prices where ID=?", {itemId});
        const bool ok = run("update Cards set RemainNum=?, JiFen=?, UseTimes=COALESCE(UseTimes,0)+1, UseMoney=COALESCE(UseMoney,0)+1.5"
                            " where CardNo=?", {money - 1.5, points + 2, TheCard})
            && run("insert into Card_UseList (CardNo,BillID,BillCode,Use_CardMoney,Gain_JiFen,Last_CardMoney,Last_JiFen,"
                   "Cu_CardMoney,Cu_GiftMoney,Cu_JiFen,RecvUser,RecvTime) values (?,0,'前台',1.5,2,?,?,?,?,?,'s1','2026-03-01 12:00:00')",
                   {TheCard, money, points, money - 1.5, gift, points + 2})
            && run("update Card_Item_Prices set RemainNum=? where ID=?", {count - 1, itemId})
            && run("insert into Card_Item_UseList (CardNo,PriceType,PriceID,FreeBL,UseNum,RemainNum,Last_RemainNum,BillID,"
                   "BillCode,CardItem_ID,UserCode,ModiTime) values (?,'保健','P1',0,1,?,?,0,'前台',?,'s1','2026-03-01 12:00:00')",
                   {TheCard, count - 1, count, itemId});
        if (!ok || !run("COMMIT", {})) {
            run("ROLLBACK", {});
            return false;
        }
        ++checkouts;
        return true;
    }
    int checkouts = 0;
    QString error;

private:
    sqlite3_stmt *prepare(const char *sql, const QVariantList &params)
    {
        sqlite3_stmt *st = nullptr;
        if (sqlite3_prepare_v2(m_db, sql, -1, &st, nullptr) != SQLITE_OK) {
            error = QString::fromUtf8(sqlite3_errmsg(m_db));
            return nullptr;
        }
        for (int k = 0; k < params.size(); ++k) {
            if (params.at(k).typeId() == QMetaType::QString) {
                const QByteArray t = params.at(k).toString().toUtf8();
                sqlite3_bind_text(st, k + 1, t.constData(), int(t.size()), SQLITE_TRANSIENT);
            } else {
                sqlite3_bind_double(st, k + 1, params.at(k).toDouble());
            }
        }
        return st;
    }
    bool run(const char *sql, const QVariantList &params)
    {
        sqlite3_stmt *st = prepare(sql, params);
        const int rc = st ? sqlite3_step(st) : SQLITE_ERROR;
        if (st && rc != SQLITE_DONE && error.isEmpty())
            error = QString::fromUtf8(sqlite3_errmsg(m_db));
        sqlite3_finalize(st);
        return rc == SQLITE_DONE;
    }
    double one(const char *sql, const QVariantList &params)
    {
        sqlite3_stmt *st = prepare(sql, params);
        const double v = st && sqlite3_step(st) == SQLITE_ROW ? sqlite3_column_double(st, 0) : -1e9;
        sqlite3_finalize(st);
        return v;
    }
    sqlite3 *m_db = nullptr;
};

} // namespace

// Back-office corrections of one card while a cashier station books on it: no write of either side
// is lost, and the ledgers follow the balances.
class TstTwoWriters : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void nothingLost_data();
    void nothingLost();
};

void TstTwoWriters::nothingLost_data()
{
    QTest::addColumn<bool>("threads");
    QTest::newRow("interleaved steps") << false;
    QTest::newRow("station thread") << true;
}

void TstTwoWriters::nothingLost()
{
    QFETCH(bool, threads);
    TestDb tdb;
    Database &db = DBConn();
    db.exec("insert into CardTypes (CardType, CardName, CardRank, Sell_Price, ValiMonth, BrokeRate) values ('01','金卡',3,1000,24,0.9)");
    db.exec("insert into Prices (PriceID, PriceName) values ('P1','足疗')");
    db.exec("insert into Cards (CardNo, CardType, RemainNum, GiftMoney, JiFen, StartDay, EndDay) values"
            " ('8001','01',1000,50,500,'2025-01-01','2026-12-31')");
    db.exec("insert into Card_UseList (CardNo,BillID,BillCode,Gain_Money,Gain_GiftMoney,Gain_JiFen,Last_CardMoney,Last_JiFen,"
            "Cu_CardMoney,Cu_GiftMoney,Cu_JiFen,RecvUser,RecvTime) values ('8001',0,'发行',1000,50,500,0,0,1000,50,500,'007',"
            "'2025-01-01 10:00:00')");
    const int itemId = int(db.insertIdentity("insert into Card_Item_Prices (CardNo, PriceType, PriceID, FreeBL, AllNum,"
                                             " RemainNum, ItemMoney, AccountMoney) values ('8001','保健','P1',0,0,1000,100,0)"));

    Station desk(tdb.path());   // the station of the interleaved steps
    int used = 0;
    QString stationError;
    std::atomic<bool> stop{false}, booking{false};
    QThread *station = nullptr;
    if (threads) {
        station = QThread::create([&] {
            Station s(tdb.path());
            while (!stop && s.checkout(itemId)) {
                booking = true;
                QThread::usleep(1500);
            }
            stop = true;
            used = s.checkouts;   // read once the thread has ended
            stationError = s.error;
        });
        station->start();
        // the corrections begin once the station books: a busy machine may start its thread late
        QTRY_VERIFY(booking || stop);
    }

    // per kind of correction: saved and refused
    enum Kind { MoneyFix, ValidityFix, PointsFix, PriceFix, CountFix, Kinds };
    int saved[Kinds] = {}, refused[Kinds] = {};
    QDate endDay(2026, 12, 31);
    Money price = Money::fromDouble(100);
    const int rounds = threads ? 100 : 40;
    for (int r = 0; r < rounds && !(threads && stop); ++r) {
        const Kind kind = Kind(r % Kinds);
        // interleaved: every other round of a kind the station books between the load and the save
        const bool between = !threads && (r / Kinds) % 2 == 1;
        CardCorrection::Values loaded;
        QVERIFY(CardCorrection::read(TheCard, loaded));
        const Recordset item = db.query("select RemainNum, ItemMoney, AccountMoney from Card_Item_Prices where ID=?", {itemId});
        const CardItemFix::Loaded itemLoaded{Money::fromVariant(item.value(0)), Money::fromVariant(item.value(1)),
                                             Money::fromVariant(item.value(2))};
        if (between)
            QVERIFY2(desk.checkout(itemId), qPrintable(desk.error));
        if (threads)
            QThread::usleep(1000);
        bool ok = false;
        if (kind == PriceFix || kind == CountFix) {
            CardItemFix::Entry e{u"P1"_s, false, TextUtil::numberText(itemLoaded.count.toDouble()),
                                 TextUtil::numberText(itemLoaded.price.toDouble()), u"0"_s};
            if (kind == PriceFix)
                e.price = TextUtil::numberText(itemLoaded.price.toDouble() + 1);
            else
                e.count = TextUtil::numberText(itemLoaded.count.toDouble() + 5);
            const Check c = CardItemFix::save(TheCard, itemId, e, itemLoaded, u"007"_s, u"2026-03-01 12:00:01"_s);
            QVERIFY(!c || c->message == CardItemFix::StaleText);
            ok = !c;
            if (ok && kind == PriceFix)
                price = itemLoaded.price + Money::fromDouble(1);
        } else {
            CardCorrection::Values entered = loaded;
            if (kind == MoneyFix)
                entered.money = loaded.money + Money::fromDouble(10);
            else if (kind == PointsFix)
                entered.points = loaded.points + Money::fromDouble(3);
            else
                entered.endDay = loaded.endDay.addDays(1);
            const CardCorrection::Result res = CardCorrection::save(TheCard, loaded, entered, u"007"_s, u"2026-03-01 12:00:01"_s);
            QVERIFY(res.outcome == CardCorrection::Outcome::Saved || res.outcome == CardCorrection::Outcome::Stale);
            ok = res.outcome == CardCorrection::Outcome::Saved;
            if (ok && kind == ValidityFix)
                endDay = entered.endDay;
        }
        ++(ok ? saved : refused)[kind];
        if (!threads && r % 3 == 0)
            QVERIFY2(desk.checkout(itemId), qPrintable(desk.error));
    }
    if (station) {
        stop = true;
        QVERIFY(station->wait(30000));
        delete station;
    }
    if (!threads)
        used = desk.checkouts;
    QCOMPARE(stationError, QString());
    QVERIFY(used > 0);
    if (!threads) {
        // a station booking in between refuses the corrections of what it changed, and only those
        QCOMPARE(QList<int>(std::begin(saved), std::end(saved)), (QList<int>{4, 8, 4, 8, 4}));
        QCOMPARE(QList<int>(std::begin(refused), std::end(refused)), (QList<int>{4, 0, 4, 0, 4}));
    }

    const QString card = u"%1/%2/%3"_s.arg(1000 - 1.5 * used + 10 * saved[MoneyFix]).arg(500 + 2 * used + 3 * saved[PointsFix])
                             .arg(endDay.toString(Qt::ISODate));
    QCOMPARE(TestDb::rows("select printf('%g/%g/%s', RemainNum, JiFen, substr(EndDay,1,10)) from Cards"), QStringList{card});
    const QString itemRow = u"%1/%2"_s.arg(1000 - used + 5 * saved[CountFix]).arg(price.toDouble());
    QCOMPARE(TestDb::rows("select printf('%g/%g', RemainNum, ItemMoney) from Card_Item_Prices"), QStringList{itemRow});
    // the last ledger rows hold the balances; every item row follows the one before
    QCOMPARE(TestDb::rows("select printf('%g/%g', Cu_CardMoney, Cu_JiFen) from Card_UseList order by ID desc limit 1"),
             QStringList{card.section(u'/', 0, 1)});
    QCOMPARE(TestDb::rows("select printf('%g', RemainNum) from Card_Item_UseList order by ID desc limit 1"),
             QStringList{itemRow.section(u'/', 0, 0)});
    QCOMPARE(TestDb::rows("select count(*) from (select RemainNum, Last_RemainNum, LAG(RemainNum) over (order by ID) Prev"
                          " from Card_Item_UseList) x where Prev is not null and Prev<>Last_RemainNum"),
             QStringList{u"0"_s});
    QStringList broken;
    for (const DemoData::RuleResult &rule : DemoData::check(db))
        if (rule.broken)
            broken << u"%1: %2"_s.arg(rule.rule).arg(rule.broken);
    QVERIFY2(broken.isEmpty(), qPrintable(broken.join(u"; "_s)));
}

QB_TEST_GUILESS_MAIN(TstTwoWriters)
#include "tst_twowriters.moc"
