/*
 * Validates a hand correction of a card, compares it with what the operator was shown, and writes
 * it together with a ledger row. read() supplies the loaded values, checkTexts() vets the texts
 * typed over them, and textValue() turns an amount text into Money. save() then takes both the
 * loaded and the entered values: their difference decides what is written, and a locked reading of
 * the row decides whether it still may be. The row update and the ledger entry share one
 * transaction.
 */
#include "CardCorrection.h"

#include "core/data/Database.h"
#include "core/data/NumberRule.h"
#include "core/data/TextUtil.h"

using namespace Qt::StringLiterals;

namespace CardCorrection {

namespace {
// Takes a day column as null, date-time, date or text. From a text the first ten characters count,
// so "2024-05-01 08:00:00" gives 1 May 2024; a text that does not parse gives a null date.
QDate dayOf(const QVariant &v)
{
    if (v.isNull())
        return {};
    if (v.typeId() == QMetaType::QDateTime)
        return v.toDateTime().date();
    if (v.typeId() == QMetaType::QDate)
        return v.toDate();
    return QDate::fromString(v.toString().left(10), u"yyyy-MM-dd"_s);
}

// The reverse of dayOf(): a null date is bound as a null parameter, which clears the column.
QVariant dayValue(const QDate &d)
{
    return d.isValid() ? QVariant(d.toString(u"yyyy-MM-dd"_s)) : QVariant();
}

// Splits a change into two amounts that are not negative: 100 to 70 is 30 used and 0 gained, 70 to
// 100 is 0 used and 30 gained, and an unchanged balance gives zero for both.
Money used(Money before, Money after) { return after < before ? before - after : Money(); }
Money gained(Money before, Money after) { return after > before ? after - before : Money(); }
}

std::optional<Money> textValue(const QString &text)
{
    return NumberRule::amount(QString(), text).value;
}

std::optional<Refusal> amountCheck(const QString &field, const QString &text)
{
    if (const NumberRule::Amount a = NumberRule::amount(field, text); !a.value)
        return Refusal{a.refusal, field};
    return std::nullopt;
}

// The first failure is the one reported, with the field it concerns. The steps build on each
// other: number format, then the range of the amount, then the sign.
Check checkTexts(const QString &typeText, const QString &money, const QString &gift, const QString &points)
{
    if (typeText.isEmpty())
        return Refusal{u"贵宾卡类型不能为空！"_s, u"类型"_s};
    if (!TextUtil::isNumeric(money))
        return Refusal{u"金额应为数字！"_s, u"金额"_s};
    if (!TextUtil::isNumeric(gift))
        return Refusal{u"赠送金额应为数字！"_s, u"赠送金额"_s};
    if (!TextUtil::isNumeric(points))
        return Refusal{u"积分应为数字！"_s, u"积分"_s};
    for (const auto &[field, text] : {std::pair{u"金额"_s, money}, {u"赠送金额"_s, gift}, {u"积分"_s, points}})
        if (const auto r = amountCheck(field, text))
            return r;
    // Dereferencing is valid here because amountCheck() has just accepted the same texts, and it
    // rests on the same NumberRule::amount() as textValue(). These tests must stay below that
    // loop.
    if (*textValue(money) < Money())
        return Refusal{u"金额应为大于等于零的数字！"_s, u"金额"_s};
    if (*textValue(gift) < Money())
        return Refusal{u"赠送金额应为大于等于零的数字！"_s, u"赠送金额"_s};
    if (*textValue(points) < Money())
        return Refusal{u"积分应为大于等于零的数字！"_s, u"积分"_s};
    return std::nullopt;
}

namespace {
// the card's values; locked: read inside the save's transaction, holding the row until it ends
bool readCard(const QString &cardNo, Values &out, bool locked)
{
    Database &db = DBConn();
    Recordset r = db.query(u"Select CardType, RemainNum, GiftMoney, JiFen, StartDay, EndDay From "_s
                               + (locked ? db.dialect().lockedTable(u"Cards"_s) : u"Cards"_s) + u" Where CardNo=?"_s,
                           {cardNo});
    // out is left as it was when the card has no row.
    if (r.eof())
        return false;
    out.typeCode = r.value(u"CardType"_s).toString();
    out.money = Money::fromVariant(r.value(u"RemainNum"_s));
    out.gift = Money::fromVariant(r.value(u"GiftMoney"_s));
    out.points = Money::fromVariant(r.value(u"JiFen"_s));
    out.startDay = dayOf(r.value(u"StartDay"_s));
    out.endDay = dayOf(r.value(u"EndDay"_s));
    return true;
}
}

bool read(const QString &cardNo, Values &out)
{
    return readCard(cardNo, out, false);
}

Result save(const QString &cardNo, const Values &loaded, const Values &entered, const QString &operatorCode,
            const QString &now)
{
    Database &db = DBConn();
    Transaction tx;
    Values old;
    // The lock keeps the row from changing between the comparison below and the update.
    if (!readCard(cardNo, old, true))
        return {Outcome::Vanished, {}};
    // only what the operator changed is written, and only over the value the operator saw
    const bool type = entered.typeCode != loaded.typeCode, money = entered.money != loaded.money,
               gift = entered.gift != loaded.gift, points = entered.points != loaded.points,
               days = entered.startDay != loaded.startDay || entered.endDay != loaded.endDay;
    // Only fields the operator changed are compared. With money loaded as 100, entered as 80 and
    // now 90 in the row, the save is Stale; had the operator changed just the points, the 90 would
    // pass and remain.
    if ((type && old.typeCode != loaded.typeCode) || (money && old.money != loaded.money)
        || (gift && old.gift != loaded.gift) || (points && old.points != loaded.points)
        || (days && (old.startDay != loaded.startDay || old.endDay != loaded.endDay)))
        return {Outcome::Stale, {}};
    // sets and params grow in step: each "?" needs its value appended in the same order, and the
    // card number for the Where clause comes last.
    QStringList words, sets;
    QVariantList params;
    if (type) {
        words << u"类型"_s;
        sets << u"CardType=?"_s;
        params << entered.typeCode;
    }
    if (money) {
        words << u"金额"_s;
        sets << u"RemainNum=?"_s;
        params << entered.money.toVariant();
    }
    if (gift) {
        words << u"赠送金额"_s;
        sets << u"GiftMoney=?"_s;
        params << entered.gift.toVariant();
    }
    if (points) {
        words << u"积分"_s;
        sets << u"JiFen=?"_s;
        params << entered.points.toVariant();
    }
    // The two days count as one change, so both columns are written and compared even if one was
    // edited.
    if (days) {
        words << u"有效期"_s;
        sets << u"StartDay=?"_s << u"EndDay=?"_s;
        params << dayValue(entered.startDay) << dayValue(entered.endDay);
    }
    // Without a changed field the Set list would be empty and the update invalid SQL.
    if (words.isEmpty())
        return {Outcome::Unchanged, {}};
    // Starts from the locked row, not from the loaded values, so the ledger shows current
    // balances. If a station took money from 100 to 90 and only the points are corrected, money is
    // booked as 90 with nothing used or gained.
    Values after = old;
    if (money)
        after.money = entered.money;
    if (gift)
        after.gift = entered.gift;
    if (points)
        after.points = entered.points;
    const QString change = u"更改"_s + words.join(u"、"_s);
    db.exec(u"Update Cards Set "_s + sets.join(u',') + u" Where CardNo=?"_s, params << cardNo);
    // the balances before go into the "last" columns, so that each row follows the one before
    db.exec(u"insert into Card_UseList (CardNo,BillID,BillCode,Use_CardMoney,Use_GiftMoney,Use_JiFen,Gain_Money,"
            "Gain_GiftMoney,Gain_JiFen,Last_CardMoney,Last_JiFen,Cu_CardMoney,Cu_GiftMoney,Cu_JiFen,RecvUser,RecvTime,"
            "remark) Values (?,0,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?)"_s,
            {cardNo, BillCode, used(old.money, after.money).toVariant(), used(old.gift, after.gift).toVariant(),
             used(old.points, after.points).toVariant(), gained(old.money, after.money).toVariant(),
             gained(old.gift, after.gift).toVariant(), gained(old.points, after.points).toVariant(),
             old.money.toVariant(), old.points.toVariant(), after.money.toVariant(), after.gift.toVariant(),
             after.points.toVariant(), operatorCode, now, change});
    // Reached after both statements have succeeded, so a corrected row and its ledger entry become
    // visible together.
    tx.commit();
    return {Outcome::Saved, change};
}

}
