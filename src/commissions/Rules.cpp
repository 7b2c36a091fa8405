/*
 * Works on the rules in EmpGongZi_PriceTC, where a row with a null SourceID is a rule header and
 * the other rows name their header's ID there. Headers link to one another through
 * AutoUp_TargetID, and readTargets returns those links as the map checkTarget expects. The
 * repeat-clock switch is kept in the settings instead, apart from the table.
 */
#include "Rules.h"

#include "core/data/Database.h"
#include "core/data/Settings.h"
#include "core/data/TextUtil.h"

using namespace Qt::StringLiterals;

namespace Rules {

TargetCheck checkTarget(int ruleId, int targetId, const QHash<int, int> &targets)
{
    // A target id absent from the map, such as 0 for no upgrade, is refused here along with the
    // rule itself.
    if (targetId == ruleId || !targets.contains(targetId))
        return TargetCheck::RefuseSilently;
    int at = targetId;
    // The bound ends the walk when the chain loops among other rules. With targets 2->3, 3->1 and
    // 1->0, checking rule 1 against target 2 goes 2, 3, 1 and reports a cycle.
    for (qsizetype visited = 0; visited <= targets.size(); ++visited) {
        if (at == ruleId)
            return TargetCheck::Cycle;
        const int next = targets.value(at);
        if (next == 0 || !targets.contains(next))
            return TargetCheck::Accept;
        at = next;
    }
    return TargetCheck::Accept;   // a cycle that does not pass this rule, written by other means
}

QHash<int, int> readTargets()
{
    QHash<int, int> out;
    for (Recordset r = DBConn().query(u"select ID, AutoUp_TargetID from EmpGongZi_PriceTC where SourceID is null"_s);
         !r.eof(); r.moveNext())
        out.insert(r.value(u"ID"_s).toInt(), r.value(u"AutoUp_TargetID"_s).toInt());
    return out;
}

bool isSomeTarget(int ruleId)
{
    return !DBConn()
                .query(u"select ID from EmpGongZi_PriceTC where SourceID is null and AutoUp_TargetID=?"_s, {ruleId})
                .eof();
}

void deleteRule(int ruleId)
{
    Transaction tx;
    DBConn().exec(u"delete from EmpGongZi_PriceTC where SourceID=?"_s, {ruleId});
    DBConn().exec(u"delete from EmpGongZi_PriceTC where ID=?"_s, {ruleId});
    tx.commit();
}

int seedItemRates(int ruleId)
{
    Transaction tx;
    // The not-exists test leaves rates already stored untouched, so a second run adds just the
    // items still lacking. The first two rates both start from EmpSumPrice, and null prices become
    // 0.
    const int n = DBConn().exec(
        u"insert into EmpGongZi_PriceTC (SourceID, PriceID, PaiZhongTC, DianZhongTC, CardPrice_EmpTC, GroupPrice_EmpTC, "
        "FeePrice_EmpTC, Card_PriceMoneyTC, Card_FreePriceMoneyTC) "
        "select ?, p.PriceID, COALESCE(p.EmpSumPrice,0), COALESCE(p.EmpSumPrice,0), COALESCE(p.CardPrice_Emp,0), "
        "COALESCE(p.GroupPrice_Emp,0), COALESCE(p.FeePrice_Emp,0), 0, 0 from Prices p "
        "where COALESCE(p.TcEnable,0)<>0 and not exists (select 1 from EmpGongZi_PriceTC r "
        "where r.SourceID=? and r.PriceID=p.PriceID) order by p.PriceID"_s,
        {ruleId, ruleId});
    tx.commit();
    return n;
}

bool repeatClocksAsRequested()
{
    const QString v = GetSysSetup(u"统计提成"_s, u"技师超出一个钟部分计作点钟"_s, u"0"_s, QString()).toString();
    return TextUtil::leadingNumber(v) >= 1;
}

void setRepeatClocksAsRequested(bool on)
{
    SaveSysSetup(u"统计提成"_s, u"技师超出一个钟部分计作点钟"_s, on ? u"1"_s : u"0"_s);
}

const RateKind *rateKinds()
{
    // The order is a contract: ItemRate in Rating.h keeps its rates and ladders by these
    // positions.
    static const RateKind kinds[8] = {
        {"排钟提成", "PaiZhongTC", "PaiZhongTC_List"},
        {"点钟提成", "DianZhongTC", "DianZhongTC_List"},
        {"CALL钟提成", "CallZhongTC", "CallZhongTC_List"},
        {"会员价提成", "CardPrice_EmpTC", "CardPrice_EmpTC_List"},
        {"团体价提成", "GroupPrice_EmpTC", "GroupPrice_EmpTC_List"},
        {"套票价提成", "FeePrice_EmpTC", "FeePrice_EmpTC_List"},
        {"贵宾卡项目付款提成", "Card_PriceMoneyTC", "Card_PriceMoneyTC_List"},
        {"贵宾卡项目赠送提成", "Card_FreePriceMoneyTC", "Card_FreePriceMoneyTC_List"},
    };
    return kinds;
}
}
