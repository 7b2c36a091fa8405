/*
 * Turns a card ledger filter into SQL for the list and its sums, and stages the card usage summary
 * for a report. condition() gathers clauses and bound values together; the texts of listSql and
 * totalsSql have to be run with that same condition's params. BuildCardUsageSummary reads the
 * period's ledger once into a hash by card number, then writes lines, subtotals and totals card by
 * card through one SummaryWriter. detailSelection and totalsSelection later tell these rows apart
 * by the Depart_Name the summary gave them.
 */
#include "CardHistory.h"

#include "core/data/CatalogueCodes.h"
#include "core/data/Database.h"
#include "core/data/DbError.h"
#include "core/data/Globals.h"
#include "core/data/LikePattern.h"
#include "core/data/Money.h"
#include "core/data/ProgressReport.h"
#include "core/data/ServerTime.h"
#include "core/data/Staging.h"

#include <QHash>
#include <QList>

using namespace Qt::StringLiterals;

namespace {

// the ledger's rows with their card and its type (a card whose type is gone keeps its rows)
const QString HistoryFrom = u" FROM Cards"_s + CatalogueCodes::join(CatalogueCodes::CardType, u"CardTypes"_s, u"Cards.CardType"_s)
                            + u" INNER JOIN Card_UseList ON Cards.CardNo = Card_UseList.CardNo "_s;

// the money, points and discount rows of the period, every card's
const QString LedgerColumns = u"SELECT CardNo,RecvTime,BillCode,Gain_Money,Use_CardMoney,Cu_CardMoney,"
                              "Use_CardPriceMoney,Use_FreePriceMoney,Gain_JiFen,Use_JiFen,Cu_JiFen,Use_BrokeMoney"
                              " FROM Card_UseList WHERE RecvTime>=? AND RecvTime<=? AND "_s;
// A null amount counts as zero. readLedger repeats these tests on the fetched values to pick the
// list a row goes into, so an amount added on one side has to be added on the other.
const QString MoneyRows = u"(COALESCE(Use_CardMoney,0)<>0 OR COALESCE(Gain_Money,0)<>0"
                          " OR COALESCE(Use_CardPriceMoney,0)<>0 OR COALESCE(Use_FreePriceMoney,0)<>0)"_s;
const QString PointRows = u"(COALESCE(Use_JiFen,0)<>0 OR COALESCE(Gain_JiFen,0)<>0)"_s;
const QString DiscountRows = u"(COALESCE(Use_BrokeMoney,0)<>0)"_s;

// The position is the section: 0 stored money, 1 points, 2 discounts, 3 card items, 4 gift items.
// The summary writes these texts as Depart_Name and totalsPart compares with them, so the indexes
// used there have to follow this order.
const QString TotalLabels[] = {u"储值合计"_s, u"积分合计"_s, u"折扣合计"_s, u"划卡合计"_s, u"赠送合计"_s};

struct LedgerLine {
    QString text;   // "mm-dd hh:mm/" and the bill code
    Money gain, use, after, cardItems, giftItems, discount;
};

// "mm-dd hh:mm" of a ledger time; a stored text is cut, not parsed (no time zone work per row)
QString ledgerStamp(const QVariant &v)
{
    if (v.typeId() == QMetaType::QDateTime)
        return v.toDateTime().toString(u"MM-dd HH:mm"_s);
    const QString t = v.toString();
    // The separators are checked at their fixed places before cutting: "yyyy-03-05T14:07:09" has
    // dashes at 4 and 7 and a colon at 13, and the 11 characters from 5 on, with the T made a
    // blank, give "03-05 14:07".
    if (t.size() >= 16 && t.at(4) == u'-' && t.at(7) == u'-' && t.at(13) == u':')
        return t.mid(5, 11).replace(u'T', u' ');
    return QDateTime::fromString(t.left(19), u"yyyy-MM-dd HH:mm:ss"_s).toString(u"MM-dd HH:mm"_s);
}

// a card's money, points and discount rows of the period, each kind in time order
struct CardLedger {
    QList<LedgerLine> money, points, discounts;
};
// the period's rows by card number
using Ledger = QHash<QString, CardLedger>;

// One query for the whole period replaces one per card, at the price of reading cards the filter
// leaves out.
Ledger readLedger(const QVariantList &period)
{
    Ledger out;
    // LedgerColumns ends in AND, so the three OR tests need the brackets to stay within the
    // period. The order by time, then ID, carries over into each card's lists, and the summary
    // relies on it to take the last line's balance as the closing one.
    Recordset rs = DBConn().query(LedgerColumns + u"("_s + MoneyRows + u" OR "_s + PointRows + u" OR "_s + DiscountRows
                                      + u") ORDER BY RecvTime, ID"_s,
                                  period);
    const int cardNo = rs.fieldIndex(u"CardNo"_s), time = rs.fieldIndex(u"RecvTime"_s), code = rs.fieldIndex(u"BillCode"_s);
    const int cols[] = {rs.fieldIndex(u"Gain_Money"_s), rs.fieldIndex(u"Use_CardMoney"_s), rs.fieldIndex(u"Cu_CardMoney"_s),
                        rs.fieldIndex(u"Use_CardPriceMoney"_s), rs.fieldIndex(u"Use_FreePriceMoney"_s),
                        rs.fieldIndex(u"Gain_JiFen"_s), rs.fieldIndex(u"Use_JiFen"_s), rs.fieldIndex(u"Cu_JiFen"_s),
                        rs.fieldIndex(u"Use_BrokeMoney"_s)};
    for (rs.moveFirst(); !rs.eof(); rs.moveNext()) {
        Money m[9];
        for (int k = 0; k < 9; ++k)
            m[k] = Money::fromVariant(rs.value(cols[k]));
        const QString text = ledgerStamp(rs.value(time)) + u'/' + rs.value(code).toString();
        CardLedger &card = out[rs.value(cardNo).toString()];
        // One ledger row can enter several lists: with 50 used, 5 points gained and a discount of
        // 10 it becomes a money, a points and a discount line. A balance alone puts it in none.
        if (!m[0].isZero() || !m[1].isZero() || !m[3].isZero() || !m[4].isZero())
            card.money.append({text, m[0], m[1], m[2], m[3], m[4], m[8]});
        if (!m[5].isZero() || !m[6].isZero())
            card.points.append({text, m[5], m[6], m[7], m[3], m[4], m[8]});
        if (!m[8].isZero())
            card.discounts.append({text, m[0], m[1], m[2], m[3], m[4], m[8]});
    }
    return out;
}

// A card can be chosen through a row without money, points or discount, which readLedger leaves
// out; it then gets the shared empty ledger and no rows in the summary.
const CardLedger &linesOf(const Ledger &ledger, const QString &cardNo)
{
    static const CardLedger none;
    const auto it = ledger.constFind(cardNo);
    return it == ledger.constEnd() ? none : it.value();
}

// one section's card counter and grand sums
struct SummarySection {
    int count = 0;
    Money after, gain, use;
    // Numbers run per section, so a card may be 7 in one and 2 in another. 32767 is the last one
    // given; the next call throws and ends the build before its commit.
    int next()
    {
        if (count == 32767)
            throw DbError(u"溢出"_s);   // the counter is a 16-bit number, as the report's numbering
        return ++count;
    }
};

// Inserts through one prepared statement and numbers the rows from 1 in RecvSumId, so that column
// keeps the order of the row() calls.
class SummaryWriter {
public:
    explicit SummaryWriter(const QString &stamp)
        : m_insert(DBConn(), u"INSERT INTO BillSumRecv(ItemName,ShouldMoney,RecvMoney,PriceMoney,Depart_Name,UserCode,"
                              "ModiTime,RecvSumId) VALUES (?,?,?,?,?,?,?,?)"_s,
                    PreparedStatement::Batched),
          m_user(loginUser().toUtf8()),
          m_stamp(stamp.toUtf8())
    {
    }
    // null amounts are written as null; a text wider than its column fails on either database
    void row(const QString &item, const std::optional<Money> &should, const std::optional<Money> &recv,
             const std::optional<Money> &price, const SqlValue &label)
    {
        auto v = [](const std::optional<Money> &m) { return m ? SqlValue(m->toDouble()) : SqlValue(); };
        m_insert.runValues({item, v(should), v(recv), v(price), label, m_user, m_stamp, ++m_rows});
    }
    int rows() const { return m_rows; }

private:
    PreparedStatement m_insert;
    QByteArray m_user, m_stamp;   // the same for every row, made UTF-8 once
    int m_rows = 0;
};

QString periodCondition(const QString &s, const QString &e, QVariantList &params)
{
    params << s << e;
    return u"RecvTime>=? and RecvTime<=?"_s;
}

}

