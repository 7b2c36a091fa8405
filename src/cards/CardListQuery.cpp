/*
 * Turns the card list's filter into SQL and formats its totals. build() adds each filter in use to
 * three things at once: the condition, its bound values and a report formula that must select the
 * same cards. listSql() and totalsSql() both take that condition, so list and totals agree, and
 * totalsText() reads the totals row by position.
 */
#include "CardListQuery.h"

#include "CardState.h"

#include "core/data/Dialect.h"
#include "core/data/LikePattern.h"
#include "core/data/MoneyRange.h"
#include "core/data/TextUtil.h"

using namespace Qt::StringLiterals;

namespace CardListQuery {

namespace {
// The formula holds its values as literals, so quotes inside are doubled: O'Neil becomes
// 'O''Neil'.
QString quoted(const QString &text)
{
    return u"'"_s + QString(text).replace(u'\'', u"''"_s) + u"'"_s;
}

// the formula's like pattern: its own wildcards '*' and '?' around the text
QString formulaContains(const QString &text)
{
    return quoted(u"*"_s + text + u"*"_s);
}

// Text that parses to TextUtil::kBaseDay counts as no date, just like text that does not parse. A
// time of day is dropped.
std::optional<QDate> issueDay(const QString &text)
{
    const auto dt = TextUtil::parseDateTime(text);
    if (!dt || dt->date() == TextUtil::kBaseDay)
        return std::nullopt;
    return dt->date();
}
}

// An empty box is no error, and when both are bad only the first is reported.
std::optional<int> badIssueDay(const Filter &f)
{
    if (!f.firstDay.isEmpty() && !issueDay(f.firstDay))
        return 0;
    if (!f.lastDay.isEmpty() && !issueDay(f.lastDay))
        return 1;
    return std::nullopt;
}

Query build(const Filter &f, const Dialect &d)
{
    Query q;
    q.where = u" where CardNo<>''"_s;
    q.formula = u"{Cards.CardNo}<>''"_s;
    // Keeps the three parts in step. Values are appended in the order their "?" appear, so a
    // condition and its values must go in through the same call.
    auto add = [&q](const QString &cond, const QVariantList &params, const QString &formula) {
        q.where += u" and "_s + cond;
        q.params += params;
        q.formula += u" And "_s + formula;
    };
    if (!f.typeCode.isEmpty())
        add(u"CardType=?"_s, {f.typeCode}, u"{Cards.CardType}="_s + quoted(f.typeCode));
    if (!f.cardNo.isEmpty())
        add(u"CardNo=?"_s, {f.cardNo}, u"{Cards.CardNo}="_s + quoted(f.cardNo));
    const QString escape = QLatin1String(LikePattern::escapeClause);
    if (!f.name.isEmpty())
        add(u"ClientName Like ?"_s + escape, {LikePattern::contains(f.name)},
            u"{Cards.ClientName} like "_s + formulaContains(f.name));
    if (!f.tele.isEmpty())
        add(u"Tele Like ?"_s + escape, {LikePattern::contains(f.tele)},
            u"{Cards.Tele} Like "_s + formulaContains(f.tele));
    const QString replDay = d.dateOf(u"ReplDay"_s);
    // A day that does not parse adds no condition here, which would widen the list; hence the
    // badIssueDay() check beforehand.
    if (const auto day = issueDay(f.firstDay)) {
        const QString t = day->toString(u"yyyy-MM-dd"_s);
        add(replDay + u">=?"_s, {t}, u"{%SQL_ReplDay}>="_s + quoted(t));
    }
    if (const auto day = issueDay(f.lastDay)) {
        const QString t = day->toString(u"yyyy-MM-dd"_s);
        add(replDay + u"<=?"_s, {t}, u"{%SQL_ReplDay}<="_s + quoted(t));
    }
    if (f.birthday) {
        const QString md = d.monthDay(u"Cards.Birthday"_s);
        // Month and day are zero-padded, so comparing them as text gives calendar order. 02-01 to
        // 02-28 takes the first branch; 12-20 to 01-10 takes the second, whose brackets keep the
        // "or" from loosening the other filters.
        const QString m1 = f.birthFrom.toString(u"MM-dd"_s), m2 = f.birthTo.toString(u"MM-dd"_s);
        // a range over the year's end: from the start to 12-31 and from 01-01 to the end
        if (m1 <= m2)
            add(md + u">=? and "_s + md + u"<=?"_s, {m1, m2},
                u"{%SQL_Birthday}>="_s + quoted(m1) + u" And {%SQL_Birthday}<="_s + quoted(m2));
        else
            add(u"("_s + md + u">=? or "_s + md + u"<=?)"_s, {m1, m2},
                u"({%SQL_Birthday}>="_s + quoted(m1) + u" Or {%SQL_Birthday}<="_s + quoted(m2) + u")"_s);
    }
    // Passed without values, so the status condition must not contain a "?".
    if (const QString s = CardState::statusCondition(f.status); !s.isEmpty())
        add(s, {}, CardState::statusFormula(f.status));
    return q;
}

QString listSql(const Dialect &d, const QString &where)
{
    return u"select *,"_s + d.monthsBetween(u"ReplDay"_s, d.nowDateTime()) + u" AS ReplMonth from Cards"_s + where
        + u" Order By CardNo"_s;
}

QString totalsSql(const Dialect &d, const QString &where)
{
    // The order of the seven columns is what totalsText() indexes, 0 to 6. Cards without an issue
    // day add 0 to rplcount.
    return u"SELECT sum(RemainNum),sum(GiftMoney),sum(JiFen),sum(UseTimes),sum(UseMoney),"
           "SUM(CASE WHEN ReplDay Is Null THEN 0 ELSE 1 END) as rplcount,"
           "SUM(CASE WHEN "_s + CardState::expiredSql(d) + u" THEN 1 ELSE 0 END) as endcount FROM Cards"_s + where;
}

QString plainNumber(const QVariant &v)
{
    if (v.isNull())
        return QString();
    bool ok = false;
    const double x = v.toString().trimmed().toDouble(&ok);
    // Text that is no number comes back unchanged instead of turning into 0.
    return ok ? TextUtil::numberText(x) : v.toString();
}

QString moneyText(const QVariant &v, bool zeroWhenNull, const QString &what)
{
    return v.isNull() && !zeroWhenNull ? QString() : MoneyRange::shown(v, what.isEmpty() ? u"金额"_s : what);
}

// SQL sums over no rows are null. For an empty list the uses then read 0 and the money spent is
// shown as zero, while the balance, gift, points and both card counts stay blank. A row with too
// few values behaves the same, since value() past the end gives a null.
QString totalsText(const QVariantList &row)
{
    auto zeroWhenNull = [](const QVariant &v) { return v.isNull() ? u"0"_s : plainNumber(v); };
    auto count = [](const QVariant &v) { return v.isNull() ? QString() : QString::number(qRound64(v.toDouble())); };
    return u"余额合计:"_s + moneyText(row.value(0), false, u"余额合计"_s) + u";赠送金额合计:"_s
        + moneyText(row.value(1), false, u"赠送金额合计"_s) + u";积分合计:"_s + moneyText(row.value(2), false, u"积分合计"_s)
        + u"; 已消费次数:"_s + zeroWhenNull(row.value(3)) + u"; 已消费金额:"_s + moneyText(row.value(4), true, u"已消费金额合计"_s)
        + u"; 已领卡:"_s + count(row.value(5)) + u"; 已到期:"_s + count(row.value(6));
}

}
