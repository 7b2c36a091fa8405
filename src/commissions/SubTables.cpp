/*
 * Manages the sub-tables of a commission sheet, which are EmpGongZi_Bills rows whose SourceID is
 * the sheet's ID. A new one takes its suggested period from proposal, is judged by checkNew and is
 * stored by insert. Since insert tests nothing itself, checkNew has to come first.
 */
#include "SubTables.h"

#include "core/data/Database.h"
#include "core/data/NumberRule.h"

#include <tuple>

using namespace Qt::StringLiterals;

namespace SubTables {

bool hasSubTables(int sheetId)
{
    return !DBConn().query(u"select ID from EmpGongZi_Bills where SourceID=?"_s, {sheetId}).eof();
}

void deleteSheet(int sheetId)
{
    // One transaction keeps the sheet row and its sums from being deleted one without the other.
    Transaction tx;
    DBConn().exec(u"delete from EmpGongZi_Bills where ID=?"_s, {sheetId});
    DBConn().exec(u"delete from EmpGongZi_Sum where Bill_SourceID=?"_s, {sheetId});
    tx.commit();
}

Period proposal(int sheetId, const QDateTime &now)
{
    Recordset r = DBConn().query(u"select WorkEndTime from EmpGongZi_Bills where SourceID=? and WorkEndTime is not null "
                                 "order by WorkEndTime desc"_s,
                                 {sheetId});
    const QDateTime base = r.eof() ? now : r.value(u"WorkEndTime"_s).toDateTime();
    // A latest end of 2025-11-16 07:59:59 proposes 08:00:00 that day to 07:59:59 on the 17th, so
    // periods follow on without sharing a second.
    return {base.addSecs(1), base.addDays(1)};
}

Check checkNew(int sheetId, const QString &name, const Period &p)
{
    if (name.trimmed().isEmpty())
        return Refusal{u"子表名称不可以为空"_s, u"name"_s};
    // Equal times are refused as well, so a period has some length.
    if (p.end <= p.start)
        return Refusal{u"开始时间不可以大于结束时间！"_s, u"start"_s};
    if (!DBConn().query(u"select ID from EmpGongZi_Bills where SourceID=? and ItemName=?"_s, {sheetId, name}).eof())
        return Refusal{u"该名称在本提成表中已存在，不可以重复！"_s, u"name"_s};
    // Both bounds are inclusive: a period starting at the very second another ends counts as
    // overlapping. Rows with a null time never match.
    Recordset r = DBConn().query(u"select ItemName from EmpGongZi_Bills where SourceID=? and WorkStartTime<=? "
                                 "and WorkEndTime>=? order by WorkStartTime"_s,
                                 {sheetId, p.end, p.start});
    if (!r.eof())
        return Refusal{u"所选的时间段和已存在子表("_s + r.value(u"ItemName"_s).toString() + u")的时间段重复"_s,
                       u"start"_s};
    return std::nullopt;
}

void insert(int sheetId, const QString &name, const Period &p, const QString &user, const QString &now)
{
    DBConn().exec(u"insert into EmpGongZi_Bills (SourceID,ItemName,WorkStartTime,WorkEndTime,UserCode,ModiTime) "
                  "values (?,?,?,?,?,?)"_s,
                  {sheetId, name, p.start, p.end, user, now});
}

QString manualRowRefusal(const QString &qtyBox, const QString &qty, const QString &rateBox, const QString &rate)
{
    // The quantity is tested before the rate, so its message wins when both fail; an empty result
    // means both passed.
    for (const auto &[box, column, text] : {std::tuple{qtyBox, u"ChangeItemNum"_s, qty}, {rateBox, u"EmpSumPrice"_s, rate}})
        if (const auto c = NumberRule::typedInto(box, u"EmpGongZi_OrderList."_s + column, text.trimmed()); !c.passed())
            return c.refusal->message;
    return QString();
}

}
