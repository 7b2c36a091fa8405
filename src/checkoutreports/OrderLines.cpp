/*
 * Turns the query panel's filter into two parallel forms of one condition: SQL with bound values
 * for the list, and a selection formula with quoted literals for the report. The period or preset
 * comes first, then each filled box is added to both forms in step, so that list and print pick
 * the same lines. Card and payment method need subqueries, so they go into the SQL and into
 * printExtra instead of the formula.
 */
#include "checkoutreports/OrderLines.h"

#include "core/data/CatalogueCodes.h"
#include "core/data/Database.h"

using namespace Qt::StringLiterals;

namespace OrderLines {

const QString FromJoin = u" FROM Orders"_s + CatalogueCodes::join(CatalogueCodes::Item, u"Prices"_s, u"Orders.PriceId"_s);

QString itemName()
{
    // The table and key must be the ones FromJoin joins on, otherwise the expression refers to a
    // table the query does not contain.
    return CatalogueCodes::nameOf(DBConn().dialect(), CatalogueCodes::Item, u"Prices"_s, u"Orders.PriceId"_s)
           + u" AS PriceName"_s;
}

QString formulaText(const QString &text) { return formulaQuoted(text); }

Condition BuildOrderCondition(const Filter &f)
{
    Condition c;
    if (!f.preset.text.isEmpty()) {
        c.where.add(f.preset.text, f.preset.params);
        c.formula = PresetFormula(f.preset, u"Orders"_s, u"RecvTime"_s);
    } else {
        c.where.add(u"Orders.RecvTime>=? and Orders.RecvTime<=?"_s, {f.start, f.end});
        c.formula = u"{%Sdate}>="_s + formulaText(f.start) + u" And {%Sdate}<="_s + formulaText(f.end);
    }
    // The formula pieces start with " And " and are appended, so this may only run after the
    // branch above has assigned c.formula.
    auto both = [&c](const QString &value, const QString &column, const QString &field) {
        if (value.isEmpty())
            return;
        c.where.add(column + u"=?"_s, {value});
        c.formula += u" And {"_s + field + u"}="_s + formulaText(value);
    };
    both(f.house, u"Orders.HouseCode"_s, u"Orders.HouseCode"_s);
    // Compared as a number, without quotes: "2" gives {Orders.WorkSele}=2. Text that is not a
    // number becomes 0 and still filters.
    if (!f.workSele.isEmpty()) {
        const int kind = f.workSele.toInt();
        c.where.add(u"Orders.WorkSele=?"_s, {kind});
        c.formula += u" And {Orders.WorkSele}="_s + QString::number(kind);
    }
    both(f.priceId, u"Orders.priceid"_s, u"Orders.priceid"_s);
    both(f.recvUser, u"Orders.RecvUser"_s, u"Orders.RecvUser"_s);
    // the department of a line whose item is gone is the one it is booked to (as the print reads it)
    both(f.depart, CatalogueCodes::recorded(CatalogueCodes::Item, u"Prices"_s, u"Depart_Name"_s, u"Orders.Depart_Name"_s),
         u"Prices.Depart_Name"_s);
    both(f.billCode, u"Orders.BillCode"_s, u"Orders.BillCode"_s);
    both(f.handCode, u"Orders.HandCode"_s, u"Orders.HandCode"_s);
    both(f.empCode, u"Orders.EmpCode"_s, u"Orders.EmpCode"_s);

    QueryCondition extra;
    if (!f.cardNo.isEmpty())
        extra.add(u"Orders.BillID in (Select BillID From Card_UseList Where CardNo=? And BillID>0)"_s, {f.cardNo});
    if (!f.payCode.isEmpty()) {
        // a preset bounds the lines itself; the pickers would confine a past period to today
        QueryCondition pay(u"Bills_Currency.PayMentCode=?"_s, {f.payCode});
        if (f.preset.text.isEmpty())
            pay.add(u"Bills.RecvTime>=? And Bills.RecvTime<=?"_s, {f.start, f.end});
        extra.add(u"Orders.BillID in (SELECT distinct Bills_Currency.Billid FROM Bills_Currency INNER JOIN Bills"
                  " ON Bills_Currency.Billid = Bills.BillId Where "_s + pay.sql + u')',
                  pay.params);
    }
    c.where.add(extra);
    c.printExtra = SqlPiece{extra.sql, extra.params};
    return c;
}

}
