#include "core/data/RuleTexts.h"
#include "core/data/NumberRule.h"

#include "core/ui/GridColumn.h"
#include "core/data/TextUtil.h"

using namespace Qt::StringLiterals;

namespace CodeLists {

QString write(const QStringList &codes, QChar sep)
{
    return append(QString(), codes, sep);
}

QStringList read(const QString &text, QChar sep)
{
    return text.split(sep, Qt::SkipEmptyParts);
}

bool contains(const QString &text, const QString &code, QChar sep)
{
    return text.contains(sep + code + sep);
}

QString append(QString text, const QStringList &codes, QChar sep)
{
    for (const QString &c : codes) {
        if (!text.endsWith(sep))
            text += sep;
        text += c + sep;
    }
    return text;
}

QStringList keepUnoffered(const QStringList &chosen, const QStringList &stored, const QStringList &offered)
{
    QStringList out;
    for (const QString &c : chosen)
        if (!out.contains(c))
            out << c;
    for (const QString &c : stored)
        if (!offered.contains(c) && !out.contains(c))
            out << c;
    return out;
}

QString displayText(const QString &stored, const std::function<QString(const QString &)> &nameOf)
{
    QString out;
    QString rest = stored;
    while (!rest.isEmpty()) {
        if (rest.startsWith(u',')) {
            rest.remove(0, 1);
            continue;
        }
        const qsizetype comma = rest.indexOf(u',');
        if (comma < 0) {
            out += u'/' + nameOf(rest);
            break;
        }
        out += u'/' + nameOf(rest.left(comma));
        rest = rest.mid(comma + 1);
    }
    return out;
}

}

namespace ItemRules {

QString write(const QStringList &tableOne, const QStringList &tableTwo)
{
    return CodeLists::append(CodeLists::write(tableOne, u','), tableTwo, u'/');
}

QStringList tableOne(const QString &rule)
{
    const qsizetype slash = rule.indexOf(u'/');
    return CodeLists::read(slash < 0 ? rule : rule.left(slash), u',');
}

QStringList tableTwo(const QString &rule)
{
    const qsizetype slash = rule.indexOf(u'/');
    return slash < 0 ? QStringList() : CodeLists::read(rule.mid(slash), u'/');
}

bool inTableOne(const QString &rule, const QString &code) { return CodeLists::contains(rule, code, u','); }
bool inTableTwo(const QString &rule, const QString &code) { return CodeLists::contains(rule, code, u'/'); }

}

namespace AmountRule {

QString check(const QString &lower, const QString &upper, const QString &base, bool withBase, Values &out)
{
    const QString lo = lower.trimmed(), hi = upper.trimmed();
    out = Values();
    if (!lo.isEmpty() || !hi.isEmpty()) {
        if (lo.isEmpty() || hi.isEmpty())
            return u"金额范围不能为空"_s;
        if (!TextUtil::isNumeric(lo) || !TextUtil::isNumeric(hi))
            return u"金额格式非法"_s;
    }
    if (withBase && !TextUtil::isNumeric(base))
        return u"减免数量的基数格式非法"_s;
    // the amounts as their money columns keep them: finer or larger than a column is refused, not stored
    // as another (any sign, as entered)
    const auto kept = [](const QString &box, const QString &text, QVariant &into) {
        const NumberRule::Fit f = NumberRule::throughDouble(u"money"_s, NumberRule::typed(u"money"_s, text.trimmed()));
        into = f.value;
        return NumberRule::message(box, f);
    };
    if (!lo.isEmpty()) {
        for (const auto &[text, into] : {std::pair{lo, &out.minMoney}, {hi, &out.maxMoney}})
            if (const QString why = kept(u"金额范围"_s, text, *into); !why.isEmpty())
                return why;
    }
    if (withBase)
        if (const QString why = kept(u"减免数量的基数"_s, base, out.baseMoney); !why.isEmpty())
            return why;
    return QString();
}

QString boxText(const QVariant &stored)
{
    return stored.isNull() ? QString() : GridFormat::apply(stored, QString());
}

}
