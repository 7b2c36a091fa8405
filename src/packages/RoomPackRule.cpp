/*
 * Turns the two amount boxes into the text of an amount rule and back. boxes() relies on the
 * layout amount() writes, so the ">=" prefix, the "and" and the "<" must change in both, and in
 * isAmountForm(), together.
 */
#include "RoomPackRule.h"

#include "core/data/TextUtil.h"

using namespace Qt::StringLiterals;

namespace RoomPackRule {

bool isAmountForm(const QString &rule)
{
    return rule.contains(u'<') && rule.contains(u">="_s);
}

Checked<QString> amount(const QString &lowerBox, const QString &upperBox)
{
    const double lo = TextUtil::leadingNumber(lowerBox), hi = TextUtil::leadingNumber(upperBox);
    if (!(lo > 0))
        return {QString(), Refusal{u"额定消费金额必须是大于零的数字！"_s, LowerBox}};
    if (!(hi > 0))
        return {QString(), Refusal{u"额定消费金额必须是大于零的数字！"_s, UpperBox}};
    if (!(lo < hi))
        return {QString(), Refusal{u"额定消费金额的范围，必须是后者大于前者！"_s, UpperBox}};
    return {u">="_s + TextUtil::numberText(lo) + u" and < "_s + TextUtil::numberText(hi), std::nullopt};
}

void boxes(const QString &rule, QString &lowerBox, QString &upperBox)
{
    // ">=100 and < 500" gives "100 " and " 500", blanks included; without "<" the upper box is
    // empty.
    const qsizetype andAt = rule.indexOf(u"and"_s);
    lowerBox = andAt < 0 ? rule.mid(2) : rule.mid(2, andAt - 2);
    const qsizetype lt = rule.indexOf(u'<');
    upperBox = lt < 0 ? QString() : rule.mid(lt + 1);
}

}
