/*
 * Keeps each technician's clock total in Emp_ShangZhongShu in step with the count rows that
 * sub-tables leave in Emp_ShangZhongShu_List, then reassigns commission rules from those totals.
 * Counting and undoing both subtract a sub-table's old rows from StatNum before deleting them, and
 * counting then writes fresh rows from EmpGongZi_OrderList and adds them on. AllNum is derived
 * from BaseNum and StatNum after that, and must be current before the rule pass, which reads
 * AllNum alone. The rule pass reads members, rules and totals into memory, decides the moves there
 * and writes them last.
 */
#include "ClockTotals.h"

#include "core/data/Database.h"
#include "core/data/Globals.h"
#include "core/data/Money.h"
#include "core/data/ProgressReport.h"
#include "core/data/ServerTime.h"

#include <QHash>
#include <QMap>

using namespace Qt::StringLiterals;

namespace Commission {

namespace {
// Bounds the placeholders in one update: 1200 technicians moving to one rule go out as 500, 500
// and 200.
constexpr int ClockMoveBatch = 500;

// the counted clocks of the sub-table's clock-count rows taken off their technicians' totals
void takeBack(Database &db, int subTableId)
{
    // The fragment holds one placeholder and is used twice in the statement, so the sub-table's id
    // is bound twice.
    const QString counted = u"from Emp_ShangZhongShu_List L where L.Sub_SourceID=? and L.EmpCode=Emp_ShangZhongShu.EmpCode"_s;
    // The amounts come from the count rows themselves, so this has to run before they are deleted.
    // The exists clause leaves technicians without a row of this sub-table untouched.
    db.exec(u"update Emp_ShangZhongShu set StatNum="_s
                + db.dialect().moneyRound(u"COALESCE(StatNum,0)-(select COALESCE(sum(L.ItemNum),0) "_s + counted + u")"_s)
                + u" where exists (select 1 "_s + counted + u")"_s,
            {subTableId, subTableId});
}

void setAllTotals(Database &db)
{
    db.exec(u"update Emp_ShangZhongShu set AllNum="_s + db.dialect().moneyRound(u"COALESCE(BaseNum,0)+COALESCE(StatNum,0)"_s));
}

// A rule's own row, with the rule it upgrades to and the total needed for that. Both stay QVariant
// because null means no upgrade, which a 0 could not express.
struct ClockRule {
    int id = 0;
    QVariant target;
    QVariant threshold;
};
}

void CountSubTableClocks(int sheetId, int subTableId, ProgressReport *progress)
{
    Database &db = DBConn();
    const QString time = GetServerTime();
    ProgressScope scope(progress);
    scope.begin(3);
    // the write lock is held from the first read, so two stations cannot both take back one count
    Transaction tx;
    db.query(u"select count(*) from "_s + db.dialect().lockedTable(u"Emp_ShangZhongShu_List"_s) + u" where Sub_SourceID=?"_s,
             {subTableId});
    takeBack(db, subTableId);
    db.exec(u"delete from Emp_ShangZhongShu_List where Sub_SourceID=?"_s, {subTableId});
    scope.step();

    // one row per technician: the quantities per item weighed by the first weight row of the item's name
    const Dialect &d = db.dialect();
    // A weight row whose CalNum is null fails the comparison and so weighs 0, unlike a missing
    // row, which weighs 1.
    const QString weight = u"case when W.ID is null then 1 when W.CalNum>0 then W.CalNum else 0 end"_s;
    // Taking the smallest ID keeps the join to one weight row, so duplicate names in the weight
    // table cannot multiply a quantity. Each item is rounded before the sum: 3 of an item weighing
    // 1.5 and 2 of an item without a weight row give 4.5 + 2 = 6.5.
    db.exec(u"insert into Emp_ShangZhongShu_List (Bill_SourceID, Sub_SourceID, EmpCode, ItemNum, UserCode, ModiTime) "
            "select ?, ?, Q.EmpCode, "_s
                + d.moneyRound(u"sum("_s + d.moneyRound(u"Q.ItemNum*"_s + weight) + u")"_s)
                + u", ?, ? from (select EmpCode, PriceName, COALESCE(sum(ChangeItemNum),0) as ItemNum "
                  "from EmpGongZi_OrderList where SourceID=? group by EmpCode, PriceName) Q "
                  "left join Emp_ShangZhongShu_Set W on W.ID = (select min(S.ID) from Emp_ShangZhongShu_Set S "
                  "where S.PriceName=Q.PriceName) group by Q.EmpCode"_s,
            {sheetId, subTableId, g().LoginUserCode, time, subTableId});
    const QString counted = u"from Emp_ShangZhongShu_List L where L.Sub_SourceID=? and L.EmpCode=Emp_ShangZhongShu.EmpCode"_s;
    db.exec(u"update Emp_ShangZhongShu set StatNum="_s
                + d.moneyRound(u"COALESCE(StatNum,0)+(select COALESCE(sum(L.ItemNum),0) "_s + counted + u")"_s)
                + u" where exists (select 1 "_s + counted + u")"_s,
            {subTableId, subTableId});
    // Technicians new to the totals start with this count already in StatNum. This must follow the
    // update above, which would otherwise add the same count a second time.
    db.exec(u"insert into Emp_ShangZhongShu (EmpCode, BaseNum, StatNum) select L.EmpCode, 0, L.ItemNum "
            "from Emp_ShangZhongShu_List L where L.Sub_SourceID=? and not exists "
            "(select 1 from Emp_ShangZhongShu T where T.EmpCode=L.EmpCode)"_s,
            {subTableId});
    scope.step();
    setAllTotals(db);
    ApplyRuleUpgrades(nullptr);
    scope.step();
    tx.commit();
}

void UndoSubTableClocks(int subTableId, ProgressReport *progress)
{
    Database &db = DBConn();
    ProgressScope scope(progress);
    Transaction tx;
    const int rows = db.query(u"select count(*) from "_s + db.dialect().lockedTable(u"Emp_ShangZhongShu_List"_s)
                                  + u" where Sub_SourceID=?"_s,
                              {subTableId})
                         .valueAt(0, 0)
                         .toInt();
    // Without count rows there is nothing to subtract, but the rule pass below still runs.
    if (rows > 0) {
        scope.begin(2);
        takeBack(db, subTableId);
        db.exec(u"delete from Emp_ShangZhongShu_List where Sub_SourceID=?"_s, {subTableId});
        setAllTotals(db);
        scope.step();
    }
    ApplyRuleUpgrades(nullptr);
    scope.step();
    tx.commit();
}

void ApplyRuleUpgrades(ProgressReport *progress)
{
    Database &db = DBConn();
    ProgressScope scope(progress);
    QHash<QString, int> memberRule;   // the first member row of each technician
    // Ordering by ID makes the lowest ID the one that decides when a technician has several rows.
    for (Recordset m = db.query(db.dialect().blanks(u"select EmpCode, SourceID from EmpGongZi_PriceTC "
                                                    "where COALESCE(EmpCode,'')<>'' order by EmpCode, ID"_s));
         !m.eof(); m.moveNext())
        if (!memberRule.contains(m.text(u"EmpCode"_s)))
            memberRule.insert(m.text(u"EmpCode"_s), m.value(u"SourceID"_s).isNull() ? 0 : m.value(u"SourceID"_s).toInt());
    QList<ClockRule> headers;
    QHash<int, qsizetype> headerAt;
    // The ID order also settles which rule the downward walk finds first.
    for (Recordset h = db.query(u"select ID, AutoUp_TargetID, AutoUp_Num from EmpGongZi_PriceTC where SourceID is null "
                                "order by ID"_s);
         !h.eof(); h.moveNext()) {
        ClockRule r{h.value(u"ID"_s).toInt(), h.value(u"AutoUp_TargetID"_s), h.value(u"AutoUp_Num"_s)};
        headerAt.insert(r.id, headers.size());
        headers.append(r);
    }
    Recordset totals = db.query(u"select EmpCode, AllNum from Emp_ShangZhongShu"_s);
    const int n = totals.recordCount();
    if (n > 0)
        scope.begin(n);
    QMap<int, QVariantList> moves;   // target rule -> technicians
    for (int i = 0; i < n; ++i) {
        scope.step();
        const QString emp = totals.valueAt(i, 0).toString();
        const auto member = memberRule.constFind(emp);
        if (member == memberRule.constEnd() || !headerAt.contains(*member))
            continue;
        const Money all = Money::fromVariant(totals.valueAt(i, 1));
        const int start = *member;
        int target = 0;
        // the walks end after as many steps as there are rules, also on a cycle
        const ClockRule *cur = &headers[headerAt.value(start)];
        // Each threshold belongs to the rule being left. With rule 1 leading to 2 at 100 and 2 to
        // 3 at 200, a total of 150 moves a technician from 1 to 2 and stops there, while 200
        // reaches 3.
        for (qsizetype steps = 0; steps < headers.size(); ++steps) {
            if (cur->target.isNull() || cur->threshold.isNull())
                break;
            const int next = cur->target.toInt();
            if (next == start || next == cur->id || all < Money::fromVariant(cur->threshold))
                break;
            target = next;
            const auto at = headerAt.constFind(next);
            if (at == headerAt.constEnd())
                break;
            cur = &headers[*at];
        }
        // Tried only when no upgrade applied. With the same rules, a technician in 3 with 150
        // drops to 2, since 150 is below 200, and stays there, since it is not below 100.
        if (target == 0) {
            int current = start;
            for (qsizetype steps = 0; steps < headers.size(); ++steps) {
                const ClockRule *below = nullptr;
                for (const ClockRule &h : headers)
                    if (!h.target.isNull() && h.target.toInt() == current) {
                        below = &h;
                        break;
                    }
                if (!below || below->threshold.isNull() || below->id == start || below->target.toInt() == below->id
                    || !(all < Money::fromVariant(below->threshold)))
                    break;
                target = below->id;
                current = below->id;
            }
        }
        // Moves are only collected here, so each decision rests on the state read at the start.
        if (target >= 1 && target != start)
            moves[target].append(emp);
    }
    for (auto it = moves.cbegin(); it != moves.cend(); ++it)
        for (qsizetype at = 0; at < it.value().size(); at += ClockMoveBatch) {
            const QVariantList batch = it.value().mid(at, ClockMoveBatch);
            QVariantList params{it.key()};
            params += batch;
            // The target is bound first, then the codes. Every row carrying a technician's code is
            // moved, not just the one that decided.
            db.exec(u"update EmpGongZi_PriceTC set SourceID=? where EmpCode in ("_s
                        + QStringList(batch.size(), u"?"_s).join(u',') + u")"_s,
                    params);
        }
}
}
