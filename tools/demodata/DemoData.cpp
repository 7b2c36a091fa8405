/*
 * Fills an empty massage-centre database with one invented month of trade, from catalogue, rooms,
 * people and cards to checkouts, commissions and salaries. Generator::run() takes the steps in a
 * fixed order inside one transaction, because later steps use the items, operators, cards and
 * bookings earlier ones left in its members. Rows gather in Rows objects until db() flushes them,
 * so SQL that reads them back goes through db() first. The main steps share one random stream,
 * whose order of draws decides the result; several registers have their own. generateFile() does
 * this in an existing file, held exclusively.
 */
#include "DemoData.h"
#include "Rows.h"

#include "core/data/Database.h"
#include "core/data/DbError.h"
#include "core/data/Globals.h"
#include "core/data/Settings.h"
#include "core/data/TextUtil.h"
#include "commissions/ClockTotals.h"
#include "commissions/CommissionRun.h"
#include "commissions/CommissionSummary.h"
#include "commissions/Rules.h"
#include "commissions/SubTables.h"
#include "core/data/ServerTime.h"
#include "clockstats/StatTemplate.h"
#include "groups/GroupCommission.h"
#include "salaries/SalaryCalc.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QSet>
#include <QTemporaryDir>
#include <QTime>

#include <algorithm>
#include <array>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <signal.h>
#include <sqlite3.h>
#include <vector>

using namespace Qt::StringLiterals;

namespace DemoData {

namespace {

// splitmix64: the same numbers on every platform and library
class Rng {
public:
    // The seed is the whole state, so equal seeds give equal streams. Each draw moves the state
    // on, and a draw added or removed in the middle of a step changes what follows it in the same
    // stream.
    explicit Rng(quint64 seed) : m_s(seed) {}
    quint64 next()
    {
        // The state moves on by a constant step and z is only a scrambled copy of it; the unsigned
        // arithmetic wraps around by design.
        quint64 z = (m_s += 0x9E3779B97F4A7C15ULL);
        z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ULL;
        z = (z ^ (z >> 27)) * 0x94D049BB133111EBULL;
        return z ^ (z >> 31);
    }
    // 0 .. n-1
    int below(int n) { return n <= 1 ? 0 : int(next() % quint64(n)); }
    // Both ends are included: between(3, 15) takes below(13), 0 to 12, and returns 3 to 15. A
    // range of one value returns lo and uses up no draw, because below() answers 0 for n up to 1
    // without calling next().
    int between(int lo, int hi) { return lo + below(hi - lo + 1); }
    // true with the given per-mille chance
    bool chance(int perMille) { return below(1000) < perMille; }
    // The vector must hold at least one element, since an empty one would still be indexed at 0.
    template <class T> const T &pick(const std::vector<T> &v) { return v[size_t(below(int(v.size())))]; }
    // an index chosen by integer weights
    int weighted(const std::vector<int> &w)
    {
        // The weights need not add up to 100 or 1000; only their share of the sum counts.
        int total = 0;
        for (int x : w)
            total += x;
        // One draw walks down the weights. With {70, 25, 5} and r = 80, the first weight is passed
        // and leaves 10, which is below 25, so the result is index 1.
        int r = below(total);
        for (size_t k = 0; k < w.size(); ++k) {
            if (r < w[k])
                return int(k);
            r -= w[k];
        }
        // Reached when the weights add up to zero: r is then 0 and not below any of them, and the
        // last index is returned.
        return int(w.size()) - 1;
    }

private:
    quint64 m_s;
};

// money in ten-thousandths of a yuan; sums never go through double
using Money = qint64;
// One yuan is 10000 units, so one fen is 100. Clock counts and other plain quantities use the same
// scale: kYuan is one clock, 15000 a clock and a half, and money() turns both into the number
// stored.
constexpr Money kYuan = 10000;
// the services the afternoon price band prices, the first of the list
constexpr size_t kBandItems = 6;
// Amounts become double only here, on their way into a row; sums and differences are taken on the
// integers before.
double money(Money m) { return double(m) / 10000.0; }
// a share of an amount in per-mille, rounded to whole fen
Money perMille(Money m, int pm) { return (m * pm / 1000 + 50) / 100 * 100; }

// Pads with zeros on the left and does not cut: code(7, 3) is "007", while code(1234, 3) stays
// "1234". Keys built with it sort as text in number order only while the numbers fit the width.
QString code(int n, int width) { return QString::number(n).rightJustified(width, u'0'); }
// a money value as the database hands it back
Money moneyOf(const QVariant &v) { return qRound64(v.toDouble() * 10000.0); }

// The operator the program's own runs stamp their rows with, for as long as it lives
class AsOperator {
public:
    // The operator is a global that the called calculations read, so it is changed for a scope and
    // put back by the destructor, also when an exception leaves that scope. Nested objects unwind
    // in reverse order and end with the first value.
    explicit AsOperator(const QString &code) : m_before(g().LoginUserCode) { g().LoginUserCode = code; }
    ~AsOperator() { g().LoginUserCode = m_before; }
    // Reads the global and not a copy, so it gives whoever is logged in at the moment of the call.
    QString code() const { return g().LoginUserCode.toString(); }
    AsOperator(const AsOperator &) = delete;
    AsOperator &operator=(const AsOperator &) = delete;

private:
    QVariant m_before;
};

// One surname per entry, split at the blanks; an added name needs exactly one blank before it, as
// two in a row would make an empty surname.
const QStringList kSurnames = u"王 李 张 刘 陈 杨 黄 赵 吴 周 徐 孙 马 朱 胡 郭 何 高 林 罗 郑 梁 谢 宋 唐 许 韩 冯 邓 曹 彭 曾 肖 田 董 袁 潘 于 蒋 蔡 余 杜 叶 程 苏 魏 吕 丁 任 沈 姚 卢 姜 崔 钟 谭 陆 汪 范 金 石 廖 贾 夏 韦 方 白 邹 孟 熊 秦 邱 江 尹 薛 段 雷 侯 龙 史 陶 黎 贺 顾 毛 郝 龚 邵 万 钱 严 武 戴 莫 孔 汤"_s.split(u' ');
// Read character by character, each one a possible part of a given name, so it must hold no
// separators.
const QString kGiven = u"伟芳娜秀英敏静丽强磊军洋勇艳杰娟涛明超兰霞平刚华玉萍红玲燕彩春菊凤洁梅琳云莲雪荣香月瑞佳嘉琼珍莉桂晶妍秋珊锦青倩婷颖露瑶怡丹蓉君琴薇梦岚馨韵悦冰爽宁欣柔晓欢枫芸菲亚宜舒思文博志建国海波鹏飞斌浩宇辉鑫晨阳龙"_s;
// the staff levels, as the salary tables rank them
const QStringList kRanks = u"经理 主管 员工"_s.split(u' ');

// A name takes three draws for two characters and four for three. Callers that share a stream with
// other data therefore shift what comes after them by a varying number of draws.
QString personName(Rng &r)
{
    QString n = kSurnames.at(r.below(int(kSurnames.size())));
    n += kGiven.at(r.below(int(kGiven.size())));
    // About 65 names in 100 get a second given character.
    if (r.chance(650))
        n += kGiven.at(r.below(int(kGiven.size())));
    return n;
}

// Turns seconds of the month into date texts by copying from a table, because stamps are made for
// nearly every row written and formatting a date each time would be slow.
struct Time {
    // "yyyy-mm-dd hh:mm:ss" of a second counted from the month's first midnight
    QDate first;
    // Entry 0 is kBefore days before the month and entry kBefore is its first day, so a day number
    // is shifted by kBefore before it is used as an index.
    std::vector<std::array<char, 10>> days;   // "yyyy-mm-dd" per day from kBefore days before the month
    static constexpr int kBefore = 2100;
    explicit Time(QDate f) : first(f)
    {
        // Covers day -2100 to day 799. The earliest dates written are employments up to 2000 days
        // back, and a new step that reaches further either way needs a wider table.
        for (int d = -kBefore; d < 800; ++d) {
            const QByteArray t = f.addDays(d).toString(u"yyyy-MM-dd"_s).toLatin1();
            std::array<char, 10> day{};
            std::copy_n(t.constData(), std::min<qsizetype>(t.size(), 10), day.begin());
            days.push_back(day);
        }
    }
    // Takes negative seconds for times before the month. The day must lie inside the table, as the
    // index is not checked here.
    Stamp at(qint64 s) const
    {
        // Rounds the day down also below zero, where plain division would round towards zero. For
        // s = -1 it gives -(86400 / 86400) = -1 and leaves 86399 seconds, which is 23:59:59 of the
        // day before the month.
        qint64 day = s >= 0 ? s / 86400 : -((-s + 86399) / 86400);
        const int rest = int(s - day * 86400);
        Stamp t;
        std::copy_n(days[size_t(day + kBefore)].begin(), 10, t.text);
        // Writes a number from 0 to 99 as two digits at a fixed place of the text; hours, minutes
        // and seconds stay below that because rest is less than one day.
        auto two = [&](int at, int v) {
            t.text[at] = char('0' + v / 10);
            t.text[at + 1] = char('0' + v % 10);
        };
        t.text[10] = ' ';
        two(11, rest / 3600);
        t.text[13] = ':';
        two(14, rest / 60 % 60);
        t.text[16] = ':';
        two(17, rest % 60);
        return t;
    }
};

// An entry of the price list. Lines, cards and exchange offers refer to it by pointer, so the
// vector that holds the items must not grow once the pointers are taken.
struct Item {
    QString id;
    QString name;
    int leaf = 0;          // index into the leaf types
    // The three prices that a checkout chooses from by its price mode: the full price, the card
    // price at 90% and the group price at 85%.
    Money price = 0, cardPrice = 0, groupPrice = 0;
    QString job;           // the job kind that serves it; empty for goods
    QString depart;
    int minutes = 0;       // one clock
};

struct Tech {
    QString code;
    QString name;
    QString job;
};

// an item a card holds, prepaid or given with the card
struct CardItem {
    // Points into the generator's item list and owns nothing.
    const Item *item = nullptr;
    bool gift = false;
    Money all = 0, remain = 0;   // in ten-thousandths, as the counts are kept
    qint64 id = 0;               // its Card_Item_Prices row
};

// The running state of one card through the month. The checkouts and the other sites' operations
// change it in memory, and run() writes the final figures to the Cards table once, at the end.
struct Card {
    QString no;
    int type = 0;
    Money balance = 0, gift = 0, points = 0;
    // from is the first second that counts and to the first that no longer does: a card is taken
    // when from <= arrive < to.
    qint64 from = 0, to = 0;     // the validity, seconds of the month
    int uses = 0;                // checkouts paid from it
    bool toppedUpAway = false;   // topped up at another site this month: a row of its ledger, not a use
    Money spent = 0;
    std::vector<CardItem> items;
};

// A card type as sold. Its items are the pattern that each new card copies, so that every card
// counts down its own clocks.
struct CardType {
    QString code;
    QString name;
    // 1000 means no discount; 850 means the holder pays 85%.
    int rate = 1000;       // discount in per-mille of the price paid
    Money topUp = 0;       // face value, and the least top-up
    // Kept in tenths to stay an integer: 12 means 1.2 points for each whole 10 yuan paid.
    int points = 10;       // points per 10 yuan paid, in tenths
    int months = 24;       // validity
    std::vector<CardItem> items;
};

struct Sizes {
    // sizesOf() fills these by position, so a field added or moved here needs the same change in
    // each of its rows.
    int items, rooms, hands, cards, techs, staff, operators, bills, groups, contracts;
};

// bills is a target and not an exact count: month() rounds each day's share down and adds the
// group bookings' checkouts on top. The other figures are the numbers of rows made, to which
// registers() adds some staff who have left.
Sizes sizesOf(Size s)
{
    switch (s) {
    case Size::Busy: return {300, 60, 400, 5000, 150, 100, 20, 60000, 40, 30};
    case Size::Mid: return {120, 30, 160, 1500, 50, 30, 10, 15000, 12, 10};
    case Size::Small: break;
    }
    return {60, 12, 60, 500, 20, 12, 8, 6000, 4, 5};
}

// A file that is thrown away when the run fails needs no rollback journal: its pages are written in
// place and never synced. The connection's journal and sync settings come back when the run is done.
class Unjournaled {
public:
    // With on false the object holds no database and both restore() and the destructor do nothing,
    // which is the case for a file filled in place.
    Unjournaled(Database &db, bool on) : m_db(on ? &db : nullptr)
    {
        if (!m_db)
            return;
        Database::EmbeddedOnly own;
        // The old settings are read before they are changed, as restore() needs them. SQLite
        // accepts neither change inside an open transaction, so the object has to be made before
        // the transaction begins and restored after it ends.
        m_journal = db.scalar(u"PRAGMA journal_mode"_s).toString();
        m_sync = db.scalar(u"PRAGMA synchronous"_s).toInt();
        // Without a journal SQLite cannot roll back, so a run that fails from here on leaves a
        // file fit only to be deleted.
        db.exec(u"PRAGMA journal_mode=OFF"_s);
        db.exec(u"PRAGMA synchronous=OFF"_s);
    }
    // An exception must not leave a destructor, which may be running because of another exception
    // already, so failures of the restore end here.
    ~Unjournaled()
    {
        try {
            restore();
        } catch (const DbError &) {
            // after a failure the file is thrown away with its settings
        }
    }
    void restore()
    {
        if (!m_db)
            return;
        // The pointer is cleared as it is taken, so the destructor after an explicit restore()
        // finds nothing to do, and a restore that failed is not tried twice.
        Database &db = *std::exchange(m_db, nullptr);
        Database::EmbeddedOnly own;
        db.exec(u"PRAGMA journal_mode=%1"_s.arg(m_journal));
        db.exec(u"PRAGMA synchronous=%1"_s.arg(m_sync));
    }
    Unjournaled(const Unjournaled &) = delete;
    Unjournaled &operator=(const Unjournaled &) = delete;

private:
    Database *m_db;
    QString m_journal;
    int m_sync = 0;
};

// The indexes of tables about to take many rows, dropped and made again by build() once the rows are
// in: one sort costs less than keeping every index in order row by row. Made in the order they were
// declared, so that the schema reads as before. Inside the run's transaction.
class LaterIndexes {
public:
    // Drops the indexes at once. Nothing puts them back on destruction: the caller calls build(),
    // or the transaction is rolled back and the dropped indexes return with it.
    LaterIndexes(Database &db, const QStringList &tables) : m_db(db)
    {
        Database::EmbeddedOnly own;
        // Indexes that SQLite makes itself for PRIMARY KEY and UNIQUE have no sql text and cannot
        // be dropped, so they are left out and keep guarding the rows as they come in.
        Recordset r = db.query(u"select name, tbl_name, sql from sqlite_master where type='index' and sql is not null"
                               " order by rowid"_s);
        for (r.moveFirst(); !r.eof(); r.moveNext()) {
            if (!tables.contains(r.text(u"tbl_name"_s), Qt::CaseInsensitive))
                continue;
            // The declaration is all that is needed to make the index again, so it is kept before
            // the index goes.
            m_sql.append(r.text(u"sql"_s));
            db.exec(u"drop index %1"_s.arg(r.text(u"name"_s)));
        }
    }
    // The rows must have been flushed before this call; those that arrive later are still indexed,
    // but one by one. A second call makes nothing, as the list is emptied.
    void build()
    {
        Database::EmbeddedOnly own;
        // the sorts spread over a few threads, where this SQLite has them
        const int threads = m_db.scalar(u"PRAGMA threads"_s).toInt();
        m_db.exec(u"PRAGMA threads=4"_s);
        for (const QString &sql : std::as_const(m_sql))
            m_db.exec(sql);
        m_sql.clear();
        // Gives the connection its former thread count again, since it outlives the run in the
        // caller's hands.
        m_db.exec(u"PRAGMA threads=%1"_s.arg(threads));
    }

private:
    Database &m_db;
    QStringList m_sql;
};

// one checkout's line, as the cashier station settles it
struct Line {
    // A line points at its item and, where a card's clock pays, at that card's CardItem. Both
    // belong to the generator and must stay in place until the checkout is written.
    const Item *item = nullptr;
    QString hand, house, emp;
    int workSele = 0;
    // The clocks or pieces settled, after any reduction; the service desk's record gets back the
    // entered number as qty + reduced.
    Money qty = 0;           // ten-thousandths of a unit
    Money should = 0, recv = 0;
    // end stays 0 for goods, tickets and fees, and such lines are written with an empty end time.
    qint64 start = 0, end = 0;
    Money reduced = 0;       // a clock reduction entered at the service desk
    CardItem *cardItem = nullptr;   // taken from the card's items
};

class Generator {
public:
    // The members are set up in the order they are declared: options, random stream, date table,
    // sizes. The database is only borrowed. An object serves one run, because its counters and
    // lists are not reset.
    Generator(Database &db, const Options &o) : m_db(db), m_o(o), m_r(o.seed), m_t(o.month), m_z(sizesOf(o.size)) {}
    Counts run();

private:
    void progress(const QString &what, qint64 done, qint64 total)
    {
        // The callback is optional, and an empty one is skipped.
        if (m_o.progress)
            m_o.progress(what, done, total);
    }
    // Opens a table for writing and keeps the statement until run() clears the list. The reference
    // stays good while the list grows, because the vector holds pointers. Values passed to add()
    // follow the column order given here.
    Rows &ins(const QString &table, const QStringList &cols)
    {
        m_st.push_back(std::make_unique<Rows>(m_db, table, cols));
        return *m_st.back();
    }
    // the connection, every kept row written first: what is read or written next sees them
    Database &db()
    {
        // Flushes in the order the statements were opened, so a table opened earlier gets its kept
        // rows first. Steps that use the plain connection after adding rows call this again for
        // the flush alone.
        for (const auto &t : m_st)
            t->flush();
        return m_db;
    }
    Stamp stamp(qint64 s) const { return m_t.at(s); }
    QString stampText(qint64 s) const { return QString::fromLatin1(m_t.at(s).view()); }
    // the second of the month a stored time names
    qint64 secondsOf(const QString &text) const
    {
        // The way back from stampText(): only the first 19 characters are read, so a fraction of a
        // second is ignored. The month's third day at 01:00:00 gives 2 * 86400 + 3600 = 176400.
        const QDateTime t = QDateTime::fromString(text.left(19), u"yyyy-MM-dd hh:mm:ss"_s);
        return qint64(m_t.first.daysTo(t.date())) * 86400 + t.time().msecsSinceStartOfDay() / 1000;
    }

    // The steps build on each other. catalogue() supplies the items for rooms(), packages() and
    // cards(), people() the operators who sign the cards and checkouts, and cards() the types that
    // sharedCards() links; month() needs the lot.
    void codes();
    void catalogue();
    void rooms();
    void packages();
    void people();
    void cards();
    void month();
    void contractCharges();
    void serviceDesk();
    void attendance();
    void receipts();
    // bookingIndex: the group booking whose guests come in, -1 for none
    void checkout(qint64 arrive, int day, const std::vector<int> &onLeave, int bookingIndex = -1);
    void exchangePoints(Card &card, qint64 at, const QString &cashier);
    void sharedCards();
    void remoteOperations(int day);
    void accountEntries();
    void frontDesk();
    void groupCommissions();
    void salaries();
    void commissions();
    void penalties();
    void clockTemplate();
    void registers();
    void settings();
    // the code rows of an information-code kind, with its kind row where the database lacks it
    void staffCodes(const QString &kind, const QString &kindName, const QStringList &names);
    void checkoutExtras(qint64 billId, const QString &billCode, const std::vector<Line> &lines,
                        const QString &cashier, const Stamp &recvText);

    Database &m_db;
    Options m_o;
    Rng m_r;
    Time m_t;
    Sizes m_z;
    std::vector<std::unique_ptr<Rows>> m_st;

    // Used when the WorkStart setting cannot be read as a time. Arrivals count from midnight of
    // the calendar day, while the end of a business day and the registers' times are derived from
    // this.
    int m_dayStart = 8 * 3600;    // WorkStart as seconds of the day
    // Holds whole paths such as top/middle/leaf and not the bare leaf names, since it also serves
    // to look up the layers of the type tree.
    std::vector<QString> m_leafNames;
    // Owns the items that the pointer lists below refer to. It is filled completely in catalogue()
    // before the first pointer is taken and is not extended afterwards.
    std::vector<Item> m_items;
    // Services have a job kind and need a technician; tickets and goods do not. The split decides
    // what a guest's lines are drawn from.
    std::vector<const Item *> m_services, m_goods, m_tickets;
    const Item *m_roomFee = nullptr;
    const Item *m_serviceFee = nullptr;
    std::vector<QString> m_houses, m_hands, m_users, m_cashiers;
    // Filled together with m_managerCodes, so equal positions in the two lists mean the same
    // person.
    std::vector<QString> m_managers;   // the floor managers' names, who approve leave and fines
    std::vector<QString> m_managerCodes;
    std::vector<Tech> m_techs;
    std::vector<CardType> m_cardTypes;
    // the points-exchange offers, dearest last
    struct Exchange {
        // Also used as the SourceID of the offer's item rows, so the numbers follow the order in
        // which the offers are added, from 1.
        qint64 id = 0;
        QString name;
        Money points = 0, money = 0, gift = 0;
        // Null for an offer that gives money only.
        const Item *item = nullptr;
    };
    std::vector<Exchange> m_exchanges;
    // the card-sharing client's records: this site is 1, the others' card types
    static constexpr int kOwnSite = 1;
    struct RemoteType {
        int site = 0;
        QString code;
        int local = -1;   // the local type whose discount applies
    };
    std::vector<RemoteType> m_remoteTypes;
    Rows *m_shared = nullptr;
    // Opened by cards() and run() before the month starts; checkout() and exchangePoints() write
    // through them without a check.
    Rows *m_held = nullptr, *m_exchange = nullptr, *m_owed = nullptr;
    // Counts along with the row numbers of Card_Item_Prices, which the later updates and the use
    // list name. It holds as long as that table starts empty and gets its rows through m_held
    // only.
    qint64 m_heldId = 0;
    // Reserved at full size and not extended after cards(), so references to a card stay good
    // through a checkout.
    std::vector<Card> m_cards;
    // a registered group's visits: one booking each, numbered in order of arrival
    struct Booking {
        QString no;
        int group = 0;
        int day = 0;
        qint64 arrive = 0;
        int coming = 0;    // the guests that come of those booked (one or two may not)
        // Raised by each checkout of the booking; when it reaches coming, month() skips the
        // arrivals still planned.
        int arrived = 0;
    };
    // Sorted by arrival, and a checkout names its booking by the position here.
    std::vector<Booking> m_bookings;
    int m_contracts = 0;

