/*
 * Translates between the compact code texts stored for card types and the values and wording shown
 * on screen. The read functions accept loose input and fall back to defaults, while the write
 * functions produce the one form the readers expect. The display functions read the stored text
 * first and then word the result, so they follow the same fallbacks. Nothing here touches the
 * database; role names come in as a hash from the caller.
 */
#include "CardTypeTexts.h"

#include "core/data/RuleTexts.h"
#include "core/data/TextUtil.h"

#include <cmath>

using namespace Qt::StringLiterals;

namespace CardTypeTexts {

namespace {
qint64 wholePart(const QString &text)
{
    // Cuts towards zero: 2.9 gives 2 and -1.5 gives -1.
    return qint64(std::trunc(TextUtil::leadingNumber(text)));
}
}

TimesLimit readTimesLimit(const QString &text)
{
    const QStringList pieces = text.split(u',');
    // An empty text, "5" and "2,5,1" all fail the two-piece test and read as no limit.
    if (text.isEmpty() || pieces.size() != 2)
        return {};
    TimesLimit t;
    const qint64 p = wholePart(pieces.at(0));
    // "2,5" is five times per week. A period digit of 0 also lands on PerDay, so NoLimit comes
    // only from the shape of the text.
    t.period = p == 2 ? PerWeek : p == 3 ? PerMonth : PerDay;
    t.count = wholePart(pieces.at(1));
    return t;
}

QString writeTimesLimit(Period period, qint64 count)
{
    if (period == NoLimit)
        return {};
    return QString::number(int(period)) + u',' + QString::number(count);
}

QString periodWord(Period period)
{
    switch (period) {
    case PerWeek: return u"每周"_s;
    case PerMonth: return u"每月"_s;
    case PerDay: return u"每日"_s;
    case NoLimit: break;
    }
    return u"无限制"_s;
}

QString timesLimitText(const QString &text)
{
    const TimesLimit t = readTimesLimit(text);
    if (t.period == NoLimit)
        return {};
    return periodWord(t.period) + u' ' + QString::number(t.count) + u" 次"_s;
}

Check checkCount(const QString &box, qint64 &count)
{
    const double n = TextUtil::leadingNumber(box);
    // Written as !(n > 0) so that NaN is refused too. The upper bound keeps the count within a
    // signed 32-bit integer. The caller's count is left untouched on refusal.
    if (!(n > 0) || n != std::floor(n) || n > 2e9)
        return Refusal{u"次数必须为大于零的整数"_s, u"次数"_s};
    count = qint64(n);
    return std::nullopt;
}

QString roleNames(const QString &list, const QHash<qint64, QString> &roles)
{
    QStringList names;
    // Skipping empty parts drops the outer commas, so ",1,4," gives the ids 1 and 4.
    for (const QString &piece : list.split(u',', Qt::SkipEmptyParts)) {
        const auto it = roles.constFind(wholePart(piece));
        if (it != roles.constEnd())
            names << it.value();
    }
    return names.join(u'/');
}

QStringList inputRoles(const QString &text)
{
    const qsizetype at = text.indexOf(u"InputRole"_s);
    if (at < 0)
        return {};
    // 9 is the length of "InputRole": from "SMS/InputRole,2,5," the rest is ",2,5,". Everything up
    // to the end is taken as the role list.
    return CodeLists::read(text.mid(at + 9), u',');
}

InputCardNo readInputCardNo(const QString &text)
{
    InputCardNo v;
    v.sms = text.contains(u"SMS"_s);
    v.noPay = text.contains(u"NoPay"_s);
    v.noJiFen = text.contains(u"NoJiFen"_s);
    v.noBroke = text.contains(u"NoBroke"_s);
    v.roles = inputRoles(text);
    return v;
}

QString writeInputCardNo(const InputCardNo &v)
{
    QStringList parts;
    if (v.sms)
        parts << u"SMS"_s;
    if (v.noPay)
        parts << u"NoPay"_s;
    if (v.noJiFen)
        parts << u"NoJiFen"_s;
    if (v.noBroke)
        parts << u"NoBroke"_s;
    // The roles must stay the last part, because inputRoles() reads to the end of the text.
    if (!v.roles.isEmpty())
        parts << u"InputRole"_s + CodeLists::write(v.roles);
    return parts.join(u'/');
}

QString inputCardNoText(const QString &text, const QHash<qint64, QString> &roles)
{
    const InputCardNo v = readInputCardNo(text);
    QStringList parts;
    if (v.sms)
        parts << u"短信"_s;
    // A list whose ids are all unknown adds no part, so no stray separator appears.
    if (const QString names = roleNames(CodeLists::write(v.roles), roles); !names.isEmpty())
        parts << names;
    if (v.noPay)
        parts << u"禁止付款消费"_s;
    if (v.noJiFen)
        parts << u"禁止积分"_s;
    if (v.noBroke)
        parts << u"禁止折扣"_s;
    return parts.join(u"、"_s);
}

QString expiryUnitWord(int unit)
{
    return unit == 2 ? u"月"_s : unit == 3 ? u"年"_s : u"日"_s;
}

QString expiryText(const QString &text)
{
    const QStringList pieces = text.split(u',');
    if (text.isEmpty() || pieces.size() != 2)
        return {};
    // The unit stands first and the count second, but the wording reverses them: "2,3" becomes
    // "3月".
    return QString::number(wholePart(pieces.at(1))) + expiryUnitWord(int(wholePart(pieces.at(0))));
}

} // namespace CardTypeTexts
