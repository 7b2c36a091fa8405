/*
 * Creates a run of blank cards from a number range, each with a copy of its type's items.
 * typeItems() reads the items, incompleteItem(), tooMany() and firstExisting() look for reasons to
 * refuse, and create() writes. create() calls none of these checks itself, so its caller has to
 * run them first. The check and the write walk the range with the same CardRange call and skips,
 * and so visit the same numbers.
 */
#include "CardBatch.h"

#include "core/data/CardRange.h"

#include "core/data/Database.h"
#include "core/data/ProgressReport.h"

#include <QSet>

using namespace Qt::StringLiterals;

namespace CardBatch {

QList<Item> typeItems(const QString &cardType)
{
    QList<Item> out;
    Recordset r = DBConn().query(u"Select * From CardTypes_Item_Prices Where CardType=?"_s, {cardType});
    for (r.moveFirst(); !r.eof(); r.moveNext())
        out.append({r.value(u"PriceType"_s), r.value(u"PriceID"_s), r.value(u"FreeBL"_s), r.value(u"ItemNum"_s),
                    r.value(u"ItemMoney"_s), r.value(u"AccountMoney"_s)});
    return out;
}

// Reports the first such item only. A zero quantity or price passes, since just null counts as
// unset.
std::optional<QString> incompleteItem(const QList<Item> &items)
{
    for (const Item &i : items)
        if (i.itemNum.isNull() || i.itemMoney.isNull())
            return u"卡类型的项目 %1 %2 没有设置数量或单价，无法新增！"_s.arg(i.priceType.toString(), i.priceId.toString());
    return std::nullopt;
}

std::optional<QString> tooMany(qint64 cards)
{
    // The cap itself is allowed: 100000 cards pass, 100001 are refused.
    if (cards <= MaxCards)
        return std::nullopt;
    return u"一次最多只能新增 %1 张卡，本次共 %2 张，请分批新增！"_s.arg(MaxCards).arg(cards);
}

Existing firstExisting(const Batch &b, ProgressReport *progress)
{
    ProgressScope scope(progress);
    // The count is 64 bits wide and the progress total an int, so it is capped at INT_MAX before
    // the cast.
    scope.begin(int(std::min<qint64>(CardRange::CountRangeCards(b.startNo, b.endNo, b.skips), INT_MAX)));
    // every number of the walk has the prefix and the width of the two ends: one read covers them
    QSet<QString> existing;
    Recordset r = DBConn().query(u"select CardNo from Cards where CardNo>=? and CardNo<=?"_s, {b.startNo, b.endNo});
    for (r.moveFirst(); !r.eof(); r.moveNext())
        existing.insert(r.text(u"CardNo"_s).trimmed().toUpper());
    Existing e;
    // Both sides are compared in upper case, and the stored number is trimmed too. The number
    // found is not counted: if the third of the walk exists, walked is 2.
    CardRange::WalkRange(b.startNo, b.endNo, b.skips, [&](const QString &no) {
        if (existing.contains(no.toUpper())) {
            e.cardNo = no;
            return false;
        }
        ++e.walked;
        // Progress and the stop request are looked at every 256 numbers, so a walk of fewer ends
        // without asking.
        if (e.walked % 256 == 0) {
            scope.step(256);
            if (scope.stopRequested()) {
                e.stopped = true;
                return false;
            }
        }
        return true;
    });
    return e;
}

qint64 create(const Batch &b, const QList<Item> &items, ProgressReport *progress,
              const std::function<void()> &beforeCommit)
{
    ProgressScope scope(progress);
    scope.begin(int(std::min<qint64>(CardRange::CountRangeCards(b.startNo, b.endNo, b.skips), INT_MAX)));
    Database &db = DBConn();
    Transaction tx;
    // batched: a run of cards, then their items, each many rows to a statement
    PreparedStatement card(db,
                           u"insert into Cards (CardNo,CardType,StartDay,EndDay,ValiNum,RemainNum,GiftMoney,"
                           "UseTimes,UseMoney,JiFen,ModiDate,UserCode) values (?,?,?,?,0,0,0,0,0,0,?,?)"_s,
                           PreparedStatement::Batched);
    PreparedStatement item(db,
                           u"Insert Into Card_Item_Prices (CardNo,PriceType,PriceID,FreeBL,AllNum,ItemMoney,"
                           "AccountMoney,RemainNum) Values (?,?,?,?,?,?,?,?)"_s,
                           PreparedStatement::Batched);
    const QString start = b.startDay.toString(u"yyyy-MM-dd"_s), end = b.endDay.toString(u"yyyy-MM-dd"_s);
    // the row of each item but its card number, made once
    QList<QVariantList> itemRows;
    // The quantity goes in twice, as AllNum and as RemainNum: a new card has its whole quantity
    // left. Slot 0 stays empty for the card number.
    for (const Item &i : items)
        itemRows.append({QVariant(), i.priceType, i.priceId, i.freeBL.toBool() ? 1 : 0, i.itemNum, i.itemMoney,
                         i.accountMoney, i.itemNum});
    QVariantList cardRow{QVariant(), b.cardType, start, end, b.modiDate, b.userCode};
    constexpr int Step = 256;
    QStringList run;
    run.reserve(Step);
    qint64 count = 0;
    // Writes the cards of a run before their items, so an item row never precedes its card, then
    // empties the run for the next one.
    const auto write = [&] {
        for (const QString &no : std::as_const(run)) {
            cardRow[0] = no;
            card.run(cardRow);
        }
        for (const QString &no : std::as_const(run))
            for (QVariantList &row : itemRows) {
                row[0] = no;
                item.run(row);
            }
        count += run.size();
        run.clear();
    };
    CardRange::WalkRange(b.startNo, b.endNo, b.skips, [&](const QString &no) {
        run.append(no);
        if (run.size() == Step) {
            write();
            scope.step(Step);
        }
        return true;
    });
    // Writes what is left of the last run: of 600 cards, two runs of 256 went out in the walk and
    // 88 remain. An empty run writes nothing.
    write();
    db.flushRows();   // every row written, or refused, before the caller's last step
    if (beforeCommit)
        beforeCommit();
    // Reached only when the rows and beforeCommit raised nothing; an exception on the way leaves
    // the transaction uncommitted.
    tx.commit();
    return count;
}

}
