/*
 * Turns typed text into amounts, then inserts, updates or deletes an item row together with its
 * ledger rows. checkEntry looks at the text alone and touches no table, so it has to run before
 * save, which parses the same text without testing it again. save and remove read under a lock
 * inside a transaction, decide there whether to refuse, and commit once both tables are written; a
 * refusal leaves before the first write. The bill codes that save books are what remove later uses
 * to tell back-office rows from station rows.
 */
#include "CardItemFix.h"

#include "core/data/Database.h"
#include "core/data/NumberRule.h"
#include "core/data/TextUtil.h"

using namespace Qt::StringLiterals;

namespace CardItemFix {

namespace {
// Only the leading number of the text counts, so the text must have passed isNumeric for the
// amount to mean what was typed.
Money value(const QString &text) { return Money::fromDouble(TextUtil::leadingNumber(text)); }

// Builds one placeholder per value, so three values give "?,?,?". The column names go into the SQL
// as text and must match the values in number and order.
void book(const QString &columns, const QVariantList &values)
{
    QStringList marks;
    for (qsizetype k = 0; k < values.size(); ++k)
        marks << u"?"_s;
    DBConn().exec(u"Insert Into Card_Item_UseList ("_s + columns + u") Values ("_s + marks.join(u',') + u")"_s, values);
}
}

// The first failing check decides the refusal. A count of 0 is accepted, a price must be above 0,
// and a blank book amount passes because its number checks are skipped.
Check checkEntry(const Entry &e)
{
    if (e.priceId.isEmpty())
        return Refusal{u"必须选择项目"_s, {}};
    if (!TextUtil::isNumeric(e.count))
        return Refusal{u"数量应为数字！"_s, u"数量"_s};
    if (const QString r = NumberRule::amount(u"数量"_s, e.count).refusal; !r.isEmpty())
        return Refusal{r, u"数量"_s};
    if (value(e.count) < Money())
        return Refusal{u"数量应大于或等于零！"_s, u"数量"_s};
    if (!TextUtil::isNumeric(e.price))
        return Refusal{u"标准单价应为数字！"_s, u"标准单价"_s};
    if (const QString r = NumberRule::amount(u"标准单价"_s, e.price).refusal; !r.isEmpty())
        return Refusal{r, u"标准单价"_s};
    if (e.price.isEmpty() || value(e.price) <= Money())
        return Refusal{u"标准单价不可以为空或小于等于零！"_s, u"标准单价"_s};
    if (!e.book.isEmpty() && !TextUtil::isNumeric(e.book))
        return Refusal{u"帐面金额应为数字！"_s, u"帐面金额"_s};
    if (const QString r = e.book.isEmpty() ? QString() : NumberRule::amount(u"帐面金额"_s, e.book).refusal; !r.isEmpty())
        return Refusal{r, u"帐面金额"_s};
    if (value(e.book) < Money())
        return Refusal{u"标帐面金额不能小于零！"_s, u"帐面金额"_s};
    return std::nullopt;
}

Check save(const QString &cardNo, int id, const Entry &e, const Loaded &loaded, const QString &operatorCode,
           const QString &now)
{
    Database &db = DBConn();
    const Money count = value(e.count), price = value(e.price), bookAmount = value(e.book);
    const int gift = e.gift ? 1 : 0;
    Transaction tx;
    const QString items = db.dialect().lockedTable(u"Card_Item_Prices"_s);
    // Only a new item is tested for duplicates. A stored null gift flag or book amount compares as
    // 0, so it matches an entry without gift or with a book amount of 0.
    if (id == 0) {
        const bool duplicate = !db.query(u"Select ID From "_s + items
                                             + u" Where CardNo=? And PriceType=? And PriceID=? And COALESCE(FreeBL,0)=?"
                                               " And ItemMoney=? And COALESCE(AccountMoney,0)=?"_s,
                                         {cardNo, Family, e.priceId, gift, price.toVariant(), bookAmount.toVariant()})
                                     .eof();
        if (duplicate)
            return Refusal{u"已存在相同内容的项目,不允许新增!"_s, {}};
    }
    // Id 0 is meant to find no row, which lets a new item and an edited row that has vanished
    // share the insert below.
    Recordset row = db.query(u"Select RemainNum, ItemMoney, AccountMoney From "_s + items + u" Where ID=?"_s, {id});
    if (row.eof()) {
        const qint64 newId = db.insertIdentity(
            u"Insert Into Card_Item_Prices (CardNo,PriceType,PriceID,FreeBL,AllNum,ItemMoney,AccountMoney,RemainNum)"
            " Values (?,?,?,?,0,?,?,?)"_s,
            {cardNo, Family, e.priceId, gift, price.toVariant(), bookAmount.toVariant(), count.toVariant()});
        book(u"CardNo,PriceType,PriceID,FreeBL,GainNum,RemainNum,Last_RemainNum,BillID,BillCode,CardItem_ID,UserCode,ModiTime"_s,
             {cardNo, Family, e.priceId, gift, count.toVariant(), count.toVariant(), 0, 0, CountCode, newId, operatorCode, now});
        tx.commit();
        return std::nullopt;
    }
    // only what the operator changed is written, and only over the value the operator saw: a count
    // a station used meanwhile is not set back
    const Money old = Money::fromVariant(row.value(u"RemainNum"_s));
    const bool countChanged = count != loaded.count, priceChanged = price != loaded.price,
               bookChanged = bookAmount != loaded.book;
    if (!countChanged && !priceChanged && !bookChanged)
        return std::nullopt;
    // Only the changed values are compared with the stored ones. Loaded 10, typed 8, now 9:
    // refused. If just the price was changed, the count of 9 does not matter and stays.
    if ((countChanged && old != loaded.count)
        || (priceChanged && Money::fromVariant(row.value(u"ItemMoney"_s)) != loaded.price)
        || (bookChanged && Money::fromVariant(row.value(u"AccountMoney"_s)) != loaded.book))
        return Refusal{StaleText, {}};
    const QVariantList head{cardNo, Family, e.priceId, gift};
    // The difference is booked as a positive number in the column for its direction: 10 to 7 gives
    // UseNum 3, 7 to 10 gives GainNum 3, both with the old count in Last_RemainNum. A pure price
    // change books the same count twice under PriceCode.
    if (countChanged && old > count)
        book(u"CardNo,PriceType,PriceID,FreeBL,UseNum,RemainNum,Last_RemainNum,BillID,BillCode,CardItem_ID,UserCode,ModiTime"_s,
             head + QVariantList{(old - count).toVariant(), count.toVariant(), old.toVariant(), 0, CountCode, id, operatorCode, now});
    else if (countChanged)
        book(u"CardNo,PriceType,PriceID,FreeBL,GainNum,RemainNum,Last_RemainNum,BillID,BillCode,CardItem_ID,UserCode,ModiTime"_s,
             head + QVariantList{(count - old).toVariant(), count.toVariant(), old.toVariant(), 0, CountCode, id, operatorCode, now});
    else
        book(u"CardNo,PriceType,PriceID,FreeBL,RemainNum,Last_RemainNum,BillID,BillCode,CardItem_ID,UserCode,ModiTime"_s,
             head + QVariantList{old.toVariant(), old.toVariant(), 0, PriceCode, id, operatorCode, now});
    // AllNum=0 is set on each correction. The parameters must be added in the order of their "?"
    // marks, with the id last; item and gift flag are not updated.
    QStringList sets{u"AllNum=0"_s};
    QVariantList params;
    if (priceChanged) {
        sets << u"ItemMoney=?"_s;
        params << price.toVariant();
    }
    if (bookChanged) {
        sets << u"AccountMoney=?"_s;
        params << bookAmount.toVariant();
    }
    if (countChanged) {
        sets << u"RemainNum=?"_s;
        params << count.toVariant();
    }
    db.exec(u"Update Card_Item_Prices Set "_s + sets.join(u", "_s) + u" Where ID=?"_s, params << id);
    tx.commit();
    return std::nullopt;
}

Check remove(int id)
{
    Database &db = DBConn();
    Transaction tx;
    // station rows block; a row without a bill code counts as a station row too
    const int stationRows = db.scalar(u"Select Count(*) From "_s + db.dialect().lockedTable(u"Card_Item_UseList"_s)
                                          + u" Where CardItem_ID=? And (BillCode Is Null Or BillCode Not Like ?)"_s,
                                      {id, u"%后台更改%"_s})
                                .toInt();
    if (stationRows > 0)
        return Refusal{u"该记录为有充值或消费过，不允许删除！"_s, {}};
    db.exec(u"Delete From Card_Item_Prices Where ID=?"_s, {id});
    db.exec(u"Delete From Card_Item_UseList Where CardItem_ID=?"_s, {id});
    tx.commit();
    return std::nullopt;
}

}
