/*
 * Fills RptAllSum with a card check over a period: sections 10 and 11 list issues and top-ups, 20
 * sums their receipts by payment method, 30 and 31 list the remaining kinds of ledger line, and 40
 * rolls the balances forward. run first loads the cards into a lookup, then writes the sections in
 * that order through one batched inserter, building each row as a CheckRow. The card type filter
 * applies to every section, the workstation filter only to the detail sections 10, 11, 30 and 31.
 */
#include "CardCheck.h"

#include "core/data/CatalogueCodes.h"
#include "core/data/Database.h"
#include "core/data/DbError.h"
#include "core/data/Globals.h"
#include "core/data/Lookups.h"
#include "core/data/Money.h"
#include "core/data/ProgressReport.h"
#include "core/data/QueryConditions.h"
#include "core/data/ServerTime.h"
#include "core/data/Staging.h"
#include "core/data/TextUtil.h"

#include <QHash>
#include <algorithm>
#include <iterator>

using namespace Qt::StringLiterals;

namespace {

// Values are bound by position, so this list and CheckCol must change together. M40 comes straight
// after M12 and therefore sits at M0 + 13.
const QString CheckColumns[] = {u"PMode"_s, u"Group_Name"_s, u"Tno"_s, u"BillCode"_s, u"PriceID"_s, u"PriceName"_s,
                                u"ItemName"_s, u"PayMentName"_s, u"CurrencyName"_s, u"BillDate"_s, u"Depart_Name"_s,
                                u"Remark"_s, u"M0"_s, u"M1"_s, u"M2"_s, u"M3"_s, u"M4"_s, u"M5"_s, u"M6"_s, u"M7"_s,
                                u"M8"_s, u"M9"_s, u"M10"_s, u"M11"_s, u"M12"_s, u"M40"_s};
constexpr int CheckColumnCount = int(std::size(CheckColumns));
enum CheckCol { PMode, GroupName, Tno, BillCode, PriceID, PriceName, ItemName, PayMentName, CurrencyName, BillDate,
                DepartName, Remark, M0 };

// one staging row: unset money columns are written 0 (M0 … M40 have no default), unset texts stay null
struct CheckRow {
    QVariantList v;
    CheckRow(int mode, const QString &group, int no)
    {
        v.reserve(CheckColumnCount);
        for (int k = 0; k < CheckColumnCount; ++k)
            v << (k >= M0 ? QVariant(0) : QVariant());
        v[PMode] = mode;
        v[GroupName] = group;
        v[Tno] = no;
    }
    void set(int col, const QVariant &value) { v[col] = value; }
    // Takes the number of the M column where set takes a position: money(3, x) fills the same
    // place as set(M0 + 3, x), but passes the value through Money first.
    void money(int m, const QVariant &value) { v[M0 + m] = Money::fromVariant(value).toVariant(); }
};

struct CardInfo {
    QString holder;
    QString typeName;
};

// "CardNo In (...)" of the chosen card types, with their codes
QueryCondition cardTypeCondition(const QStringList &types, const QString &form)
{
    // No chosen type means no condition, so cards of all types are taken.
    if (types.isEmpty())
        return {};
    QStringList parts;
    QVariantList params;
    for (const QString &t : types) {
        parts << (form == u"receipt"_s ? u"Cards.CardType=?"_s : u"CardType=?"_s);
        params << t;
    }
    // A receipt reaches its card through the operation its SourceID names, hence the way over
    // Card_ACList. Any other form gives the plain card number condition, which suits both
    // Card_ACList and Card_UseList.
    if (form == u"receipt"_s)
        return QueryCondition(u"SourceID In (SELECT Card_ACList.ID FROM Card_ACList INNER JOIN Cards"
                              " ON Card_ACList.CardNo = Cards.CardNo Where "_s + parts.join(u" Or "_s) + u')', params);
    return QueryCondition(u"CardNo In (Select CardNo From Cards Where "_s + parts.join(u" Or "_s) + u')', params);
}

// Ids 3 and 5 on M_WSID give (M_WSID=? Or M_WSID=?); the brackets keep the Or together when
// further conditions are joined by And. An empty list sets no condition. The column goes into the
// SQL text as it stands, so pass only fixed names.
QueryCondition workstationCondition(const QList<int> &ids, const QString &column)
{
    if (ids.isEmpty())
        return {};
    QStringList parts;
    QVariantList params;
    for (int id : ids) {
        parts << column + u"=?"_s;
        params << id;
    }
    return QueryCondition(u"("_s + parts.join(u" Or "_s) + u')', params);
}

// the rows sorted by card number, then id (storage order of the recordset)
QList<int> byCardThenId(Recordset &rs)
{
    // Pairs each sort key with the row's position counted from 0; callers add 1 for
    // setAbsolutePosition. Rows B, A, B with ids 1, 2, 3 give the order 1, 0, 2. Card numbers
    // compare as text, so A10 comes before A2.
    QList<std::pair<std::pair<QString, qint64>, int>> keys;
    int i = 0;
    for (rs.moveFirst(); !rs.eof(); rs.moveNext(), ++i)
        keys.append({{rs.text(u"CardNo"_s), rs.value(u"ID"_s).toLongLong()}, i});
    std::stable_sort(keys.begin(), keys.end(), [](const auto &a, const auto &b) { return a.first < b.first; });
    QList<int> order;
    for (const auto &k : keys)
        order << k.second;
    return order;
}

// Brings a time to one text form, whether the database hands it over as a date-time or as text: of
// yyyy-mm-ddThh:mm:ss.zzz the first 19 characters stay and the T becomes a blank. The hash keys in
// run match only because both sides pass through here.
QString timeText(const QVariant &v)
{
    if (v.typeId() == QMetaType::QDateTime)
        return v.toDateTime().toString(ServerTime::kFormat);
    return v.toString().left(19).replace(u'T', u' ');
}

}

