/*
 * Tests a database against a list of consistency rules and returns, for each rule, how many cases
 * break it, with 0 where it holds. check() reads the start of the business day, builds one
 * counting query per rule as text, lets the Dialect write the parts that depend on the kind of
 * database, and runs the queries in list order. One rule has no fixed query:
 * salaryFiguresOffTheirFormulas() turns the salary items' own formulas into SQL conditions and
 * counts the sheet rows that do not meet them. Its result comes last.
 */
#include "DemoData.h"

#include "core/data/Database.h"
#include "core/data/NumberRule.h"
#include "salaries/SalaryCalc.h"

#include <QRegularExpression>
#include <QTime>

using namespace Qt::StringLiterals;

namespace DemoData {

namespace {

// Sheet rows whose figure of an item differs from its formula over the row as it stands: an item left
// empty, or a figure kept from an earlier run. An item whose formula reads its own code, or an item
// the calculation works after it, is passed over: the run gave it the value of before.
RuleResult salaryFiguresOffTheirFormulas(Database &db)
{
    // The count of 0 is itself the answer when no item can be checked; the last return takes over
    // only the text and puts the real count beside it.
    const RuleResult rule{u"salary sheet figure off its item's formula (left empty or kept from an earlier run)"_s, 0};
    // Finds the item codes a formula names, in either case. The word boundaries keep S12 from
    // being read as S1, and S123 is not matched at all, since the word must end after one or two
    // digits.
    static const QRegularExpression code(u"\\b[sS](\\d{1,2})\\b"_s);
    QStringList tables;
    // Values for the question marks of the final query, in the order the marks stand in its text.
    // tables and params must grow together: one value too many or too few would shift all that
    // follow onto the wrong marks.
    QVariantList params;
    // Items are read and checked per ItemFlag, because a formula belongs to the items of one flag
    // only: the same column, say S5, can be worked differently on the sheet of another flag.
    Recordset flags = db.query(u"select distinct ItemFlag from S_Item where ItemFlag is not null order by ItemFlag"_s);
    for (; !flags.eof(); flags.moveNext()) {
        const int flag = flags.value(0).toInt();
        // The place in this list is taken as the order of calculation. The search for later items
        // below rests on that, so sorting the list another way would change which formulas are
        // checked.
        const QList<SalaryCalc::SalaryItem> items = SalaryCalc::ReadSalaryItems(flag);
        QStringList off;
        // Held apart from params until the flag's own value has gone in, because ItemFlag=? stands
        // before these conditions in the text.
        QVariantList offParams;
        for (qsizetype k = 0; k < items.size(); ++k) {
            const SalaryCalc::SalaryItem &item = items.at(k);
            // Without a formula there is nothing to compare with, whatever figure stands in the
            // item's column.
            if (item.formula.isEmpty())
                continue;
            // Example: the items are S1, S2, S3 in that order and S2 has the formula S1+S3. S1
            // stands before S2 and is final by then. S3 stands after it, so if S3 has a formula or
            // a carry-over, the run may have changed it after S2 was worked, and S2 is passed
            // over. If S3 has neither, S2 is checked as usual.
            bool later = false;
            for (auto m = code.globalMatch(item.formula); m.hasNext() && !later;) {
                // Only the digits are captured, so s7 and S7 both become S7 before they are
                // compared with the item codes.
                const QString named = u"S"_s + m.next().captured(1);
                // The search starts at k and not at 0: an item already worked has its final figure
                // in the row, so a formula over the finished row reads the same value as the run
                // did. Starting at k also finds a formula that names its own code, which counts as
                // later without a further condition.
                for (qsizetype j = k; j < items.size() && !later; ++j)
                    later = items.at(j).code.compare(named, Qt::CaseInsensitive) == 0
                        && (j == k || !items.at(j).formula.isEmpty() || !items.at(j).carryOver.isEmpty());
            }
            if (later)
                continue;
            // Declared outside the try because it is used after it. A formula that cannot be
            // rendered leaves by continue before anything is added, which keeps off and offParams
            // in step.
            SqlPiece f;
            try {
                f = SalaryCalc::render(item.formula, SalaryCalc::formOf(item.formula), db.dialect());
            } catch (const Expression::Error &) {
                continue;   // a faulty formula stops the calculation itself
            }
            // the run keeps a figure to the fen (row by row) or to 4 decimals
            const QString figure = db.dialect().moneyRound(f.text);
            // The two null tests are needed because a difference with a null is null and would
            // never count; when both sides are null the row passes. A figure stored to the fen
            // lies at most 0.005 from the exact one, so 0.006 lets rounding through: 3.33 for
            // 3.3333 is 0.0033 off and passes, while 3.34 is 0.0067 off and counts. Both arguments
            // are filled in one pass, so a percent sign and digit inside the rendered formula
            // would not be taken for a place to fill.
            off << u"(%1 is null and %2 is not null) or (%1 is not null and %2 is null) or ABS(%1-%2)>0.006"_s.arg(item.code, figure);
            // The figure stands three times in the condition above, so its values are needed three
            // times. This holds as long as moneyRound writes its argument once; a change to the
            // condition must change the number of copies here.
            offParams += f.params + f.params + f.params;
        }
        // With no condition for this flag the text would become "ItemFlag=? and ()", which is not
        // valid SQL.
        if (off.isEmpty())
            continue;
        // The inner parentheses tie every condition to this flag. Since and binds tighter than or,
        // without them only the first item would be limited to the flag and the others would be
        // tested on the rows of all sheets.
        tables << u"(ItemFlag=? and (%1))"_s.arg(off.join(u" or "_s));
        params << flag;
        params += offParams;
    }
    // Reached when there are no items, or none with a formula that can be checked. The query would
    // otherwise end at its where.
    if (tables.isEmpty())
        return rule;
    // All conditions are joined by or in a single query, so a sheet row counts once however many
    // of its figures are off.
    return {rule.rule, db.scalar(u"select count(*) from Q_Salary where "_s + tables.join(u" or "_s), params).toLongLong()};
}

}

// To add a rule, add its text and its query to the list. The query gets no bound values and must
// give a single number, 0 for data in order. arg() belongs only to the literal directly before it,
// not to a whole sum of strings, so what differs() adds after it is not searched for places to
// fill.
QList<RuleResult> check(Database &db)
{
    // Writes what the kinds of database spell differently, such as joined strings, dates and
    // rounding. The joined strings fence a code with its separators before like is applied: item
    // 12 is looked for as ",12," and is not found in ",112,". Year and month are compared as
    // year*100+month, so that 202401 comes after 202312.
    const Dialect &d = db.dialect();
    // the business day starts at WorkStart (read only: checking writes nothing)
    int dayStart = 8 * 3600;
    // A stored 09:30:00 gives 34200 seconds. Spaces around the value are cut off, but the format
    // must match in full: 09:30 without seconds is not a valid time here.
    const QTime t = QTime::fromString(
        db.scalar(u"select Item_Value from System_Setup where Main_Item='WorkTime' and Sub_Item='WorkStart'"_s).toString().trimmed(),
        u"HH:mm:ss"_s);
    // A setting that is missing, empty or in another format leaves the 28800 seconds set above, a
    // day that starts at 08:00.
    if (t.isValid())
        dayStart = t.msecsSinceStartOfDay() / 1000;
    // The date of a time moved back by the start of the day. With a start at 08:00, a line at
    // 02:30 on the 5th belongs to the 4th, together with the evening before it. For unsettled
    // services the yardstick is the day of the latest checkout in the data, not today's date, so
    // the result does not depend on when the check is run.
    auto dayOf = [&](const QString &expr) { return d.dateOfEarlier(expr, dayStart); };
    // Condition that two amounts are not equal, with null taken as 0: a checkout with nothing due
    // and no lines passes, one with 50 due and no lines counts. Rounding the difference keeps the
    // tiny remainders of binary fractions from counting. Each side is wrapped in COALESCE, so a
    // sum can be passed without parentheses of its own. The first ledger row of a card has no row
    // before it, so its previous balance is null and it must start from 0.
    auto differs = [&](const QString &a, const QString &b) {
        return d.moneyRound(u"COALESCE(%1,0)-COALESCE(%2,0)"_s.arg(a, b)) + u"<>0"_s;
    };
    // Condition that an optional field is filled in. Null and an empty string both mean not given,
    // and the rules then skip the search for the row it would name. Without this test each order
    // line without a technician would count as one of a missing technician.
    const auto given = [&](const QString &expr) { return d.blank(expr) + u"<>''"_s; };

    // Totals are summed per checkout, card or booking in a sub-select before the join, so one row
    // meets one sum and nothing is multiplied. The left joins keep rows that have no sum at all,
    // which an inner join would hide. For a card's present balance the ledger row with the highest
    // ID is taken as the newest, the same order in which the chain of rows is followed. A plain
    // comparison with a null counts nothing, so rules that must catch an empty field ask for it by
    // is null, COALESCE or blank.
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
        // the most clocks by default is what the catalogue's box takes
        {u"technician item under 10 minutes a clock or over %1 clocks by default"_s.arg(NumberRule::domainOf(u"Prices.WorkHour"_s).most),
         u"select count(*) from Prices where COALESCE(TcEnable,0)<>0 and (COALESCE(HourNum,0)<10 or COALESCE(WorkHour,0)>%1)"_s
             .arg(NumberRule::domainOf(u"Prices.WorkHour"_s).most)},
        {u"leave without its reason or days, or ending before it starts"_s,
         u"select count(*) from PersonHoliday where %1='' or Holiday_Days is null or Holiday_Days<0 or EndTime<StartTime"_s
             .arg(d.blank(u"KindType"_s))},
        {u"group booking without its arrival or registered group, or a checkout before its arrival"_s,
         u"select (select count(*) from Group_Booking g where g.BookingDate is null"
         " or not exists (select 1 from Group_Guest r where r.GroupName=g.GroupName))"
         " + (select count(*) from Bills b inner join Group_Booking g on g.BookingNo=b.BookingNo where b.ArriveTime<g.BookingDate)"_s},
        {u"group booking whose guests arrived without its arrival time, or far from the number booked"_s,
         u"select count(*) from Group_Booking where Arrive_GuestNum>0 and (ArriveTime is null"
         " or Arrive_GuestNum>COALESCE(Booking_GuestNum,0)+COALESCE(GuideNum,0) or Arrive_GuestNum*2<COALESCE(Booking_GuestNum,0))"_s},
        {u"contract sold by nobody of the staff or technician lists"_s,
         u"select count(*) from Contracts c where %1 and not exists (select 1 from S_Employee e where %2=c.SaleUser)"
         " and not exists (select 1 from Employee t where %3=c.SaleUser)"_s
             .arg(given(u"c.SaleUser"_s), d.concat({u"e.CODE"_s, u"'  '"_s, u"e.NAME"_s}),
                  d.concat({u"t.EmpCode"_s, u"'  '"_s, u"t.EmpName"_s}))},
        {u"package holding an item of another kind than its own"_s,
         u"select count(*) from Prices_PackSet r inner join Prices_PackSet k on k.ID=r.SourceID"
         " inner join Prices pk on pk.PriceID=k.PriceID inner join PricesType tk on tk.PriceType=pk.PriceType"
         " inner join Prices pi on r.Free_PriceList like %1"
         " inner join PricesType ti on ti.PriceType=pi.PriceType where SUBSTRING(ti.Layer,1,6)<>SUBSTRING(tk.Layer,1,6)"_s
             .arg(d.concat({u"'%,'"_s, u"pi.PriceID"_s, u"',%'"_s}))},
        {u"salary item carried over from last month that takes another item than its own"_s,
         u"select count(*) from S_Item i where i.S_Name like '上月%' and not exists (select 1 from S_Item c"
         " where c.ItemFlag=i.ItemFlag and c.S_CODE=i.Last_Code and (c.S_Name=SUBSTRING(i.S_Name,3,50)"
         " or c.S_Name=%1))"_s.arg(d.concat({u"'本月'"_s, u"SUBSTRING(i.S_Name,3,50)"_s}))},
        {u"card type without its rank, price, validity or discount"_s,
         u"select count(*) from CardTypes where CardRank is null or Sell_Price is null or COALESCE(ValiMonth,0)<=0"
         " or COALESCE(BrokeRate,0)<=0 or BrokeRate>1"_s},
        {u"card used outside its validity"_s,
         u"select count(*) from Card_UseList u inner join Cards c on c.CardNo=u.CardNo where u.BillID>0"
         " and (%1<%2 or %1>%3)"_s.arg(d.dateOf(u"u.RecvTime"_s), d.dateOf(u"c.StartDay"_s), d.dateOf(u"c.EndDay"_s))},
        {u"card use count or amount spent differs from its ledger"_s,
         // a back-office correction (后台更改) books money used or gained, but is no use of the card
         u"select count(*) from Cards c left join (select CardNo,count(*) n,SUM(Use_CardMoney) m from Card_UseList"
         " where (BillID>0 or Use_CardMoney>0) and (BillCode is null or BillCode not like '后台更改%') group by CardNo) u"
         " on u.CardNo=c.CardNo"
         " where COALESCE(c.UseTimes,0)<>COALESCE(u.n,0) or "_s
             + differs(u"c.UseMoney"_s, u"u.m"_s)},
        {u"card points or gift money differ from its ledger"_s,
         u"select count(*) from Cards c inner join (select CardNo,MAX(ID) m from Card_UseList group by CardNo) l on l.CardNo=c.CardNo"
         " inner join Card_UseList u on u.ID=l.m where "_s
             + differs(u"c.JiFen"_s, u"u.Cu_JiFen"_s) + u" or "_s + differs(u"c.GiftMoney"_s, u"u.Cu_GiftMoney"_s)},
        {u"card item balance differs from its ledger"_s,
         u"select count(*) from Card_Item_Prices p inner join (select CardNo,PriceType,PriceID,%1 g,MAX(ID) m from Card_Item_UseList"
         " group by CardNo,PriceType,PriceID,%1) l on l.CardNo=p.CardNo and l.PriceType=p.PriceType and l.PriceID=p.PriceID"
         " and l.g=%2 inner join Card_Item_UseList u on u.ID=l.m where "_s
             .arg(u"CASE WHEN COALESCE(FreeBL,0)<>0 THEN 1 ELSE 0 END"_s, u"CASE WHEN COALESCE(p.FreeBL,0)<>0 THEN 1 ELSE 0 END"_s)
             + differs(u"p.RemainNum"_s, u"u.RemainNum"_s)},
        {u"points exchange without its card ledger row"_s,
         u"select count(*) from Card_JFExchangeList x where x.CancelTime is null and not exists (select 1 from Card_UseList u"
         " where u.CardNo=x.CardNo and u.RecvTime=x.ModiTime and "_s
             + d.moneyRound(u"COALESCE(u.Use_JiFen,0)-COALESCE(x.UseJiFen,0)"_s) + u"=0)"_s},
        {u"service of an earlier business day not settled"_s,
         u"select count(*) from Center_Orders o where COALESCE(o.BillID,0)<=0 and %1<(select %2 from Bills)"_s
             .arg(dayOf(u"o.ModiTime"_s), dayOf(u"MAX(RecvTime)"_s))},
        {u"operator in service without a password"_s,
         u"select count(*) from Users where Availability=1 and %1=''"_s.arg(d.blank(u"PassWord"_s))},
        {u"salary sheet amount finer than a fen"_s, [&] {
             // The list needs a finished string here, so the lambda is called on the spot to build
             // one condition for each amount column.
             QStringList finer;
             // The columns are S0 to S59. The place %1 stands twice in the text and one arg()
             // fills both: k = 7 gives S7-ROUND(S7,2), which is 0 for 12.50 and leaves half a fen
             // for 12.345.
             for (int k = 0; k < 60; ++k)
                 finer << d.moneyRound(u"S%1-ROUND(S%1,2)"_s.arg(k)) + u"<>0"_s;
             // Joined by or, so a row with several such columns counts once.
             return u"select count(*) from S_Salary where "_s + finer.join(u" or "_s);
         }()},
        {u"commission row of a missing sub-table, or a sub-table's summary off its rows"_s,
         u"select (select count(*) from EmpGongZi_OrderList o where not exists (select 1 from EmpGongZi_Bills b"
         " where b.ID=o.SourceID and b.SourceID is not null))"
         " + (select count(*) from EmpGongZi_Bills b left join (select SourceID,SUM(EmpSumMoney) m from EmpGongZi_OrderList"
         " group by SourceID) o on o.SourceID=b.ID left join (select Sub_SourceID,SUM(ItemMoney) m from EmpGongZi_Sum"
         " group by Sub_SourceID) s on s.Sub_SourceID=b.ID where b.SourceID is not null and s.m is not null and "_s
             + differs(u"o.m"_s, u"s.m"_s) + u")"_s},
        {u"penalty or reward of a missing technician or staff member, or stamped before it was entered"_s,
         u"select (select count(*) from Emp_Penalty p where not exists (select 1 from Employee e where e.EmpCode=p.EmpCode)"
         " or p.Affirm_ModiTime<p.ModiTime or p.Cancel_ModiTime<p.ModiTime)"
         " + (select count(*) from S_Emp_Penalty p where not exists (select 1 from S_Employee e where e.CODE=p.Code)"
         " or p.Affirm_ModiTime<p.ModiTime or p.Cancel_ModiTime<p.ModiTime)"_s},
        {u"clock-count template without its two options"_s,
         u"select count(*) from (select distinct Sub_Item from System_Setup where Main_Item='技师钟数统计模板') t"
         " where (select count(*) from System_Setup o where o.Main_Item=%1 and o.Sub_Item in"
         " ('同一帐单有不同的手牌时分别计算头加钟','项目每钟分钟数小于设置值不与其它项目一起计算头加钟'))<>2"_s
             .arg(d.concat({u"'技师钟数-'"_s, u"t.Sub_Item"_s}))},
        {u"card-sharing operation of an unknown site, or of this site's missing card or checkout"_s,
         u"select count(*) from CardShare_Client_OptList o where not exists (select 1 from CardShare_Client_WorkstationList w"
         " where w.WorkStationID=o.SourceWKID) or not exists (select 1 from CardShare_Client_WorkstationList w"
         " where w.WorkStationID=o.TagWKID)"
         " or (o.TagWKID=(select MIN(WorkStationID) from CardShare_Client_Workstation_OwnSet)"
         " and not exists (select 1 from Cards c where c.CardNo=o.CardNo))"
         " or (o.RecvBillID>0 and not exists (select 1 from Bills b where b.BillID=o.RecvBillID))"_s},
        {u"card arrears of no issue or top-up, or paid before it was owed"_s,
         u"select count(*) from Card_AC_QianKuan q where q.RecvTime<q.ModiTime or not exists (select 1 from Card_ACList a"
         " where a.CardNo=q.CardNo and a.ModiTime=q.ModiTime)"_s},
        {u"lost card used after its loss"_s,
         u"select count(*) from Card_UseList u inner join Cards c on c.CardNo=u.CardNo where c.LostDate is not null and %1>%2"_s
             .arg(d.dateOf(u"u.RecvTime"_s), d.dateOf(u"c.LostDate"_s))},
        {u"coupon sold before its issue, or taken back unsold or before its sale"_s,
         u"select count(*) from Coupons where SellTime<ModiTime or (RecvTime is not null and (SellTime is null or RecvTime<SellTime))"_s},
        {u"department or information code not under a top-level row of its kind"_s,
         u"select (select count(*) from S_Depart s where s.CodeLevel<>'0' and (s.CodeLevel<>s.Kind"
         " or not exists (select 1 from S_Depart t where t.Kind=s.Kind and t.CodeLevel='0')))"
         " + (select count(*) from MS_Code s where s.CodeLevel<>'0' and (s.CodeLevel<>s.Kind"
         " or not exists (select 1 from MS_Code t where t.Kind=s.Kind and t.CodeLevel='0')))"_s},
        {u"job kinds or staff levels without a code to pick beside a staff register"_s,
         u"select count(*) from (select 'B0' as Kind union all select 'B1') k where exists (select 1 from S_Employee)"
         " and not exists (select 1 from MS_Code c where c.Kind=k.Kind and c.CodeLevel<>'0')"_s},
        {u"staff member of a department, job kind, level or post the codes lack"_s,
         u"select count(*) from S_Employee e where (%1 and not exists (select 1 from S_Depart d where d.Name=e.DEP_CODE))"
         " or (%2 and not exists (select 1 from MS_Code c where c.Kind='B0' and c.CodeLevel<>'0' and c.Name=e.Kind_Code))"
         " or (%3 and not exists (select 1 from MS_Code c where c.Kind='B1' and c.CodeLevel<>'0' and c.Name=e.LevelB))"
         " or (%4 and not exists (select 1 from MS_Code c where c.Kind='B4' and c.CodeLevel<>'0' and c.Name=e.POST))"_s
             .arg(given(u"e.DEP_CODE"_s), given(u"e.Kind_Code"_s), given(u"e.LevelB"_s), given(u"e.POST"_s))},
        {u"leaving archive row not under the code it gave up"_s,
         u"select count(*) from EmpLoyee_OutJob_List where EmpCode not like %1"_s.arg(d.concat({u"Source_EmpCode"_s, u"'-%'"_s}))},
        {u"staff member on a salary sheet of a month after leaving"_s,
         u"select count(*) from S_Salary s inner join S_Employee e on e.CODE=s.EMPCODE where e.Leave_Date is not null"
         " and s.year*100+s.month>%1*100+%2"_s.arg(d.yearOf(u"e.Leave_Date"_s), d.monthOf(u"e.Leave_Date"_s))},
        {u"salary output selection of an item its table lacks"_s,
         u"select count(*) from Self_Item i where not exists (select 1 from S_Item s where s.ItemFlag=i.ItemFlag"
         " and s.S_CODE=i.S_CODE and %1<>'')"_s.arg(d.blank(u"s.S_Name"_s))},
        {u"group price template of a missing item, or the leader paying more than the guests"_s,
         u"select count(*) from Group_PriceTemplate_Price p where p.Guide_Price>p.Guest_Price"
         " or not exists (select 1 from Prices i where i.PriceID=p.PriceID)"_s},
        {u"setting that names a missing item, room type or card type"_s,
         u"select (select count(*) from MultiTime_Prices m where not exists (select 1 from Prices p where p.PriceID=m.PriceID)"
         " or not exists (select 1 from Multi_Times t where t.ID=m.Multi_Time_ID))"
         " + (select count(*) from HouseType_Auto a where not exists (select 1 from HouseTypes h where h.HouseType=a.HouseType)"
         " or not exists (select 1 from Prices p where p.PriceID=a.PriceId0)"
         " or not exists (select 1 from Prices p where p.PriceID=a.PriceId1))"
         " + (select count(*) from HouseType_PackSet k where not exists (select 1 from HouseTypes h where h.HouseType=k.HouseType))"
         " + (select count(*) from Card_AC_Template t where t.SetCardType is not null"
         " and not exists (select 1 from CardTypes c where c.CardType=t.SetCardType))"
         " + (select count(*) from Prices_Stay_OverTime s where not exists (select 1 from Prices p where p.PriceID=s.PriceID))"
         " + (select count(*) from Prices_XiuXiFei x where not exists (select 1 from Prices p where p.PriceID=x.PriceID))"_s},
    };
    // One entry for every rule, kept or broken, in list order. The numbers are cases and not
    // always different rows: a package row whose list names two items of another kind joins both
    // and counts twice, and a rule that adds up sub-selects can meet the same record in more than
    // one of them.
    QList<RuleResult> out;
    // Each query is run by itself and only its single number is read; a null would become 0 here,
    // the same as a rule that holds.
    for (const auto &[rule, sql] : rules)
        out.append({rule, db.scalar(sql).toLongLong()});
    // Run apart from the list because its query is made from formulas stored in the database and
    // needs bound values, which the loop above does not pass.
    out.append(salaryFiguresOffTheirFormulas(db));
    return out;
}

}
