/*
 * Turns the window's boxes into three parallel texts: bound SQL, a report selection with the
 * values as literals, and a print title. render starts from the preset or the period and adds the
 * conditions through addCondition, which extends the three together. selectList goes in front of
 * the resulting fromWhere and relies on the Prices join made there. status applies to a row's
 * values the rule that selectList writes as BillStatus, and isHeld builds on it. render does not
 * call quoteRefusal, so a caller that wants the refusal asks for it first.
 */
#include "OrderQuery.h"

#include "core/data/CatalogueCodes.h"
#include "core/data/Database.h"
#include "core/report/ReportFormula.h"

using namespace Qt::StringLiterals;

namespace OrderQuery {

namespace {
struct GroupOption {
    QString caption;
    QString column;
};
// The index is the option number. OrderTree tests these numbers directly, 5 and 6 for the columns
// from Prices and 9 for the status, so the order must stay.
const GroupOption kGroups[kGroupOptions] = {
    {u"单号"_s, u"SourceId"_s},       {u"手牌"_s, u"HandCode"_s},          {u"房间"_s, u"HouseCode"_s},
    {u"技师"_s, u"EmpCode"_s},        {u"服务项目"_s, u"PriceId"_s},       {u"服务项目(部门)"_s, u"Depart_Name"_s},
    {u"服务项目(类别)"_s, u"PriceType"_s}, {u"开单人"_s, u"UserCode"_s},   {u"上钟类别"_s, u"WorkSele"_s},
    {u"单状态"_s, QString()},
};

bool hasQuote(const QString &s) { return s.contains(u'"') || s.contains(u'\''); }
QString quotedLiteral(const QString &s) { return u'\'' + QString(s).replace(u'\'', u"''"_s) + u'\''; }

// one condition added to the three texts
void addCondition(Rendered &r, const QString &sql, const QVariant &value, const QString &selection,
                  const QString &literal, const QString &title)
{
    // Values are bound by position, so text and value have to be added in the same call.
    r.fromWhere.text += sql;
    r.fromWhere.params << value;
    r.panelFormula += selection + literal;
    r.printTitle += title;
}
}

QString groupCaption(int option) { return option >= 0 && option < kGroupOptions ? kGroups[option].caption : QString(); }
// An option out of range gives an empty text, as does the status option's column, and sortOf then
// sets no sort.
QString groupColumn(int option) { return option >= 0 && option < kGroupOptions ? kGroups[option].column : QString(); }

QString sortOf(int option)
{
    // the rows come in ModiTime order and the sort is stable: a group's rows keep it
    const QString column = groupColumn(option);
    return column.isEmpty() ? QString() : column + u" Asc"_s;
}

Check quoteRefusal(const Panel &p)
{
    if (hasQuote(p.hand))
        return Refusal{u"手牌不可以包括有引号"_s, u"手牌"_s};
    if (hasQuote(p.emp))
        return Refusal{u"技师不可以包括有引号"_s, u"手牌"_s};
    if (hasQuote(p.room))
        return Refusal{u"房间不可以包括有引号"_s, u"手牌"_s};
    return std::nullopt;
}

Rendered render(const Panel &p)
{
    Rendered r;
    // every order, with its item where the item is still in the catalogue
    r.fromWhere.text = u" FROM Center_Orders"_s + CatalogueCodes::join(CatalogueCodes::Item, u"Prices"_s, u"Center_Orders.PriceId"_s);
    // The preset stands in for the whole period condition, and the print title then starts empty.
    if (!p.preset.text.isEmpty()) {
        r.fromWhere.text += u" where "_s + p.preset.text;
        r.fromWhere.params = p.preset.params;
        r.panelFormula = PresetFormula(p.preset, u"Center_Orders"_s, u"ModiTime"_s);
    } else {
        r.fromWhere.text += u" where Center_Orders.ModiTime>=? And Center_Orders.ModiTime<=?"_s;
        r.fromWhere.params << p.start << p.end;
        r.panelFormula = u"{%Sdate}>="_s + quotedLiteral(p.start) + u" And {%Sdate}<="_s + quotedLiteral(p.end);
        r.printTitle = p.start + u" 至 "_s + p.end;
    }
    // an order whose item is gone: under the department its checkout lines are booked to, and its item
    // by the order's own code
    if (p.department) {
        addCondition(r, u" and "_s + CatalogueCodes::bookedTo(DBConn().dialect(), u"Prices"_s, u"Center_Orders.PriceId"_s, u"Center_Orders"_s),
                     *p.department, u" And {Prices.Depart_Name}="_s, quotedLiteral(*p.department), u"、项目部门:"_s + *p.department);
        // bookedTo holds two placeholders for the department; addCondition bound the first, and
        // the second has to follow before another condition adds its value.
        r.fromWhere.params << *p.department;
    }
    if (!p.itemId.isEmpty())
        addCondition(r, u" and Center_Orders.PriceId=?"_s, p.itemId, u" And {Center_Orders.PriceId}="_s, quotedLiteral(p.itemId),
                     u"、项目:"_s + p.itemText);
    // The clock kind is a number, so its literal goes without quotes.
    if (!p.timeType.isNull())
        addCondition(r, u" and Center_Orders.WorkSele=?"_s, p.timeType.toLongLong(), u" And {Center_Orders.WorkSele}="_s,
                     QString::number(p.timeType.toLongLong()), u"、上钟类别:"_s + p.timeText);
    if (!p.room.isEmpty() && p.room != u"(全部)"_s)
        addCondition(r, u" and Center_Orders.HouseCode=?"_s, p.room, u" and {Center_Orders.HouseCode}="_s,
                     quotedLiteral(p.room), u"、房间:"_s + p.room);
    if (const QString hand = p.hand.trimmed(); !hand.isEmpty())
        addCondition(r, u" and Center_Orders.HandCode=?"_s, hand, u" and {Center_Orders.HandCode}="_s,
                     quotedLiteral(hand), u"、消费牌:"_s + p.hand);
    if (const QString emp = p.emp.trimmed(); !emp.isEmpty())
        addCondition(r, u" and Center_Orders.EmpCode=?"_s, emp, u" and {Center_Orders.EmpCode}="_s,
                     quotedLiteral(emp), u"、技师:"_s + p.emp);
    return r;
}

// A missing item or category comes out as PriceType 0, which OrderTree also treats as no category.
QString selectList()
{
    const Dialect &d = DBConn().dialect();
    // the columns the window shows, groups, sums and filters by, and hands on to its presses
    return u"SELECT Center_Orders.ID,Center_Orders.SourceId,Center_Orders.BillID,Center_Orders.OrderID,"
           "Center_Orders.HandCode,Center_Orders.HouseCode,Center_Orders.EmpCode,Center_Orders.PriceId,"
           "Center_Orders.ItemNum,Center_Orders.WorkSele,Center_Orders.WorkStartTime,Center_Orders.WorkEndTime,"
           "Center_Orders.DZ_Diff_Time,Center_Orders.Cancel_Remark,Center_Orders.Odditional_4,"
           "Center_Orders.Transfer_OldHandCode,Center_Orders.Transfer_OldHouseCode,Center_Orders.UserCode,"
           "Center_Orders.ModiTime,Center_Orders.OperateTime,"
           "%1 as Depart_Name,COALESCE(Prices.PriceType,0) as PriceType,%2 as PriceName,"
           " CASE WHEN Center_Orders.BillID > 0 THEN '结帐' ELSE CASE WHEN Center_Orders.OrderID <>0 THEN '锁定'"
           " ELSE CASE WHEN Center_Orders.DZOK=1 then '下钟' END END END AS BillStatus"_s.arg(
               d.blank(itemDepartment()), CatalogueCodes::nameOf(d, CatalogueCodes::Item, u"Prices"_s, u"Center_Orders.PriceId"_s));
}

QString itemDepartment()
{
    // A null Prices.PriceID tells that the join found no item; an item that exists with an empty
    // department keeps it.
    return u"CASE WHEN Prices.PriceID IS NULL THEN %1 ELSE Prices.Depart_Name END"_s.arg(
        CatalogueCodes::bookedDepartment(u"Center_Orders.PriceId"_s));
}

QString status(const QVariant &billId, const QVariant &orderId, const QVariant &dzok)
{
    // The order of the tests ranks the states: BillID 12 with OrderID 5 is 结帐, not 锁定. Nulls fail
    // each test, so a row of nulls has an empty status.
    if (!billId.isNull() && billId.toDouble() > 0)
        return u"结帐"_s;
    if (!orderId.isNull() && orderId.toDouble() != 0)
        return u"锁定"_s;
    if (!dzok.isNull() && dzok.toInt() == 1)
        return u"下钟"_s;
    return {};
}

bool isHeld(const QVariant &billId, const QVariant &orderId)
{
    // With a null dzok the status 下钟 cannot come out, so a text here means 结帐 or 锁定.
    const QString s = status(billId, orderId, QVariant());
    return !s.isEmpty();
}

}

