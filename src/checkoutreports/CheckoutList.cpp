/*
 * Turns the report's filter into one bound condition, sums payments under it and stages rows for
 * printing. Passing the condition used for the list to paymentTotals makes both cover the same
 * checkouts. Staging is separate: it takes finished rows whose values follow stagedColumns, and
 * replaces what was staged before.
 */
#include "checkoutreports/CheckoutList.h"
#include "core/data/MoneyRange.h"

#include "core/data/Database.h"
#include "core/data/LikePattern.h"
#include "core/data/Money.h"
#include "core/data/ProgressReport.h"
#include "core/data/Staging.h"
#include "core/data/TextUtil.h"

using namespace Qt::StringLiterals;

namespace CheckoutList {

// The period always applies and both of its ends are included; an empty field adds no condition.
// Values are bound in the order of their question marks, so text and parameters must be added
// together.
QueryCondition condition(const Filter &f)
{
    QueryCondition c(u"Bills.RecvTime>=? and Bills.RecvTime<=?"_s, {f.start, f.end});
    if (!f.recvUser.isEmpty())
        c.add(u"Bills.RecvUser=?"_s, {f.recvUser});
    if (!f.billCode.isEmpty())
        c.add(u"Bills.BillCode=?"_s, {f.billCode});
    if (!f.remark.isEmpty())
        c.add(u"Bills.Remark like ?"_s + QString::fromLatin1(LikePattern::escapeClause), {LikePattern::contains(f.remark)});
    // Text that is not a number becomes 0 here, and the condition then looks for contract 0.
    if (!f.contractId.isEmpty())
        c.add(u"Bills.ContractID=?"_s, {f.contractId.toLongLong()});
    // This selects whole checkouts, not single payments. If one was paid 60 by method A and 40 by
    // method B, filtering by A still lets paymentTotals report both amounts. The subquery also
    // keeps a checkout with two A payments from being listed twice.
    if (!f.payCode.isEmpty())
        c.add(u"Bills.BillID In (Select Distinct BillID From Bills_Currency Where PaymentCode=?)"_s, {f.payCode});
    // An asterisk means that some card was used, and the card type is then ignored.
    if (f.cardNo == u"*"_s) {
        c.add(u"Bills.BillID In (Select Distinct BillID From Card_UseList)"_s);
    } else if (!f.cardNo.isEmpty() || !f.cardType.isEmpty()) {
        // Number and type go into one subquery, so the same card must meet both. Its parameters
        // are handed over with its text to keep the order of the question marks.
        QueryCondition inner;
        if (!f.cardNo.isEmpty())
            inner.add(u"Cards.CardNo=?"_s, {f.cardNo});
        if (!f.cardType.isEmpty())
            inner.add(u"Cards.CardType=?"_s, {f.cardType});
        c.add(u"Bills.BillID In (Select Distinct BillID FROM Card_UseList INNER JOIN Cards ON Card_UseList.CardNo = Cards.CardNo"_s
                  + inner.where() + u')',
              inner.params);
    }
    return c;
}

// Grouping is done in the inner query before the names are joined. The left joins keep a sum whose
// method or currency has no name row, with that name empty. No payments give an empty string.
QString paymentTotals(const QueryCondition &c)
{
    // names by join, read with the sums
    Recordset rs = DBConn().query(
        u"SELECT t.PayMentCode, t.CurrencyId, t.CountPay, t.SumRecv, PayMents.PayMentName AS PayName,"
        " Currencies.CurrencyName AS CurrencyName FROM (SELECT Bills_Currency.PayMentCode,"
        " Bills_Currency.CurrencyId, COUNT(Bills_Currency.PaymentCode) AS CountPay, SUM(Bills_Currency.Cy_Money) AS SumRecv"
        " FROM Bills INNER JOIN Bills_Currency ON Bills.BillId = Bills_Currency.Billid"_s
            + c.where()
            + u" GROUP BY Bills_Currency.PayMentCode, Bills_Currency.CurrencyId) t"
              " LEFT JOIN PayMents ON PayMents.PayMentCode = t.PayMentCode"
              " LEFT JOIN Currencies ON Currencies.CurrencyId = t.CurrencyId"
              " ORDER BY t.PayMentCode, t.CurrencyId"_s,
        c.params);
    QString text;
    for (rs.moveFirst(); !rs.eof(); rs.moveNext())
        text += rs.text(u"PayName"_s) + u'(' + rs.text(u"CurrencyName"_s) + u')'
            + TextUtil::numberText(rs.value(u"CountPay"_s).toDouble()) + u"笔: "_s
            + MoneyRange::shown(rs.value(u"SumRecv"_s), rs.text(u"PayName"_s) + u"合计"_s) + u"；"_s;
    return text;
}

// The order is a contract with whoever builds the rows: stageRows pairs names and values by
// position, so a column added here needs its value at the same place.
QStringList stagedColumns()
{
    return {u"BillCode"_s, u"M0"_s, u"M1"_s, u"M2"_s, u"PriceID"_s, u"PriceName"_s, u"Group_Name"_s,
            u"Depart_Name"_s, u"Remark"_s, u"PayMentName"_s, u"ModiTime"_s};
}

int stageRows(const QList<QVariantList> &rows, ProgressReport *progress)
{
    Staging staging(u"RptAllSum"_s);
    staging.captions({{u"M0"_s, u"人数"_s}, {u"M1"_s, u"应收金额"_s}, {u"M2"_s, u"实收金额"_s}});
    // the checkout's card goes where an item's code stands
    staging.codes({{u"PriceID"_s, u"CardNo"_s}});
    if (progress)
        progress->begin(int(rows.size()));
    Transaction tx;
    staging.clear();
    const int n = staging.insertRows(stagedColumns(), rows);
    tx.commit();
    // Progress goes from nothing to complete in one step, and only after the commit; a failed
    // insert never shows as finished.
    if (progress)
        progress->step(int(rows.size()));
    return n;
}

}
