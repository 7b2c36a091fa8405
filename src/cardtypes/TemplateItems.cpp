/*
 * Checks the item panel of a card template, for top-up or points-exchange items, and turns its
 * texts into the values to store. check() stops at the first refusal, which names the box at
 * fault. expiryText(), periodText() and amount() do the conversion and rely on check() having
 * passed, since they have no way to report a bad entry.
 */
#include "TemplateItems.h"

#include "CardTypeTexts.h"

#include "core/data/NumberRule.h"
#include "core/data/TextUtil.h"

#include <QVariant>
#include <cmath>

using namespace Qt::StringLiterals;

namespace TemplateItems {

namespace {
double number(const QString &text) { return TextUtil::leadingNumber(text); }

// the column an amount box of the panel fills
QString columnOf(Kind kind, const QString &box)
{
    const QString table = kind == Kind::TopUp ? u"Card_AC_Template_Prices."_s : u"Card_JFExchange_Template_Prices."_s;
    // Any caption other than the first two falls through to AccountMoney, so a new amount box
    // needs its own case here.
    return table + (box == u"数量"_s ? u"ItemNum"_s : box == u"标准单价"_s ? u"ItemMoney"_s : u"AccountMoney"_s);
}

Check typedAmount(Kind kind, const QString &box, const QString &text)
{
    // amount() sends the same leading-number text through the same rule, so the value judged here
    // is the value it later returns.
    return NumberRule::typedInto(box, columnOf(kind, box), TextUtil::leadingNumberText(text)).refusal;
}
}

Check check(Kind kind, const Input &in)
{
    if (!in.itemChosen)
        return Refusal{u"请选择项目"_s, u"项目"_s};
    if (!(number(in.quantity) > 0))
        return Refusal{u"数量应大于零！"_s, u"数量"_s};
    // Zero is an accepted price; a blank one has to be caught separately.
    if (in.price.trimmed().isEmpty() || number(in.price) < 0)
        return Refusal{u"标准单价不可以为空或小于零！"_s, u"标准单价"_s};
    if (!in.book.trimmed().isEmpty()) {
        // the points-exchange items took any text as 0; both kinds now want a number
        if (!TextUtil::isNumeric(in.book))
            return Refusal{u"帐面金额必须为数字格式！"_s, u"帐面金额"_s};
        if (number(in.book) < 0)
            return Refusal{kind == Kind::TopUp ? u"帐面金额必须大于0！"_s : u"帐面金额不可以小于零！"_s, u"帐面金额"_s};
    }
    // the amounts as the columns keep them: a number finer or larger than its column is not stored as another
    for (const auto &[box, text] : {std::pair{u"数量"_s, in.quantity}, {u"标准单价"_s, in.price}, {u"帐面金额"_s, in.book}})
        if (box != u"帐面金额"_s || !text.trimmed().isEmpty())
            if (const Check r = typedAmount(kind, box, text))
                return r;
    // Expiry and use period are checked for top-up items only.
    if (kind == Kind::PointsExchange)
        return std::nullopt;
    if (!in.expiryCount.trimmed().isEmpty()) {
        if (!TextUtil::isNumeric(in.expiryCount))
            return Refusal{u"有效期必须为数字格式！"_s, u"有效期"_s};
        const double n = number(in.expiryCount);
        if (n <= 0)
            return Refusal{u"有效期必须大于0！"_s, u"有效期"_s};
        if (n != std::floor(n))
            return Refusal{u"有效期必须为整数！"_s, u"有效期"_s};
        // The unit is a list index from 0, and a negative one means none is chosen. It matters
        // only once a count is typed.
        if (in.expiryUnit < 0)
            return Refusal{u"请选择有效期单位！"_s, u"有效期单位"_s};
    }
    // Period 0 means no limit, so whatever stands in the count box is then ignored.
    if (in.period != 0) {
        qint64 count = 0;
        if (const Check r = CardTypeTexts::checkCount(in.periodCount, count))
            return r;
    }
    return std::nullopt;
}

QString expiryText(const Input &in)
{
    if (in.expiryCount.trimmed().isEmpty() || in.expiryUnit < 0)
        return {};
    // The index is shifted by one to give the stored digit: unit 1 with count 3 is written "2,3",
    // which CardTypeTexts::expiryText shows as "3月".
    return QString::number(in.expiryUnit + 1) + u',' + QString::number(qint64(number(in.expiryCount)));
}

QString periodText(const Input &in)
{
    if (in.period == 0)
        return {};
    qint64 count = 0;
    // A set refusal counts as true, so a count that fails yields the same empty text as no limit;
    // run check() beforehand to tell them apart.
    if (CardTypeTexts::checkCount(in.periodCount, count))
        return {};
    return CardTypeTexts::writeTimesLimit(CardTypeTexts::Period(in.period), count);
}

QVariant amount(Kind kind, const QString &box, const QString &text)
{
    // A blank book amount is stored as null, which keeps it distinct from a typed 0.
    if (box == u"帐面金额"_s && text.trimmed().isEmpty())
        return QVariant();
    return NumberRule::typedInto(box, columnOf(kind, box), TextUtil::leadingNumberText(text)).value;
}

} // namespace TemplateItems
