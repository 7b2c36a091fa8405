#include "CardTypeDetail.h"

#include "core/data/BaseSchema.h"
#include "core/data/Database.h"
#include "core/data/TextUtil.h"

#include <QRegularExpression>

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
        if (r.priceId.isEmpty())
            continue;
        const QString n = nth(i + 1);
        if (!TextUtil::isNumeric(r.quantity))
            return Refusal{u"项目"_s + n + u"的数量应为数字！"_s, u"数量"_s + n};
        if (!TextUtil::isNumeric(r.price))
            return Refusal{u"项目"_s + n + u"的标准单价应为数字！"_s, u"标准单价"_s + n};
        if (number(r.quantity) <= 0)
            return Refusal{u"项目"_s + n + u"的数量应大于零！"_s, u"数量"_s + n};
        if (number(r.price) <= 0)
            return Refusal{u"项目"_s + n + u"的标准单价不可以为空或小于零！"_s, u"标准单价"_s + n};
        // a book amount that is not a number would be stored as 0 without a word
        if (!r.book.trimmed().isEmpty() && !TextUtil::isNumeric(r.book))
            return Refusal{u"项目"_s + n + u"的帐面金额应为数字！"_s, u"帐面金额"_s + n};
        for (int j = 0; j < i; ++j) {
            const ItemRow &m = rows.at(j);
            if (m.priceId == r.priceId && m.gift == r.gift && number(m.price) == number(r.price)
                && number(m.book) == number(r.book))
                return Refusal{u"项目"_s + n + u"与项目"_s + nth(j + 1) + u"相同,不允许保存!"_s, QString()};
        }
    }
    return std::nullopt;
}

QList<qint64> saveItems(const QString &cardType, const QList<qint64> &shownIds, const QList<ItemRow> &rows)
{
    Database &db = DBConn();
    QList<qint64> ids;
    Transaction tx;
    for (qint64 id : shownIds)
        db.exec(u"Delete From CardTypes_Item_Prices Where ID=? And PriceType=?"_s, {id, u"保健"_s});
    for (const ItemRow &r : rows) {
        if (r.priceId.isEmpty())
            continue;
        const QVariant book = r.book.trimmed().isEmpty() ? QVariant() : QVariant(number(r.book));
        ids << db.insertIdentity(u"Insert Into CardTypes_Item_Prices (CardType,PriceID,FreeBL,ItemNum,ItemMoney,"
                                 "AccountMoney,PriceType) Values (?,?,?,?,?,?,?)"_s,
                                 {cardType, r.priceId, r.gift ? 1 : 0, number(r.quantity), number(r.price), book,
                                  u"保健"_s});
    }
    tx.commit();
    return ids;
}

QString nameList(const QString &codeList, const QList<GridValueItem> &names)
{
    QStringList out;
    for (const QString &code : codeList.split(u',', Qt::SkipEmptyParts)) {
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
    if (!t)
        return std::nullopt;
    for (const BaseSchema::Column &c : t->columns) {
        if (c.name.compare(column, Qt::CaseInsensitive) != 0)
            continue;
        static const QRegularExpression width(u"^varchar\\((\\d+)\\)$"_s);
        const auto m = width.match(c.type);
        if (m.hasMatch() && ByteLen(text) > m.captured(1).toInt())
            return Refusal{caption + u"选择的内容太多，超出了可保存的长度（"_s + m.captured(1) + u"字节），请减少选择！"_s,
                           caption};
    }
    return std::nullopt;
}

} // namespace CardTypeDetail
