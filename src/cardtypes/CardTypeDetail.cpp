/*
 * Checks, reads and saves the item rows of a card type, and helps with its comma-separated code
 * lists. A save is expected to pass checkItems() first, because saveItems() turns the texts into
 * numbers without judging them. The recordset from readItems() is the one handed to saveItems(),
 * together with the stored ID behind each screen row. nameList() and fitsColumn() stand apart: one
 * turns codes into names, the other measures a text against its column width.
 */
#include "CardTypeDetail.h"

#include "core/data/BaseSchema.h"
#include "core/data/Database.h"
#include "core/data/LineSave.h"
#include "core/data/NumberRule.h"
#include "core/data/TextUtil.h"

#include <QRegularExpression>
#include <array>

using namespace Qt::StringLiterals;

namespace CardTypeDetail {

namespace {
double number(const QString &text) { return TextUtil::leadingNumber(text); }
QString nth(int n) { return QString::number(n); }
}

Check checkItems(const QList<ItemRow> &rows)
{
    for (int i = 0; i < rows.size(); ++i) {
        const ItemRow &r = rows.at(i);
        // A row without an item is skipped whatever its other boxes hold, and it still counts in
        // the numbering.
        if (r.priceId.isEmpty())
            continue;
        // Messages and focus names count from 1, so index 0 is 项目1 and its quantity box is 数量1.
        const QString n = nth(i + 1);
        if (!TextUtil::isNumeric(r.quantity))
            return Refusal{u"项目"_s + n + u"的数量应为数字！"_s, u"数量"_s + n};
        if (!TextUtil::isNumeric(r.price))
            return Refusal{u"项目"_s + n + u"的标准单价应为数字！"_s, u"标准单价"_s + n};
        // The sign is tested after isNumeric, so a text that is no number gets the message about
        // digits rather than this one.
        if (number(r.quantity) <= 0)
            return Refusal{u"项目"_s + n + u"的数量应大于零！"_s, u"数量"_s + n};
        if (number(r.price) <= 0)
            return Refusal{u"项目"_s + n + u"的标准单价不可以为空或小于零！"_s, u"标准单价"_s + n};
        // a book amount that is not a number would be stored as 0 without a word
        if (!r.book.trimmed().isEmpty() && !TextUtil::isNumeric(r.book))
            return Refusal{u"项目"_s + n + u"的帐面金额应为数字！"_s, u"帐面金额"_s + n};
        // each number as its column keeps it and as its domain takes it: none is stored as another
        const std::array<std::array<QString, 3>, 3> numbers{{{u"数量"_s, u"ItemNum"_s, r.quantity},
                                                             {u"标准单价"_s, u"ItemMoney"_s, r.price},
                                                             {u"帐面金额"_s, u"AccountMoney"_s, r.book}}};
        for (const auto &[box, column, text] : numbers) {
            // Only the book amount can be blank here, as quantity and price have already passed as
            // numbers above zero.
            if (text.trimmed().isEmpty())
                continue;
            if (const NumberRule::Fit f = NumberRule::typedFor(u"CardTypes_Item_Prices."_s + column, text.trimmed()); !f)
                return Refusal{NumberRule::message(u"项目"_s + n + u"的"_s + box, f), box + n};
        }
        for (int j = 0; j < i; ++j) {
            const ItemRow &m = rows.at(j);
            // Quantity takes no part: the same item, gift flag, price and book amount with
            // quantities 1 and 3 still count as duplicates. Rows are compared with earlier ones
            // only, so if rows 2 and 5 match, the message names 项目5 first and then 项目2. It gives
            // no box to focus.
            if (m.priceId == r.priceId && m.gift == r.gift && number(m.price) == number(r.price)
                && number(m.book) == number(r.book))
                return Refusal{u"项目"_s + n + u"与项目"_s + nth(j + 1) + u"相同,不允许保存!"_s, QString()};
        }
    }
    return std::nullopt;
}

Recordset readItems(const QString &cardType)
{
    // PriceName comes from the join for display, while the table and key named after the query are
    // those of the item rows. The inner join leaves out rows whose item is no longer in Prices.
    // The PriceType value must match the one saveItems() writes, or added rows would not be read
    // back.
    return DBConn().queryEditable(
        u"SELECT CardTypes_Item_Prices.*, Prices.PriceName FROM CardTypes_Item_Prices INNER JOIN Prices ON "
        "CardTypes_Item_Prices.PriceID = Prices.PriceID Where CardType=? and CardTypes_Item_Prices.PriceType=? "
        "Order By Prices.PriceID"_s,
        u"CardTypes_Item_Prices"_s, u"ID"_s, {cardType, u"保健"_s});
}

QList<QVariant> saveItems(Recordset &lines, const QString &cardType, const QList<QVariant> &lineIds,
                          const QList<ItemRow> &rows)
{
    QList<LineSave::Line> out;
    for (int k = 0; k < rows.size(); ++k) {
        const ItemRow &r = rows.at(k);
        // value(k) yields an invalid QVariant when lineIds is shorter than rows, which marks the
        // row as having no stored line.
        LineSave::Line line{lineIds.value(k), {}};
        // With no item the values stay empty, and this is how a row set to "(无)" reaches LineSave.
        // A blank book amount is stored as null, not as 0.
        if (!r.priceId.isEmpty())
            line.values = {{u"PriceID"_s, r.priceId},
                           {u"FreeBL"_s, r.gift ? 1 : 0},
                           {u"ItemNum"_s, number(r.quantity)},
                           {u"ItemMoney"_s, number(r.price)},
                           {u"AccountMoney"_s, r.book.trimmed().isEmpty() ? QVariant() : QVariant(number(r.book))}};
        out << line;
    }
    // a line is known by its item: one turned to another item is that item's line, added
    return LineSave::write(lines, {{{u"CardType"_s, cardType}, {u"PriceType"_s, u"保健"_s}}, {u"PriceID"_s}}, out);
}

QString nameList(const QString &codeList, const QList<GridValueItem> &names)
{
    QStringList out;
    for (const QString &code : codeList.split(u',', Qt::SkipEmptyParts)) {
        // Codes are compared as text, so "01" does not find "1". The first match wins, and a code
        // without a match adds nothing: "1,9" with only 1=A known gives "A".
        for (const GridValueItem &it : names)
            if (it.value.toString() == code) {
                out << it.text;
                break;
            }
    }
    return out.join(u',');
}

Check fitsColumn(const QString &table, const QString &column, const QString &text, const QString &caption)
{
    const BaseSchema::Table *t = BaseSchema::find(table);
    // A table or column the schema does not know passes unchecked, and so does a type not written
    // as varchar with a number.
    if (!t)
        return std::nullopt;
    for (const BaseSchema::Column &c : t->columns) {
        if (c.name.compare(column, Qt::CaseInsensitive) != 0)
            continue;
        static const QRegularExpression width(u"^varchar\\((\\d+)\\)$"_s);
        const auto m = width.match(c.type);
        // The width counts bytes, not characters. For varchar(50), 25 Chinese characters at two
        // GBK bytes each just fit, and 26 make 52 and are refused.
        if (m.hasMatch() && ByteLen(text) > m.captured(1).toInt())
            return Refusal{caption + u"选择的内容太多，超出了可保存的长度（"_s + m.captured(1) + u"字节），请减少选择！"_s,
                           caption};
    }
    return std::nullopt;
}

} // namespace CardTypeDetail
