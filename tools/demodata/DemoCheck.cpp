#include "DemoData.h"

#include "core/data/Database.h"

#include <QTime>

using namespace Qt::StringLiterals;

namespace DemoData {

QList<RuleResult> check(Database &db)
{
    const Dialect &d = db.dialect();
    // the business day starts at WorkStart (read only: checking writes nothing)
    int dayStart = 8 * 3600;
    const QTime t = QTime::fromString(
        db.scalar(u"select Item_Value from System_Setup where Main_Item='WorkTime' and Sub_Item='WorkStart'"_s).toString().trimmed(),
        u"HH:mm:ss"_s);
    if (t.isValid())
        dayStart = t.msecsSinceStartOfDay() / 1000;
    auto dayOf = [&](const QString &expr) { return d.dateOfEarlier(expr, dayStart); };
    auto differs = [&](const QString &a, const QString &b) {
        return d.moneyRound(u"COALESCE(%1,0)-COALESCE(%2,0)"_s.arg(a, b)) + u"<>0"_s;
    };
    const auto given = [&](const QString &expr) { return d.blank(expr) + u"<>''"_s; };

    const QList<QPair<QString, QString>> rules{
        {u"order line of a missing item"_s,
         u"select count(*) from Orders o where not exists (select 1 from Prices p where p.PriceID=o.PriceID)"_s},
        {u"order line of a missing checkout"_s,
         u"select count(*) from Orders o where not exists (select 1 from Bills b where b.BillID=o.BillID)"_s},
        {u"order line outside its checkout's business day"_s,
         u"select count(*) from Orders o inner join Bills b on b.BillID=o.BillID where o.WorkStartTime is not null and %1<>%2"_s
             .arg(dayOf(u"o.WorkStartTime"_s), dayOf(u"b.RecvTime"_s))},
        {u"order line settled apart from its checkout"_s,
         u"select count(*) from Orders o inner join Bills b on b.BillID=o.BillID where o.RecvTime<>b.RecvTime or o.BillCode<>b.BillCode"_s},
        {u"checkout due differs from its lines"_s,
         u"select count(*) from Bills b left join (select BillID,SUM(ShouldMoney) s from Orders group by BillID) o on o.BillID=b.BillID where "_s
             + differs(u"b.ShouldMoney"_s, u"o.s"_s)},
        {u"checkout received differs from its lines less discounts"_s,
         u"select count(*) from Bills b left join (select BillID,SUM(RecvMoney) r from Orders group by BillID) o on o.BillID=b.BillID where "_s
             + differs(u"b.RecvMoney"_s, u"o.r"_s)},
        {u"payments differ from the checkout's received"_s,
         u"select count(*) from Bills b left join (select BillID,SUM(Left_Money) p from Bills_Currency group by BillID) c on c.BillID=b.BillID where "_s
             + differs(u"b.RecvMoney"_s, u"c.p"_s)},
        {u"payment of a missing checkout"_s,
         u"select count(*) from Bills_Currency c where not exists (select 1 from Bills b where b.BillID=c.BillID)"_s},
        {u"payment by a missing method or currency"_s,
         u"select count(*) from Bills_Currency c where not exists (select 1 from PayMents p where p.PayMentCode=c.PayMentCode)"
         " or (c.CurrencyId is not null and not exists (select 1 from Currencies y where y.CurrencyId=c.CurrencyId))"_s},
        {u"card ledger row does not follow the one before"_s,
         u"select count(*) from (select Last_CardMoney,Cu_CardMoney,Gain_Money,Use_CardMoney,"
         "LAG(Cu_CardMoney) over (partition by CardNo order by ID) Prev from Card_UseList) x where "_s
             + differs(u"x.Last_CardMoney"_s, u"x.Prev"_s) + u" or "_s
             + differs(u"x.Cu_CardMoney"_s, u"COALESCE(x.Last_CardMoney,0)+COALESCE(x.Gain_Money,0)-COALESCE(x.Use_CardMoney,0)"_s)},
        {u"card balance differs from its ledger"_s,
         u"select count(*) from Cards c inner join (select CardNo,MAX(ID) m from Card_UseList group by CardNo) l on l.CardNo=c.CardNo"
         " inner join Card_UseList u on u.ID=l.m where "_s
             + differs(u"c.RemainNum"_s, u"u.Cu_CardMoney"_s)},
        {u"card ledger row of a missing card or checkout"_s,
         u"select count(*) from Card_UseList u where not exists (select 1 from Cards c where c.CardNo=u.CardNo)"
         " or (u.BillID>0 and not exists (select 1 from Bills b where b.BillID=u.BillID))"_s},
        {u"card of a missing card type"_s,
         u"select count(*) from Cards c where not exists (select 1 from CardTypes t where t.CardType=c.CardType)"_s},
        {u"order line of a missing technician"_s,
         u"select count(*) from Orders o where %1 and not exists (select 1 from Employee e where e.EmpCode=o.EmpCode)"_s
             .arg(given(u"o.EmpCode"_s))},
        {u"technician of another job kind than the item's"_s,
         u"select count(*) from Orders o inner join Employee e on e.EmpCode=o.EmpCode inner join Prices p on p.PriceID=o.PriceID"
         " where %1 and %2 and p.RA08_FitEmpList not like %3"_s
             .arg(given(u"o.EmpCode"_s), given(u"p.RA08_FitEmpList"_s),
                  d.concat({u"'%/'"_s, u"e.JobCode"_s, u"'/%'"_s}))},
        {u"technician line without a known clock kind"_s,
         u"select count(*) from Orders o where %1 and not exists (select 1 from TimeKind k where k.TimeType=o.WorkSele)"_s
             .arg(given(u"o.EmpCode"_s))},
        {u"order line of a missing room or hand tag"_s,
         u"select count(*) from Orders o where (%1 and not exists (select 1 from Houses h where h.HouseCode=o.HouseCode))"
         " or (%2 and not exists (select 1 from HandKeys k where k.HandCode=o.HandCode))"_s
             .arg(given(u"o.HouseCode"_s), given(u"o.HandCode"_s))},
        {u"group commission paid differs from its payments or exceeds what was counted"_s,
         u"select count(*) from Group_TC t left join (select BookingNo,SUM(Pay_Money) p from Group_TC_PayMoney"
         " group by BookingNo) p on p.BookingNo=t.BookingNo where "_s
             + differs(u"t.Pay_Money"_s, u"p.p"_s) + u" or "_s
             + d.moneyRound(u"COALESCE(t.Pay_Money,0)-COALESCE(t.TC_Money,0)"_s) + u">0"_s},
        {u"checkout of a missing contract customer or group booking"_s,
         u"select count(*) from Bills b where (b.ContractID>0 and not exists (select 1 from Contracts c where c.ID=b.ContractID))"
         " or (%1 and not exists (select 1 from Group_Booking g where g.BookingNo=b.BookingNo))"_s
             .arg(given(u"b.BookingNo"_s))},
        {u"checkout by a missing operator"_s,
         u"select count(*) from Bills b where not exists (select 1 from Users u where u.UserCode=b.RecvUser)"_s},
        {u"entered clocks differ from the settled line"_s,
         u"select count(*) from Orders o inner join (select OrderID,SUM(ItemNum) n from Center_Orders where OrderID>0 group by OrderID) c"
         " on c.OrderID=o.OrderID where "_s
             + differs(u"o.ItemNum"_s, u"c.n"_s)},
        {u"tip of a missing checkout or technician"_s,
         u"select count(*) from XiaoFei x where not exists (select 1 from Bills b where b.BillID=x.BillId)"
         " or (%1 and not exists (select 1 from Employee e where e.EmpCode=x.EmpCode))"_s
             .arg(given(u"x.EmpCode"_s))},
        {u"code table row of a missing parent code"_s,
         u"select (select count(*) from Prices p where p.PriceType is not null and not exists (select 1 from PricesType t where t.PriceType=p.PriceType))"
         " + (select count(*) from Houses h where not exists (select 1 from HouseTypes t where t.HouseType=h.HouseType))"
         " + (select count(*) from HandKeys k where not exists (select 1 from HandTypes t where t.HandType=k.HandType))"
         " + (select count(*) from Employee e where %1 and not exists (select 1 from JobKind j where j.JobCode=e.JobCode))"
         " + (select count(*) from Users u where u.RoleID is not null and not exists (select 1 from Roles r where r.RoleId=u.RoleID))"_s
             .arg(given(u"e.JobCode"_s))},
    };
    QList<RuleResult> out;
    for (const auto &[rule, sql] : rules)
        out.append({rule, db.scalar(sql).toLongLong()});
    return out;
}

}
