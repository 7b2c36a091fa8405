/*
 * Converts between the stored texts of settings and what their controls show, keeping no state.
 * Numbers are taken from the start of a text, and positions go through roundHalfEven(); most
 * malformed input ends in a fixed fallback option.
 */
#include "sysparams/SetupForms.h"

#include "core/data/RuleTexts.h"
#include "core/data/TextUtil.h"

#include <cmath>

using namespace Qt::StringLiterals;

namespace SetupForms {

QString numberText(const QString &text)
{
    return TextUtil::numberText(TextUtil::leadingNumber(text));
}

int roundHalfEven(double v)
{
    const double r = std::nearbyint(v);   // the default rounding mode rounds halves to even
    // The cast to int is undefined beyond the range of int, so large values are clamped first. 2.5
    // gives 2 and 3.5 gives 4.
    if (r > 1e9 || r < -1e9)
        return r > 0 ? 1000000000 : -1000000000;
    return int(r);
}

int positionIn(const QString &stored, int last)
{
    const double n = TextUtil::leadingNumber(stored);
    // The range is tested before rounding: with last 3, a stored 3.4 selects 0, while 2.5 selects
    // 2.
    return n < 0 || n > last ? 0 : roundHalfEven(n);
}

int notArrivedOption(const QString &stored)
{
    if (!stored.startsWith(u"是"_s))
        return 0;
    const qsizetype comma = stored.indexOf(u',');
    if (comma < 0)
        return 0;
    const double n = TextUtil::leadingNumber(stored.mid(comma + 1));
    return n > 2 || n < 0 ? 2 : roundHalfEven(n);
}

int issueHoursOption(const QString &stored)
{
    if (!stored.startsWith(u"是"_s))
        return 0;
    const qsizetype comma = stored.indexOf(u',');
    if (comma < 0)
        return 0;
    // Steps are 12 hours at first and 24 from 72 hours on: 24 gives 2; 72 gives 6, then 5; 96
    // gives 8, then 6; 120 gives 10, then 7, and so -1.
    double q = TextUtil::leadingNumber(stored.mid(comma + 1)) / 12;
    if (q >= 6)
        q = (q - 6) / 2 + 5;
    const int pos = roundHalfEven(q);
    return pos >= 0 && pos <= 6 ? pos : -1;
}

bool isTypedGrant(const QString &text)
{
    return text.size() >= 2 && text.at(0) == u'(' && text.at(1) >= u'1' && text.at(1) <= u'9';
}

QString earlyOffBox(const QString &stored)
{
    if (!stored.contains(u','))
        return numberText(stored);
    // mid(2) skips "是" and the comma, so "是,15" shows 15.
    return stored.startsWith(u"是"_s) ? numberText(stored.mid(2)) : u"0"_s;
}

QString earlyOffValue(const QString &boxNumber)
{
    return boxNumber == u"0"_s ? u"否,0"_s : u"是,"_s + boxNumber;
}

std::optional<QTime> timeOfDay(const QString &text)
{
    if (!text.contains(u':'))
        return std::nullopt;
    const auto dt = TextUtil::parseDateTime(text);
    // A full date and time also holds a colon and parses; its date tells it from a bare time.
    if (!dt || dt->date() != TextUtil::kBaseDay)
        return std::nullopt;
    return dt->time();
}

QStringList codePieces(const QString &text)
{
    QString t = text;
    t.replace(u"，"_s, u","_s).replace(u"。"_s, u","_s).replace(u"、"_s, u","_s);
    QStringList out;
    for (const QString &piece : t.trimmed().split(u','))
        if (!piece.isEmpty())
            out << piece;
    return out;
}

bool listed(const QString &stored, const QString &code)
{
    return CodeLists::contains(u","_s + stored + u","_s, code);
}

QStringList specialParts(const QString &special)
{
    QStringList out;
    for (const QString &part : special.trimmed().split(u','))
        if (!part.trimmed().isEmpty())
            out << part;
    return out;
}

}
