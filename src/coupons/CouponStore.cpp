/*
 * Holds the SQL behind the coupon windows: the filter of the register, the guarded delete and the
 * lookups of types. The state filter rests on one table, which supplies both the names offered and
 * the conditions applied, so a chosen name is matched by its exact text. Typed values travel as
 * bound parameters, while the state conditions are fixed SQL.
 */
#include "CouponStore.h"

#include "core/data/Database.h"
#include "core/data/LikePattern.h"
#include "core/data/TextUtil.h"

#include <QStringList>

using namespace Qt::StringLiterals;

namespace CouponStore {

bool typeInUse(int typeId)
{
    return DBConn().scalar(u"Select Count(*) From Coupons Where CouponType=?"_s, {typeId}).toInt() > 0;
}

QString typeListText(const QString &stored, const std::function<QString(int)> &nameOf)
{
    QString text;
    for (const QString &part : stored.split(u'/')) {
        // The outer slashes give empty parts: "/1/3/" splits into "", "1", "3" and "", and only 1
        // and 3 are looked up.
        if (part.isEmpty())
            continue;
        const QString name = nameOf(int(TextUtil::leadingNumber(part)));
        if (!text.isEmpty())
            text += u'/';
        text += name;
    }
    return text;
}

namespace {
struct StateCondition {
    QString name;
    QString condition;
};
const QList<StateCondition> &states()
{
    // Every state but the first tests CancelTime, so a cancelled coupon is listed only under 已作废
    // or (全部), even if it was sold. The sold state covers both states that split it by RecvTime.
    static const QList<StateCondition> list = {
        {u"(全部)"_s, QString()},
        {u"未出售"_s, u"CancelTime Is Null And SellTime Is Null And RecvTime Is Null"_s},
        {u"已出售"_s, u"CancelTime Is Null And SellTime Is Not Null"_s},
        {u"已售未回收"_s, u"CancelTime Is Null And SellTime Is Not Null And RecvTime Is Null"_s},
        {u"已售已回收"_s, u"CancelTime Is Null And SellTime Is Not Null And RecvTime Is Not Null"_s},
        {u"已作废"_s, u"CancelTime Is Not Null"_s},
    };
    return list;
}
}

QStringList stateNames()
{
    QStringList names;
    for (const StateCondition &s : states())
        names << s.name;
    return names;
}

QueryCondition listCondition(const ListFilter &f)
{
    QueryCondition c(u"ID<>0"_s);
    if (f.typeId != 0)
        c.add(u"CouponType=?"_s, {f.typeId});
    if (!f.couponNo.isEmpty())
        c.add(u"CouponNo=?"_s, {f.couponNo});
    const QString like = QString::fromLatin1(LikePattern::escapeClause);
    if (!f.guestName.isEmpty())
        c.add(u"GuestName Like ?"_s + like, {LikePattern::contains(f.guestName)});
    if (!f.guestTel.isEmpty())
        c.add(u"GuestTel Like ?"_s + like, {LikePattern::contains(f.guestTel)});
    // (全部) has an empty condition and an unknown name matches no entry, so neither narrows the
    // list.
    for (const StateCondition &s : states())
        if (s.name == f.state && !s.condition.isEmpty())
            c.add(s.condition);
    return c;
}

Removal removeUnsold(int id)
{
    // The conditions stand in the delete itself, so a coupon sold after the list was read is kept.
    // The query below runs only to explain why no row went.
    if (DBConn().exec(u"Delete From Coupons Where ID=? And SellTime Is Null And RecvTime Is Null"_s, {id}) > 0)
        return Removal::Removed;
    Recordset rs = DBConn().query(u"Select SellTime,RecvTime From Coupons Where ID=?"_s, {id});
    if (rs.eof())
        return Removal::Missing;
    if (!rs.value(u"SellTime"_s).isNull())
        return Removal::Sold;
    return rs.value(u"RecvTime"_s).isNull() ? Removal::Missing : Removal::Used;
}

QString typeName(int typeId)
{
    Recordset rs = DBConn().query(u"Select TypeName From CouponTypes Where TypeID=?"_s, {typeId});
    if (rs.eof())
        return {};
    const QVariant name = rs.value(u"TypeName"_s);
    return name.isNull() ? QString::number(typeId) : name.toString();
}

}