namespace CardHistory {

QString periodText(const QDateTime &t) { return t.toString(ServerTime::kFormat); }

// Values bind by position, so a clause goes in together with its own values. The clauses name
// columns of Cards, CardTypes and Card_UseList, so they need a FROM that joins all three, as
// HistoryFrom does.
QueryCondition condition(const CardHistoryFilter &f)
{
    QueryCondition c;
    QVariantList period;
    c.add(periodCondition(periodText(f.start), periodText(f.end), period), period);
    if (!f.cardNo.isEmpty())
        c.add(u"Card_UseList.CardNo=?"_s, {f.cardNo});
    if (!f.customer.isEmpty())
        c.add(u"Cards.ClientName LIKE ?"_s + QString::fromLatin1(LikePattern::escapeClause), {LikePattern::contains(f.customer)});
    if (!f.cardType.isEmpty() && f.cardType != AllEntry) {
        if (f.cardTypeCode.isEmpty())
            c.add(u"CardTypes.CardName=?"_s, {f.cardType});
        else   // by its name; a type without one (its row gone, or its name blank) by its code
            c.add(u"(CardTypes.CardName=? OR (%1='' AND Cards.CardType=?))"_s.arg(DBConn().dialect().blank(u"CardTypes.CardName"_s)),
                  {f.cardType, f.cardTypeCode});
    }
    if (!f.operatorCode.isEmpty() && f.operatorCode != AllEntry)
        c.add(u"RecvUser=?"_s, {f.operatorCode});
    return c;
}

QString listSql(const QueryCondition &c)
{
    // the ledger's columns the list shows, and the ledger row and checkout it names
    return u"SELECT Card_UseList.CardNo,SuppCardNo,BillCode,Gain_Money,Gain_GiftMoney,Gain_JiFen,Use_CardMoney,"
           "Use_GiftMoney,Use_JiFen,Use_CardPriceMoney,Use_FreePriceMoney,Use_BrokeMoney,Cu_CardMoney,Cu_GiftMoney,"
           "Cu_JiFen,RecvUser,RecvTime,ReMark,Card_UseList.ID,BillID, "_s
        + CatalogueCodes::nameOf(DBConn().dialect(), CatalogueCodes::CardType, u"CardTypes"_s, u"Cards.CardType"_s)
        + u" AS CardName,Cards.ClientName"_s + HistoryFrom + c.where() + u" Order By RecvTime"_s;
}

QString totalsSql(const QueryCondition &c)
{
    return u"SELECT Sum(Use_CardMoney),Sum(Use_GiftMoney),Sum(Use_JiFen),Sum(Use_CardPriceMoney),Sum(Use_FreePriceMoney),"
           "Sum(Use_BrokeMoney),Sum(Gain_Money),Sum(Gain_GiftMoney),Sum(Gain_JiFen)"_s
        + HistoryFrom + c.where();
}

// Both queries run before the transaction opens. Within a card the money lines come first, with
// card and gift items mixed in, then points, then discounts; the SummarySection sums gathered on
// the way give the grand totals at the end.
int BuildCardUsageSummary(const CardHistoryFilter &f, ProgressReport *progress)
{
    ProgressScope bar(progress);
    const QueryCondition c = condition(f);
    const QString stamp = GetServerTime();
    const QVariantList period{periodText(f.start), periodText(f.end)};
    // Only the period narrows the ledger. The other filter values choose cards, so a chosen card
    // shows its rows of the whole period, including those booked by another operator.
    const Ledger ledger = readLedger(period);
    // a card number names one card and its one holder: ordered by both, the distinct rows come
    // ordered as they are made distinct, not sorted again
    Recordset cards = DBConn().query(u"SELECT distinct Card_UseList.CardNo,Cards.ClientName"_s + HistoryFrom + c.where()
                                         + u" Order By Card_UseList.CardNo,Cards.ClientName"_s,
                                     c.params);
    Transaction tx;
    Staging(u"BillSumRecv"_s).clear();
    SummaryWriter out(stamp);
    SummarySection stored, cardItems, giftItems, pointSum, discountSum;
    const std::optional<Money> none;
    if (!cards.isEmpty())
        bar.begin(cards.recordCount());
    for (cards.moveFirst(); !cards.eof(); cards.moveNext()) {
        const QString cardNo = cards.text(u"CardNo"_s);
        // Line rows carry this label in Depart_Name with a "__" suffix, which keeps it from
        // equalling one of TotalLabels. Total rows carry it in ItemName behind their number, such
        // as "3. 1001-A".
        const QString label = cardNo + u'-' + cards.text(u"ClientName"_s);
        auto total = [&label](int n) { return QString::number(n) + u". "_s + label; };
        const CardLedger &lines = linesOf(ledger, cardNo);
        // each section's label made once for all its rows
        const QByteArray storedLabel = (label + u"__储值情况"_s).toUtf8(), cardItemLabel = (label + u"__划卡情况"_s).toUtf8(),
                         giftLabel = (label + u"__赠送情况"_s).toUtf8(), pointLabel = (label + u"__积分情况"_s).toUtf8(),
                         discountLabel = (label + u"__折扣情况"_s).toUtf8();

        // For a card that gains 100 (balance 100) and then uses 30 (balance 70), the subtotal
        // shows gain 100 and use 30, and the total row adds the closing balance 70: last is
        // overwritten, not summed.
        Money gain, use, last, items, gifts;
        for (const LedgerLine &l : lines.money) {
            if (!l.cardItems.isZero()) {
                out.row(l.text + u"划卡:"_s + l.cardItems.toText(2), none, none, l.cardItems, cardItemLabel);
                items += l.cardItems;
            }
            if (!l.giftItems.isZero()) {
                out.row(l.text + u"赠送:"_s + l.giftItems.toText(2), none, none, l.giftItems, giftLabel);
                gifts += l.giftItems;
            }
            gain += l.gain;
            use += l.use;
            last = l.after;
            out.row(l.text, l.after, l.gain, l.use, storedLabel);
        }
        // Amounts that sum to zero, as on a card with item rows alone, give no subtotal, no number
        // and no share in the grand balance.
        if (!use.isZero() || !gain.isZero()) {
            stored.after += last;
            stored.gain += gain;
            stored.use += use;
            out.row(u"储值小计:"_s, none, gain, use, storedLabel);
            out.row(total(stored.next()), last, gain, use, TotalLabels[0]);
        }
        if (!items.isZero()) {
            const int n = cardItems.next();
            cardItems.use += items;
            out.row(total(n), none, none, items, TotalLabels[3]);
        }
        if (!gifts.isZero()) {
            const int n = giftItems.next();
            giftItems.use += gifts;
            out.row(total(n), none, none, gifts, TotalLabels[4]);
        }

        // The points reuse the money variables; without this reset the stored money would run into
        // the points subtotal.
        gain = use = last = Money();
        for (const LedgerLine &l : lines.points) {
            gain += l.gain;
            use += l.use;
            last = l.after;
            out.row(l.text, l.after, l.gain, l.use, pointLabel);
        }
        if (!use.isZero() || !gain.isZero()) {
            pointSum.after += last;
            pointSum.gain += gain;
            pointSum.use += use;
            out.row(u"积分小计:"_s, none, gain, use, pointLabel);
            out.row(total(pointSum.next()), last, gain, use, TotalLabels[1]);
        }

        use = Money();
        for (const LedgerLine &l : lines.discounts) {
            use += l.discount;
            out.row(l.text, none, none, l.discount, discountLabel);
        }
        if (!use.isZero()) {
            discountSum.use += use;
            out.row(u"折扣  小计:"_s, none, none, use, discountLabel);
            out.row(total(discountSum.next()), none, none, use, TotalLabels[2]);
        }
        bar.step();
    }
    const QString grand = u"合计: "_s;
    // A section in which no card got a total row gets no grand total. The grand balance is the sum
    // of the cards' closing balances.
    if (stored.count)
        out.row(grand, stored.after, stored.gain, stored.use, TotalLabels[0]);
    if (pointSum.count)
        out.row(grand, pointSum.after, pointSum.gain, pointSum.use, TotalLabels[1]);
    if (discountSum.count)
        out.row(grand, Money(), Money(), discountSum.use, TotalLabels[2]);
    if (cardItems.count)
        out.row(grand, none, none, cardItems.use, TotalLabels[3]);
    if (giftItems.count)
        out.row(grand, none, none, giftItems.use, TotalLabels[4]);
    tx.commit();
    return out.rows();
}

namespace {
// The outer brackets matter: detailSelection puts "not" before this part, and without them it
// would deny only the first label.
QString totalsPart()
{
    QStringList parts;
    for (const QString &t : TotalLabels)
        parts << u"{BillSumRecv.Depart_Name}='"_s + t + u'\'';
    return u"("_s + parts.join(u" or "_s) + u')';
}
QString ownerPart(const QString &userCode)
{
    return u"{BillSumRecv.UserCode}='"_s + QString(userCode).replace(u'\'', u"''"_s) + u'\'';
}
}

QString detailSelection(const QString &userCode) { return ownerPart(userCode) + u" and not "_s + totalsPart(); }
QString totalsSelection(const QString &userCode) { return ownerPart(userCode) + u" and  "_s + totalsPart(); }

}