    // statements of the month
    // company tips, card items and hand-tag deposits of a checkout, drawn from a stream of the checkout's own
    Rows *m_companyTip = nullptr, *m_cardItem = nullptr, *m_deposit = nullptr, *m_submission = nullptr,
         *m_submissionLine = nullptr;
    qint64 m_submissionId = 0;
    Rows *m_bill = nullptr, *m_order = nullptr, *m_pay = nullptr, *m_tip = nullptr, *m_ledger = nullptr, *m_ac = nullptr,
         *m_centerBill = nullptr, *m_centerOrder = nullptr, *m_cancelBill = nullptr, *m_cancelOrder = nullptr;
    // The program allots these numbers itself so that dependent rows can name them without asking
    // the database. Cancelled checkouts use up a bill number but no order or service-desk number.
    qint64 m_billId = 0, m_orderId = 0, m_centerBillId = 0;
    // The running part of the bill code. Cancelled checkouts take a number too, so the settled
    // codes have gaps.
    int m_serial = 0;
    // the checkouts written, in order, as the hand-tag movements take them up
    struct Settled {
        QString code, hand, cashier;
        qint64 arrive = 0, when = 0;
    };
    // Holds the checkouts that stayed settled; cancelled ones return before they are added.
    // frontDesk() makes one hand-tag movement from each entry.
    std::vector<Settled> m_settled;
};

void Generator::codes()
{
    auto &pay = ins(u"PayMents"_s, {u"PayMentCode"_s, u"PayMentName"_s, u"PayMentType"_s, u"ExchangeRate"_s, u"Use_Disabled"_s, u"UserCode"_s, u"ModiTime"_s});
    // Thirty days before the month at 10:00, so the basic settings are older than the rows that
    // use them.
    const Stamp when = stamp(-30 * 86400 + 10 * 3600);
    const QStringList pays = u"现金 贵宾卡 银行卡 微信 支付宝 港币 美元 挂帐"_s.split(u' ');
    // The card and the on-account method, B and H, are of type 1, the other six of type 0.
    const std::array<int, 8> types{0, 1, 0, 0, 0, 0, 0, 1};
    // Yuan for one unit of the currency: 9200 is 0.92 for the Hong Kong dollar, 71500 is 7.15 for
    // the US dollar. checkout() converts with the same two figures, so a change belongs in both
    // places.
    const std::array<Money, 8> rates{kYuan, kYuan, kYuan, kYuan, kYuan, 9200, 71500, kYuan};
    // The method codes are letters by position, A for cash to H for on account. Other steps write
    // these letters directly, so the order of the list must stay.
    for (int k = 0; k < 8; ++k)
        pay.add({QString(QChar(u'A' + k)), pays.at(k), types[size_t(k)], money(rates[size_t(k)]), 0, u"001"_s, when});
    auto &cur = ins(u"Currencies"_s, {u"CurrencyId"_s, u"CurrencyName"_s});
    // The numbers 1, 2 and 3 are what checkout() writes as the currency of a payment.
    cur.add({1, u"人民币"_s});
    cur.add({2, u"港币"_s});
    cur.add({3, u"美元"_s});
    auto &tk = ins(u"TimeKind"_s, {u"TimeType"_s, u"TimeName"_s, u"UserCode"_s, u"ModiTime"_s});
    // Queued, requested and added clocks; a line's workSele and the commission and statistics
    // rules use these numbers.
    tk.add({1, u"排钟"_s, u"001"_s, when});
    tk.add({2, u"点钟"_s, u"001"_s, when});
    tk.add({3, u"加钟"_s, u"001"_s, when});
    auto &job = ins(u"JobKind"_s, {u"JobCode"_s, u"JobName"_s, u"DefaultXiaoFei"_s, u"UserCode"_s, u"ModiTime"_s});
    const QStringList jobs = u"足疗技师 按摩技师 SPA技师 修脚技师 搓澡技师"_s.split(u' ');
    // Codes 01 to 05 follow the list, and the job numbers in the catalogue's leaf table point to
    // the same positions.
    for (int k = 0; k < jobs.size(); ++k)
        job.add({code(k + 1, 2), jobs.at(k), money(20 * kYuan), u"001"_s, when});
    // two top-level departments (a kind of two characters, no code, level "0"), the six under them
    // (their kind's code and level)
    auto &dep = ins(u"S_Depart"_s, {u"Kind"_s, u"Code"_s, u"Name"_s, u"CodeLevel"_s});
    const QStringList tops = u"营业部 行政部"_s.split(u' ');
    const QStringList departs = u"足疗部 桑拿部 餐饮部 客房部 前厅部 财务部"_s.split(u' ');
    for (int t = 0; t < tops.size(); ++t)
        dep.add({code(t + 1, 2), u""_s, tops.at(t), u"0"_s});
    for (int k = 0; k < departs.size(); ++k) {
        // The first five departments belong to kind 01 with codes 001 to 005. The sixth starts the
        // second kind, where k - 4 gives code 001 again.
        const QString kind = code(k < 5 ? 1 : 2, 2);
        dep.add({kind, code(k < 5 ? k + 1 : k - 4, 3), departs.at(k), kind});
    }
    // the business day starts at WorkStart; late-night checkouts belong to the day before
    const QString ws = GetSysSetup(u"WorkTime"_s, u"WorkStart"_s, u"08:00:00"_s).toString();
    const QTime t = QTime::fromString(ws.trimmed(), u"HH:mm:ss"_s);
    // A setting that cannot be parsed leaves the eight o'clock of the member's default.
    if (t.isValid())
        m_dayStart = t.msecsSinceStartOfDay() / 1000;
}

void Generator::catalogue()
{
    // One leaf of the type tree with what its items are made of. depart indexes the department
    // list of this function and job the job kinds of codes(), counted from 1.
    struct Leaf {
        const char16_t *top, *mid, *leaf;
        const char16_t *bases;
        int job;        // 0 for goods
        int price;      // yuan, the cheapest
        int depart;
    };
    // The room fee and the service charge have to stay the last two rows, since the counts below
    // treat them apart, and a price of 0 marks them. Leaves with the same top or middle level
    // share one tree node.
    static const Leaf leaves[] = {
        {u"保健服务", u"足疗", u"中式足疗", u"足疗 足浴 足底按摩 脚底反射", 1, 98, 0},
        {u"保健服务", u"足疗", u"泰式足疗", u"泰式足疗 泰式足浴 药浴足疗", 1, 128, 0},
        {u"保健服务", u"按摩", u"中式按摩", u"推拿 全身按摩 肩颈按摩 经络按摩", 2, 138, 0},
        {u"保健服务", u"按摩", u"泰式按摩", u"泰式按摩 泰式拉伸 古法泰式", 2, 168, 0},
        {u"保健服务", u"SPA", u"精油SPA", u"精油开背 精油全身 芳香理疗", 3, 198, 0},
        {u"保健服务", u"SPA", u"热石SPA", u"热石理疗 火疗 艾灸", 3, 238, 0},
        {u"保健服务", u"修脚", u"修脚采耳", u"修脚 采耳 修甲 去角质", 4, 58, 0},
        {u"洗浴", u"搓澡", u"搓澡", u"搓澡 盐浴 奶浴", 5, 38, 1},
        {u"洗浴", u"门票", u"洗浴门票", u"洗浴门票 汗蒸门票 自助门票", 0, 68, 1},
        {u"餐饮", u"中餐", u"主食", u"炒饭 面条 水饺 馄饨 米粉", 0, 22, 2},
        {u"餐饮", u"小吃", u"小吃果盘", u"果盘 小吃拼盘 瓜子 花生", 0, 18, 2},
        {u"酒水", u"饮料", u"饮料", u"可乐 雪碧 橙汁 矿泉水 酸梅汤", 0, 8, 2},
        {u"酒水", u"茶水", u"茶水", u"龙井 普洱 铁观音 菊花茶 红茶", 0, 28, 2},
        {u"酒水", u"啤酒", u"啤酒", u"青岛啤酒 雪花啤酒 哈尔滨啤酒", 0, 15, 2},
        {u"客房", u"房费", u"房费", u"房费", 0, 0, 3},
        {u"服务费", u"服务费", u"服务费", u"服务费", 0, 0, 4},
    };
    const QStringList adjectives = u"经典 精选 养生 舒缓 古法 草本 至尊 皇家 特色 招牌 中药 热销 冰爽 时令"_s.split(u' ');
    const QStringList departs = u"足疗部 桑拿部 餐饮部 客房部 前厅部"_s.split(u' ');
    const Stamp when = stamp(-30 * 86400 + 10 * 3600);

    auto &types = ins(u"PricesType"_s, {u"PriceType"_s, u"PriceTypeName"_s, u"Layer"_s, u"TNo"_s, u"UserCode"_s, u"ModiTime"_s});
    // the three-level type tree: root segments from 001, children from 100
    QStringList tops, mids;
    // The database number of each leaf's type, at the same position as the leaf in the table
    // above.
    std::vector<int> leafType;
    // The types are numbered as they are added, because the items name their type by row number.
    int typeId = 0;
    QHash<QString, QString> layerOf;
    for (const Leaf &l : leaves) {
        const QString top = QString::fromUtf16(l.top), mid = QString::fromUtf16(l.top) + u'/' + QString::fromUtf16(l.mid);
        if (!tops.contains(top)) {
            tops << top;
            const QString layer = code(int(tops.size()), 3);
            layerOf.insert(top, layer);
            types.add({++typeId, top, layer, int(tops.size()), u"001"_s, when});
        }
        // The key includes the top level, so equal middle names under two tops would be two nodes.
        if (!mids.contains(mid)) {
            const QString parent = layerOf.value(top);
            int n = 0;
            // Counts the middle nodes already under this top, before the new one joins the list.
            // The second one under the first top finds n = 1 and gets layer 001 + 101 = 001101 and
            // position 2.
            for (const QString &m : std::as_const(mids))
                n += m.startsWith(top + u'/') ? 1 : 0;
            mids << mid;
            const QString layer = parent + code(100 + n, 3);
            layerOf.insert(mid, layer);
            types.add({++typeId, QString::fromUtf16(l.mid), layer, n + 1, u"001"_s, when});
        }
        const QString parent = layerOf.value(mid);
        int n = 0;
        // Counts leaves by the prefix of their layer. Parent layers are six digits long here, so
        // one cannot be the beginning of another, and the second leaf under 001100 becomes
        // 001100101.
        for (const QString &x : std::as_const(m_leafNames))
            n += layerOf.value(x).startsWith(parent) ? 1 : 0;
        const QString layer = parent + code(100 + n, 3);
        const QString key = mid + u'/' + QString::fromUtf16(l.leaf);
        layerOf.insert(key, layer);
        m_leafNames.push_back(key);
        types.add({++typeId, QString::fromUtf16(l.leaf), layer, n + 1, u"001"_s, when});
        leafType.push_back(typeId);
    }

    // items: the room fee and the service charge once, the rest spread over the other leaves
    const int nLeaves = int(std::size(leaves));
    // Two places are kept back for the room fee and the service charge.
    const int spread = m_z.items - 2;
    QSet<QString> names;
    std::vector<int> perLeaf(size_t(nLeaves), 0);
    // Deals the items out in turn. With 60 items, 58 go over 14 leaves: four each, and one more
    // for the first two. With the two fees the sum is m_z.items again.
    for (int k = 0; k < spread; ++k)
        ++perLeaf[size_t(k % (nLeaves - 2))];
    perLeaf[size_t(nLeaves - 2)] = 1;
    perLeaf[size_t(nLeaves - 1)] = 1;
    m_items.reserve(size_t(m_z.items));
    for (int li = 0; li < nLeaves; ++li) {
        const Leaf &l = leaves[li];
        const QStringList bases = QString::fromUtf16(l.bases).split(u' ');
        for (int k = 0; k < perLeaf[size_t(li)]; ++k) {
            Item it;
            it.leaf = li;
            QString name = bases.at(k % bases.size());
            // The first round uses the plain base names, later rounds put an adjective before
            // them. With four bases, k = 5 takes base 1 and adjective 5 / 4 - 1 = 0.
            if (k >= bases.size())
                name = adjectives.at((k / int(bases.size()) - 1) % adjectives.size()) + name;
            if (l.job > 0 && k >= bases.size() * (adjectives.size() + 1))
                name += QString::number(60 + 30 * (k % 3)) + u"分钟"_s;
            // Names must differ, and letters are added until this one does.
            while (names.contains(name))
                name += u'A';
            names.insert(name);
            it.name = name;
            it.job = l.job ? code(l.job, 2) : QString();
            it.depart = departs.at(l.depart);
            // 45, 60, 75 or 90 minutes. Goods get 0 and use up no draw.
            it.minutes = l.job ? 45 + 15 * m_r.below(4) : 0;
            // Up to 70 yuan above the leaf's cheapest, in steps of ten. The draw is made for the
            // two fees as well, although the next lines replace their price.
            it.price = (l.price + 10 * m_r.below(8)) * kYuan;
            if (l.price == 0)
                it.price = l.depart == 3 ? 88 * kYuan : 0;
            // Both reduced prices come from the full one, rounded to the fen: 98 yuan gives 88.20
            // for card holders and 83.30 for groups.
            it.cardPrice = perMille(it.price, 900);
            it.groupPrice = perMille(it.price, 850);
            m_items.push_back(it);
        }
    }
    // The identifiers follow the position, so the order by PriceID is the order of the catalogue.
    for (size_t k = 0; k < m_items.size(); ++k)
        m_items[k].id = code(int(k) + 1, 3);
    auto &pr = ins(u"Prices"_s, {u"PriceID"_s, u"PriceName"_s, u"SortNO"_s, u"PriceType"_s, u"Depart_Name"_s, u"Price"_s,
                                u"CardPrice"_s, u"GroupPrice"_s, u"FeePrice"_s, u"HourNum"_s, u"WorkHour"_s, u"TcEnable"_s,
                                u"BrokeEnable"_s, u"Use_Disabled"_s, u"EmpSumPrice"_s, u"CardPrice_Emp"_s, u"GroupPrice_Emp"_s,
                                u"FeePrice_Emp"_s, u"JiFen"_s, u"RA08_FitEmpList"_s,
                                u"MaxNum"_s, u"HelpTxt"_s, u"MTPriceEnable"_s, u"UserCode"_s, u"ModiTime"_s});
    for (size_t k = 0; k < m_items.size(); ++k) {
        Item &it = m_items[k];
        // A job kind is what makes an item a service; commission and technician list follow from
        // it.
        const bool tech = !it.job.isEmpty();
        // the first services take the afternoon band's prices (settings)
        const bool banded = tech && leaves[it.leaf].depart != 3 && leaves[it.leaf].depart != 4 && m_services.size() < kBandItems;
        pr.add({it.id, it.name, int(k) + 1, leafType[size_t(it.leaf)], it.depart, money(it.price), money(it.cardPrice),
                // minutes a clock, and one clock by default
                money(it.groupPrice), money(it.price), money(Money(it.minutes) * kYuan), money(1 * kYuan),
                // the technician's commission: 40% of the price the guest paid
                tech ? 1 : 0, 1, 0, money(tech ? perMille(it.price, 400) : 0), money(tech ? perMille(it.cardPrice, 400) : 0),
                money(tech ? perMille(it.groupPrice, 400) : 0), money(tech ? perMille(it.price, 400) : 0), money(0),
                tech ? u"/"_s + it.job + u'/' : QString(), money(0), GetPinyinInitials(it.name), banded ? 1 : 0, u"001"_s, when});
        // The pointers are taken in this second pass, when m_items has its final size. Services
        // join their list in catalogue order, so m_services.size() above is the number of services
        // before this one, and the first kBandItems are flagged.
        if (leaves[it.leaf].depart == 3)
            m_roomFee = &it;
        else if (leaves[it.leaf].depart == 4)
            m_serviceFee = &it;
        else if (tech)
            m_services.push_back(&it);
        else if (leaves[it.leaf].leaf == std::u16string_view(u"洗浴门票"))
            m_tickets.push_back(&it);
        else
            m_goods.push_back(&it);
    }
    progress(u"Prices"_s, qint64(m_items.size()), qint64(m_items.size()));
}

void Generator::rooms()
{
    const Stamp when = stamp(-30 * 86400 + 11 * 3600);
    const QStringList typeNames = u"足疗大厅 按摩房 SPA房 豪华套房 VIP包房 休息大厅"_s.split(u' ');
    auto &ht = ins(u"HouseTypes"_s, {u"HouseType"_s, u"TypeName"_s, u"Addr"_s, u"UserCode"_s, u"ModiTime"_s});
    // Links each room type to the room fee and to one service. It needs m_roomFee and m_services,
    // so catalogue() has to come first.
    auto &htp = ins(u"HouseType_Prices"_s, {u"HouseType"_s, u"TypePriceID"_s, u"ItemPriceID"_s, u"HeBingBL"_s, u"PayNum"_s, u"WorkSeleList"_s});
    auto &bed = ins(u"HouseType_Bed_Prices"_s, {u"HouseType"_s, u"PriceID"_s});
    for (int k = 0; k < typeNames.size(); ++k) {
        const QString t = code(k + 1, 2);
        // Two room types share a floor in the description: types 0 and 1 are on the first, 2 and 3
        // on the second.
        ht.add({t, typeNames.at(k), u"%1楼"_s.arg(1 + k / 2), u"001"_s, when});
        // the room fee of the type, charged with the services of its rooms
        htp.add({t, m_roomFee->id, m_services[size_t(k) % m_services.size()]->id, 0, money(1 * kYuan), u",1,2,"_s});
        bed.add({t, m_roomFee->id});
    }
    auto &h = ins(u"Houses"_s, {u"HouseCode"_s, u"HouseType"_s, u"BedNum"_s, u"ExPlain"_s, u"UnAllowLock"_s, u"Pause"_s,
                               u"Partition_Seat"_s, u"HelpTxt"_s, u"Depart_Name"_s, u"UserCode"_s, u"ModiTime"_s});
    for (int k = 0; k < m_z.rooms; ++k) {
        const int type = k % int(typeNames.size());
        // Twenty rooms to a hundred: k = 0 is 101, k = 19 is 120 and k = 20 is 201. checkout()
        // treats codes ending in 0 or 5 as VIP rooms, which makes four in each twenty.
        const QString hc = code(100 * (1 + k / 20) + k % 20 + 1, 3);
        m_houses.push_back(hc);
        // The two halls, types 0 and 5, have eight places and can be shared by seat; the other
        // rooms have one or two beds.
        h.add({hc, code(type + 1, 2), type == 0 || type == 5 ? 8 : 1 + m_r.below(2), typeNames.at(type), 0, 0,
               type == 0 || type == 5 ? 1 : 0, GetPinyinInitials(typeNames.at(type)).left(20), u"足疗部"_s, u"001"_s, when});
    }
    progress(u"Houses"_s, m_z.rooms, m_z.rooms);
    auto &hty = ins(u"HandTypes"_s, {u"HandType"_s, u"TypeName"_s, u"MaxTimeLen"_s, u"MaxOrderMoney"_s, u"OverTMMode"_s, u"UserCode"_s, u"ModiTime"_s});
    // The time limit is a plain number of hours that passes through money() like every scaled
    // quantity.
    hty.add({u"01"_s, u"男宾"_s, money(12 * kYuan), money(5000 * kYuan), 0, u"001"_s, when});
    hty.add({u"02"_s, u"女宾"_s, money(12 * kYuan), money(5000 * kYuan), 0, u"001"_s, when});
    hty.add({u"03"_s, u"贵宾"_s, money(24 * kYuan), money(20000 * kYuan), 0, u"001"_s, when});
    auto &hk = ins(u"HandKeys"_s, {u"HandCode"_s, u"HandType"_s, u"GroupBL"_s, u"CardNo"_s, u"PauseBL"_s, u"Depart_Name"_s, u"UserCode"_s, u"ModiTime"_s});
    for (int k = 0; k < m_z.hands; ++k) {
        // The first 60% of the tags are men's, the next 35% women's and the last 5% VIP. With 60
        // tags that is 36, 21 and 3.
        const int type = k < m_z.hands * 6 / 10 ? 1 : (k < m_z.hands * 95 / 100 ? 2 : 3);
        // The letter gives the type, the number runs on across the types: A036 is followed by
        // B037.
        const QString hc = QString(QChar(u'A' + type - 1)) + code(k + 1, 3);
        m_hands.push_back(hc);
        hk.add({hc, code(type, 2), 0, u"%1"_s.arg(880000 + k), 0, u"前厅部"_s, u"001"_s, when});
    }
    progress(u"HandKeys"_s, m_z.hands, m_z.hands);
}

void Generator::packages()
{
    const Stamp when = stamp(-30 * 86400 + 12 * 3600);
    // A row without SourceID is a ticket's main row, and rows with one are its details. The local
    // counters here and below repeat the row numbers the database gives, so that details can name
    // their main row.
    auto &ticket = ins(u"Prices_TicketSet"_s, {u"SourceID"_s, u"PriceID"_s, u"HandTypeList"_s, u"RecvType"_s, u"PriceRule"_s,
                                             u"Free_PriceList"_s, u"Free_HouseTypeList"_s, u"Free_Num"_s, u"UserCode"_s, u"ModiTime"_s, u"Tno"_s});
    int id = 0;
    // At most three tickets, each with one free item of the same position in the goods list. Main
    // rows get the numbers 1, 3 and 5 and their details 2, 4 and 6, hence the second increment at
    // the end.
    for (size_t k = 0; k < m_tickets.size() && k < 3; ++k) {
        ticket.add({nullptr, m_tickets[k]->id, u",01,02,"_s, 0, QString(), QString(), QString(), money(0), u"001"_s, when, int(k) + 1});
        const int master = ++id;
        ticket.add({master, m_tickets[k]->id, QString(), 0, QString(), u","_s + m_goods[k]->id + u',', QString(),
                    money(1 * kYuan), u"001"_s, when, 1});
        ++id;
    }
    auto &pack = ins(u"Prices_PackSet"_s, {u"SourceID"_s, u"Tno"_s, u"PriceID"_s, u"Free_PriceList"_s, u"Free_HouseTypeList"_s, u"Free_Num"_s, u"UserCode"_s, u"ModiTime"_s});
    int packId = 0;
    for (int k = 0; k < 3; ++k) {
        // Every third service, so that the packages are spread over the list; the remainder keeps
        // the index inside a short one.
        const Item *s = m_services[size_t(k * 3) % m_services.size()];
        pack.add({nullptr, k + 1, s->id, QString(), QString(), money(0), u"001"_s, when});
        const int master = ++packId;
        // the package holds other items of its own kind: two services of its type, one of them twice
        std::vector<const Item *> kin;
        // Looks for up to two other services of the same leaf. Where there are none, the package
        // keeps its main row alone.
        for (const Item *o : m_services)
            if (o != s && o->leaf == s->leaf && kin.size() < 2)
                kin.push_back(o);
        // packId moves on with each detail, so the next package's main row gets the number that
        // follows.
        for (size_t j = 0; j < kin.size(); ++j, ++packId)
            pack.add({master, int(j) + 1, s->id, u","_s + kin[j]->id + u',', QString(), money(Money(j + 1) * kYuan), u"001"_s, when});
    }
    auto &svc = ins(u"Prices_ServiceSet"_s, {u"SourceID"_s, u"Tno"_s, u"PriceID"_s, u"Rate"_s, u"Calcu_Mode"_s, u"RecvType"_s,
                                           u"HandTypeList"_s, u"PriceRule"_s, u"MoneyRule"_s, u"MoneyRule_MinMoney"_s,
                                           u"MoneyRule_MaxMoney"_s, u"UserCode"_s, u"ModiTime"_s});
    // The main row of the 10% service charge; the rows that follow name it as number 1, which
    // relies on the table being empty before.
    svc.add({nullptr, 1, m_serviceFee->id, 0.1, 0, 0, u",03,"_s, QString(), QString(), money(0), money(0), u"001"_s, when});
    for (size_t k = 0; k < m_services.size() && k < 6; ++k)
        svc.add({1, int(k) + 1, m_services[k]->id, 0.1, 0, 0, QString(), QString(), QString(), money(0), money(0), u"001"_s, when});
    auto &least = ins(u"Prices_LeastMoney"_s, {u"Tno"_s, u"PriceID"_s, u"HandTypeList"_s, u"Include_PriceList"_s, u"NotInclude_PriceList"_s, u"UserCode"_s, u"ModiTime"_s});
    // Needs at least one ticket in the catalogue.
    least.add({1, m_tickets.front()->id, u",03,"_s, QString(), QString(), u"001"_s, when});
    auto &hlm = ins(u"HouseType_LeastMoney"_s, {u"Tno"_s, u"HouseType"_s, u"PriceID"_s, u"HandMoneyType"_s, u"HouseMoneyType"_s, u"Include_PriceList"_s, u"NotInclude_PriceList"_s, u"PriceRule"_s, u"UserCode"_s, u"ModiTime"_s});
    hlm.add({1, u"05"_s, m_roomFee->id, 0, 1, QString(), QString(), QString(), u"001"_s, when});
}

void Generator::people()
{
    const Stamp when = stamp(-30 * 86400 + 9 * 3600);
    // roles and operators beside those already there (dbinit's first operator keeps its code)
    const QStringList roles = u"收银员 前台 钟房 楼面经理 财务"_s.split(u' ');
    // New roles go above the highest number there, so roles made with the database stay as they
    // are. The table may be empty, and then numbering starts at 1.
    const int role0 = db().scalar(u"select COALESCE(max(RoleId),0) from Roles"_s).toInt();
    auto &ro = ins(u"Roles"_s, {u"RoleId"_s, u"RoleName"_s, u"RoleLevel"_s, u"HouTai"_s, u"KaiDan"_s, u"ZhongFang"_s, u"ShouYin"_s, u"MaxSh"_s});
    // The position decides the rights: 0 cashier, 1 front desk, 2 clock room, 3 floor manager, 4
    // finance. The manager gets the checkout right besides the back office.
    for (int k = 0; k < roles.size(); ++k)
        ro.add({role0 + k + 1, roles.at(k), k + 1, k >= 3 ? 1 : 0, k == 1 ? 1 : 0, k == 2 ? 1 : 0, k == 0 || k == 3 ? 1 : 0, money(500 * kYuan)});
    QSet<QString> taken;
    {
        Recordset r = db().query(u"select UserCode from Users"_s);
        for (r.moveFirst(); !r.eof(); r.moveNext())
            taken.insert(r.text(u"UserCode"_s));
    }
    auto &us = ins(u"Users"_s, {u"UserCode"_s, u"ChineseName"_s, u"RoleID"_s, u"Depart_Name"_s, u"Availability"_s, u"PassWord"_s, u"OwnerPwd"_s});
    // n runs through the codes from 101 and made counts the operators created, so a code in use is
    // passed over without losing one of the operators asked for.
    for (int n = 1, made = 0; made < m_z.operators; ++n) {
        const QString c = code(100 + n, 3);
        if (taken.contains(c))
            continue;
        // The roles are dealt out in turn by made. At least four operators are needed for a floor
        // manager, whose code later steps take with front(); the smallest size has eight.
        const int role = made % int(roles.size());
        // each demo operator logs in with the demo password of its code
        const QString name = personName(m_r);
        us.add({c, name, role0 + role + 1, u"前厅部"_s, 1, operatorPassword(c), QString()});
        m_users.push_back(c);
        if (role == 3) {
            m_managers.push_back(name);
            m_managerCodes.push_back(c);
        }
        // Cashiers and floor managers both sign receipts, so both are in the list that checkouts
        // draw from.
        if (role == 0 || role == 3)
            m_cashiers.push_back(c);
        ++made;
    }
    auto &emp = ins(u"Employee"_s, {u"EmpCode"_s, u"EmpName"_s, u"Sex"_s, u"JobCode"_s, u"Depart_Name"_s, u"CardNo"_s,
                                   u"BirthDay"_s, u"InJobDate"_s, u"OutJobDate"_s, u"UserCode"_s, u"ModiTime"_s});
    const std::vector<int> jobWeights{30, 30, 15, 10, 15};
    for (int k = 0; k < m_z.techs; ++k) {
        Tech t;
        t.code = code(k + 1, 3);
        t.name = personName(m_r);
        // every job kind has technicians
        t.job = code(k < 5 ? k + 1 : m_r.weighted(jobWeights) + 1, 2);
        // Born 1975 to 1999, and no day above 28, so each drawn date exists in its month.
        const QDate birth = QDate(1975 + m_r.below(25), 1 + m_r.below(12), 1 + m_r.below(28));
        // Employed at least 40 days before the month, at ten in the morning, so no technician
        // starts in the middle of it.
        const qint64 in = -qint64(m_r.between(40, 1500)) * 86400 + 10 * 3600;
        // The draws stand inside a braced list, which C++ evaluates from left to right. Moved into
        // ordinary function arguments their order would no longer be fixed, and neither would the
        // data.
        emp.add({t.code, t.name, m_r.chance(300) ? 1 : 0, t.job, u"足疗部"_s, u"%1"_s.arg(770000 + k),
                 birth.toString(u"yyyy-MM-dd 00:00:00"_s), stamp(in), nullptr, u"001"_s, when});
        m_techs.push_back(t);
    }
    progress(u"Employee"_s, m_z.techs, m_z.techs);
    auto &st = ins(u"S_Employee"_s, {u"CODE"_s, u"NAME"_s, u"SEX"_s, u"DEP_CODE"_s, u"POST"_s, u"Kind_Code"_s, u"InJob_Date"_s,
                                     u"Leave_Date"_s, u"Now_Tele"_s});
    const QStringList departs = u"前厅部 餐饮部 客房部 财务部 桑拿部"_s.split(u' ');
    const QStringList posts = u"服务员 领班 收银员 保洁 厨师 经理"_s.split(u' ');
    // Same positions as posts; the two lists are changed together.
    const QStringList postKinds = u"服务 服务 收银 保洁 厨师 管理"_s.split(u' ');   // the job kind of each post
    // The names are kept because the contracts further down store the sales person's code and name
    // in one text.
    QStringList staffNames;
    for (int k = 0; k < m_z.staff; ++k) {
        const QString name = staffNames.emplace_back(personName(m_r));
        const QString sex = m_r.chance(500) ? u"男"_s : u"女"_s;
        const int post = m_r.below(int(posts.size()));
        // Up to 2000 days of service, the furthest any row reaches back, which the date table's
        // 2100 days and firstMonth() allow for.
        st.add({u"S"_s + code(k + 1, 4), name, sex, departs.at(k % departs.size()), posts.at(post), postKinds.at(post),
                stamp(-qint64(m_r.between(30, 2000)) * 86400), nullptr, u"139%1"_s.arg(10000000 + m_r.below(89999999))});
    }
    progress(u"S_Employee"_s, m_z.staff, m_z.staff);
    // the codes the staff rows name: job kinds, levels (given with the salary tables) and posts, which
    // the staff record editor offers
    staffCodes(u"B0"_s, u"工种"_s, u"服务 收银 保洁 厨师 管理"_s.split(u' '));
    staffCodes(u"B1"_s, u"员工级别"_s, kRanks);
    staffCodes(u"B4"_s, u"职务"_s, posts);
    auto &con = ins(u"Contracts"_s, {u"ContractNo"_s, u"ContractName"_s, u"Addr"_s, u"ContractDate"_s, u"StartDate"_s, u"EndDate"_s, u"Contact"_s, u"Tel"_s, u"ARCredit"_s, u"Remark"_s, u"SaleUser"_s});
    const QStringList firms = u"华通 恒达 新世纪 东方 金桥 宏远 天成 安泰 鼎盛 万通 中联 瑞丰"_s.split(u' ');
    const QStringList kinds = u"贸易公司 科技公司 实业集团 旅行社 建筑公司"_s.split(u' ');
    m_contracts = m_z.contracts;
    for (int k = 0; k < m_contracts; ++k) {
        // The second part shifts once the firm names start again, so names do not repeat at once:
        // contract 0 takes kind 0, contract 12 has the same firm but kind (1 + 12) % 5 = 3.
        const QString name = firms.at(k % firms.size()) + kinds.at((k / firms.size() + k) % kinds.size());
        con.add({u"C"_s + code(k + 1, 5), name, u"市中心路%1号"_s.arg(k + 1), stamp(-200 * 86400).day(), stamp(-200 * 86400).day(),
                 stamp(200 * 86400).day(), personName(m_r), u"0755-%1"_s.arg(80000000 + k), money(50000 * kYuan), QString(),
                 // one contract in four without a sales person; the others sold by one of the first five staff
                 // (the managers), code and name as the contract editor stores them
                 k % 4 == 3 || staffNames.isEmpty()
                     ? QString()
                     : u"S%1  %2"_s.arg(code(k % 5 % int(staffNames.size()) + 1, 4), staffNames.at(k % 5 % staffNames.size()))});
    }
    // the groups the centre has registered, each coming a few times a month with its leader
    auto &guest = ins(u"Group_Guest"_s, {u"GroupCode"_s, u"GroupName"_s, u"Contact"_s, u"TelNo"_s, u"Addr"_s, u"UserCode"_s, u"ModiTime"_s});
    // The travel names repeat after six groups, and the number added to each keeps them apart.
    const QStringList travel = u"青年 阳光 海外 假日 康辉 国旅"_s.split(u' ');
    QStringList groupNames, leaders, leaderTels;
    for (int k = 0; k < m_z.groups; ++k) {
        groupNames << travel.at(k % travel.size()) + u"旅行社%1团"_s.arg(k + 1);
        leaders << personName(m_r);
        leaderTels << u"138%1"_s.arg(20000000 + k);
        guest.add({u"T"_s + code(k + 1, 3), groupNames.last(), leaders.last(), leaderTels.last(),
                   u"滨江路%1号"_s.arg(10 + k), u"001"_s, when});
    }
    const int days = m_o.month.daysInMonth();
    // Three bookings for each group, on days drawn at random, so two may fall on the same day.
    for (int k = 0; k < m_z.groups * 3; ++k) {
        Booking b;
        b.group = k % m_z.groups;
        b.day = m_r.below(days);
        // Between 13:00 and 19:45, on a quarter of an hour.
        b.arrive = qint64(b.day) * 86400 + qint64(m_r.between(13, 19)) * 3600 + m_r.below(4) * 900;
        m_bookings.push_back(b);
    }
    // Sorted before the numbers are given, so BookingNo rises with the time of arrival.
    std::sort(m_bookings.begin(), m_bookings.end(), [](const Booking &a, const Booking &b) { return a.arrive < b.arrive; });
    auto &grp = ins(u"Group_Booking"_s, {u"BookingNo"_s, u"GroupCode"_s, u"GroupName"_s, u"BookingDate"_s, u"Booking_GuestNum"_s,
                                         u"GuideNum"_s, u"Booking_SZNum"_s, u"Hint_Money_One"_s, u"Hint_Money_Two"_s,
                                         u"Hint_Money_Three"_s, u"GuideName"_s, u"TelNo"_s, u"UserCode"_s, u"ModiTime"_s});
    for (size_t k = 0; k < m_bookings.size(); ++k) {
        Booking &b = m_bookings[k];
        b.no = code(int(k) + 1, 6);
        const int guests = m_r.between(8, 30);
        // Every second and third booking comes one or two short. With at least eight booked, at
        // least six come.
        b.coming = guests - int(k % 3);
        const QString user = m_r.pick(m_users);
        grp.add({b.no, u"T"_s + code(b.group + 1, 3), groupNames.at(b.group), stamp(b.arrive), guests, 1, guests,
                 money(128 * kYuan), money(238 * kYuan), money(338 * kYuan), leaders.at(b.group), leaderTels.at(b.group), user,
                 stamp(b.arrive - qint64(m_r.between(1, 10)) * 86400 - m_r.below(8) * 3600)});
    }
}

// Adds the codes of one kind, 001 upwards. The kind's own row has an empty code and level "0", the
// codes carry the kind as their level, as in the department table.
void Generator::staffCodes(const QString &kind, const QString &kindName, const QStringList &names)
{
    auto &codes = ins(u"MS_Code"_s, {u"Kind"_s, u"Code"_s, u"Name"_s, u"CodeLevel"_s});
    // The database may bring the kind row with it, and then only the codes are added. The count
    // goes through db(), so that rows added earlier are seen.
    if (db().scalar(u"select count(*) from MS_Code where Kind=? and CodeLevel='0'"_s, {kind}).toInt() == 0)
        codes.add({kind, u""_s, kindName, u"0"_s});
    for (int k = 0; k < names.size(); ++k)
        codes.add({kind, code(k + 1, 3), names.at(k), kind});
}

void Generator::cards()
{
    // The arrays that follow are read by the same index, one entry per card type; the last type is
    // the staff card, code 08.
    const QStringList names = u"普通卡 银卡 金卡 白金卡 钻石卡 至尊卡 储值卡 员工卡"_s.split(u' ');
    const std::array<int, 8> rates{950, 900, 850, 800, 750, 700, 980, 600};
    const std::array<int, 8> tops{500, 1000, 2000, 5000, 10000, 20000, 300, 200};
    const std::array<int, 8> ranks{1, 2, 3, 4, 5, 6, 1, 0};
    const std::array<int, 8> months{12, 24, 24, 24, 36, 36, 12, 36};
    const std::array<int, 8> points{10, 10, 12, 15, 20, 20, 10, 0};
    // gifts with the card from gold up, and prepaid clocks on the dearer cards
    const std::array<int, 8> gifts{0, 0, 2, 3, 4, 6, 0, 0};
    const std::array<int, 8> prepaid{0, 0, 0, 10, 10, 20, 0, 0};
    auto &ct = ins(u"CardTypes"_s, {u"CardType"_s, u"CardName"_s, u"CardRank"_s, u"Valinum"_s, u"Sell_Price"_s, u"ValiMonth"_s,
                                   u"BrokeRate"_s, u"JiFen_Multiple"_s, u"TipLeastMoney"_s, u"UserCode"_s, u"ModiTime"_s});
    auto &cti = ins(u"CardTypes_Item_Prices"_s, {u"CardType"_s, u"PriceID"_s, u"FreeBL"_s, u"ItemNum"_s, u"ItemMoney"_s, u"AccountMoney"_s, u"PriceType"_s});
    auto &ctr = ins(u"CardTypes_Item_Rebate"_s, {u"CardType"_s, u"PriceType"_s, u"Rebate_Rate"_s, u"PriceList"_s, u"HouseType_List"_s, u"HandType_List"_s});
    const Stamp when = stamp(-300 * 86400 + 10 * 3600);
    // Item lists have a comma at both ends, so a search for a number between commas finds whole
    // numbers only.
    QString serviceList = u","_s;
    for (const Item *s : m_services)
        serviceList += s->id + u',';
    for (int k = 0; k < 8; ++k) {
        const size_t z = size_t(k);
        CardType t{code(k + 1, 2), names.at(k), rates[z], Money(tops[z]) * kYuan, points[z], months[z], {}};
        // a staff card is given, not sold
        ct.add({t.code, t.name, ranks[z], money(t.topUp), money(k == 7 ? 0 : t.topUp), t.months, double(t.rate) / 1000.0,
                double(t.points) / 10.0, money(t.topUp / 5), u"001"_s, when});
        // A gift of gifts[z] clocks of one service; the count is kept in ten-thousandths like
        // every quantity.
        if (gifts[z])
            t.items.push_back({m_services[z % m_services.size()], true, Money(gifts[z]) * kYuan, 0, 0});
        // Taken three services further on than the gift, so a type with both holds two different
        // items.
        if (prepaid[z])
            t.items.push_back({m_services[(z + 3) % m_services.size()], false, Money(prepaid[z]) * kYuan, 0, 0});
        // The account value is price times count for prepaid clocks and stays empty for gifts. At
        // 98 yuan, ten clocks are worth 980.
        for (const CardItem &i : t.items)
            cti.add({t.code, i.item->id, i.gift ? 1 : 0, money(i.all), money(i.item->price),
                     i.gift ? std::optional<double>() : std::optional(money(i.item->price * i.all / kYuan)), u"保健"_s});
        // A service list longer than 1024 characters is left empty.
        ctr.add({t.code, u"保健"_s, double(t.rate) / 1000.0, serviceList.size() <= 1024 ? serviceList : QString(), QString(), QString()});
        m_cardTypes.push_back(t);
    }
    auto &cd = ins(u"Cards"_s, {u"CardNo"_s, u"CardType"_s, u"ClientName"_s, u"Tele"_s, u"ClientSex"_s, u"StartDay"_s, u"EndDay"_s,
                               u"ValiNum"_s, u"ReplName"_s, u"ReplDay"_s, u"RemainNum"_s, u"GiftMoney"_s, u"JiFen"_s, u"UseTimes"_s,
                               u"UseMoney"_s, u"UserCode"_s, u"ModiDate"_s});
    m_held = &ins(u"Card_Item_Prices"_s, {u"CardNo"_s, u"PriceType"_s, u"PriceID"_s, u"FreeBL"_s, u"AllNum"_s, u"RemainNum"_s,
                                         u"ItemMoney"_s, u"AccountMoney"_s, u"UserCode"_s, u"ModiTime"_s});
    // what the cashier offers for a card's points: money, gift money or a clock of foot massage
    auto &offer = ins(u"Card_JFExchange_Template"_s, {u"Tno"_s, u"TemplateName"_s, u"UseJiFen"_s, u"GainMoney"_s, u"GainGiftMoney"_s,
                                                      u"ApplyCardType"_s, u"UserCode"_s, u"ModiTime"_s});
    auto &offerItem = ins(u"Card_JFExchange_Template_Prices"_s, {u"SourceID"_s, u"PriceType"_s, u"PriceID"_s, u"FreeBL"_s,
                                                                 u"ItemNum"_s, u"ItemMoney"_s, u"UserCode"_s, u"ModiTime"_s});
    // Must stay in rising order of points, since exchangePoints() takes the last offer the card
    // can reach.
    m_exchanges = {{1, u"100积分换10元"_s, 100 * kYuan, 10 * kYuan, 0, nullptr},
                   {2, u"200积分换赠送30元"_s, 200 * kYuan, 0, 30 * kYuan, nullptr},
                   {3, u"300积分换足疗一次"_s, 300 * kYuan, 0, 0, m_services.front()}};
    for (const Exchange &x : m_exchanges) {
        offer.add({int(x.id), x.name, money(x.points), money(x.money), money(x.gift), u",01,02,03,04,05,06,07,"_s, u"001"_s, when});
        if (x.item)
            offerItem.add({x.id, u"保健"_s, x.item->id, 1, money(kYuan), money(x.item->price), u"001"_s, when});
    }
    m_exchange = &ins(u"Card_JFExchangeList"_s, {u"CardNo"_s, u"TemplateID"_s, u"TemplateName"_s, u"ExchangeNum"_s, u"UseJiFen"_s,
                                                 u"GainMoney"_s, u"GainGiftMoney"_s, u"PriceList"_s, u"UserCode"_s, u"ModiTime"_s});
    const std::vector<int> typeWeights{30, 25, 18, 10, 5, 2, 8, 2};
    m_cards.reserve(size_t(m_z.cards));
    // balances and counters are written after the month, when the ledger has settled them
    for (int k = 0; k < m_z.cards; ++k) {
        Card c;
        // Numbers follow the position, from 100001, and are unique by that.
        c.no = u"%1"_s.arg(100001 + k);
        c.type = m_r.weighted(typeWeights);
        const CardType &type = m_cardTypes[size_t(c.type)];
        // Issued 1 to 360 days before the month at an hour from 11 to 22, so each card exists when
        // the month begins.
        const qint64 issued = -qint64(m_r.between(1, 360)) * 86400 + m_r.between(11, 22) * 3600;
        // Rounds down to the day as Time::at() does. A card issued the day before at 11:00 is
        // second -46800, and -((46800 + 86399) / 86400) gives day -1.
        const int issueDay = int(issued >= 0 ? issued / 86400 : -((-issued + 86399) / 86400));
        // The validity is counted in calendar months from the day of issue. Cards of a 12-month
        // type issued nearly a year back may end during the month, and checkout() then refuses
        // them.
        const QDate endDay = m_t.first.addDays(issueDay).addMonths(type.months);
        c.from = qint64(issueDay) * 86400;
        c.to = qint64(m_t.first.daysTo(endDay)) * 86400;
        const QString name = personName(m_r);
        const QString user = m_cashiers.empty() ? u"001"_s : m_r.pick(m_cashiers);
        cd.add({c.no, type.code, name, u"13%1"_s.arg(800000000 + k), m_r.chance(550) ? 1 : 0, stamp(c.from).day(),
                endDay.toString(u"yyyy-MM-dd"_s), money(type.topUp), name, stamp(issued).day(), money(0), money(0), money(0), 0,
                money(0), user, stamp(issued)});
        // Taken by value: the card gets a copy of the type's item with its own remaining count and
        // row number.
        for (CardItem i : type.items) {
            i.remain = i.all;
            i.id = ++m_heldId;
            m_held->add({c.no, u"保健"_s, i.item->id, i.gift ? 1 : 0, money(i.all), money(i.all), money(i.item->price),
                      i.gift ? std::optional<double>() : std::optional(money(i.item->price * i.all / kYuan)), user, stamp(issued)});
            c.items.push_back(i);
        }
        // issue: the card's first money, in the ledger before the month
        const Money first = type.topUp;
        const Money gift = perMille(first, 100);
        // The issue is written twice, as a receipt of the cashier here and as the first row of the
        // card's ledger next. Both tables must be open before cards() is called.
        m_ac->add({c.no, u"发行"_s, money(first), u"A"_s, u"现金"_s, user, QString(), user, stamp(issued)});
        m_ledger->add({c.no, 0, u"发行"_s, money(0), money(0), money(0), money(0), money(0), money(0), money(first), money(gift), money(0),
                       money(0), money(0), money(first), money(gift), money(0), user, stamp(issued), u"发卡"_s, nullptr});
        // From here on the struct carries the balance, and each ledger row is written from it
        // before it changes.
        c.balance = first;
        c.gift = gift;
        m_cards.push_back(c);
        if (k % 500 == 0)
            progress(u"Cards"_s, k, m_z.cards);
    }
    progress(u"Cards"_s, m_z.cards, m_z.cards);
}

// one checkout of one arrival, settled after its last service ends
void Generator::checkout(qint64 arrive, int day, const std::vector<int> &onLeave, int bookingIndex)
{
    // One to four guests, at 55, 30, 10 and 5 in a hundred.
    int guests = 1 + m_r.weighted({55, 30, 10, 5});
    // a group's guests come in a few at a time until those coming are in
    Booking *booked = bookingIndex >= 0 ? &m_bookings[size_t(bookingIndex)] : nullptr;
    if (booked) {
        // Cut to those who have not come yet. month() does not call this for a booking that is
        // complete, so at least one guest is left.
        guests = std::min(guests, booked->coming - booked->arrived);
        booked->arrived += guests;
    }
    const bool group = booked != nullptr;
    // The kinds of payer exclude each other, and a test that is cut short uses up no draw: one in
    // five has a card, of the others 2.5% are contract customers and 0.8% of the rest hold another
    // site's card.
    const bool useCard = !group && m_r.chance(200);
    const bool contract = !group && !useCard && m_contracts > 0 && m_r.chance(25);
    // a guest of another site pays with a card of that site, through the card-sharing client
    const RemoteType *remote = !group && !useCard && !contract && m_r.chance(8) ? &m_remoteTypes[size_t(m_r.below(int(m_remoteTypes.size())))]
                                                                                : nullptr;
    // A card refused by the validity check makes the guest an ordinary one, who pays the full
    // price by one of the other methods.
    Card *card = useCard ? &m_cards[size_t(m_r.below(int(m_cards.size())))] : nullptr;
    // the cashier takes no card outside its validity, nor on its last day, when it counts as expired
    if (card && (arrive < card->from || arrive >= card->to))
        card = nullptr;
    // now and then a guest takes a service from the card's items
    CardItem *useItem = nullptr;
    // The first item with a whole clock left that wins its 40% chance is used; after that no more
    // draws are made.
    if (card)
        for (CardItem &i : card->items)
            if (!useItem && i.remain >= kYuan && m_r.chance(400))
                useItem = &i;
    // 2 for the group price, 1 for the card price, 0 for the full price. The same number goes into
    // the bill and its lines.
    const int priceMode = group ? 2 : (card || remote ? 1 : 0);
    // a remote card takes the discount of the local type it stands for, if any
    const int rate = card ? m_cardTypes[size_t(card->type)].rate : remote && remote->local >= 0 ? m_cardTypes[size_t(remote->local)].rate : 1000;
    const QString house = m_r.pick(m_houses);
    const QString booking = group ? booked->no : QString();
    const QString cashier = m_r.pick(m_cashiers);

    std::vector<Line> lines;
    // A lower limit for the end of the visit, ten minutes after the arrival, raised below by each
    // service.
    qint64 last = arrive + 600;
    auto priceOf = [&](const Item *it) { return priceMode == 2 ? it->groupPrice : (priceMode == 1 ? it->cardPrice : it->price); };
    auto techFor = [&](const Item *it) -> const Tech * {
        // Random tries first, so that the work spreads over the technicians. A pick on leave or of
        // another job is thrown back.
        for (int tries = 0; tries < 40; ++tries) {
            const size_t k = size_t(m_r.below(int(m_techs.size())));
            if (m_techs[k].job == it->job && !onLeave[k])
                return &m_techs[k];
        }
        // After 40 misses the first technician of the job is taken, on leave or not. people()
        // gives each job kind at least one, so a service gets somebody.
        for (size_t k = 0; k < m_techs.size(); ++k)
            if (m_techs[k].job == it->job)
                return &m_techs[k];
        return nullptr;
    };
    // The services at their price before the card discount, as the base of the VIP room's service
    // charge.
    Money services = 0;
    // the checkout stays in its business day: no service runs into the next one
    const qint64 dayEnd = qint64(day + 1) * 86400 + m_dayStart - 1;
    for (int g = 0; g < guests; ++g) {
        const QString hand = m_r.pick(m_hands);
        qint64 t = arrive + m_r.between(3, 15) * 60;
        const int nServices = 1 + (m_r.chance(300) ? 1 : 0);
        for (int s = 0; s < nServices; ++s) {
            Line l;
            // The card's clock is spent on the first guest's first service only, and it decides
            // which item that is.
            if (g == 0 && s == 0 && useItem) {
                l.item = useItem->item;
                l.cardItem = useItem;
            } else {
                l.item = m_r.pick(m_services);
            }
            const Tech *tech = techFor(l.item);
            l.hand = hand;
            l.house = house;
            l.emp = tech ? tech->code : QString();
            l.workSele = 1 + m_r.weighted({70, 25, 5});
            // A card pays for exactly one clock. Otherwise 15% take two clocks, and 10% of the
            // remaining take one and a half.
            l.qty = l.cardItem ? kYuan : m_r.chance(150) ? 2 * kYuan : (m_r.chance(100) ? 15000 : kYuan);
            l.start = t;
            // An item of 60 minutes with 15000 ten-thousandths lasts 3600 * 15000 / 10000 = 5400
            // seconds.
            l.end = t + l.item->minutes * 60 * l.qty / kYuan;
            // The last hour of the business day stays free for settling. A second service that
            // would run into it is dropped and ends this guest's services; a first one is cut to a
            // single clock, so each guest has at least one.
            if (l.end > dayEnd - 3600) {
                if (s > 0)
                    break;
                l.qty = kYuan;
                l.end = t + l.item->minutes * 60;
            }
            // a clock reduction at the service desk: the line settles the entered clocks less it
            if (!l.cardItem && m_r.chance(30)) {
                // Half a clock less on the bill, while the end time stays as it was. A line paid
                // by a card's clock is left out, since that always settles one whole clock.
                l.reduced = 5000;
                l.qty -= l.reduced;
            }
            // The price due for the clocks settled: 98 yuan and 5000 ten-thousandths give 49.
            l.should = priceOf(l.item) * l.qty / kYuan;
            // a card item's clock is paid by the item
            l.recv = l.cardItem ? 0 : perMille(l.should, rate);
            services += l.should;
            // The guest's next service starts a few minutes after this one has ended.
            t = l.end + m_r.between(1, 10) * 60;
            last = std::max(last, l.end);
            lines.push_back(l);
        }
        // Half of the guests buy goods, one to three pieces. They get no card discount, need no
        // technician and leave workSele and end at 0.
        if (m_r.chance(500)) {
            Line l;
            l.item = m_r.pick(m_goods);
            l.hand = hand;
            l.house = house;
            l.qty = Money(1 + m_r.below(3)) * kYuan;
            l.start = arrive + m_r.between(5, 60) * 60;
            l.should = priceOf(l.item) * l.qty / kYuan;
            l.recv = l.should;
            lines.push_back(l);
        }
        // The draw comes first, so it is used up even with no tickets in the catalogue.
        if (m_r.chance(150) && !m_tickets.empty()) {
            Line l;
            l.item = m_r.pick(m_tickets);
            l.hand = hand;
            l.qty = kYuan;
            l.start = arrive;
            l.should = l.recv = priceOf(l.item);
            lines.push_back(l);
        }
    }
    // VIP rooms charge a room fee, and a service charge on their services
    const bool vipRoom = house.endsWith(u'5') || house.endsWith(u'0');
    if (vipRoom) {
        Line fee;
        fee.item = m_roomFee;
        fee.house = house;
        // There is a first line here, as the first guest's first service is always added. The
        // extra charges go on that guest's tag.
        fee.hand = lines.front().hand;
        fee.qty = kYuan;
        fee.start = arrive;
        fee.should = m_roomFee->price;
        fee.recv = perMille(fee.should, rate);
        lines.push_back(fee);
        Line svc;
        svc.item = m_serviceFee;
        svc.house = house;
        svc.hand = fee.hand;
        svc.qty = kYuan;
        svc.start = last;
        // A tenth of the services before discount, and paid in full: 300 yuan of services add 30.
        svc.should = svc.recv = perMille(services, 100);
        lines.push_back(svc);
    }
    // Paid 3 to 20 minutes after the last service, but not past the last second of the business
    // day.
    const qint64 when = std::min(last + m_r.between(3, 20) * 60, dayEnd);

    Money should = 0, recv = 0;
    // Summed in integers from the same values the lines are written with, so the bill equals its
    // lines exactly.
    for (const Line &l : lines) {
        should += l.should;
        recv += l.recv;
    }
    const Stamp recvText = stamp(when);
    const qint64 billId = ++m_billId;
    // The month and a serial number in eight digits: the 17th checkout of May is 05000017.
    const QString billCode = code(int(m_o.month.month()) * 1000000 + (++m_serial), 8);

    // a few checkouts are cancelled after settling: their rows move to the cancelled tables
    if (m_r.chance(5)) {
        // This branch returns before the card, its items, the payments and the hand-tag list are
        // touched, so a cancelled checkout leaves no trace in them. Only its numbers are used up.
        m_cancelBill->add({billId, billCode, money(should), money(recv), cashier, recvText, stamp(when + 600), cashier,
                           m_r.pick(m_users), u"顾客投诉，重新结帐"_s});
        for (const Line &l : lines)
            m_cancelOrder->add({billId, l.item->id, l.house, l.hand, l.emp, money(l.qty), money(l.should), money(l.recv),
                                orNull(l.workSele != 0, l.workSele), stamp(l.start), orNull(l.end != 0, stamp(l.end))});
        return;
    }

    // payments: card money, on account, foreign money, several methods, or one
    struct Pay {
        // One payment of the bill: cy is the amount in the payment's own currency, left the same
        // in yuan.
        QString code;
        int currency;
        Money cy, left;
    };
    std::vector<Pay> pays;
    QString cardNo, cardType;
    int contractId = 0;
    if (card) {
        cardNo = card->no;
        cardType = m_cardTypes[size_t(card->type)].code;
        // The balance is short, so the card is topped up first, by no less than its type's
        // smallest top-up.
        if (card->balance < recv) {
            // a top-up at the desk before paying
            const Money top = std::max(m_cardTypes[size_t(card->type)].topUp, (recv - card->balance + 99 * kYuan) / (100 * kYuan) * (100 * kYuan));
            const Money gift = perMille(top, 100);
            const qint64 at = when - 300;
            // now and then half of it stays owed, most of that paid some days later
            const Money owed = m_r.chance(80) ? top / 2 / (100 * kYuan) * (100 * kYuan) : 0;
            // The receipt shows what was paid now, without the part still owed, while the ledger
            // below credits the whole top-up.
            m_ac->add({card->no, u"充值"_s, money(top - owed), u"D"_s, u"微信"_s, cashier, QString(), cashier, stamp(at)});
            if (owed) {
                const qint64 paid = at + qint64(m_r.between(1, 10)) * 86400;
                // A payment date after the month's end is left out, and the debt stays open with
                // neither time nor cashier.
                const bool settled = paid < qint64(m_o.month.daysInMonth()) * 86400;
                m_owed->add({card->no, money(owed), orNull(settled, stamp(paid)), stamp(at),
                             settled ? std::optional(m_r.pick(m_cashiers)) : std::nullopt, cashier});
            }
            // Ledger rows hold the values before and after, so the row is made before the card's
            // fields change. Swapping the two steps would count the top-up twice.
            m_ledger->add({card->no, 0, u"充值"_s, money(0), money(0), money(0), money(0), money(0), money(0), money(top), money(gift), money(0),
                           money(card->balance), money(card->points), money(card->balance + top), money(card->gift + gift),
                           money(card->points), cashier, stamp(at), u"充值"_s, nullptr});
            card->balance += top;
            card->gift += gift;
        }
        // points by the card type's rate for each whole 10 yuan; items taken from the card apart
        const Money points = recv / (10 * kYuan) * m_cardTypes[size_t(card->type)].points * kYuan / 10;
        // What the ledger shows besides the payment: the discount given, and the price of the
        // clocks taken from prepaid and from gift items, which are not part of the discount.
        Money broke = 0, prepaidItems = 0, giftItems = 0;
        for (const Line &l : lines) {
            if (!l.cardItem)
                broke += l.should - l.recv;
            else
                (l.cardItem->gift ? giftItems : prepaidItems) += l.should;
        }
        m_ledger->add({card->no, billId, billCode, money(recv), money(0), money(0), money(prepaidItems), money(giftItems),
                       money(broke), money(0), money(0), money(points), money(card->balance), money(card->points),
                       money(card->balance - recv), money(card->gift), money(card->points + points), cashier, recvText, QString(), nullptr});
        // The card changes after its row is written. uses also marks it as used in the month,
        // which keeps it from being reported lost in run().
        card->balance -= recv;
        card->points += points;
        ++card->uses;
        card->spent += recv;
        pays.push_back({u"B"_s, 1, recv, recv});
    } else if (remote) {
        // The number starts with the site, for example 2 and 80017 give 280017. Such cards have no
        // row in the Cards table here.
        cardNo = u"%1%2"_s.arg(remote->site).arg(m_r.between(80001, 80400));
        cardType = remote->code;
        pays.push_back({u"B"_s, 1, recv, recv});
        // Operation 3 is a spending, seen from this site as the source. The amount and the
        // discount given are recorded for the other site; no local card changes.
        m_shared->add({3, kOwnSite, remote->site, cardNo, remote->code, stamp(when), stamp(when + 2), QString(), money(0), money(recv),
                       money(0), money(should - recv), billId, billCode, stamp(when), cashier});
    } else if (contract) {
        // Contracts are numbered from 1 in the order people() adds them.
        contractId = 1 + m_r.below(m_contracts);
        pays.push_back({u"H"_s, 1, recv, recv});
    } else if (m_r.chance(30)) {
        // Three in a hundred of the remaining bills are paid in foreign money, 60% of those in
        // Hong Kong dollars.
        const bool hkd = m_r.chance(600);
        const Money rateTT = hkd ? 9200 : 71500;
        // Converted with half the rate added, which rounds to the nearest unit. 98 yuan at 0.92
        // gives 9800000000 / 9200, or 106.5217 dollars.
        pays.push_back({hkd ? u"F"_s : u"G"_s, hkd ? 2 : 3, (recv * kYuan + rateTT / 2) / rateTT, recv});
    } else if (recv > 100 * kYuan && m_r.chance(100)) {
        // A third in cash, cut to whole yuan, and the rest by the second method, so that the two
        // add up exactly: 250.50 gives 83 and 167.50.
        const Money cash = recv / 3 / kYuan * kYuan;
        pays.push_back({u"A"_s, 1, cash, cash});
        pays.push_back({m_r.chance(500) ? u"D"_s : u"E"_s, 1, recv - cash, recv - cash});
    } else {
        static const char16_t *single[] = {u"A", u"C", u"D", u"E"};
        const QString c = QString::fromUtf16(single[m_r.weighted({35, 15, 30, 20})]);
        pays.push_back({c, 1, recv, recv});
    }
    // Sorted by code so that the bill's payment list and the payment rows come in one order,
    // whichever was added first.
    std::sort(pays.begin(), pays.end(), [](const Pay &a, const Pay &b) { return a.code < b.code; });

    QStringList handList, empList, payList;
    for (const Line &l : lines) {
        // Lists each tag once, in the order of the lines; tags repeat because one guest has
        // several lines, and two guests may have drawn the same tag.
        if (!l.hand.isEmpty() && !handList.contains(l.hand))
            handList << l.hand;
        if (!l.emp.isEmpty() && !empList.contains(l.emp))
            empList << l.emp;
    }
    for (const Pay &p : pays)
        payList << p.code;
    const QString remark = should != recv ? u"会员折扣"_s : QString();
    // The texts are joined with commas, the technicians cut at 200 characters. Booking, card and
    // card type are left empty where they do not apply, and the contract number is 0 without a
    // contract.
    m_bill->add({billId, billCode, orNull(group, booking), guests, int(lines.size()), priceMode, money(should),
                 money(recv), payList.join(u','), stamp(arrive), handList.join(u','), house, empList.join(u',').left(200),
                 orNull(!cardNo.isEmpty(), cardNo), orNull(!cardType.isEmpty(), cardType),
                 contractId, cashier, recvText, u"前厅部"_s, remark});
    m_settled.push_back({billCode, handList.value(0), cashier, arrive, when});
    for (const Pay &p : pays)
        m_pay->add({billId, p.code, p.currency, money(p.cy), money(p.left)});

    // A numbering of its own, because cancelled checkouts have a bill number but no service-desk
    // record.
    const qint64 center = ++m_centerBillId;
    m_centerBill->add({center, lines.front().hand, orNull(group, booking), cashier, stamp(arrive)});
    for (const Line &l : lines) {
        const qint64 orderId = ++m_orderId;
        // The draw happens for groups only, so other checkouts do not spend it.
        const int groupPay = group ? 1 + m_r.below(2) : 0;
        m_order->add({orderId, billId, billCode, orNull(group, booking), orNull(group, groupPay),
                      money(0), l.hand, l.house, l.emp, l.item->id, money(l.qty), money(l.should),
                      money(l.recv), money(l.recv), orNull(l.workSele != 0, l.workSele), stamp(l.start),
                      orNull(l.end != 0, stamp(l.end)), cashier, recvText, priceMode, priceMode,
                      l.cardItem ? std::optional(l.cardItem->gift ? u"赠送"_s : u"划卡"_s) : std::nullopt, l.item->depart,
                      stamp(l.start), 0});
        // The row holds the count after and before the use, so it is written before remain goes
        // down. UseMoney is the price the clock stands for, as the line itself was received with
        // 0.
        if (l.cardItem) {
            CardItem &i = *l.cardItem;
            m_cardItem->add({card->no, u"保健"_s, i.item->id, i.gift ? 1 : 0, money(l.qty), money(0), money(i.remain - l.qty),
                             money(i.remain), billId, billCode, i.id, orderId, money(l.should), cashier, recvText});
            i.remain -= l.qty;
        }
        // Goods, tickets and fees have no technician and are not entered at the service desk.
        if (l.emp.isEmpty())
            continue;
        // the service as entered at the desk, and its clock reduction
        m_centerOrder->add({center, billId, orderId, 1, orNull(group, booking), l.hand, l.house, l.emp, l.item->id,
                            money(l.qty + l.reduced), l.workSele, stamp(l.start), stamp(l.end), stamp(l.start), cashier, stamp(l.start)});
        // The reduction is a second row with a negative count, dated at the end of the service.
        // One clock entered and -0.5 reduced add up to the 0.5 settled.
        if (l.reduced)
            m_centerOrder->add({center, billId, orderId, 1, orNull(group, booking), l.hand, l.house, l.emp, l.item->id,
                                money(-l.reduced), l.workSele, stamp(l.start), stamp(l.end), stamp(l.end), cashier, stamp(l.end)});
        // Six in a hundred services earn a tip of 20 to 100 yuan, paid in cash.
        if (m_r.chance(60)) {
            const Money tip = Money(m_r.between(2, 10)) * 10 * kYuan;
            m_tip->add({billId, l.emp, u"A"_s, 1, money(tip), money(tip), cashier, recvText, QString()});
        }
    }
    checkoutExtras(billId, billCode, lines, cashier, recvText);
    // Comes last on purpose. It may add an item to the card, which can move the card's items in
    // memory, and the lines point at them until here.
    if (card)
        exchangePoints(*card, when + 60, cashier);
}

// now and then a card's points are turned into what the dearest offer it reaches gives, at the desk
void Generator::exchangePoints(Card &card, qint64 at, const QString &cashier)
{
    const Exchange *x = nullptr;
    // The list rises in points, so the last match is the dearest offer: a card with 250 points
    // ends on the one for 200.
    for (const Exchange &e : m_exchanges)
        if (card.points >= e.points)
            x = &e;
    // Without an offer in reach no draw is made. Otherwise three in ten exchange, once per
    // checkout.
    if (!x || !m_r.chance(300))
        return;
    // Bill number 0 marks a ledger row that belongs to no checkout. As elsewhere the old values
    // are read before the three fields below change.
    m_ledger->add({card.no, 0, u"积分兑换"_s, money(0), money(0), money(x->points), money(0), money(0), money(0), money(x->money),
                   money(x->gift), money(0), money(card.balance), money(card.points), money(card.balance + x->money),
                   money(card.gift + x->gift), money(card.points - x->points), cashier, stamp(at), u"积分兑换"_s, nullptr});
    card.balance += x->money;
    card.gift += x->gift;
    card.points -= x->points;
    m_exchange->add({card.no, x->id, x->name, money(kYuan), money(x->points), money(x->money), money(x->gift),
                     x->item ? x->item->name + u"*1"_s : QString(), cashier, stamp(at)});
    if (!x->item)
        return;
    // Only a gift item fits, because prepaid clocks of the same service are kept in a row of their
    // own.
    auto held = std::find_if(card.items.begin(), card.items.end(), [&](const CardItem &i) { return i.item == x->item && i.gift; });
    if (held == card.items.end()) {
        // an item the card did not hold: a row of its own, granted nothing at the issue
        CardItem i{x->item, true, 0, 0, ++m_heldId};
        m_held->add({card.no, u"保健"_s, i.item->id, 1, money(0), money(0), money(i.item->price), nullptr, cashier, stamp(at)});
        card.items.push_back(i);
        // Adding to the vector can move it, so the iterator is taken anew.
        held = card.items.end() - 1;
    }
    m_cardItem->add({card.no, u"保健"_s, held->item->id, 1, money(0), money(kYuan), money(held->remain + kYuan), money(held->remain),
                     0, u"积分兑换"_s, held->id, nullptr, money(0), cashier, stamp(at)});
    // all stays as it was, so a card with gained clocks differs between all and remain, and run()
    // then writes the new count.
    held->remain += kYuan;
}

// the technicians' account entries of the year before the month: commissions, deposits and fines
void Generator::accountEntries()
{
    // A separate stream derived from the seed: changing this step does not alter the month's other
    // rows. The added constant tells this stream from those of the other registers.
    Rng x(m_o.seed * 7919ULL + 17);
    Rows &st = ins(u"EmpMoney"_s, {u"EmpCode"_s, u"EmpName"_s, u"InTime"_s, u"ItemKind"_s, u"Discrible"_s,
                                                u"AddMoney"_s, u"DecMoney"_s, u"UserCode"_s, u"ModiTime"_s});
    const QDate first = m_o.month.addYears(-1);
    for (const Tech &t : m_techs) {
        // Steps of one to five days from the same month a year earlier; the month itself is left
        // out.
        for (QDate d = first; d < m_o.month; d = d.addDays(x.between(1, 5))) {
            const int kind = x.weighted({70, 15, 15});
            const Money amount = Money(x.between(1, 40)) * 10 * kYuan;
            // A commission goes into AddMoney, deposits and fines into DecMoney; the other column
            // gets 0.
            const bool debit = kind == 0;
            st.add({t.code, t.name, d.toString(u"yyyy-MM-dd"_s), kind == 0 ? u"提成"_s : kind == 1 ? u"押金"_s : u"罚款"_s,
                    QString(), money(debit ? amount : 0), money(debit ? 0 : amount), u"001"_s,
                    d.toString(u"yyyy-MM-dd"_s) + u" 10:00:00"_s});
        }
    }
}

// what a few checkouts also have, from a stream of the checkout's own so that the rest stays as it was
void Generator::checkoutExtras(qint64 billId, const QString &billCode, const std::vector<Line> &lines,
                               const QString &cashier, const Stamp &recvText)
{
    // The stream depends on the seed and the bill number only, so the extras of a bill do not
    // change with what other bills drew before it.
    Rng x(m_o.seed * 1000003ULL + quint64(billId));
    if (x.chance(20)) {
        const Money tip = Money(x.between(1, 5)) * 10 * kYuan;
        m_companyTip->add({billId, u"A"_s, 1, money(tip), money(tip), cashier, recvText});
    }
    // a submission of the beauty or catering sub-program: received with this checkout, locked or still open
    if (x.chance(80)) {
        // Eight in a hundred checkouts bring a submission, numbered apart from the bills.
        const qint64 id = ++m_submissionId;
        // State 0 is received with this checkout and carries its bill, cashier and time. State 1
        // has only the order number, which marks it as locked, and state 2 has neither.
        const int state = x.below(3);
        const Money amount = Money(x.between(2, 30)) * 10 * kYuan;
        const QString type = x.chance(500) ? u"美容"_s : u"餐饮"_s;
        m_submission->add({id, type, id, u"S"_s + code(int(id), 7), lines.front().hand, money(amount), cashier, recvText,
                           orNull(state != 2, id), orNull(state == 0, billId), orNull(state == 0, billCode),
                           orNull(state == 0, cashier), orNull(state == 0, recvText)});
        m_submissionLine->add({type, id, u"S"_s + code(int(id), 7), type == u"美容"_s ? u"面部护理"_s : u"茶点"_s,
                               money(kYuan), money(amount), money(amount), money(amount)});
    }
    // A deposit of 100 to 300 yuan in cash for the tag of the first line, made only where that
    // line has a tag.
    if (x.chance(30) && !lines.front().hand.isEmpty()) {
        const Money deposit = Money(x.between(1, 3)) * 100 * kYuan;
        m_deposit->add({billId, lines.front().hand, u"A"_s, money(deposit), money(deposit)});
    }
}

// The contract customers' checkouts charged on account, with the same charges two and one months
// earlier as the account's history; every other charge collected the next day through a collection
// and its receipt
void Generator::contractCharges()
{
    // Read through db(), so the month's bills are in the table. Cancelled checkouts are not in it
    // and charge nothing.
    Recordset bills = db().query(u"select ContractID, BillID, BillCode, RecvMoney, RecvUser, RecvTime from Bills"
                                 " where ContractID>0 order by BillID"_s);
    PreparedStatement charge(db(), u"insert into Contract_ARList (ContractID, BillID, BillCode, ARMoney, ARUser, ARTime)"
                                   " values (?,?,?,?,?,?)"_s);
    // From the oldest month on, so that the rows are numbered in order of time. A day the earlier
    // month lacks becomes its last one: the 31st of March goes to the end of February.
    for (int months = -2; months <= 0; ++months)
        for (bills.moveFirst(); !bills.eof(); bills.moveNext())
            charge.run({bills.value(0), bills.value(1), bills.value(2), bills.value(3), bills.value(4),
                        QDateTime::fromString(bills.value(5).toString().left(19), u"yyyy-MM-dd hh:mm:ss"_s)
                            .addMonths(months)
                            .toString(u"yyyy-MM-dd hh:mm:ss"_s)});
    // Read again, because the charges got their numbers from the database as they were inserted.
    Recordset charges = db().query(u"select ID, ARTime, ARMoney, ARUser from Contract_ARList order by ID"_s);
    PreparedStatement recvd(db(), u"update Contract_ARList set RecvID=?, RecvTime=?, RecvUser=?, RecvPayment=? where ID=?"_s);
    PreparedStatement receipt(db(), u"insert into Other_RecvList (SourceID, RecvType, PayMentCode, Cy_Money, Left_Money, RecvUser,"
                                    " RecvTime) values (?,?,?,?,?,?,?)"_s);
    int k = 0;
    for (charges.moveFirst(); !charges.eof(); charges.moveNext(), ++k) {
        if (k % 2)
            continue;
        // One collection for each charge collected. Its number ties the charge and the receipt
        // together, so it has to exist before either is written.
        const qint64 recv = db().insertIdentity(u"insert into Contract_ARRecv default values"_s);
        const QString when = QDateTime::fromString(charges.value(1).toString().left(19), u"yyyy-MM-dd hh:mm:ss"_s)
                                 .addDays(1)
                                 .toString(u"yyyy-MM-dd hh:mm:ss"_s);
        // k is even here, so the method changes from one collection to the next: k = 0 gives B, k
        // = 2 gives A.
        const QString method = k % 4 ? u"A"_s : u"B"_s;
        recvd.run({recv, when, charges.value(3), method, charges.value(0)});
        receipt.run({recv, u"合约单位挂帐收款"_s, method, charges.value(2), charges.value(2), charges.value(3), when});
    }
}

// The group bookings as the stations and the group windows leave them: who came and who collected,
// the tags issued, the agreed prices (the guests' group price, the leader 20% under it; two clocks
// 10 under twice that), the commission counted by the group windows' own count the evening after,
// and its payments to the leader the day after
void Generator::groupCommissions()
{
    Database::EmbeddedOnly sqliteOnly;
    // The figures come from the settled bills, so cancelled checkouts are not counted. A booking
    // without a settled bill gets empty values, as a sum over no rows is NULL.
    db().exec(u"update Group_Booking set Arrive_GuestNum=(select sum(Cliens) from Bills b where b.BookingNo=Group_Booking.BookingNo),"
              "ArriveTime=(select min(ArriveTime) from Bills b where b.BookingNo=Group_Booking.BookingNo),"
              "RecvUser=(select max(RecvUser) from Bills b where b.BookingNo=Group_Booking.BookingNo),"
              "RecvTime=(select max(RecvTime) from Bills b where b.BookingNo=Group_Booking.BookingNo)"_s);
    // One price row for each commission-bearing item that the booking ordered, so goods and fees
    // are left out. The count below works with these prices, which is why they come first.
    db().exec(u"insert into Group_Booking_Price (BookingNo,PriceGroup,PriceID,Guide_Price,Guest_Price,UserCode,ModiTime) "
              "select g.BookingNo,'',p.PriceID,round(p.GroupPrice*0.8,2),p.GroupPrice,g.UserCode,g.ModiTime "
              "from Group_Booking g inner join (select distinct BookingNo,PriceID from Orders where BookingNo<>'') o "
              "on o.BookingNo=g.BookingNo inner join Prices p on p.PriceID=o.PriceID where p.TcEnable<>0 "
              "order by g.BookingNo,p.PriceID"_s);
    db().exec(u"insert into Group_Booking_MultiPrice (BookingNo,PriceID,ItemNum,Guide_Price,Guest_Price,UserCode,ModiTime) "
              "select BookingNo,PriceID,2,Guide_Price*2,Guest_Price*2-10,UserCode,ModiTime from Group_Booking_Price order by ID"_s);
    // One row per booking and tag, with the time of the last order on it.
    db().exec(u"insert into Group_Booking_HandCode (BookingNo,HandCode,Used,RecvTime) "
              "select BookingNo,HandCode,1,max(RecvTime) from Orders where BookingNo<>'' and HandCode<>'' "
              "group by BookingNo,HandCode order by BookingNo,HandCode"_s);
    struct Counted {
        QString no, leader;
        qint64 last = 0;
    };
    std::vector<Counted> counted;
    // The list is read completely before anything is counted. The join drops bookings with no
    // bill, which have no last checkout to date the count by.
    for (Recordset b = db().query(u"select g.BookingNo,g.GuideName,max(b.RecvTime) from Group_Booking g "
                                  "inner join Bills b on b.BookingNo=g.BookingNo group by g.BookingNo,g.GuideName order by g.BookingNo"_s);
         !b.eof(); b.moveNext())
        counted.push_back({b.value(0).toString(), b.value(1).toString(), secondsOf(b.value(2).toString())});
    Rng r(m_o.seed * 7919ULL + 31);
    auto &paid = ins(u"Group_TC_PayMoney"_s, {u"BookingNo"_s, u"Payee"_s, u"Pay_Money"_s, u"PayMentCode"_s, u"CurrencyID"_s,
                                             u"UserCode"_s, u"ModiTime"_s});
    // The count stamps its rows with the operator logged in, so a floor manager stands in until
    // the end of the function.
    AsOperator as(m_managerCodes.front());
    for (const Counted &c : counted) {
        // The group windows' own calculation fills Group_TC and Group_TCList. The two updates
        // after it replace operator and time, so that the count is dated within the demo period.
        GroupCommission::CalcGroupTC(c.no, QString(), true, nullptr);
        // counted the evening after the last checkout, by a floor manager
        const QString at = stampText(c.last + 3600);
        db().exec(u"update Group_TC set UserCode=?,ModiTime=? where BookingNo=?"_s, {as.code(), at, c.no});
        db().exec(u"update Group_TCList set UserCode=?,ModiTime=? where BookingNo=?"_s, {as.code(), at, c.no});
        const Money due = moneyOf(db().scalar(u"select TC_Money from Group_TC where BookingNo=?"_s, {c.no}));
        // Bookings with nothing due get no payment and draw no share.
        if (due <= 0)
            continue;
        // most leaders take it all the next day, some half of it, a few nothing yet
        const int share = r.weighted({70, 20, 10});
        // Half is cut to whole fen: 33.33 yuan is 333300, half of it 166650, and 16.66 is paid.
        const Money amount = share == 0 ? due : share == 1 ? due / 2 / 100 * 100 : 0;
        if (amount > 0)
            paid.add({c.no, c.leader, money(amount), u"A"_s, 1, r.pick(m_cashiers),
                      stamp(c.last + 86400 + r.between(2, 8) * 3600)});
    }
    // db() writes the payments first, so the sum finds them; a booking without any gets 0 and not
    // an empty value.
    db().exec(u"update Group_TC set Pay_Money=COALESCE((select sum(Pay_Money) from Group_TC_PayMoney p "
              "where p.BookingNo=Group_TC.BookingNo),0)"_s);
}

// two salary tables over the staff's ranks, the month's and the previous month's sheets, the month's
// attendance results; plain, "case" and carry-over items
void Generator::salaries()
{
    const QStringList &ranks = kRanks;
    PreparedStatement level(db(), u"update S_Employee set LevelB=?, Bank_No=? where CODE=?"_s);
    // The first five are managers, the next fifteen supervisors and the others ordinary staff. The
    // table chosen for the sheets below splits at the same 20.
    for (int k = 0; k < m_z.staff; ++k)
        level.run({ranks.at(k < 5 ? 0 : k < 20 ? 1 : 2), u"622202%1"_s.arg(100000 + k), u"S"_s + code(k + 1, 4)});
    auto &item = ins(u"S_Item"_s, {u"S_CODE"_s, u"S_Name"_s, u"S_CAL"_s, u"S_RepName"_s, u"Last_Code"_s, u"S_DISP"_s, u"S_Ord"_s, u"ItemFlag"_s});
    auto &rank = ins(u"S_Item_Rank"_s, {u"ItemFlag"_s, u"Rank"_s, u"S_Name"_s});
    // name, formula, carry-over code of the named items S0 …
    const QList<QStringList> named = {
        {u"基本工资"_s, u""_s, u""_s}, {u"岗位工资"_s, u""_s, u""_s}, {u"奖金"_s, u""_s, u""_s}, {u"补贴"_s, u"200"_s, u""_s},
        {u"上月结余"_s, u""_s, u"S20"_s}, {u"上月奖金"_s, u""_s, u"S2"_s}, {u"上月补贴"_s, u""_s, u"S3"_s},
        // what a rate makes is rounded to the fen
        {u"应发"_s, u"S0+S1+S2+S3"_s, u""_s}, {u"养老"_s, u"Round(S0*0.08, 2)"_s, u""_s}, {u"医疗"_s, u"Round(S0*0.02, 2)"_s, u""_s},
        {u"失业"_s, u"Round(S0*0.005, 2)"_s, u""_s}, {u"公积金"_s, u"round(S0*0.07, 2)"_s, u""_s}, {u"扣款合计"_s, u"S8+S9+S10+S11"_s, u""_s},
        {u"计税"_s, u"S7-S12"_s, u""_s}, {u"个税"_s, u"CASE WHEN S13>5000 THEN Round((S13-5000)*0.03, 2) ELSE 0 END"_s, u""_s},
        {u"工龄奖"_s, u"case when LevelB='经理' then 500 else 100 end"_s, u""_s},
        {u"全勤"_s, u"CASE WHEN isnull(S38,0)=0 THEN 200 ELSE 0 END"_s, u""_s},
        {u"夜班"_s, u"case when S39 between 1 and 31 then S39*30 end"_s, u""_s},
        {u"税后"_s, u"CASE WHEN S14 IS NULL THEN S13 ELSE S13-S14 END"_s, u""_s},
        // paid in whole yuan; what is under a yuan is the balance carried into the month after
        {u"实发"_s, u"Round(S18+S15+S16+isnull(S17,0)+isnull(S4,0)-0.5, 0)"_s, u""_s},
        {u"本月结余"_s, u"S18+S15+S16+isnull(S17,0)+isnull(S4,0)-S19"_s, u""_s}};
    // Items refer to each other by position, so inserting one renumbers the formulas. With S0 to
    // S3 of 5000, 500, 300 and 200, S7 is 6000, the deductions S12 are 875 and S13 is 5125. The
    // tax S14 is 125 * 0.03 = 3.75, which leaves S18 at 5121.25. With bonuses of 100 and 200 the
    // pay S19 is 5421, and 0.25 stays in S20.
    for (int t = 0; t < 2; ++t) {
        const QString table = t == 0 ? u"管理人员工资"_s : u"员工工资"_s;
        // Each table gets sixty items. Those without a name are written too, but not displayed.
        for (int k = 0; k < 60; ++k) {
            const QStringList n = k < named.size() ? named.at(k) : QStringList{};
            // S38 to S44 are attendance figures 1 to 7; the full-attendance and night-shift
            // formulas read S38 and S39.
            const QString name = !n.isEmpty() ? n.at(0) : k >= 38 && k < 45 ? u"考勤%1"_s.arg(k - 37) : QString();
            item.add({u"S%1"_s.arg(k), orNull(!name.isEmpty(), name), orNull(!n.value(1).isEmpty(), n.value(1)),
                      table, orNull(!n.value(2).isEmpty(), n.value(2)), name.isEmpty() ? 0 : 1, k, t});
        }
        // Table 0 serves managers and supervisors, table 1 the ordinary staff.
        for (const QString &r : t == 0 ? QStringList{ranks.at(0), ranks.at(1)} : QStringList{ranks.at(2)})
            rank.add({t, r, table});
    }
    // the previous and the current month's sheets for every staff member of the tables' ranks
    const QDate now = m_t.first;
    const QDate before = now.addMonths(-1);
    auto &row = ins(u"S_Salary"_s, {u"year"_s, u"month"_s, u"EMPCODE"_s, u"ItemFlag"_s, u"Prof_Name"_s, u"Prof_date"_s,
                                    u"S0"_s, u"S1"_s, u"S2"_s, u"S19"_s});
    auto &result = ins(u"Emp_MonthResult"_s, {u"MonPeriod"_s, u"员工代码"_s, u"T1"_s, u"T2"_s, u"T21"_s, u"T22"_s});
    for (int k = 0; k < m_z.staff; ++k) {
        const QString c = u"S"_s + code(k + 1, 4);
        // Same limit as the ranks above, so each person's sheets lie in the table of their rank.
        const int table = k < 20 ? 0 : 1;
        // Two sheets per person. The earlier one gets a drawn amount in S19 to begin with, the
        // current one leaves it empty; the calculation below runs over both.
        for (const QDate &d : {before, now})
            row.add({d.year(), d.month(), c, table, u"001"_s, d.toString(u"yyyy-MM-05 10:00"_s),
                     money((3000 + m_r.below(5000)) * kYuan), money(500 * kYuan), money(m_r.below(1000) * kYuan),
                     d == before ? std::optional(money(m_r.below(800) * kYuan)) : std::nullopt});
        // Dated on the 21st, the first day plus 20.
        result.add({now.addDays(20).toString(u"yyyy-MM-dd 00:00:00"_s), c, m_r.below(3), m_r.below(2), m_r.below(8), m_r.below(2)});
    }
    // both months' sheets calculated by the salary window's own calculation, each at its month's end
    db();
    // The calculation reads the database, so the rows are flushed just before. Within a table the
    // earlier month comes first, because the current one carries its balance, bonus and allowance
    // over.
    for (int t = 0; t < 2; ++t)
        for (const QDate &d : {before, now}) {
            SalaryCalc::Sheet sheet;
            sheet.year = d.year();
            sheet.month = d.month();
            sheet.itemFlag = t;
            sheet.items = SalaryCalc::ReadSalaryItems(t);
            // Has to come before the recalculation, which takes the carried-over items from the
            // sheet found here.
            SalaryCalc::FindPreviousSheet(sheet);
            // The last argument is the month's last day: the first day, a month on, less one day.
            SalaryCalc::RecalculateSheet(sheet, nullptr, d.addMonths(1).addDays(-1));
        }
    progress(u"S_Salary"_s, m_z.staff * 2, m_z.staff * 2);
}

// Settings the stations read, as their windows keep them: top-up offers, an afternoon price band on
// weekdays, the room statuses besides in use, the places of the room controllers, the items a room's
// controller orders for a first and an added clock, a package for the VIP rooms, a reduction
// package, stay and overnight charges and a rest fee
void Generator::settings()
{
    const Stamp when = stamp(-45 * 86400 + 11 * 3600);
    auto &topUp = ins(u"Card_AC_Template"_s, {u"Tno"_s, u"TempLate_Name"_s, u"Sell_Price"_s, u"Gain_Money"_s, u"Gain_GiftMoney"_s,
                                              u"Gain_JF"_s, u"SetValidity"_s, u"SetCardType"_s, u"Apply_CardType"_s, u"UserCode"_s,
                                              u"ModiTime"_s});
    topUp.add({1, u"充1000送100"_s, money(1000 * kYuan), money(1000 * kYuan), money(100 * kYuan), money(0), money(0), nullptr,
               u",01,02,03,04,05,06,07,"_s, u"001"_s, when});
    // The larger offer also changes the card: it goes to type 04 with a new validity of 12, so it
    // applies to types 01 to 03 only.
    topUp.add({2, u"充5000送800升白金卡"_s, money(5000 * kYuan), money(5000 * kYuan), money(800 * kYuan), money(500 * kYuan),
               money(12 * kYuan), u"04"_s, u",01,02,03,"_s, u"001"_s, when});
    auto &band = ins(u"Multi_Times"_s, {u"Tno"_s, u"StartDate"_s, u"EndDate"_s, u"StartTime"_s, u"EndTime"_s, u"WeekDay"_s, u"BG"_s,
                                        u"UserCode"_s, u"ModiTime"_s});
    // Open-ended: no end date, and a start 45 days back so that it covers the whole month. It
    // takes number 1, which the price rows name.
    band.add({1, stamp(-45 * 86400), nullptr, u"12:00:00"_s, u"17:00:00"_s, u",1,2,3,4,5,"_s, u"工作日午间特惠"_s, u"001"_s, when});
    auto &bandPrice = ins(u"MultiTime_Prices"_s, {u"Multi_Time_ID"_s, u"PriceID"_s, u"ItemNum"_s, u"ItemPrice"_s, u"TimeLen"_s,
                                                  u"UserCode"_s, u"ModiTime"_s});
    // The same first kBandItems services that catalogue() marked for the band; a service priced
    // here without that mark, or the reverse, would not fit together. Each gets 80% of its full
    // price.
    for (size_t k = 0; k < m_services.size() && k < kBandItems; ++k)
        bandPrice.add({1, m_services[k]->id, money(kYuan), money(perMille(m_services[k]->price, 800)), m_services[k]->minutes, u"001"_s,
                       when});
    auto &status = ins(u"House_OtherStatus_Type"_s, {u"SortCode"_s, u"StatusType"_s, u"DefaultTime"_s, u"ShowColor"_s, u"UserCode"_s,
                                                     u"ModiTime"_s});
    status.add({u"01"_s, u"打扫"_s, 15, 65280, u"001"_s, when});
    status.add({u"02"_s, u"维修"_s, 120, 255, u"001"_s, when});
    status.add({u"03"_s, u"预留"_s, 60, 16776960, u"001"_s, when});
    auto &place = ins(u"Place_Set"_s, {u"ComputerName"_s, u"ControlCode"_s, u"Place_Remark"_s, u"UserCode"_s, u"ModiTime"_s});
    place.add({u"ZHONGFANG"_s, u"01"_s, u"一楼钟房"_s, u"001"_s, when});
    place.add({u"ZHONGFANG"_s, u"02"_s, u"二楼钟房"_s, u"001"_s, when});
    place.add({u"QIANTING"_s, u"01"_s, u"前厅收银台"_s, u"001"_s, when});
    auto &automatic = ins(u"HouseType_Auto"_s, {u"HouseType"_s, u"JobCode"_s, u"PriceId0"_s, u"PriceId1"_s, u"UserCode"_s, u"ModiTime"_s});
    // The six room types of rooms() alternate between job kinds 01 and 02.
    for (int t = 0; t < 6; ++t) {
        const QString job = code(t % 2 + 1, 2);
        const auto first = std::find_if(m_services.begin(), m_services.end(), [&](const Item *i) { return i->job == job; });
        // The first service of the job serves as both the first and the added clock. A job without
        // a service gets no row.
        if (first != m_services.end())
            automatic.add({code(t + 1, 2), job, (*first)->id, (*first)->id, u"001"_s, when});
    }
    auto &pack = ins(u"HouseType_PackSet"_s, {u"SourceID"_s, u"Tno"_s, u"HouseType"_s, u"PriceID"_s, u"PriceRule"_s,
                                              u"Free_PriceList"_s, u"Free_Num"_s, u"UserCode"_s, u"ModiTime"_s});
    pack.add({nullptr, 1, u"05"_s, m_roomFee->id, QString(), QString(), money(0), u"001"_s, when});
    // The detail of the package above, which it names as row 1: two pieces of the first goods item
    // go free with it.
    pack.add({1, 1, u"05"_s, m_roomFee->id, QString(), u","_s + m_goods.front()->id + u',', money(2 * kYuan), u"001"_s, when});
    // a drink free for each 300 yuan spent on one hand tag
    ins(u"Prices_FreePackSet"_s, {u"Tno"_s, u"FreePriceList"_s, u"FreeNum"_s, u"PriceRule"_s, u"MoneyRule"_s, u"MoneyRule_MinMoney"_s,
                                  u"MoneyRule_MaxMoney"_s, u"Rule_MultipleMoney"_s, u"HandMode"_s, u"UserCode"_s, u"ModiTime"_s})
        .add({1, u","_s + m_goods.back()->id + u',', money(kYuan), QString(), QString(), money(300 * kYuan), money(100000 * kYuan),
              money(300 * kYuan), 0, u"001"_s, when});
    // the room fee again after 12 hours' stay, every 6 hours; an overnight charge for the VIP tags
    auto &stay = ins(u"Prices_Stay_OverTime"_s, {u"PriceID"_s, u"HandTypeList"_s, u"StayType"_s, u"OverTime_Hours"_s, u"MaxNum"_s,
                                                 u"PriceRule"_s, u"UserCode"_s, u"ModiTime"_s});
    // For the men's and women's tags; the next row is for the VIP tags, with a stay type of its
    // own and no repeat.
    stay.add({m_roomFee->id, u",01,02,"_s, 0, 12, money(6 * kYuan), QString(), u"001"_s, when});
    stay.add({m_roomFee->id, u",03,"_s, 2, 12, money(0), QString(), u"001"_s, when});
    // a rest fee for guests who stay over two hours after their last clock at night, when they spent under 300
    ins(u"Prices_XiuXiFei"_s, {u"Tno"_s, u"PriceID"_s, u"TimeOut"_s, u"PriceRule"_s, u"StartRecvTimeType"_s, u"StartRecvTime"_s,
                               u"EndRecvTimeType"_s, u"EndRecvTime"_s, u"StartOrderTimeType"_s, u"StartOrderTime"_s,
                               u"EndOrderTimeType"_s, u"EndOrderTime"_s, u"StartMoneyTimeType"_s, u"StartMoneyTime"_s,
                               u"EndMoneyTimeType"_s, u"EndMoneyTime"_s, u"StartMoney"_s, u"EndMoney"_s, u"Include_PriceList"_s,
                               u"MoneyType"_s, u"UserCode"_s, u"ModiTime"_s})
        .add({1, m_tickets.back()->id, 120, QString(), 1, u"1900-01-01 22:00:00"_s, 2, u"1900-01-01 08:00:00"_s, 1,
              u"1900-01-01 12:00:00"_s, 2, u"1900-01-01 06:00:00"_s, 1, u"1900-01-01 12:00:00"_s, 2, u"1900-01-01 06:00:00"_s,
              money(0), money(300 * kYuan), QString(), 0, u"001"_s, when});
}

// What the other registers hold beside the month: the technicians who gave up their codes before it
// (the archive the re-entry writes), staff who have left, the salary output selections, the group
// price template the bookings were priced from, and the coupons issued, sold and taken back
void Generator::registers()
{
    // A stream of its own, as in the other registers, so the rows here do not depend on the size
    // of the month's draws.
    Rng r(m_o.seed * 7919ULL + 71);
    auto &archive = ins(u"EmpLoyee_OutJob_List"_s, {u"Source_EmpCode"_s, u"EmpCode"_s, u"EmpName"_s, u"DearName"_s, u"Depart_Name"_s,
                                                    u"Sex"_s, u"JobCode"_s, u"InJobDate"_s, u"OutJobDate"_s, u"OutReason"_s,
                                                    u"ModiDate"_s, u"UserCode"_s});
    const QStringList reasons{u"回老家"_s, u"转行"_s, u"合同到期"_s};
    // A tenth of the technicians, but at least two.
    for (int k = 0; k < std::max(2, m_z.techs / 10); ++k) {
        // Every third technician lends a code, since the archive is about codes that were given to
        // somebody else later. k * 3 stays inside the list, as k is below a tenth of it.
        const Tech &t = m_techs[size_t(k * 3)];
        const QString name = personName(r);
        // Left 60 to 400 days before the month and, below, employed up to 900 days before that,
        // which the date table still covers.
        const qint64 out = -qint64(r.between(60, 400)) * 86400 + 10 * 3600;
        // The former holder is filed under the code with -1 added, so it does not clash with the
        // present one.
        archive.add({t.code, t.code + u"-1"_s, name, name, u"足疗部"_s, r.chance(300) ? 1 : 0, t.job,
                     stamp(out - qint64(r.between(100, 900)) * 86400).day(), stamp(out).day(), reasons.at(r.below(3)),
                     stamp(out + 86400), m_managerCodes.front()});
    }
    auto &left = ins(u"S_Employee"_s, {u"CODE"_s, u"NAME"_s, u"SEX"_s, u"DEP_CODE"_s, u"POST"_s, u"InJob_Date"_s, u"Leave_Date"_s,
                                       u"Leave_Reason"_s, u"Now_Tele"_s});
    // The codes continue after the last active staff member, so the rows made in people() keep
    // theirs.
    for (int k = 0; k < std::max(2, m_z.staff / 10); ++k) {
        const qint64 out = -qint64(r.between(40, 300)) * 86400;
        left.add({u"S"_s + code(m_z.staff + k + 1, 4), personName(r), r.chance(500) ? u"男"_s : u"女"_s, u"餐饮部"_s, u"服务员"_s,
                  stamp(out - qint64(r.between(200, 900)) * 86400), stamp(out), reasons.at(r.below(3)),
                  u"139%1"_s.arg(10000000 + r.below(89999999))});
    }
    // the pay list for the bank first, its amount the first item; and the social insurance
    auto &selection = ins(u"Self_Item"_s, {u"ItemFlag"_s, u"SelRepName"_s, u"S_Ord"_s, u"S_CODE"_s});
    for (int t = 0; t < 2; ++t) {
        // Item codes of the salary tables in salaries(); renumbering the items there changes what
        // these lists show.
        const QStringList pay{u"S19"_s, u"S0"_s, u"S1"_s, u"S2"_s, u"S3"_s, u"S7"_s, u"S12"_s, u"S14"_s};
        const QStringList insurance{u"S8"_s, u"S9"_s, u"S10"_s, u"S11"_s, u"S12"_s};
        for (int k = 0; k < pay.size(); ++k)
            selection.add({t, u"工资发放表"_s, k, pay.at(k)});
        for (int k = 0; k < insurance.size(); ++k)
            selection.add({t, u"社保公积金明细"_s, k, insurance.at(k)});
    }
    // the template the bookings' prices come from: the guests' group price, the leader 20% under it
    const Stamp when = stamp(-60 * 86400 + 10 * 3600);
    ins(u"Group_PriceTemplate"_s, {u"TemplateName"_s}).add({u"旅行团标准价"_s});
    auto &templatePrice = ins(u"Group_PriceTemplate_Price"_s, {u"TemplateID"_s, u"PriceID"_s, u"PriceGroup"_s, u"Guide_Price"_s,
                                                                u"Guest_Price"_s});
    auto &templateMulti = ins(u"Group_PriceTemplate_MultiPrice"_s, {u"TemplateID"_s, u"PriceID"_s, u"ItemNum"_s, u"Guide_Price"_s,
                                                                     u"Guest_Price"_s});
    for (const Item *it : m_services) {
        // The same rule as the booking prices in groupCommissions(), 80% rounded to the fen: 83.30
        // gives 66.64. The two places have to agree for the template to match the bookings.
        const Money guide = perMille(it->groupPrice, 800);
        templatePrice.add({1, it->id, QString(), money(guide), money(it->groupPrice)});
        templateMulti.add({1, it->id, money(2 * kYuan), money(2 * guide), money(2 * it->groupPrice - 10 * kYuan)});
    }
    // coupons: a voucher and a trial foot massage, sold in tens; a batch issued before the month
    auto &type = ins(u"CouponTypes"_s, {u"TypeCode"_s, u"TypeName"_s, u"ValueMoney"_s, u"SellPrice"_s, u"ValidMonth"_s, u"ValidType"_s,
                                        u"UserCode"_s, u"ModiTime"_s});
    type.add({u"01"_s, u"50元代金券"_s, money(50 * kYuan), money(40 * kYuan), 6, 0, u"001"_s, when});
    type.add({u"02"_s, u"足疗体验券"_s, money(m_services.front()->price), money(68 * kYuan), 3, 1, u"001"_s, when});
    // Coupon type 2 is the second row added above, the trial foot massage.
    ins(u"CouponTypes_PriceList"_s, {u"CouponType"_s, u"PriceList"_s, u"ItemNum"_s, u"HouseTypeList"_s, u"UserCode"_s, u"ModiTime"_s})
        .add({2, u","_s + m_services.front()->id + u',', money(kYuan), QString(), u"001"_s, when});
    auto &sale = ins(u"Coupon_SellTemplate"_s, {u"Tno"_s, u"TemplateName"_s, u"SellMoney"_s, u"SellCount"_s, u"CouponTypeList"_s,
                                                u"UserCode"_s, u"ModiTime"_s});
    sale.add({1, u"代金券十张"_s, money(380 * kYuan), 10, u",1,"_s, u"001"_s, when});
    sale.add({2, u"体验券五张"_s, money(320 * kYuan), 5, u",2,"_s, u"001"_s, when});
    auto &coupon = ins(u"Coupons"_s, {u"CouponNo"_s, u"CouponType"_s, u"StartDate"_s, u"EndDate"_s, u"GuestName"_s, u"GuestTel"_s,
                                      u"SellUser"_s, u"SellTime"_s, u"RecvUser"_s, u"RecvTime"_s, u"UserCode"_s, u"ModiTime"_s});
    const int days = m_o.month.daysInMonth();
    // One coupon for every thirty bills, the first half vouchers and the second half trial
    // coupons.
    for (int k = 0, n = m_z.bills / 30; k < n; ++k) {
        const int kind = k < n / 2 ? 1 : 2;
        const bool sold = r.chance(600);
        const qint64 soldAt = qint64(r.below(days)) * 86400 + m_dayStart + r.between(4, 12) * 3600;
        // Only a sold coupon can come back, and an unsold one uses up no draw for it.
        const bool back = sold && r.chance(500);
        // Taken back one to five days after the sale, at the same hour or up to six hours later.
        const qint64 backAt = soldAt + qint64(r.between(1, 5)) * 86400 + r.between(0, 6) * 3600;
        const QString guest = personName(r);
        // Valid from ten days before the month for 6 or 3 months, the same figures as in the two
        // coupon types. The telephone number is an argument of orNull() and is drawn for unsold
        // coupons too; the conditional expressions draw only when they apply.
        coupon.add({code(k + 1, 6), kind, stamp(-10 * 86400).day(), m_t.first.addDays(-10).addMonths(kind == 1 ? 6 : 3).toString(u"yyyy-MM-dd"_s),
                    orNull(sold, guest), orNull(sold, u"137%1"_s.arg(10000000 + r.below(89999999))),
                    sold ? std::optional(r.pick(m_cashiers)) : std::nullopt, orNull(sold, stamp(soldAt)),
                    back ? std::optional(r.pick(m_cashiers)) : std::nullopt, orNull(back, stamp(backAt)), u"001"_s,
                    stamp(-10 * 86400 + 11 * 3600)});
    }
}

// A clock-count statistics template as its editor stores it: requested and queued clocks of the two
// main job kinds, the other clocks, head and added clocks, group clocks, the money received and a
// total, with its two options
void Generator::clockTemplate()
{
    const QString name = u"技师钟数统计"_s;
    // Lists the services that pass the test in catalogue order. A list with no match is a single
    // comma.
    auto itemsOf = [&](const std::function<bool(const Item &)> &take) {
        QString list = u","_s;
        for (const Item *it : m_services)
            if (take(*it))
                list += it->id + u',';
        return list;
    };
    const QString foot = itemsOf([](const Item &i) { return i.job == u"01"_s; });
    const QString massage = itemsOf([](const Item &i) { return i.job == u"02"_s; });
    const QString other = itemsOf([](const Item &i) { return i.job != u"01"_s && i.job != u"02"_s; });
    const QString all = itemsOf([](const Item &) { return true; });
    StatTemplateModel model;
    auto column = [&](int n, const QString &title, const QString &items, const QString &kinds, const QString &rule,
                      const QString &guests, const QString &value) {
        // Filled by position, so the order must follow StatColumn's fields. The second value is
        // "0" for a counted column; the total further down has "1" and a formula.
        model.columns[size_t(n)] = StatColumn{title, u"0"_s, items, kinds, rule, QString(), u"1"_s, guests, value};
    };
    column(0, u"足疗排钟"_s, foot, u",1,"_s, QString(), u"0"_s, u"0"_s);
    // Requested columns take kinds 2 and 3, so added clocks count as requested ones here.
    column(1, u"足疗点钟"_s, foot, u",2,3,"_s, QString(), u"0"_s, u"0"_s);
    column(2, u"按摩排钟"_s, massage, u",1,"_s, QString(), u"0"_s, u"0"_s);
    column(3, u"按摩点钟"_s, massage, u",2,3,"_s, QString(), u"0"_s, u"0"_s);
    column(4, u"其它钟数"_s, other, QString(), QString(), u"0"_s, u"0"_s);
    column(5, u"头钟"_s, all, QString(), u"0-1"_s, u"0"_s, u"0"_s);
    column(6, u"加钟"_s, all, QString(), u"1-99"_s, u"0"_s, u"0"_s);
    column(7, u"团体钟数"_s, all, QString(), QString(), u"2"_s, u"0"_s);
    column(8, u"实收额"_s, all, QString(), QString(), u"0"_s, u"2"_s);
    // Adds columns 0 to 4, which divide the services by job and kind without overlap. The head,
    // added and group columns count the same clocks again and stay out of the sum.
    model.columns[9] = StatColumn{u"合计钟数"_s, u"1"_s, QString(), QString(), QString(), u"[M0]+[M1]+[M2]+[M3]+[M4]"_s,
                                  u"1"_s, u"0"_s, u"0"_s};
    // Checked with the editor's own rule before anything is stored; a fault ends the whole run
    // with its text.
    const QString fault = StatTemplate::ValidateTemplate(model);
    if (!fault.isEmpty())
        throw DbError(fault);
    auto &setup = ins(u"System_Setup"_s, {u"Main_Item"_s, u"Sub_Item"_s, u"Item_Value"_s, u"Item_Remark"_s});
    for (int n = 0; n < StatTemplateModel::kColumns; ++n) {
        // Columns without a definition give an empty text and get no row, so only the ten set
        // above are stored.
        const QString definition = StatTemplate::SerializeColumnDefinition(model.columns[size_t(n)]);
        if (!definition.isEmpty())
            setup.add({StatTemplate::kMainItem, name, StatTemplate::itemValueText(n), definition});
    }
    setup.add({StatTemplate::kOptionPrefix + name, StatTemplate::kHandGroupOption, u"是"_s, QString()});
    setup.add({StatTemplate::kOptionPrefix + name, StatTemplate::kMinutesOption, u"0"_s, QString()});
}

// The technicians' and the staff's penalties and rewards of the month as the two registers keep
// them: entered the day they happened, most audited the next day, a few voided, the latest still open
void Generator::penalties()
{
    Rng r(m_o.seed * 7919ULL + 53);
    const int days = m_o.month.daysInMonth();
    const QStringList fines{u"迟到"_s, u"服务态度差被投诉"_s, u"未按规定着装"_s, u"上钟超时"_s};
    const QStringList praise{u"顾客表扬"_s, u"全勤"_s, u"业绩突出"_s};
    const QStringList done{u"已扣工资"_s, u"已发放"_s};
    // The two registers differ in the table's name, its code column and the people in it; the rest
    // is made alike.
    for (int staff = 0; staff < 2; ++staff) {
        const QString table = staff ? u"S_Emp_Penalty"_s : u"Emp_Penalty"_s;
        auto &rows = ins(table, {staff ? u"Code"_s : u"EmpCode"_s, u"PenaltyType"_s, u"Penalty_Money"_s, u"Penalty_Score"_s,
                                 u"Penalty_Reason"_s, u"Penalty_Date"_s, u"Sanction_User"_s, u"DisposeTxt"_s, u"UserCode"_s,
                                 u"ModiTime"_s, u"Affirm_UserCode"_s, u"Affirm_ModiTime"_s, u"Cancel_UserCode"_s,
                                 u"Cancel_ModiTime"_s});
        const int people = staff ? m_z.staff : m_z.techs;
        // Three entries for every four people, and four more so that a small size has some in each
        // state: 20 technicians give 19.
        for (int k = 0, n = people * 3 / 4 + 4; k < n; ++k) {
            const bool reward = r.chance(350);
            const int day = r.below(days);
            const qint64 at = qint64(day) * 86400 + m_dayStart + r.between(1, 14) * 3600;
            const qint64 entered = at + r.between(10, 120) * 60;
            // The last two days stay open, as there has been no next day for the audit. Earlier
            // ones are 10% open, 80% audited and 10% void.
            const int state = day >= days - 2 ? 0 : r.weighted({10, 80, 10});   // open, audited, void
            // Rewards run from 50 to 500 yuan in fifties, fines from 20 to 200 in twenties.
            const Money amount = Money(r.between(1, 10)) * (reward ? 50 : 20) * kYuan;
            const QString who = staff ? u"S"_s + code(r.below(m_z.staff) + 1, 4) : m_techs[size_t(r.below(m_z.techs))].code;
            const QString user = r.pick(m_users);
            const QString checker = m_managerCodes[size_t(r.below(int(m_managerCodes.size())))];
            // Audit and void columns exclude each other through the state, and an open entry
            // leaves both empty. The audit is dated a day after the entry, a void two hours after
            // it.
            rows.add({who, reward ? 1 : 0, money(amount), r.between(1, 5), (reward ? praise : fines).at(r.below(int((reward ? praise : fines).size()))),
                      stamp(at), r.pick(m_managers), orNull(state == 1, done.at(reward ? 1 : 0)), user, stamp(entered),
                      orNull(state == 1, checker), orNull(state == 1, stamp(entered + 86400)), orNull(state == 2, checker),
                      orNull(state == 2, stamp(entered + 2 * 3600))});
        }
    }
}

// The month's commission sheet as the commission windows make it: two rules (juniors move up to the
// seniors' rates past 2000 clocks in all) with every technician a member, the items' rates seeded from their
// prices, one sheet by checkout time with a sub-table for each half of the month, each run by the
// commission run and summarised, and the first half's clocks counted into the totals before the
// second half runs. A floor manager does it the morning after each half.
void Generator::commissions()
{
    // d is the bare connection: the call flushes once, here. Rows added later in this function
    // need another db() before d reads them.
    Database &d = db();
    AsOperator as(m_managerCodes.front());
    const QString monthName = u"%1年%2月技师提成"_s.arg(m_o.month.year()).arg(m_o.month.month());
    const qint64 junior = d.insertIdentity(u"insert into EmpGongZi_PriceTC (ItemName) values (?)"_s, {u"初级技师"_s});
    const qint64 senior = d.insertIdentity(u"insert into EmpGongZi_PriceTC (ItemName) values (?)"_s, {u"高级技师"_s});
    // Points the junior rule at the senior one with a limit of 2000. Both rows must exist first,
    // as the target is named by its number.
    d.exec(u"update EmpGongZi_PriceTC set AutoUp_TargetID=?, AutoUp_Num=? where ID=?"_s, {senior, 2000, junior});
    // Writes the item rates that the two updates below change, so it has to come before them.
    for (const qint64 rule : {junior, senior})
        Rules::seedItemRates(int(rule));
    // requested clocks pay more, the seniors a fifth more on every kind
    d.exec(u"update EmpGongZi_PriceTC set DianZhongTC=DianZhongTC+10, CallZhongTC=PaiZhongTC+5 where SourceID in (?,?) and PriceID is not null"_s,
           {junior, senior});
    // Runs after the additions, so the seniors' extras grow as well: a queued rate of 40 gives 45
    // for called clocks, and a fifth more makes 48 and 54. PriceID keeps the update to item rates
    // and off the rules' own rows and members.
    d.exec(u"update EmpGongZi_PriceTC set PaiZhongTC=round(PaiZhongTC*1.2,2), DianZhongTC=round(DianZhongTC*1.2,2),"
           " CallZhongTC=round(CallZhongTC*1.2,2) where SourceID=? and PriceID is not null"_s,
           {senior});
    // the clocks each technician had before, entered by hand in the totals view
    auto &member = ins(u"EmpGongZi_PriceTC"_s, {u"SourceID"_s, u"EmpCode"_s});
    auto &total = ins(u"Emp_ShangZhongShu"_s, {u"EmpCode"_s, u"BaseNum"_s, u"StatNum"_s, u"AllNum"_s});
    for (size_t k = 0; k < m_techs.size(); ++k) {
        // Every third technician is a senior with 2000 clocks or more before the month. Juniors
        // start at up to 1900, so some can pass 2000 during it.
        const bool old = k % 3 == 2;
        const int base = old ? m_r.between(2000, 3000) : m_r.between(0, 1900);
        member.add({old ? senior : junior, m_techs[k].code});
        total.add({m_techs[k].code, base, 0, base});
    }
    // the clock weights as the weights window first makes them
    db();
    // Each service with a commission counts as one clock. The items are selected from Prices in
    // the database, not from the lists in memory.
    d.exec(u"insert into Emp_ShangZhongShu_Set (PriceID, PriceName, CalNum) select PriceID, PriceName, 1 from Prices"
           " where COALESCE(TcEnable,0)<>0 and EmpSumPrice>0 order by PriceID"_s);

    const QDateTime first(m_o.month, QTime::fromMSecsSinceStartOfDay(m_dayStart * 1000));
    const QString made = stampText(10 * 3600);
    const qint64 sheet = d.insertIdentity(u"insert into EmpGongZi_Bills (ItemName, ItemType, UserCode, ModiTime) values (?,1,?,?)"_s,
                                          {monthName, as.code(), made});
    // The halves meet without overlap. With a start at 08:00 the first ends on the 16th at
    // 07:59:59 and the second begins one second later.
    const QDateTime half = first.addDays(15);
    const QList<QPair<QString, SubTables::Period>> halves{
        {u"上半月"_s, {first, half.addSecs(-1)}}, {u"下半月"_s, {half, first.addMonths(1).addSecs(-1)}}};
    QTemporaryDir ini;   // the run's notes in sys.ini go to a file of its own
    for (const auto &[name, period] : halves) {
        // The period's last second plus two hours and one second: 10:00:00 that morning when the
        // day starts at eight.
        const QString at = period.end.addSecs(2 * 3600 + 1).toString(ServerTime::kFormat);
        SubTables::insert(int(sheet), name, period, as.code(), at);
        // Looked up by sheet and name, which are unique together here, because the run works on
        // the number of the sub-table.
        const int sub = d.scalar(u"select ID from EmpGongZi_Bills where SourceID=? and ItemName=?"_s, {sheet, name}).toInt();
        Commission::RunContext ctx;
        ctx.iniFile = ini.filePath(u"sys.ini"_s);
        // The run fills the order list that the summary after it reads, so the two keep this order
        // in each half.
        Commission::RunCommission(sub, 1, nullptr, ctx);
        Commission::BuildCommissionSummary(int(sheet), sub, nullptr);
        if (name == halves.first().first)
            Commission::CountSubTableClocks(int(sheet), sub, nullptr);
        // the rows carry the time they were made
        for (const QString &table : {u"EmpGongZi_OrderList"_s, u"EmpGongZi_Sum"_s})
            d.exec(u"update %1 set ModiTime=? where %2=?"_s.arg(table, table == u"EmpGongZi_Sum"_s ? u"Sub_SourceID"_s : u"SourceID"_s),
                   {at, sub});
    }
    // The whole sheet's summary, with 0 for the sub-table, can only be made once both halves have
    // been run. Its rows have no Sub_SourceID, by which the next update finds them.
    Commission::BuildCommissionSummary(int(sheet), 0, nullptr);
    d.exec(u"update EmpGongZi_Sum set ModiTime=? where Bill_SourceID=? and Sub_SourceID is null"_s,
           {first.addMonths(1).addSecs(3 * 3600).toString(ServerTime::kFormat), sheet});
    d.exec(u"update Emp_ShangZhongShu_List set ModiTime=?"_s, {first.addDays(15).addSecs(3 * 3600).toString(ServerTime::kFormat)});
}

// what the front-desk stations record beside the checkouts, from a stream of its own so that the
// month's other rows stay as they were
void Generator::frontDesk()
{
    Rng r(m_o.seed * 7919 + 101);
    const int days = m_o.month.daysInMonth();
    auto &req = ins(u"Request_Service"_s, {u"HouseCode"_s, u"HandCode"_s, u"PriceID"_s, u"ItemNum"_s, u"ItemMoney"_s,
                                           u"ReMark"_s, u"Request_UserCode"_s, u"Request_ModiTime"_s,
                                           u"Affirm_UserCode"_s, u"Affirm_ModiTime"_s});
    const QStringList remarks{u"加毛巾"_s, u"加茶水"_s, u"调空调"_s, u"叫技师"_s};
    // One request for three bills of the chosen size.
    const int requests = m_z.bills / 3;
    for (int k = 0; k < requests; ++k) {
        // From 12:00 up to 02:59:59 of the following night, the same hours in which guests arrive.
        const qint64 at = qint64(r.below(days)) * 86400 + qint64(12 + r.below(15)) * 3600 + r.below(3600);
        // Four in five ask for an item with number and amount; the others carry a remark and leave
        // the item columns empty.
        const bool item = r.chance(800);
        const Item *it = item ? m_services[size_t(r.below(int(m_services.size())))] : nullptr;
        const int num = 1 + r.below(2);
        const bool confirmed = r.chance(850);
        req.add({r.pick(m_houses), r.pick(m_hands), it ? std::optional(it->id) : std::nullopt, orNull(it != nullptr, num),
                 it ? std::optional(money(it->price * num)) : std::nullopt,
                 it ? std::nullopt : std::optional(remarks[r.below(int(remarks.size()))]),
                 r.pick(m_users), stamp(at), confirmed ? std::optional(r.pick(m_users)) : std::nullopt,
                 confirmed ? std::optional(stamp(at + 60 + r.below(600))) : std::nullopt});
    }

    // bookings, and the technicians and rooms the arrived ones were served with
    auto &pkf = ins(u"Pkf"_s, {u"ID"_s, u"name"_s, u"boypernum"_s, u"ArriveTime"_s, u"SetTime"_s, u"employee"_s, u"house"_s,
                               u"price"_s, u"BookingUser"_s, u"ReceptionUser"_s, u"UserCode"_s, u"status"_s, u"Tel"_s,
                               u"prof_name"_s, u"prof_date"_s});
    auto &done = ins(u"Pkf_SucceedList"_s, {u"Pkf_Id"_s, u"TableName"_s, u"H_E_Code"_s, u"ModiTime"_s});
    // The arrived state stands three times, which gives it three chances in five.
    const QStringList states{u"已到"_s, u"已到"_s, u"已到"_s, u"未到"_s, u"取消"_s};
    const int bookings = m_z.bills / 20;
    // Counted from 1 and written as the booking's number, which the served rows below refer to.
    for (int k = 1; k <= bookings; ++k) {
        const qint64 set = qint64(r.below(days)) * 86400 + qint64(12 + r.below(12)) * 3600 + r.below(3600);
        const QString tech = m_techs[size_t(r.below(int(m_techs.size())))].code;
        const QString house = r.pick(m_houses);
        const QString state = states[r.below(int(states.size()))];
        const QString user = r.pick(m_users);
        pkf.add({k, personName(r), 1 + r.below(4), stamp(set - 1800), stamp(set), tech, house,
                 m_services[size_t(r.below(int(m_services.size())))]->name, r.pick(m_users),
                 r.chance(900) ? std::optional(r.pick(m_users)) : std::nullopt, user, state, u"139"_s + code(r.below(100000000), 8),
                 user, stamp(set - 86400)});
        // Only those who came were served, so the other states end here without served rows.
        if (state != u"已到"_s)
            continue;
        done.add({k, u"Employee"_s, tech, stamp(set + r.below(900))});
        // Three in ten were served by a second technician, who may by chance be the same one.
        if (r.chance(300))
            done.add({k, u"Employee"_s, m_techs[size_t(r.below(int(m_techs.size())))].code, stamp(set + r.below(900))});
        done.add({k, u"House"_s, house, stamp(set + r.below(900))});
    }

    // a hand-tag movement per checkout: issued at arrival, settled, left and taken back
    auto &tag = ins(u"Hand_Send_Recv"_s, {u"ArriveCode"_s, u"HandCode"_s, u"GuestName"_s, u"SendUser"_s, u"SendTime"_s,
                                          u"RecvUser"_s, u"RecvTime"_s, u"LeaveUser"_s, u"LeaveTime"_s, u"BackUser"_s,
                                          u"BackTime"_s});
    for (const Settled &b : m_settled) {
        // the local time the station's clock shows a few minutes after the checkout
        const QDateTime recv(m_t.first.addDays(b.when / 86400), QTime::fromMSecsSinceStartOfDay(int(b.when % 86400) * 1000));
        // Three in a hundred tags stay out. An invalid local time, such as one skipped when clocks
        // go forward, counts as not returned as well, since no leaving time can be worked out from
        // it.
        const bool back = recv.isValid() && r.chance(970);
        // Computed whether or not the tag came back, so that the draw is made either way.
        const QString leave = recv.addSecs(60 + r.below(600)).toString(u"yyyy-MM-dd hh:mm:ss"_s);
        tag.add({b.code, b.hand.isEmpty() ? r.pick(m_hands) : b.hand, personName(r), r.pick(m_users), stamp(b.arrive), b.cashier,
                 stamp(b.when), back ? std::optional(r.pick(m_users)) : std::nullopt, orNull(back, leave),
                 back ? std::optional(r.pick(m_users)) : std::nullopt, orNull(back, leave)});
    }

    // the clock queue's log: a few operations a checkout, some of them requested clocks; and the
    // guests' evaluations of their technicians
    auto &log = ins(u"Lock_OptLog"_s, {u"BillID"_s, u"OptType"_s, u"HouseCode"_s, u"EmpCode"_s, u"MachineOpt"_s, u"UserCode"_s,
                                       u"ModiTime"_s, u"RequestUser"_s, u"RequestTime"_s});
    auto &ev = ins(u"Evaluation_List"_s, {u"BillID"_s, u"HouseCode"_s, u"EmpCode"_s, u"EvGrade"_s, u"EvType"_s, u"EvTime"_s});
    const QStringList kinds{u"点钟"_s, u"排钟"_s, u"上钟"_s, u"下钟"_s, u"锁定"_s};
    const std::vector<int> gradeWeights{70, 22, 8};
    const int operations = m_z.bills;
    for (int k = 0; k < operations; ++k) {
        const qint64 at = qint64(r.below(days)) * 86400 + qint64(12 + r.below(15)) * 3600 + r.below(3600);
        const QString kind = kinds[r.below(int(kinds.size()))];
        // Requested clocks carry who asked and when, thirty seconds before the logged operation;
        // other kinds leave both empty.
        const bool asked = kind == u"点钟"_s;
        log.add({1 + r.below(m_z.bills), kind, r.pick(m_houses), m_techs[size_t(r.below(int(m_techs.size())))].code,
                 r.chance(200) ? 1 : 0, r.pick(m_users), stamp(at + 30),
                 asked ? std::optional(r.pick(m_users)) : std::nullopt, orNull(asked, stamp(at))});
        // Every second operation brings an evaluation. The grade is 1 less the drawn index: 1 for
        // 70 in a hundred, 0 for 22 and -1 for 8.
        if (k % 2 == 0)
            ev.add({1 + r.below(m_z.bills), r.pick(m_houses), m_techs[size_t(r.below(int(m_techs.size())))].code,
                    1 - r.weighted(gradeWeights), 0, stamp(at + 3600)});
    }
}

// The opening tickets' numbers, as the order-entry station gives them. Every service of the
// month's closed days is settled with its checkout: none is left in service, ended or locked.
void Generator::serviceDesk()
{
    Database::EmbeddedOnly sqliteOnly;
    // K and the last six digits of the number padded with zeros, so row 37 becomes K000037.
    db().exec(u"update Center_Bills set BillCode='K'||substr('000000'||ID,-6)"_s);
}

// The card-sharing client's tables: this site and two others, their card types and which local type
// lends them its discount, and the sharing rights of the local types
void Generator::sharedCards()
{
    ins(u"CardShare_Client_Workstation_OwnSet"_s, {u"WorkStationID"_s}).add({kOwnSite});
    auto &sites = ins(u"CardShare_Client_WorkstationList"_s, {u"WorkStationID"_s, u"WorkStationName"_s});
    sites.add({kOwnSite, u"总店"_s});
    sites.add({2, u"城东分店"_s});
    sites.add({3, u"城西分店"_s});
    auto &types = ins(u"CardShare_Client_CardType"_s, {u"WKID"_s, u"CardType"_s, u"CardTypeName"_s, u"LocalCardType"_s});
    // local is an index into m_cardTypes: 2 is the gold card and 1 the silver one. -1 lends no
    // discount, and such a card pays the card price in full.
    m_remoteTypes = {{2, u"01"_s, 2}, {2, u"02"_s, 1}, {3, u"01"_s, -1}};
    const QStringList names{u"分店金卡"_s, u"分店银卡"_s, u"西店会员卡"_s};
    for (size_t k = 0; k < m_remoteTypes.size(); ++k) {
        const RemoteType &t = m_remoteTypes[k];
        types.add({t.site, t.code, names.at(qsizetype(k)), t.local >= 0 ? std::optional(m_cardTypes[size_t(t.local)].code) : std::nullopt});
    }
    // the sold cards may be issued, topped up and spent at the other sites; gift money stays at home
    db().exec(u"update CardTypes set CSEnabled_Reg=1, CSDisabled_UseMoney=0, CSDisabled_UseGiftMoney=1, CSDisabled_AC=0"
              " where CardType<>'08'"_s);
    // The staff card is shut out of sharing altogether, which remoteOperations() respects by
    // passing over type 08.
    db().exec(u"update CardTypes set CSEnabled_Reg=0, CSDisabled_UseMoney=1, CSDisabled_UseGiftMoney=1, CSDisabled_AC=1"
              " where CardType='08'"_s);
    // Opened here because both remoteOperations() and checkout() write to it, so this step has to
    // run before month().
    m_shared = &ins(u"CardShare_Client_OptList"_s, {u"OptType"_s, u"SourceWKID"_s, u"TagWKID"_s, u"CardNo"_s, u"CardType"_s,
                                                     u"SourceRunTime"_s, u"TagRunTime"_s, u"ACTemplateName"_s, u"ACSellPrice"_s,
                                                     u"UseMoney"_s, u"UseGiftMoney"_s, u"BrokeMoney"_s, u"RecvBillID"_s,
                                                     u"RecvBillCode"_s, u"RecvTime"_s, u"UserCode"_s});
}

// In the morning, before this site opens: the other sites spend and top up this site's cards (the card's
// ledger here follows, marked with the site), and this site tops up now and then a card of theirs
void Generator::remoteOperations(int day)
{
    // A number of attempts, at least one a day; a card that does not qualify is passed over
    // without a second try.
    for (int k = 0, n = std::max(1, m_z.cards / 400); k < n; ++k) {
        // One to three hours into the business day, which is 09:00 to 11:00 with a start at eight,
        // before the first guests arrive at noon.
        const qint64 at = qint64(day) * 86400 + m_dayStart + m_r.between(3600, 3 * 3600);
        const int site = 2 + m_r.below(2);
        const QString user = code(m_r.between(1, 20), 3);
        Card &card = m_cards[size_t(m_r.below(int(m_cards.size())))];
        const CardType &type = m_cardTypes[size_t(card.type)];
        // The same validity rule as at the desk here, and no staff cards.
        if (at < card.from || at >= card.to || type.code == u"08"_s)
            continue;
        if (m_r.chance(650) && card.balance >= 100 * kYuan) {
            // 100 to 400 yuan in tens, but no more than the card holds, so this cannot take the
            // balance below zero.
            const Money spent = std::min(card.balance, Money(m_r.between(10, 40)) * 10 * kYuan);
            m_ledger->add({card.no, 0, u"共享消费"_s, money(spent), money(0), money(0), money(0), money(0), money(0), money(0),
                           money(0), money(0), money(card.balance), money(card.points), money(card.balance - spent), money(card.gift),
                           money(card.points), user, stamp(at + 2), u"城东/城西分店消费"_s, site});
            // Spending at another site counts as a use, as a checkout does, but earns no points.
            card.balance -= spent;
            ++card.uses;
            card.spent += spent;
            m_shared->add({3, site, kOwnSite, card.no, type.code, stamp(at), stamp(at + 2), QString(), money(0), money(spent), money(0),
                           money(0), nullptr, QString(), stamp(at), user});
        } else {
            const Money top = type.topUp;
            m_ledger->add({card.no, 0, u"共享充值"_s, money(0), money(0), money(0), money(0), money(0), money(0), money(top), money(0),
                           money(0), money(card.balance), money(card.points), money(card.balance + top), money(card.gift),
                           money(card.points), user, stamp(at + 2), u"城东/城西分店充值"_s, site});
            card.balance += top;
            // Remembered so that run() does not report the card lost; uses stays as it is, because
            // nothing was spent.
            card.toppedUpAway = true;
            m_shared->add({1, site, kOwnSite, card.no, type.code, stamp(at), stamp(at + 2), u"充值%1元"_s.arg(top / kYuan), money(top),
                           money(0), money(0), money(0), nullptr, QString(), stamp(at), user});
        }
    }
    // a guest of another site tops up here
    if (m_r.chance(300)) {
        const RemoteType &t = m_remoteTypes[size_t(m_r.below(int(m_remoteTypes.size())))];
        const qint64 at = qint64(day) * 86400 + 14 * 3600 + m_r.below(6 * 3600);
        // Operation 1 is a top-up. The card belongs to the other site, so there is no ledger row
        // and no local balance to change.
        m_shared->add({1, kOwnSite, t.site, u"%1%2"_s.arg(t.site).arg(m_r.between(80001, 80400)), t.code, stamp(at), stamp(at + 3),
                       u"充值1000元"_s, money(1000 * kYuan), money(0), money(0), money(0), nullptr, QString(), stamp(at), m_r.pick(m_cashiers)});
    }
}

void Generator::month()
{
    const int days = m_o.month.daysInMonth();
    // arrivals by hour from noon to 3 in the night: an evening peak
    const std::vector<int> hourWeights{3, 4, 5, 5, 5, 6, 7, 9, 13, 16, 17, 15, 11, 7, 4};
    std::vector<int> dayWeights;
    int weightSum = 0;
    for (int d = 0; d < days; ++d) {
        const int dow = m_o.month.addDays(d).dayOfWeek();
        // Saturday 170, Sunday 150, Friday 125, other days 100, as shares of the month's sum.
        const int w = dow == 6 ? 170 : (dow == 7 ? 150 : (dow == 5 ? 125 : 100));
        dayWeights.push_back(w);
        weightSum += w;
    }
    auto &holiday = ins(u"PersonHoliday"_s, {u"EmpCode"_s, u"EmpName"_s, u"StartTime"_s, u"EndTime"_s, u"Holiday_Days"_s,
                                             u"KindType"_s, u"Sanction_User"_s, u"Explain"_s, u"UserCode"_s, u"ModiTime"_s});
    // the reasons the leave entry offers, rest days the most
    const QStringList reasons{u"休息"_s, u"请假"_s, u"旷工"_s};
    auto &punch = ins(u"CheckWork"_s, {u"EmpCode"_s, u"WorkStartTime"_s, u"WorkEndTime"_s});
    // each technician's day of leave, if any (most take one or two days off a month)
    std::vector<int> leaveFrom(m_techs.size(), -1), leaveDays(m_techs.size(), 0);
    for (size_t k = 0; k < m_techs.size(); ++k) {
        // Four in ten technicians take leave once, the others not at all.
        if (!m_r.chance(400))
            continue;
        // Starts two days before the end at the latest, so one or two days of leave stay inside
        // the month.
        leaveFrom[k] = m_r.below(days - 2);
        leaveDays[k] = 1 + m_r.below(2);
        // Leave begins three hours after the business day starts and ends an hour before that time
        // on the day it is over.
        const qint64 s = qint64(leaveFrom[k]) * 86400 + m_dayStart + 3 * 3600;
        const int reason = m_r.weighted({60, 30, 10});
        holiday.add({m_techs[k].code, m_techs[k].name, stamp(s), stamp(s + qint64(leaveDays[k]) * 86400 - 3600), leaveDays[k],
                     reasons.at(reason), m_r.pick(m_managers), reason == 2 ? u"未到岗"_s : QString(), m_r.pick(m_users),
                     stamp(s - 86400)});
    }
    qint64 done = 0;
    const qint64 total = m_z.bills;
    m_settled.reserve(size_t(total) + size_t(days));
    for (int d = 0; d < days; ++d) {
        // Before the day's checkouts, so that these see the balance the other sites have left.
        remoteOperations(d);
        std::vector<int> onLeave(m_techs.size(), 0);
        for (size_t k = 0; k < m_techs.size(); ++k) {
            // The flags are made afresh each day. A technician on leave gets no punch here and is
            // passed over by checkout() while others are found.
            onLeave[k] = leaveFrom[k] >= 0 && d >= leaveFrom[k] && d < leaveFrom[k] + leaveDays[k];
            if (onLeave[k])
                continue;
            // In between 11:00 and 12:00, out between 02:00 and 03:00 of the next calendar day.
            const qint64 in = qint64(d) * 86400 + 11 * 3600 + m_r.between(0, 3600);
            punch.add({m_techs[k].code, stamp(in), stamp(qint64(d + 1) * 86400 + 2 * 3600 + m_r.between(0, 3600))});
        }
        // The day's share, rounded down: 6000 bills, weight 170 and a sum of 3400 give 300.
        const qint64 n = qint64(m_z.bills) * dayWeights[size_t(d)] / weightSum;
        // each arrival, and the booking its guests come with (-1 for none)
        std::vector<std::pair<qint64, int>> arrivals;
        arrivals.reserve(size_t(n));
        for (qint64 k = 0; k < n; ++k) {
            const int h = 12 + m_r.weighted(hourWeights);
            arrivals.emplace_back(qint64(d) * 86400 + qint64(h) * 3600 + m_r.below(3600), -1);
        }
        // the day's groups come at their booked time, a checkout for every few of their guests
        for (size_t k = 0; k < m_bookings.size(); ++k)
            if (m_bookings[k].day == d)
                for (int j = 0; j < m_bookings[k].coming; ++j)
                    arrivals.emplace_back(m_bookings[k].arrive + j * 60 + m_r.below(60), int(k));
        // Sorted by time, so ordinary guests and groups mix and the bill numbers follow the order
        // of arrival.
        std::sort(arrivals.begin(), arrivals.end());
        for (const auto &[a, booking] : arrivals) {
            // One arrival was planned for each guest, but a checkout takes up to four at once. The
            // ones left over when the booking is complete are passed over.
            if (booking >= 0 && m_bookings[size_t(booking)].arrived >= m_bookings[size_t(booking)].coming)
                continue;
            checkout(a, d, onLeave, booking);
            if (++done % 500 == 0)
                progress(u"Bills, Orders"_s, done, total);
        }
    }
    progress(u"Bills, Orders"_s, total, total);
}

// the cashiers' other receipts: each card issue and top-up, and a few deposits and rentals a day
void Generator::receipts()
{
    // db() writes the card receipts first, and the copy takes each of them, including the issues
    // before the month.
    db().exec(u"insert into Other_RecvList (SourceID,RecvType,PayMentCode,Cy_Money,Left_Money,RecvUser,RecvTime,UserCode,ModiTime)"
              " select ID,case when OptType='发行' then '贵宾卡发行' else '贵宾卡充值' end,PayMentCode,Item_Money,Item_Money,"
              "UserCode,ModiTime,UserCode,ModiTime from Card_ACList"_s);
    auto &other = ins(u"Other_RecvList"_s, {u"RecvType"_s, u"PayMentCode"_s, u"Cy_Money"_s, u"Left_Money"_s, u"RecvUser"_s,
                                            u"RecvTime"_s, u"UserCode"_s, u"ModiTime"_s});
    const QStringList kinds = u"手牌押金 租柜 商品寄存"_s.split(u' ');
    const std::array<int, 3> amounts{100, 20, 10};
    for (int d = 0; d < m_o.month.daysInMonth(); ++d) {
        for (int k = 0, n = m_r.between(5, 15); k < n; ++k) {
            const int kind = m_r.weighted({60, 30, 10});
            // One to eighteen hours into the business day, so late ones fall on the next calendar
            // date.
            const qint64 at = qint64(d) * 86400 + m_dayStart + m_r.between(3600, 18 * 3600);
            const QString user = m_r.pick(m_cashiers);
            // a deposit is paid back the same day
            const Money amount = Money(amounts[size_t(kind)]) * kYuan * (kind == 0 && m_r.chance(500) ? -1 : 1);
            other.add({kinds.at(kind), m_r.chance(700) ? u"A"_s : u"D"_s, money(amount), money(amount), user, stamp(at), user, stamp(at)});
        }
    }
}

Counts Generator::run()
{
    // Bills or prices already present stop the run before anything is written. Row numbers counted
    // along in memory would not match tables that had rows.
    if (db().scalar(u"select count(*) from Bills"_s).toLongLong() > 0 || db().scalar(u"select count(*) from Prices"_s).toLongLong() > 0)
        throw DbError(u"The database holds data already; demo data goes into a new one."_s);
    // Made before the transaction and destroyed after it, as the journal and sync settings cannot
    // change while one is open.
    Unjournaled bare(m_db, m_o.disposable);
    // Holds the entire run: an exception on the way leaves it uncommitted.
    Transaction tx;
    codes();
    catalogue();
    rooms();
    packages();
    people();
    // the month's own tables are indexed once their rows are in, before anything reads them
    LaterIndexes monthIndexes(m_db, {u"Card_ACList"_s, u"Card_UseList"_s, u"Bills"_s, u"Orders"_s, u"Bills_Currency"_s,
                                     u"XiaoFei"_s, u"XiaoFei_Company"_s, u"Card_Item_UseList"_s, u"Hand_Deposit_RecvList"_s,
                                     u"Other_Orders"_s, u"Other_Orders_List"_s, u"Center_Bills"_s, u"Center_Orders"_s,
                                     u"Cancel_Bills"_s, u"Cancel_Orders"_s, u"PersonHoliday"_s, u"CheckWork"_s, u"EmpMoney"_s});
    // Opened before cards(), which writes the issue of each card to it and to the ledger.
    m_ac = &ins(u"Card_ACList"_s, {u"CardNo"_s, u"OptType"_s, u"Item_Money"_s, u"PayMentCode"_s, u"PayMentList"_s, u"SaleUser"_s,
                                   u"Remark"_s, u"UserCode"_s, u"ModiTime"_s});
    m_owed = &ins(u"Card_AC_QianKuan"_s, {u"CardNo"_s, u"QianKuanMoney"_s, u"RecvTime"_s, u"ModiTime"_s, u"RecvUser"_s, u"UserCode"_s});
    m_ledger = &ins(u"Card_UseList"_s, {u"CardNo"_s, u"BillID"_s, u"BillCode"_s, u"Use_CardMoney"_s, u"Use_GiftMoney"_s, u"Use_JiFen"_s,
                                        u"Use_CardPriceMoney"_s, u"Use_FreePriceMoney"_s, u"Use_BrokeMoney"_s, u"Gain_Money"_s,
                                        u"Gain_GiftMoney"_s, u"Gain_JiFen"_s, u"Last_CardMoney"_s, u"Last_JiFen"_s, u"Cu_CardMoney"_s,
                                        u"Cu_GiftMoney"_s, u"Cu_JiFen"_s, u"RecvUser"_s, u"RecvTime"_s, u"ReMark"_s, u"R_WSID"_s});
    // Comes after people(), whose cashiers sign the cards, and before sharedCards(), which needs
    // the card types.
    cards();
    sharedCards();
    m_bill = &ins(u"Bills"_s, {u"BillID"_s, u"BillCode"_s, u"BookingNo"_s, u"Cliens"_s, u"Items"_s, u"PriceMode"_s, u"ShouldMoney"_s,
                               u"RecvMoney"_s, u"PaymentList"_s, u"ArriveTime"_s, u"HandList"_s, u"HouseList"_s, u"EmpList"_s,
                               u"CardNo"_s, u"CardType"_s, u"ContractID"_s, u"RecvUser"_s, u"RecvTime"_s, u"Depart_Name"_s, u"Remark"_s});
    m_order = &ins(u"Orders"_s, {u"OrderID"_s, u"BillID"_s, u"BillCode"_s, u"BookingNo"_s, u"Group_PayMode"_s, u"Group_TcMoney"_s,
                                 u"HandCode"_s, u"HouseCode"_s, u"EmpCode"_s, u"PriceID"_s, u"ItemNum"_s, u"ShouldMoney"_s,
                                 u"RecvMoney"_s, u"PriceRecvMoney"_s, u"WorkSele"_s, u"WorkStartTime"_s, u"WorkEndTime"_s,
                                 u"RecvUser"_s, u"RecvTime"_s, u"PriceMode"_s, u"Recv_PriceType"_s, u"Card_PriceMode"_s,
                                 u"Depart_Name"_s, u"OrderTime"_s, u"Other_OrdersID"_s});
    m_pay = &ins(u"Bills_Currency"_s, {u"BillID"_s, u"PayMentCode"_s, u"CurrencyId"_s, u"Cy_Money"_s, u"Left_Money"_s});
    m_tip = &ins(u"XiaoFei"_s, {u"BillId"_s, u"EmpCode"_s, u"PaymentCode"_s, u"CurrencyID"_s, u"XiaoFei"_s, u"ExChange_Money"_s,
                                u"RecvUser"_s, u"RecvTime"_s, u"Bg"_s});
    m_companyTip = &ins(u"XiaoFei_Company"_s, {u"BillId"_s, u"PaymentCode"_s, u"CurrencyID"_s, u"XiaoFei"_s,
                                               u"ExChange_Money"_s, u"RecvUser"_s, u"RecvTime"_s});
    m_cardItem = &ins(u"Card_Item_UseList"_s, {u"CardNo"_s, u"PriceType"_s, u"PriceID"_s, u"FreeBL"_s, u"UseNum"_s, u"GainNum"_s,
                                               u"RemainNum"_s, u"Last_RemainNum"_s, u"BillID"_s, u"BillCode"_s, u"CardItem_ID"_s,
                                               u"OrderID"_s, u"UseMoney"_s, u"UserCode"_s, u"ModiTime"_s});
    m_deposit = &ins(u"Hand_Deposit_RecvList"_s, {u"BillId"_s, u"HandCode"_s, u"PaymentCode"_s, u"Cy_Money"_s, u"Left_Money"_s});
    m_submission = &ins(u"Other_Orders"_s, {u"ID"_s, u"SendType"_s, u"SendBillID"_s, u"SendBillCode"_s, u"HandCode"_s,
                                            u"RecvMoney"_s, u"SendUser"_s, u"SendTime"_s, u"RecvOrderID"_s, u"RecvBillID"_s,
                                            u"RecvBillCode"_s, u"RecvUser"_s, u"RecvTime"_s});
    m_submissionLine = &ins(u"Other_Orders_List"_s, {u"SendType"_s, u"SendBillID"_s, u"SendBillCode"_s, u"PriceName"_s,
                                                     u"ItemNum"_s, u"ShouldMoney"_s, u"RecvMoney"_s, u"SendPayMoney"_s});
    m_centerBill = &ins(u"Center_Bills"_s, {u"ID"_s, u"HandCode"_s, u"BookingNo"_s, u"UserCode"_s, u"ModiTime"_s});
    m_centerOrder = &ins(u"Center_Orders"_s, {u"SourceId"_s, u"BillID"_s, u"OrderID"_s, u"DZOK"_s, u"BookingNo"_s, u"HandCode"_s,
                                              u"HouseCode"_s, u"EmpCode"_s, u"PriceID"_s, u"ItemNum"_s, u"WorkSele"_s,
                                              u"WorkStartTime"_s, u"WorkEndTime"_s, u"OperateTime"_s, u"UserCode"_s, u"ModiTime"_s});
    m_cancelBill = &ins(u"Cancel_Bills"_s, {u"BillID"_s, u"BillCode"_s, u"ShouldMoney"_s, u"RecvMoney"_s, u"RecvUser"_s, u"RecvTime"_s,
                                            u"RepTime"_s, u"RepUser"_s, u"AffirmUser"_s, u"RepReason"_s});
    m_cancelOrder = &ins(u"Cancel_Orders"_s, {u"BillID"_s, u"PriceID"_s, u"HouseCode"_s, u"HandCode"_s, u"EmpCode"_s, u"ItemNum"_s,
                                              u"ShouldMoney"_s, u"RecvMoney"_s, u"WorkSele"_s, u"WorkStartTime"_s, u"WorkEndTime"_s});
    month();
    accountEntries();
    db();
    // The flush just before puts the last kept rows into the tables, so the indexes are sorted
    // once over everything. The steps from here on read these tables.
    monthIndexes.build();
    serviceDesk();
    {
        // the cards' balances, counters and items as the ledger leaves them
        PreparedStatement up(db(), u"update Cards set RemainNum=?,GiftMoney=?,JiFen=?,UseTimes=?,UseMoney=? where CardNo=?"_s);
        PreparedStatement items(db(), u"update Card_Item_Prices set RemainNum=? where ID=?"_s);
        // a few cards not used this month were reported lost in it, what they held paid back to the holder;
        // not one topped up at another site (the top-up could fall after the loss)
        PreparedStatement lost(db(), u"update Cards set LostDate=?, LostReason=? where CardNo=?"_s);
        // Counts the cards without a use, to choose among them.
        int unused = 0;
        for (Card &c : m_cards) {
            // The counter moves for each unused card, and the 1st, 21st, 41st and so on are
            // candidates. A candidate that is not valid beyond 31 days, or was topped up
            // elsewhere, is dropped without a replacement.
            if (c.uses == 0 && unused++ % 20 == 0 && c.to > 31 * 86400 && !c.toppedUpAway) {
                // The counter has already moved on, so the candidates give 1, 21, 41 and so on,
                // taken by the number of days: in a month of 30, 41 falls on day index 11.
                const qint64 at = qint64(unused % m_o.month.daysInMonth()) * 86400 + m_dayStart + 3 * 3600;
                // The refund takes everything off the card: gift money and points as used, the
                // balance as a negative gain. It is written before the fields are set to zero.
                m_ledger->add({c.no, 0, u"挂失退款"_s, money(0), money(c.gift), money(c.points), money(0), money(0), money(0),
                               money(-c.balance), money(0), money(0), money(c.balance), money(c.points), money(0), money(0), money(0),
                               m_cashiers.front(), stamp(at), u"挂失退款"_s, nullptr});
                c.balance = c.gift = c.points = 0;
                lost.run({stampText(at).left(10), u"遗失"_s, c.no});
            }
            // Every card is updated, used or not, since cards() wrote zeros for the balance and
            // counters.
            up.run({money(c.balance), money(c.gift), money(c.points), c.uses, money(c.spent), c.no});
            // Only counts that differ from the issue are written; the others already stand in the
            // row.
            for (const CardItem &i : c.items)
                if (i.remain != i.all)
                    items.run({money(i.remain), i.id});
        }
    }
    // After the card receipts are complete, as it copies them.
    receipts();
    contractCharges();
    {
        LaterIndexes deskIndexes(m_db, {u"Request_Service"_s, u"Pkf"_s, u"Pkf_SucceedList"_s, u"Hand_Send_Recv"_s,
                                        u"Lock_OptLog"_s, u"Evaluation_List"_s});
        // Needs the settled checkouts kept in memory by month(). Its tables get their own dropped
        // indexes, rebuilt after the flush that follows.
        frontDesk();
        db();
        deskIndexes.build();
    }
    // Reads the bills and orders of the group bookings, so it follows the month and the rebuilt
    // indexes.
    groupCommissions();
    salaries();
    commissions();
    penalties();
    clockTemplate();
    registers();
    settings();
    db();
    // Ends the statements after the last flush and before the commit. The table pointers in the
    // members point at nothing from here on.
    m_st.clear();
    tx.commit();
    // Called directly so that a failure to restore reaches the caller; the destructor would
    // swallow it.
    bare.restore();

    Counts out;
    const QStringList tables{u"PricesType"_s, u"Prices"_s, u"PayMents"_s, u"Currencies"_s, u"TimeKind"_s, u"JobKind"_s,
                             u"HouseTypes"_s, u"HouseType_Prices"_s, u"Houses"_s, u"HandTypes"_s, u"HandKeys"_s,
                             u"Prices_TicketSet"_s, u"Prices_PackSet"_s, u"Prices_ServiceSet"_s, u"Prices_LeastMoney"_s,
                             u"Roles"_s, u"Users"_s, u"Employee"_s, u"S_Employee"_s, u"Contracts"_s, u"Group_Booking"_s,
                             u"CardTypes"_s, u"CardTypes_Item_Prices"_s, u"CardTypes_Item_Rebate"_s, u"Cards"_s,
                             u"Card_ACList"_s, u"Card_UseList"_s, u"Bills"_s, u"Orders"_s, u"Bills_Currency"_s, u"XiaoFei"_s,
                             u"Center_Bills"_s, u"Center_Orders"_s, u"Cancel_Bills"_s, u"Cancel_Orders"_s,
                             u"Other_RecvList"_s, u"Group_TC_PayMoney"_s, u"PersonHoliday"_s, u"CheckWork"_s, u"Request_Service"_s,
                             u"Pkf"_s, u"Pkf_SucceedList"_s, u"Hand_Send_Recv"_s, u"Lock_OptLog"_s, u"Evaluation_List"_s,
                             u"Group_Guest"_s, u"Group_TC"_s, u"Group_TC_PayMoney"_s, u"Card_Item_Prices"_s, u"Card_Item_UseList"_s,
                             u"Card_JFExchangeList"_s, u"CardShare_Client_OptList"_s, u"EmpGongZi_OrderList"_s, u"EmpGongZi_Sum"_s,
                             u"Emp_Penalty"_s, u"S_Emp_Penalty"_s, u"S_Salary"_s, u"Coupons"_s, u"Card_AC_QianKuan"_s,
                             u"EmpLoyee_OutJob_List"_s, u"Self_Item"_s, u"Group_PriceTemplate_Price"_s};
    // Counted in the database after the commit, so the figures are what the tables hold, with rows
    // that other modules wrote.
    for (const QString &t : tables)
        out.append({t, m_db.scalar(u"select count(*) from %1"_s.arg(t)).toLongLong()});
    return out;
}

} // namespace

// The login password is "demo" and the code, so operator 101 has demo101. people() passes it in on
// creating the operators.
QString operatorPassword(const QString &code)
{
    return u"demo"_s + code;
}

// Only the exact lower-case names match; anything else gives no value, and the caller decides what
// to say.
std::optional<Size> sizeByName(const QString &name)
{
    if (name == u"small"_s)
        return Size::Small;
    if (name == u"mid"_s)
        return Size::Mid;
    if (name == u"busy"_s)
        return Size::Busy;
    return std::nullopt;
}

// The reverse of sizeByName(): the two lists of names have to agree.
QString sizeName(Size s)
{
    switch (s) {
    case Size::Busy: return u"busy"_s;
    case Size::Mid: return u"mid"_s;
    case Size::Small: break;
    }
    return u"small"_s;
}

QDate firstMonth()
{
    return {1758, 7, 1};   // 2000 days before it is the database's first day
}

QDate lastMonth()
{
    return {9997, 1, 1};   // a card issued the day before it and valid 36 months ends on 9999-12-31
}

// Returns the reason why a month cannot be used, or an empty text when it can. The month is given
// by its first day, and an invalid date is refused by the same test.
QString monthRefusal(const Options &options)
{
    const QDate m = options.month;
    if (m.isValid() && m.day() == 1 && m >= firstMonth() && m <= lastMonth())
        return QString();
    return u"the month %1 cannot be filled: its rows would fall outside the dates the database holds; "
           "choose a month from %2 to %3"_s
        .arg(m.toString(u"yyyy-MM"_s), firstMonth().toString(u"yyyy-MM"_s), lastMonth().toString(u"yyyy-MM"_s));
}

Counts generate(Database &db, const Options &options)
{
    // Checked here as well as in generateFile(), since this function can be called directly with a
    // database.
    if (const QString why = monthRefusal(options); !why.isEmpty())
        throw DbError(why);
    // A new generator for each call, so no counter or list carries over.
    Generator g(db, options);
    return g.run();
}

namespace {

// what an older run of this tool left beside the file: "FILE.demodata-PID" copies of processes gone
void removeStaleCopies(const QString &path)
{
    const QFileInfo file(path);
    // The part after this prefix is taken as a process number.
    const QString prefix = file.fileName() + u".demodata-"_s;
    for (const QString &name : file.dir().entryList({prefix + u'*'}, QDir::Files | QDir::Hidden)) {
        QString pid = name.mid(prefix.size());
        // SQLite's side files end in these suffixes after the number; "123-wal" has to become
        // "123" to be tested.
        for (const char *suffix : {"-wal", "-shm", "-journal"})
            if (pid.endsWith(QLatin1String(suffix)))
                pid.chop(qsizetype(std::strlen(suffix)));
        bool ok = false;
        const qint64 n = pid.toLongLong(&ok);
        // Signal 0 sends nothing and only asks whether the process exists. ESRCH alone means that
        // it does not; a refusal for lack of rights means that it runs, and its copy stays. A name
        // without a number is left alone too.
        if (ok && n > 0 && n != QCoreApplication::applicationPid() && ::kill(pid_t(n), 0) != 0 && errno == ESRCH)
            QFile::remove(file.dir().filePath(name));
    }
}

// The file for this connection alone until it closes: with another station, a tool or the connection
// server holding it, refused at once. While the month is written the file keeps a rollback journal in
// place of its write-ahead log, so that a run killed at any moment leaves what SQLite rolls back at
// the next open.
class SoleUse {
public:
    SoleUse(Database &db, const QString &path) : m_db(db)
    {
        // If the constructor throws, the destructor does not run, so what has been set by then
        // ends when the caller closes the connection.
        const Database::EmbeddedOnly own;
        sqlite3_busy_handler(db.sqliteHandle(), nullptr, nullptr);   // a holder is told at once, not waited for
        const QString refusal = u"%1 is open in another program (a station, the connection server or a tool); "
                                "close it there first. Nothing was changed."_s.arg(QDir::toNativeSeparators(path));
        // Read before the change, as the destructor sets the file back to this mode.
        m_mode = db.scalar(u"PRAGMA journal_mode"_s).toString();
        // In this mode SQLite keeps its file lock when a transaction ends, which the empty
        // transaction below relies on.
        db.exec(u"PRAGMA locking_mode=EXCLUSIVE"_s);
        try {
            // Takes the lock at once and fails if another connection holds the file. Any database
            // error here is reported as the file being in use.
            db.exec(u"BEGIN EXCLUSIVE"_s);
            db.exec(u"COMMIT"_s);   // the exclusive lock stays until the connection closes
        } catch (const DbError &) {
            throw DbError(refusal);
        }
        if (db.scalar(u"PRAGMA journal_mode=DELETE"_s).toString().compare(u"delete"_s, Qt::CaseInsensitive) != 0)
            throw DbError(refusal);
    }
    // the file's own journal mode again, after the month or its failure
    ~SoleUse()
    {
        try {
            const Database::EmbeddedOnly own;
            m_db.exec(u"PRAGMA journal_mode=%1"_s.arg(m_mode));
        } catch (const DbError &) {
            // the file is whole either way; the program sets its journal mode as it opens the file
        }
    }
    SoleUse(const SoleUse &) = delete;
    SoleUse &operator=(const SoleUse &) = delete;

private:
    Database &m_db;
    QString m_mode;
};

}

Counts generateFile(const QString &path, const Options &options)
{
    // Opening could otherwise create an empty file, so the path is tested first; tables are not
    // made here.
    if (!QFileInfo::exists(path))
        throw DbError(u"%1 does not exist; make it with dbinit create first."_s.arg(path));
    // refused before the file is touched
    if (const QString why = monthRefusal(options); !why.isEmpty())
        throw DbError(why);
    removeStaleCopies(path);
    // The program's common connection, which the called salary and commission modules can reach
    // without being handed one.
    Database &db = DBConn();
    Options o = options;
    o.disposable = false;   // filled in place: the journal takes a failure back
    try {
        db.openSqlite(path);
        Counts counts;
        {
            // The inner block ends before close(), because the destructor still needs the open
            // connection to set the journal mode back.
            const SoleUse sole(db, path);
            counts = generate(db, o);
        }
        db.close();
        return counts;
    } catch (...) {
        // Also closed on failure, so the lock is released, and the exception goes on to the caller
        // unchanged.
        db.close();
        throw;
    }
}

// Gives an operator menu rights and returns how many were new. The pairs are the main menu and its
// entry.
int grant(Database &db, const QString &userCode, const QList<QPair<QString, QString>> &menuItems)
{
    Transaction tx;
    int added = 0;
    for (const auto &[top, item] : menuItems) {
        // A right that is there already is skipped, so the call can be repeated, and a pair listed
        // twice is added once, as the count sees the row just inserted.
        if (db.scalar(u"select count(*) from RolesControl where usercode=? and MainMenu=? and NSubItem=?"_s, {userCode, top, item})
                .toInt() > 0)
            continue;
        db.exec(u"insert into RolesControl (usercode,MainMenu,NSubItem) values (?,?,?)"_s, {userCode, top, item});
        ++added;
    }
    // Commits the rights together; a failure before this point leaves the transaction uncommitted.
    tx.commit();
    return added;
}

}
