/*
 * Builds the SQL for the on-account charges of contract customers and turns the resulting figures
 * into one line of text. The list and the totals statement share a single condition builder, so
 * the same Params cover the same rows in both. The text can start from the database's two sums or
 * from rows already listed, and both ways end in the same formatting overload, where an empty
 * optional stands for an amount past what money holds.
 */
#include "ChargeList.h"
#include "core/data/MoneyRange.h"

#include "core/data/Money.h"
#include "core/data/Recordset.h"

using namespace Qt::StringLiterals;

namespace ChargeList {

namespace {

// The values are bound by position, so each clause must append its text and its values together
// and in the same order.
QString condition(const Params &p, QVariantList &params)
{
    QString w = u" FROM Contracts c INNER JOIN Contract_ARList a ON c.ID=a.ContractID WHERE a.ARTime>=? AND a.ARTime<=?"_s;
    params << p.start << p.end;
    const QString name = p.name.trimmed();
    if (!name.isEmpty()) {
        w += u" AND c.ContractName LIKE ?"_s;
        params << u'%' + name + u'%';
    }
    // Comparing RecvTime with the period already drops uncollected charges, whose RecvTime is
    // NULL, so no separate test is needed.
    if (p.byCollectionTime) {
        w += u" AND a.RecvTime>=? AND a.RecvTime<=?"_s;
        params << p.recvStart << p.recvEnd;
    } else if (p.state == Outstanding) {
        w += u" AND a.RecvTime IS NULL"_s;
    } else if (p.state == Collected) {
        w += u" AND a.RecvTime IS NOT NULL"_s;
    }
    if (!p.paymentCode.isEmpty()) {
        w += u" AND a.RecvID IN (SELECT r.ID FROM Contract_ARRecv r INNER JOIN Other_RecvList o ON r.ID=o.SourceID"
             " WHERE o.RecvType='合约单位挂帐收款' AND o.PayMentCode=?)"_s;
        params << p.paymentCode;
    }
    return w;
}

} // namespace

Query listQuery(const Params &p)
{
    Query q;
    q.sql = u"SELECT c.ContractName, a.ID, a.BillID, a.BillCode, a.ARMoney, a.ARUser, a.ARTime, a.RecvPayment, a.RecvUser,"
            " a.RecvTime"_s
          + condition(p, q.params) + u" ORDER BY a.ARTime"_s;
    return q;
}

Query totalsQuery(const Params &p)
{
    Query q;
    q.sql = u"SELECT SUM(a.ARMoney), SUM(CASE WHEN a.RecvTime IS NOT NULL THEN a.ARMoney ELSE 0 END)"_s + condition(p, q.params);
    return q;
}

QString totalsText(const QVariant &total, const QVariant &collected)
{
    return totalsText(MoneyRange::read(total), MoneyRange::read(collected));
}

std::optional<QString> totalsOfRows(const Recordset &rows)
{
    const int money = rows.fieldIndex(u"ARMoney"_s), recv = rows.fieldIndex(u"RecvTime"_s);
    std::optional<Money> all = Money(), got = Money();
    for (int r = 0; r < rows.recordCount(); ++r) {
        // A null amount is skipped just as SUM skips it, which keeps this total equal to the one
        // of totalsQuery.
        const QVariant v = rows.valueAt(r, money);
        if (v.isNull())
            continue;
        const std::optional<Money> m = MoneyRange::read(v);
        all = MoneyRange::sum(all, m);
        if (!rows.valueAt(r, recv).isNull())
            got = MoneyRange::sum(got, m);
    }
    if (!all || !got)
        return std::nullopt;
    return totalsText(all, got);
}

QString totalsText(std::optional<Money> all, std::optional<Money> got)
{
    QString text = u"挂帐总额："_s + MoneyRange::text(all, u"挂帐总额"_s);
    // With 500 charged and 200 collected the outstanding part is 500 + (-200) = 300; an empty
    // collected part is handed on as empty.
    if (!all || *all > Money())
        text += u"   其中已收款额："_s + MoneyRange::text(got, u"已收款额"_s) + u"   未收款额："_s
            + MoneyRange::text(MoneyRange::sum(all, got ? std::optional<Money>(-*got) : std::nullopt), u"未收款额"_s);
    return text;
}

}