namespace CardCheck {

QString CutTxtLen(const QString &text, int width) { return CutByteLen(text, width); }

QString title(const Filter &f)
{
    return u"时间:"_s + f.start.toString(ServerTime::kFormat) + u" 至 "_s + f.end.toString(ServerTime::kFormat);
}

// Answers false only when there is no card at all, and then the earlier rows are untouched. A
// period without any movement still answers true and gets the three rows of section 40.
bool run(const Filter &f, ProgressReport *progress)
{
    Database &db = DBConn();
    // every card, a type no longer in the catalogue named by its code
    Recordset cards = db.query(u"SELECT Cards.CardNo, Cards.ClientName, "_s
                               + CatalogueCodes::nameOf(db.dialect(), CatalogueCodes::CardType, u"CardTypes"_s, u"Cards.CardType"_s)
                               + u" AS CardName FROM Cards"_s
                               + CatalogueCodes::join(CatalogueCodes::CardType, u"CardTypes"_s, u"Cards.CardType"_s)
                               + u" ORDER BY Cards.ID"_s);
    if (cards.isEmpty())
        return false;
    QHash<QString, CardInfo> lookup;
    // Cards come in ID order, so the first card keeps a number that occurs twice.
    for (cards.moveFirst(); !cards.eof(); cards.moveNext())
        if (!lookup.contains(cards.text(u"CardNo"_s)))
            lookup.insert(cards.text(u"CardNo"_s), {cards.text(u"ClientName"_s), cards.text(u"CardName"_s)});

    ProgressScope bar(progress);
    const QString s = f.start.toString(ServerTime::kFormat), e = f.end.toString(ServerTime::kFormat);
    // Taken once, so that all rows of a run carry the same time.
    const QString stamp = GetServerTime();
    const QueryCondition ledgerTypes = cardTypeCondition(f.cardTypes, u"ledger"_s);

    Transaction tx;
    // the rows written before a failure stay, as a run that stops part-way leaves them
    try {
        Staging staging(u"RptAllSum"_s);
        // Runs inside the transaction, so the removal of the earlier rows and the new rows take
        // effect with the same commit.
        staging.clear();
        QStringList cols(std::begin(CheckColumns), std::end(CheckColumns));
        // ModiTime must stay last, because write appends the stamp after the values of the row.
        cols << u"ModiTime"_s;
        // batched: a month's ledger is many thousand rows
        Staging::Inserter ins(staging, cols);
        auto write = [&ins, &stamp](CheckRow &r) {
            QVariantList v = r.v;
            v << stamp;
            ins.insert(v);
        };
        // A number without a card gives an empty CardInfo, so its line is still written, with
        // holder and type blank.
        auto cardOf = [&lookup](const QString &cardNo) { return lookup.value(cardNo); };

        // the period's issue and top-up ledger lines, and the card receipts' payment names by operation
        Recordset acLines = db.query(u"Select CardNo, RecvTime, RecvUser, Gain_Money, Gain_GiftMoney, Cu_CardMoney, Cu_GiftMoney"
                                     " From Card_UseList Where BillID=0 And RecvTime>=? And RecvTime<=?"
                                     " And (BillCode Like '%充值%' or BillCode Like '%发行%') Order By ID"_s,
                                     {s, e});
        // An operation finds its ledger line by these three texts, joined in the same order as in
        // the search further down. The value is the line's position counted from 0.
        QHash<QString, int> lineOf;   // card, time, operator -> first line
        int i = 0;
        for (acLines.moveFirst(); !acLines.eof(); acLines.moveNext(), ++i) {
            const QString key = acLines.text(u"CardNo"_s) + u'\n' + timeText(acLines.value(u"RecvTime"_s)) + u'\n'
                + acLines.text(u"RecvUser"_s);
            // The lines come in ID order, so the one with the lowest ID is kept for a key.
            if (!lineOf.contains(key))
                lineOf.insert(key, i);
        }
        Recordset receipts = db.query(u"Select Other_RecvList.SourceID, Other_RecvList.RecvTime, "_s
                                          + CatalogueCodes::nameOf(db.dialect(), CatalogueCodes::PayMent, u"PayMents"_s,
                                                                   u"Other_RecvList.PayMentCode"_s)
                                          + u" AS PayMentName FROM Other_RecvList"_s
                                          + CatalogueCodes::join(CatalogueCodes::PayMent, u"PayMents"_s, u"Other_RecvList.PayMentCode"_s)
                                          + u" Where Other_RecvList.PayMentCode Is Not Null"
                                            " And Other_RecvList.RecvTime>=? And Other_RecvList.RecvTime<=?"
                                      " And (Other_RecvList.RecvType='贵宾卡发行' Or Other_RecvList.RecvType='贵宾卡充值')"
                                      " Order By Other_RecvList.ID"_s,
                                      {s, e});
        // An operation paid in several ways has several receipts; their names gather here in
        // receipt ID order and are later joined with a slash.
        QHash<QString, QStringList> payNames;   // operation id and time -> names
        for (receipts.moveFirst(); !receipts.eof(); receipts.moveNext())
            payNames[receipts.text(u"SourceID"_s) + u'\n' + timeText(receipts.value(u"RecvTime"_s))]
                << receipts.text(u"PayMentName"_s);

        // sections 10 and 11: issues and top-ups
        const std::pair<int, QString> acSections[] = {{10, u"发行"_s}, {11, u"充值"_s}};
        for (const auto &sec : acSections) {
            // OptType only has to contain the word, so an operation whose type holds both words is
            // listed in both sections.
            QueryCondition c(u"ModiTime>=? And ModiTime<=? And OptType Like ?"_s, {s, e, u"%"_s + sec.second + u'%'});
            c.add(ledgerTypes);
            c.add(workstationCondition(f.workstations, u"M_WSID"_s));
            Recordset ops = db.query(u"Select * From Card_ACList"_s + c.where(), c.params);
            // An empty section never starts the bar with a total of 0, and its loop takes no step
            // either.
            if (!ops.isEmpty())
                bar.begin(ops.recordCount());
            const QList<int> order = byCardThenId(ops);
            int no = 0;
            for (int row : order) {
                ops.setAbsolutePosition(row + 1);
                const QString cardNo = ops.text(u"CardNo"_s);
                const CardInfo card = cardOf(cardNo);
                // Must equal the RecvTime of the receipt and of the ledger line to the second.
                // Otherwise the payment names stay empty and M1 to M4 stay 0.
                const QString when = timeText(ops.value(u"ModiTime"_s));
                CheckRow r(sec.first, sec.first == 10 ? u"贵宾卡发行"_s : u"贵宾卡充值"_s, ++no);
                r.set(BillCode, ops.text(u"OptType"_s));
                r.set(PriceID, cardNo);
                r.set(PriceName, card.holder);
                r.set(ItemName, card.typeName);
                r.set(PayMentName, CutTxtLen(payNames.value(ops.text(u"ID"_s) + u'\n' + when).join(u'/'), 30));
                r.set(CurrencyName, ops.text(u"UserCode"_s));
                r.set(BillDate, when);
                r.set(DepartName, ops.text(u"Use_TempLate"_s));
                r.set(Remark, ops.text(u"Remark"_s));
                r.money(0, ops.value(u"Item_Money"_s));
                const auto line = lineOf.constFind(cardNo + u'\n' + when + u'\n' + ops.text(u"UserCode"_s));
                if (line != lineOf.constEnd()) {
                    // Moves the shared cursor of acLines; this does no harm, as each hit sets the
                    // position anew before reading.
                    acLines.setAbsolutePosition(line.value() + 1);
                    r.money(1, acLines.value(u"Gain_Money"_s));
                    r.money(2, acLines.value(u"Gain_GiftMoney"_s));
                    r.money(3, acLines.value(u"Cu_CardMoney"_s));
                    r.money(4, acLines.value(u"Cu_GiftMoney"_s));
                }
                // M40 is 1 while Cancel_Time is empty and 0 once it is filled; the operation is
                // listed either way.
                r.set(M0 + 13, ops.text(u"Cancel_Time"_s).isEmpty() ? 1 : 0);
                write(r);
                bar.step();
            }
        }

        // section 20: receipts by payment method
        {
            // The brackets around the two types matter: And binds tighter than Or, so without them
            // top-ups from outside the period would be summed too.
            QueryCondition c(u"RecvTime>=? And RecvTime<=? And (RecvType='贵宾卡发行' or RecvType='贵宾卡充值')"_s, {s, e});
            c.add(cardTypeCondition(f.cardTypes, u"receipt"_s));
            Recordset groups = db.query(u"Select Sum(Cy_Money) as Cy_Money,Sum(Left_Money) as Left_Money,PayMentCode From Other_RecvList"_s
                                            + c.where() + u" Group By PayMentCode Order By PayMentCode"_s,
                                        c.params);
            if (!groups.isEmpty())
                bar.begin(groups.recordCount());
            int no = 0;
            for (groups.moveFirst(); !groups.eof(); groups.moveNext()) {
                // A method whose Cy_Money adds up to zero gets no row, whatever its Left_Money.
                // The number rises only for written rows, so it runs without gaps, while the bar
                // steps for each group.
                if (!Money::fromVariant(groups.value(u"Cy_Money"_s)).isZero()) {
                    CheckRow r(20, u"发行与充值收款统计"_s, ++no);
                    r.set(PayMentName, LookupPayName(groups.text(u"PayMentCode"_s)));
                    r.set(CurrencyName, QString());
                    r.money(0, groups.value(u"Cy_Money"_s));
                    r.money(1, groups.value(u"Left_Money"_s));
                    write(r);
                }
                bar.step();
            }
        }

        // sections 30 and 31: checkout lines, then the other changes (a line without a bill code included)
        const std::pair<int, QString> lineSections[] = {
            {30, u"BillID>0"_s},
            {31, u"COALESCE(BillID,0)=0 And (BillCode IS NULL Or Not (BillCode Like '%充值%' or BillCode Like '%发行%')"
                 " or BillCode='代付(充值、发行)款')"_s}};
        // The order fixes the target columns: entry m goes to M(m+1), so Gain_Money fills M1 and
        // Cu_JiFen M12. M0 and M40 keep their 0.
        const char *const lineMoney[] = {"Gain_Money", "Gain_GiftMoney", "Gain_JiFen", "Use_CardMoney", "Use_GiftMoney",
                                         "Use_JiFen", "Use_CardPriceMoney", "Use_FreePriceMoney", "Use_BrokeMoney",
                                         "Cu_CardMoney", "Cu_GiftMoney", "Cu_JiFen"};
        // Section 31 takes lines whose BillID is null or 0 and leaves out issue and top-up codes,
        // except the code 代付(充值、发行)款, which contains both words and is wanted here. The IS NULL
        // test is needed because Not over a Like on null is null in SQL, which would drop the
        // line.
        for (const auto &sec : lineSections) {
            QueryCondition c(sec.second);
            c.add(u"RecvTime>=? And RecvTime<=?"_s, {s, e});
            c.add(ledgerTypes);
            c.add(workstationCondition(f.workstations, u"R_WSID"_s));
            Recordset lines = db.query(u"Select * From Card_UseList"_s + c.where(), c.params);
            if (!lines.isEmpty())
                bar.begin(lines.recordCount());
            const QList<int> order = byCardThenId(lines);
            int no = 0;
            for (int row : order) {
                lines.setAbsolutePosition(row + 1);
                const QString cardNo = lines.text(u"CardNo"_s);
                const CardInfo card = cardOf(cardNo);
                CheckRow r(sec.first, sec.first == 30 ? u"消费明细"_s : u"其它变更明细"_s, ++no);
                r.set(BillCode, lines.text(u"BillCode"_s));
                r.set(PriceID, cardNo);
                r.set(PriceName, card.holder);
                r.set(ItemName, card.typeName);
                r.set(CurrencyName, lines.text(u"RecvUser"_s));
                r.set(BillDate, timeText(lines.value(u"RecvTime"_s)));
                r.set(Remark, lines.text(u"ReMark"_s));
                for (int m = 0; m < 12; ++m)
                    r.money(m + 1, lines.value(QString::fromLatin1(lineMoney[m])));
                write(r);
                bar.step();
            }
        }

        // section 40: the roll-forward, in 4-decimal fixed point
        const QString sums = u"Select Sum(Gain_Money),Sum(Gain_GiftMoney),Sum(Gain_JiFen),Sum(Use_CardMoney),"
                             "Sum(Use_GiftMoney),Sum(Use_JiFen) from Card_UseList"_s;
        // The opening balance has no lower time limit: it is built from the whole ledger before
        // the start, not read from the cards. A line at exactly the start counts as within.
        QueryCondition before(u"RecvTime<?"_s, {s});
        before.add(ledgerTypes);
        QueryCondition within(u"RecvTime>=? And RecvTime<=?"_s, {s, e});
        within.add(ledgerTypes);
        Recordset b = db.query(sums + before.where(), before.params);
        Recordset w = db.query(sums + within.where(), within.params);
        const QString kinds[] = {u"金额"_s, u"赠送金额"_s, u"积分"_s};
        for (int k = 0; k < 3; ++k) {
            // The sums list three gains and then the three matching uses, so k + 3 is the use of
            // kind k. With 500 gained and 200 used before, and 100 gained and 150 used within, M1
            // to M4 hold 300, 100, 150 and 250.
            const Money opening = Money::fromVariant(b.value(k)) - Money::fromVariant(b.value(k + 3));
            const Money gained = Money::fromVariant(w.value(k)), used = Money::fromVariant(w.value(k + 3));
            CheckRow r(40, u"汇总"_s, k + 1);
            r.set(DepartName, kinds[k]);
            r.set(M0 + 1, opening.toVariant());
            r.set(M0 + 2, gained.toVariant());
            r.set(M0 + 3, used.toVariant());
            r.set(M0 + 4, (opening + gained - used).toVariant());
            write(r);
        }
    } catch (const DbError &) {
        // The inserter went out of scope with the try block, before this commit and before the one
        // below, so it cannot add rows after either. Keep it declared inside the block.
        tx.commit();
        throw;   // the caller shows it; the rows so far are kept
    }
    tx.commit();
    return true;
}

}
