/*
 * Corrects an order by inserting a row that carries the typed values minus the group's totals.
 * load reads the order and the totals, checkInput judges the typed texts against them, and store
 * reads both again from locked tables in a transaction before it inserts. The Group from load ties
 * the steps together: store compares its figures with the current ones, so the same Group and the
 * same Input must pass checkInput before they reach store.
 */
#include "OrderCorrection.h"
#include "core/data/MoneyRange.h"

#include "OrderQuery.h"

#include "core/data/Database.h"
#include "core/data/Globals.h"
#include "core/data/ServerTime.h"
#include "core/report/ReportFormula.h"

#include <QRegularExpression>

using namespace Qt::StringLiterals;

namespace OrderCorrection {

namespace {
// the key columns of an order's group: a null value matches only null
const char *const kGroupKey[] = {"SourceID", "PriceID", "HandCode", "HouseCode", "EmpCode", "WorkSele"};

SqlPiece orderSql(qint64 id, bool locked)
{
    const QString table = locked ? DBConn().dialect().lockedTable(u"Center_Orders"_s) : u"Center_Orders"_s;
    return {u"Select * From %1 Where ID=?"_s.arg(table), {id}};
}

// The group is the rows that share the six key columns with the order and have no OrderID or a
// zero one. A null key needs Is Null, as =? with a null matches no row.
SqlPiece totalsSql(const Recordset &order, bool locked)
{
    const QString table = locked ? DBConn().dialect().lockedTable(u"Center_Orders"_s) : u"Center_Orders"_s;
    SqlPiece p{u"Select Sum(ItemNum) as ItemNum,Sum(ItemMoney) as ItemMoney From %1"
               " Where (OrderID Is Null Or OrderID=0)"_s.arg(table), {}};
    for (const char *key : kGroupKey) {
        const QString column = QString::fromLatin1(key);
        const QVariant v = order.value(column);
        if (v.isNull()) {
            p.text += u" And "_s + column + u" Is Null"_s;
        } else {
            p.text += u" And "_s + column + u"=?"_s;
            p.params << v;
        }
    }
    // Rows with an amount and rows without one form separate groups.
    p.text += order.isNull(u"ItemMoney"_s) ? u" And ItemMoney Is Null"_s : u" And ItemMoney Is Not Null"_s;
    return p;
}

Recordset read(const SqlPiece &p) { return DBConn().query(p.text, p.params); }

bool held(const Recordset &order) { return OrderQuery::isHeld(order.value(u"BillID"_s), order.value(u"OrderID"_s)); }

// a typed box: not empty, a number, not below zero; the refusals name the box ("数量", "金额")
Checked<Money> typedValue(const QString &text, const QString &box)
{
    Checked<Money> out;
    if (text.trimmed().isEmpty()) {
        out.refusal = Refusal{box + u"不能为空"_s, box};
    } else if (const std::optional<Money> v = number(text); !v) {
        out.refusal = Refusal{box + u"必须为数字"_s, box};
    } else if (*v < Money()) {
        out.refusal = Refusal{box + u"不能小于零"_s, box};
    } else {
        // v is still in scope in this branch and holds a number of zero or more.
        out.value = *v;
    }
    return out;
}

// a shown total as the number it stands for (empty counts 0)
Money shownValue(const QVariant &total) { return Money::fromVariant(total); }
}

std::optional<Money> number(const QString &text)
{
    // Takes 12, 12., .5 and -3; refuses 1e3, +5, 1,000 and a lone point.
    static const QRegularExpression decimal(u"^-?(\\d+\\.?\\d*|\\.\\d+)$"_s);
    const QString t = text.trimmed();
    if (!decimal.match(t).hasMatch())
        return std::nullopt;
    return Money::fromText(t);
}

QString totalText(const QVariant &total)
{
    return total.isNull() ? QString() : MoneyRange::shown(total, u"合计"_s, &Money::plainText);
}

Checked<Group> load(qint64 id)
{
    Checked<Group> out;
    out.value.order = read(orderSql(id, false));
    if (out.value.order.isEmpty()) {
        out.refusal = Refusal{u"系统出现错误，未能找到该开单记录，操作无效！"_s, {}};
        return out;
    }
    out.value.order.moveFirst();
    if (held(out.value.order)) {
        out.refusal = Refusal{u"该开单记录可能已被结帐或锁定，操作无效！"_s, {}};
        return out;
    }
    Recordset totals = read(totalsSql(out.value.order, false));
    totals.moveFirst();
    // Without a Group By the totals select answers one row even when nothing matches, with both
    // sums null.
    out.value.quantity = totals.value(u"ItemNum"_s);
    out.value.amount = totals.value(u"ItemMoney"_s);
    return out;
}

Check checkInput(const Input &in, const Group &shown)
{
    const Checked<Money> qty = typedValue(in.quantity, u"数量"_s);
    if (!qty.passed())
        return qty.refusal;
    Money amount;
    if (in.amountEnabled) {
        const Checked<Money> a = typedValue(in.amount, u"金额"_s);
        if (!a.passed())
            return a.refusal;
        // Zero for both is allowed and brings the group's totals down to zero.
        if (qty.value.isZero() && a.value > Money())
            return Refusal{u"数量为零时，金额也必须为零！"_s, u"金额"_s};
        amount = a.value;
    }
    // With the amount box off, amount is still zero here and equals a null total.
    if (qty.value == shownValue(shown.quantity) && amount == shownValue(shown.amount))
        return Refusal{u"没有更改任何数据时，无需保存！"_s, u"数量"_s};
    return std::nullopt;
}

Check store(qint64 id, const Input &in, const Group &shown)
{
    const Recordset &o = shown.order;
    Transaction tx;
    Recordset now = read(orderSql(id, true));
    now.moveFirst();
    if (now.isEmpty() || held(now))
        return Refusal{u"该原始单记录可能已被结帐或都锁定，操作无效！"_s, {}};
    Recordset totals = read(totalsSql(o, true));
    totals.moveFirst();
    const QVariant qtyNow = totals.value(u"ItemNum"_s), amountNow = totals.value(u"ItemMoney"_s);
    // A null quantity means the group has no quantity left to sum; a null amount is let through
    // without comparison.
    if (qtyNow.isNull() || Money::fromVariant(qtyNow) != shownValue(shown.quantity)
        || (!amountNow.isNull() && Money::fromVariant(amountNow) != shownValue(shown.amount)))
        return Refusal{u"该原始单记录已变更，请退出本窗口重新操作！"_s, {}};
    const QString hand = o.text(u"HandCode"_s);
    const QString orderTemp = DBConn().dialect().lockedTable(u"OrderTemp"_s);
    const QVariant inCheckout = hand.isEmpty()
        ? DBConn().scalar(u"Select Count(OrderID) From %1 Where HandCode=''"_s.arg(orderTemp))
        : DBConn().scalar(u"Select Count(OrderID) From %1 Where HandCode=?"_s.arg(orderTemp), {hand});
    if (inCheckout.toLongLong() > 0)
        return Refusal{u"该手牌正在结帐中，禁止操作！"_s, {}};

    // With 3 shown and 1 typed, ItemNum is -2, a row that CancelOrders then counts as a reduction.
    // The dereference relies on checkInput having passed.
    const Money qty = *number(in.quantity) - shownValue(shown.quantity);
    const QVariant amount = in.amountEnabled ? (*number(in.amount) - shownValue(shown.amount)).toVariant() : QVariant();
    // ModiTime is copied from the order, so a query over its period finds the correction beside
    // it, while OperateTime is the time of the correction. OrderID is not set, so the next
    // totalsSql includes the new row.
    DBConn().exec(u"insert into Center_Orders(Sourceid,HandCode,HouseCode,EmpCode,PriceID,ItemNum,ItemMoney,WorkSele,"
                  "WorkStartTime,WorkEndTime,DZOK,UserCode,ModiTime,OperateTime) values (?,?,?,?,?,?,?,?,?,?,1,?,?,?)"_s,
                  {o.value(u"SourceID"_s), o.value(u"HandCode"_s), o.value(u"HouseCode"_s), o.value(u"EmpCode"_s),
                   o.value(u"PriceID"_s), qty.toVariant(), amount, o.value(u"WorkSele"_s), o.value(u"WorkStartTime"_s),
                   o.value(u"WorkEndTime"_s), loginUser(), o.value(u"ModiTime"_s), GetServerTime()});
    tx.commit();
    return std::nullopt;
}

}
