/*
 * Finds cards whose use breaks one of four rules and stages them as RptAllSum rows. run() passes
 * the inputs through check(), loads the registered cards, then lets the ticked rule functions
 * append StagedRow entries to one list in memory; the staging table is written only at the end, in
 * one transaction. Findings and cards meet through CardAnalysis::cardKey(), so both sides of a
 * lookup must use it. Rules 2 to 4 look at the chosen period, the balance rule does not. A DbError
 * inside a rule leaves the rows staged earlier as they were.
 */
#include "ErrorUseRules.h"

#include "cardanalysis/CardAnalysisRuns.h"
#include "core/data/CatalogueCodes.h"
#include "core/data/Database.h"
#include "core/data/Lookups.h"
#include "core/data/Money.h"
#include "core/data/ProgressReport.h"
#include "core/data/ServerTime.h"
#include "core/data/Staging.h"
#include "core/data/TextUtil.h"

#include <QDateTime>
#include <QHash>
#include <QSet>

#include <array>

using namespace Qt::StringLiterals;

namespace ErrorUseRules {

namespace {

// The amounts stay QVariant so that balanceRule() can tell a null, which it skips, from a zero,
// which it compares. Their order matches the ledger array and the names there.
struct RegisteredCard {
    QString cardNo, cardName, holder;
    QVariant stored[3];                  // RemainNum, GiftMoney, JiFen
};

// One finding, before its card is looked up: cardKey may belong to no registered card. mode runs
// from 1 to 4 and also picks the label.
struct StagedRow {
    QString cardKey;
    QString text;
    int mode;
};

// Read at mode - 1, so the order must stay that of the modes.
const QString RuleLabels[4] = {u"余额与变更记录异常"_s, u"使用次数异常"_s, u"同一收银连续使用"_s, u"同一技师连续使用"_s};

// Takes a QDateTime as it is, or text with a blank or a T between date and time. Text that neither
// way below can read comes back as an invalid QDateTime.
QDateTime timeOf(const QVariant &v)
{
    if (v.typeId() == QMetaType::QDateTime)
        return v.toDateTime();
    // the stored form read by its digits: the format parser costs more than the rule itself
    const QString s = v.toString();
    // Answers -1 at the first character that is no digit; the caller makes sure that at + n lies
    // within the text.
    auto digits = [&s](int at, int n) {
        int out = 0;
        for (int i = at; i < at + n; ++i) {
            const char16_t c = s.at(i).unicode();
            if (c < u'0' || c > u'9')
                return -1;
            out = out * 10 + (c - u'0');
        }
        return out;
    };
    // The length is tested first because at() must not be given a position past the end. Anything
    // after the 19th character, such as a fraction of a second, is ignored.
    if (s.size() >= 19 && s.at(4) == u'-' && s.at(7) == u'-' && (s.at(10) == u' ' || s.at(10) == u'T') && s.at(13) == u':'
        && s.at(16) == u':') {
        const int y = digits(0, 4);
        const QDate d(y, digits(5, 2), digits(8, 2));
        const QTime t(digits(11, 2), digits(14, 2), digits(17, 2));
        // A bad month, day or time part shows up as an invalid QDate or QTime, but QDate accepts
        // the year -1, so the year needs its own test.
        if (y >= 0 && d.isValid() && t.isValid())
            return QDateTime(d, t);
    }
    return QDateTime::fromString(v.toString().left(19).replace(u'T', u' '), ServerTime::kFormat);
}

// whole minutes from a to b, each time first cut to its minute
qint64 wholeMinutes(const QDateTime &a, const QDateTime &b)
{
    // Both divisions drop the seconds before the subtraction: 08:00:59 to 08:01:00 counts as 1
    // minute, 08:00:00 to 08:00:59 as 0.
    return b.toSecsSinceEpoch() / 60 - a.toSecsSinceEpoch() / 60;
}

using BillKey = QPair<QString, qint64>;

// card and bill of each checkout in which a card has `count` ledger rows in the period (more when
// atLeast), with its rows' cashier
QHash<BillKey, QString> billsOfRows(const Params &p, bool atLeast, bool withCashier)
{
    // With the cashier in the grouping too, a bill that two cashiers booked for one card, one row
    // each, falls into two groups of one.
    const QString cashier = withCashier ? u",RecvUser"_s : QString();
    Recordset r = DBConn().query(u"SELECT COUNT(BillID) As N,BillID,CardNo%1 From Card_UseList"
                                 " Where BillID>0 And RecvTime>=? And RecvTime<=?"
                                 " GROUP BY BillID,CardNo%1 Having (Count(BillID) %2)"_s
                                     .arg(cashier, atLeast ? u">= 2"_s : u"= 1"_s),
                                 {p.start, p.end});
    // Callers must look up with the same cardKey() form. Without a cashier the value stays empty
    // and only the key matters.
    QHash<BillKey, QString> bills;
    for (r.moveFirst(); !r.eof(); r.moveNext())
        bills.insert({CardAnalysis::cardKey(r.text(u"CardNo"_s)), r.value(u"BillID"_s).toLongLong()},
                     withCashier ? r.text(u"RecvUser"_s) : QString());
    return bills;
}

// Compares each card's stored money, gift money and points with the ledger's gains minus its uses.
// A stored 100 against gains of 150 and uses of 60 is reported with 100 and 90. A card gets one
// row, however many of its three amounts disagree.
void balanceRule(const QList<RegisteredCard> &cards, ProgressScope &progress, QList<StagedRow> &rows)
{
    Recordset sums = DBConn().query(u"Select Sum(Gain_Money) As GM,Sum(Gain_GiftMoney) As GG,Sum(Gain_JiFen) As GJ,"
                                    "Sum(Use_CardMoney) As UM,Sum(Use_GiftMoney) As UG,Sum(Use_JiFen) As UJ,CardNo "
                                    "From Card_UseList Group By CardNo"_s);
    QHash<QString, std::array<Money, 3>> computed;
    for (sums.moveFirst(); !sums.eof(); sums.moveNext()) {
        auto m = [&](const char *f) { return Money::fromVariant(sums.value(QLatin1String(f))); };
        computed.insert(CardAnalysis::cardKey(sums.text(u"CardNo"_s)),
                        {m("GM") - m("UM"), m("GG") - m("UG"), m("GJ") - m("UJ")});
    }
    if (cards.isEmpty())
        return;
    progress.begin(cards.size());
    static const QString names[3] = {u"金额出错("_s, u"赠送金额出错("_s, u"积分出错("_s};
    for (const RegisteredCard &c : cards) {
        const QString key = CardAnalysis::cardKey(c.cardNo);
        // A key without ledger lines yields three default-constructed Money values, so such a card
        // is still compared.
        const std::array<Money, 3> ledger = computed.value(key);
        QStringList entries;
        for (int i = 0; i < 3; ++i) {
            if (c.stored[i].isNull())
                continue;
            const Money stored = Money::fromVariant(c.stored[i]);
            if (stored != ledger[i])
                entries << names[i] + stored.plainText() + u':' + ledger[i].plainText() + u')';
        }
        if (!entries.isEmpty())
            rows.append({key, entries.join(u"、"_s), 1});
        progress.step();
    }
}

// Walks the uses card by card and packs them into windows that open at one use and take in later
// ones up to the limit, measured from the opening. With 12 hours and 2 times, uses at 08:00, 19:00
// and 21:00 lie 660 and 780 minutes after the first: the first two form a reported window of 2,
// and 21:00 opens a new one.
void sameCardRule(const Params &p, double hours, double times, ProgressScope &progress, QList<StagedRow> &rows)
{
    // The order is needed twice: a change of card ends its group, and times must rise within a
    // card for the window test.
    Recordset uses = DBConn().query(u"Select CardNo,BillID,RecvTime From Card_UseList Where BillID>0"
                                    " And RecvTime>=? And RecvTime<=? Order By CardNo,RecvTime"_s,
                                    {p.start, p.end});
    if (uses.isEmpty())
        return;
    const QHash<BillKey, QString> multi = billsOfRows(p, true, false);
    progress.begin(uses.recordCount());
    // Minutes as a double, so that 1.5 hours gives 90.
    const double limit = hours * 60;
    QString card;
    QDateTime windowStart;
    int count = 0;
    QStringList entries;
    // Notes the window by its opening day if it reached the count, and sets count to 0, which
    // makes the next use open a new one.
    auto closeWindow = [&] {
        if (count > 0 && count >= times)
            entries << windowStart.toString(u"yyyy-MM-dd"_s) + u'(' + QString::number(count) + u"次)"_s;
        count = 0;
    };
    auto closeCard = [&] {
        closeWindow();
        // A card's windows share one row, its text cut to 500 characters. Clearing the list keeps
        // them from the next card.
        if (!entries.isEmpty())
            rows.append({card, entries.join(u"、"_s).left(500), 2});
        entries.clear();
    };
    for (uses.moveFirst(); !uses.eof(); uses.moveNext()) {
        const QString key = CardAnalysis::cardKey(uses.text(u"CardNo"_s));
        if (key != card) {
            if (!card.isNull())
                closeCard();
            card = key;
        }
        progress.step();
        // A bill with two or more ledger rows of this card is left out altogether: it neither
        // counts nor opens a window.
        if (multi.contains({key, uses.value(u"BillID"_s).toLongLong()}))
            continue;
        const QDateTime t = timeOf(uses.value(u"RecvTime"_s));
        if (count == 0) {
            windowStart = t;
            count = 1;
        } else if (double(wholeMinutes(windowStart, t)) <= limit) {
            ++count;
        } else {
            closeWindow();
            windowStart = t;
            count = 1;
        }
    }
    // The loop closes a card only when the next one appears, so the last card needs this call.
    closeCard();
}

// Reports a card with one distinct cashier in the period whose bills, counting just those with a
// single ledger row, reach the given number.
void samePayerRule(const Params &p, double times, ProgressScope &progress, QList<StagedRow> &rows)
{
    Recordset payers = DBConn().query(u"SELECT COUNT(DISTINCT RecvUser) AS UserCount, CardNo From Card_UseList"
                                      " Where RecvTime>=? And RecvTime<=? GROUP BY CardNo"_s,
                                      {p.start, p.end});
    payers.setFilter(u"UserCount=1"_s);
    if (payers.isEmpty())
        return;
    const QHash<BillKey, QString> single = billsOfRows(p, false, true);
    QHash<QString, QPair<int, QString>> byCard;   // bills and the first one's cashier
    // QHash has no fixed order, so which bill comes first is open; the cards looked up below are
    // those with one distinct cashier.
    for (auto it = single.constBegin(); it != single.constEnd(); ++it) {
        auto &c = byCard[it.key().first];
        // A new entry starts with a count of 0, so the post-increment marks the first bill, whose
        // cashier is kept.
        if (c.first++ == 0)
            c.second = it.value();
    }
    progress.begin(payers.recordCount());
    for (payers.moveFirst(); !payers.eof(); payers.moveNext()) {
        const QString key = CardAnalysis::cardKey(payers.text(u"CardNo"_s));
        const auto c = byCard.value(key);
        if (c.first > 0 && c.first >= times)
            rows.append({key, CatalogueCodes::codeWithName(c.second, LookupUserName(c.second)) + u" 连续使用"_s
                                  + QString::number(c.first) + u'次', 3});
        progress.step();
    }
}

void sameEmpRule(const Params &p, double times, ProgressScope &progress, QList<StagedRow> &rows)
{
    // DISTINCT leaves one row per card and technician, so counting a card's rows counts its
    // technicians. The period applies to the order's time here, but to the ledger line's time in
    // the bill count.
    Recordset pairs = DBConn().query(u"SELECT DISTINCT Orders.EmpCode As EmpCode, Card_UseList.CardNo"
                                     " FROM Orders INNER JOIN Card_UseList ON Orders.BillID = Card_UseList.BillID"
                                     " Where Orders.RecvTime>=? And Orders.RecvTime<=? And Orders.EmpCode<>''"
                                     " Order By Card_UseList.CardNo"_s,
                                     {p.start, p.end});
    if (pairs.isEmpty())
        return;
    const QHash<BillKey, QString> single = billsOfRows(p, false, false);
    QHash<QString, int> bills;
    for (auto it = single.constBegin(); it != single.constEnd(); ++it)
        ++bills[it.key().first];
    progress.begin(pairs.recordCount());
    QString card, emp;
    int technicians = 0;
    // emp holds the technician read last, which is the card's only one when technicians is 1. A
    // card without single-row bills has n at 0 and is passed over.
    auto closeCard = [&] {
        const int n = bills.value(card);
        if (technicians == 1 && n > 0 && n >= times)
            rows.append({card, u"技师 "_s + emp + u" 连续使用"_s + QString::number(n) + u'次', 4});
    };
    for (pairs.moveFirst(); !pairs.eof(); pairs.moveNext()) {
        const QString key = CardAnalysis::cardKey(pairs.text(u"CardNo"_s));
        if (key != card) {
            if (!card.isNull())
                closeCard();
            card = key;
            technicians = 0;
        }
        ++technicians;
        emp = pairs.text(u"EmpCode"_s);
        progress.step();
    }
    closeCard();
}

}

// The three counts are tested whether or not their rules are ticked. A cashier count of 1 is
// refused with "同一收银次数必须要大于或等于2" and the box "同一收银次数". The floor of 2 keeps a single use from
// being reported by rules 2 to 4.
Check check(const Params &p)
{
    if (!p.rule[0] && !p.rule[1] && !p.rule[2] && !p.rule[3])
        return Refusal{NothingTicked, QString()};
    const QString *counts[3] = {&p.sameCardTimes, &p.samePayerTimes, &p.sameEmpTimes};
    for (int i = 0; i < 3; ++i)
        if (TextUtil::leadingNumber(*counts[i]) < 2)
            return Refusal{CountRules[i] + CountTooSmall, CountRules[i] + u"次数"_s};
    if (TextUtil::leadingNumber(p.hours) <= 0)
        return Refusal{HoursNotPositive, HoursBox};
    return std::nullopt;
}

Outcome run(const Params &p, ProgressReport *progress, const std::function<void()> &beforeRule)
{
    Outcome out;
    if (const Check refused = check(p)) {
        out.refusal = refused->message;
        return out;
    }
    Database &db = DBConn();
    // Read once, so that all rows of a run carry the same ModiTime.
    const QString stamp = GetServerTime();
    // a card whose type is gone is analysed too, its type named by its code
    Recordset cards = db.query(u"SELECT Cards.*, "_s
                               + CatalogueCodes::nameOf(db.dialect(), CatalogueCodes::CardType, u"CardTypes"_s, u"Cards.CardType"_s)
                               + u" AS CardName FROM Cards"_s
                               + CatalogueCodes::join(CatalogueCodes::CardType, u"CardTypes"_s, u"Cards.CardType"_s)
                               + u" Where Replday<>''"_s);
    if (cards.isEmpty()) {
        out.refusal = NoCards;
        return out;
    }
    QList<RegisteredCard> registered;
    // Leads from a card key to the card's position in registered.
    QHash<QString, int> byKey;
    for (cards.moveFirst(); !cards.eof(); cards.moveNext()) {
        // a missing name is staged as an empty text
        auto text = [&](const QString &f) { return cards.isNull(f) ? u""_s : cards.text(f); };
        RegisteredCard c{cards.text(u"CardNo"_s), text(u"CardName"_s), text(u"ClientName"_s),
                         {cards.value(u"RemainNum"_s), cards.value(u"GiftMoney"_s), cards.value(u"JiFen"_s)}};
        byKey.insert(CardAnalysis::cardKey(c.cardNo), int(registered.size()));
        registered.append(c);
    }
    ProgressScope scope(progress);
    QList<StagedRow> rows;
    if (p.rule[0])
        balanceRule(registered, scope, rows);
    // times[0] belongs to rule index 1, since the balance rule has no count.
    const double times[3] = {TextUtil::leadingNumber(p.sameCardTimes), TextUtil::leadingNumber(p.samePayerTimes),
                             TextUtil::leadingNumber(p.sameEmpTimes)};
    for (int rule = 1; rule < 4; ++rule) {
        if (!p.rule[rule])
            continue;
        if (beforeRule)
            beforeRule();
        if (rule == 1)
            sameCardRule(p, TextUtil::leadingNumber(p.hours), times[0], scope, rows);
        else if (rule == 2)
            samePayerRule(p, times[1], scope, rows);
        else
            sameEmpRule(p, times[2], scope, rows);
    }
    Staging staging(u"RptAllSum"_s);
    Transaction tx;
    // Clearing happens even when no rule found anything, so that an earlier run's rows do not pass
    // for this one's result.
    staging.clear();
    {
        // The order must match the value lists below: these columns carry card number, type name,
        // holder, finding, mode, label and time stamp.
        const QStringList stagedColumns({u"PriceID"_s, u"PriceName"_s, u"PayMentName"_s, u"ItemName"_s, u"PMode"_s,
                                           u"Depart_Name"_s, u"ModiTime"_s});
        QList<QVariantList> staged;
        for (const StagedRow &r : std::as_const(rows)) {
            const auto at = byKey.constFind(r.cardKey);
            if (at == byKey.constEnd())
                continue;   // only registered cards are reported
            const RegisteredCard &c = registered.at(*at);
            staged.append({c.cardNo, c.cardName, c.holder, r.text, r.mode, RuleLabels[r.mode - 1], stamp});
            ++out.staged;
        }
        staging.insertRows(stagedColumns, staged);
    }
    tx.commit();
    return out;
}

}
