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

QString check(const QString &table, const QString &lower, const QString &upper, const QString &base, bool withBase,
              Values &out)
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
    // the amounts as their columns' domains take them: below zero, finer or larger is refused, not stored
    // as another
    const auto kept = [&table](const QString &box, const QString &column, const QString &text, QVariant &into) {
        const Checked<QVariant> c = NumberRule::typedInto(box, table + u'.' + column, text.trimmed());
        into = c.value;
        return c.refusal ? c.refusal->message : QString();
    };
    if (!lo.isEmpty()) {
        if (const QString why = kept(u"金额范围"_s, u"MoneyRule_MinMoney"_s, lo, out.minMoney); !why.isEmpty())
            return why;
        if (const QString why = kept(u"金额范围"_s, u"MoneyRule_MaxMoney"_s, hi, out.maxMoney); !why.isEmpty())
            return why;
        if (const QString why = NumberRule::rangeRefusal(u"金额范围的上限"_s, u"下限"_s, out.minMoney, out.maxMoney);
            !why.isEmpty())
            return why;
    }
    if (withBase)
        if (const QString why = kept(u"减免数量的基数"_s, u"Rule_MultipleMoney"_s, base, out.baseMoney); !why.isEmpty())
            return why;
    return QString();
}

QString boxText(const QVariant &stored)
{
    return stored.isNull() ? QString() : GridFormat::apply(stored, QString());
}

}
