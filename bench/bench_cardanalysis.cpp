// Times the card analyses over the busy demo month: the recent-use run and the opening / closing
// balance run (each staging one row per issued card), each beside the best single grouped query for
// its figures.
#include "BenchData.h"
#include "BenchResult.h"
#include "cardanalysis/CardAnalysisRuns.h"
#include "cardanalysis/ErrorUseRules.h"

#include "core/data/Database.h"
#include "core/data/Globals.h"
#include "core/data/Staging.h"
#include "core/ui/Messages.h"

#include <QApplication>
#include <algorithm>
#include <cstdio>
#include <functional>
#include <string>

using namespace Qt::StringLiterals;

namespace {
// Both ends belong to the month, as the queries compare with >= and <=: it starts at eight on the
// first and stops one second before eight on the first of April.
const QString kFrom = u"2025-03-01 08:00:00"_s;
const QString kTo = u"2025-04-01 07:59:59"_s;

// Walks every row of the query, so that its time includes fetching the rows and not just starting
// the statement. The sum is over column 1, where a null counts as 0.
qint64 readAll(const QString &sql, const QVariantList &params)
{
    Recordset r = DBConn().query(sql, params);
    qint64 sum = 0;
    for (r.moveFirst(); !r.eof(); r.moveNext())
        sum += r.value(1).toLongLong();
    // The row count is added so that rows with nothing to sum still show: three rows of zeros give
    // 3, no rows give 0.
    return sum + r.recordCount();
}

// A run that stages a row a card, in turn with: the grouped query of its figures read and as many rows
// staged (the line `name`); the floor, the grouped query read into plain structs and the rows the run
// staged inserted bare (`name`_floor); the same grouped query staging its rows in one statement, the
// write of the rows being most of the run (`name`_vs_staged_query)
void stagedRun(const char *name, const char *what, const std::function<int()> &run, const QString &bareSql,
               const QVariantList &params, const QStringList &columns)
{
    int staged = run();   // untimed: the rows it stages are what its references stage and the floor inserts
    // Overwritten at each turn, so the line prints the checksum of one reading, not a total over
    // the turns.
    qint64 check = 0;
    // The positions in this list are the numbers given to best() and ratio() below: 0 the run, 1
    // the grouped query and its rows, 2 and 3 the two halves of the floor, 4 the staging query. An
    // entry put in or moved changes them all.
    const BenchData::InTurn t({
        {[&] { staged = run(); }},
        {[&] {
            check = readAll(bareSql, params);
            BenchData::insertAsMany(staged);
        }},
        BenchData::Floor::reading(bareSql, params),
        BenchData::Floor::inserting(u"RptAllSum"_s, u"UserCode='bench'"_s),
        {[&] {
            // The clear and the insert share one transaction, and the clear comes first so that a
            // repeat does not pile its rows on those of the turn before.
            Transaction tx;
            Staging(u"RptAllSum"_s).clear();
            Staging(u"RptAllSum"_s).insertFrom(columns, bareSql, params);
            tx.commit();
        }},
    });
    const double seconds = t.best(0);
    std::printf("%s: %d rows, %.3f s beside the grouped query and as many rows staged %.3f s (checksum %lld)\n", what,
                staged, seconds, t.best(1), check);
    benchResult(name, seconds, t.ratio({0}, {1}));
    // Reading and inserting are timed as separate entries, so the floor is the sum of their bests.
    std::printf("  floor %.3f s\n", t.best(2) + t.best(3));
    // The joined name is a temporary that lives until the call returns, which is long enough for
    // the pointer passed.
    benchResult((std::string(name) + "_floor").c_str(), seconds, t.ratio({0}, {2, 3}));
    std::printf("%s: the grouped query staging its rows %.3f s\n", what, t.best(4));
    benchResult((std::string(name) + "_vs_staged_query").c_str(), seconds, t.ratio({0}, {4}));
}

void useTimes()
{
    CardAnalysis::UseTimesParams p;
    p.start = kFrom;
    p.end = kTo;
    // Each ledger is grouped by card before it is joined. Joined line by line, a card with 3
    // top-ups and 4 uses would give 12 rows and count each too often. The left joins keep cards
    // without movements, their figures null. Only t and u are bound to the period; lt and lu take
    // the last time over the whole ledger.
    const QString bareSql =
        u"Select Cards.CardNo As a,t.N As b,t.S As c,u.N As d,u.S As e,lt.M As f,lu.M As h From Cards"
        " Left Join (Select CardNo,Count(*) As N,Sum(Item_Money) As S From Card_ACList Where ModiTime>=? And ModiTime<=?"
        "  And OptType='充值' And Cancel_Time Is Null Group By CardNo) t On t.CardNo=Cards.CardNo"
        " Left Join (Select CardNo,Count(*) As N,Sum(COALESCE(Use_CardMoney,0)+COALESCE(Use_GiftMoney,0)) As S From Card_UseList"
        "  Where RecvTime>=? And RecvTime<=? And (BillID>0 Or BillCode Like '%消费%') Group By CardNo) u On u.CardNo=Cards.CardNo"
        " Left Join (Select CardNo,Max(ModiTime) As M From Card_ACList Where OptType='充值' And Cancel_Time Is Null Group By CardNo) lt"
        "  On lt.CardNo=Cards.CardNo"
        " Left Join (Select CardNo,Max(RecvTime) As M From Card_UseList Where (BillID>0 Or BillCode Like '%消费%') Group By CardNo) lu"
        "  On lu.CardNo=Cards.CardNo"
        " Where Cards.ReplDay<>'' Order By Cards.CardNo"_s;
    // The first pair of times goes to t and the second to u, by position. The seven columns named
    // take the seven selected, in the same order.
    stagedRun("cardanalysis_usetimes", "recent use", [&p] { return CardAnalysis::runUseTimes(p).staged; }, bareSql,
              {kFrom, kTo, kFrom, kTo}, {u"BillCode"_s, u"M1"_s, u"M2"_s, u"M11"_s, u"M12"_s, u"PriceID"_s, u"PriceName"_s});
}

void balances()
{
    CardAnalysis::BalanceParams p;
    p.start = kFrom;
    p.end = kTo;
    // One pass over the ledger gives opening and period figures: a gain of 100 on 20 February and
    // a use of 30 on 5 March give A=100, D=0, E=30. The differences need COALESCE, since 100 less
    // null is null and Sum would drop the line; the plain sums skip nulls without harm.
    const QString bareSql =
        u"Select Cards.CardNo As K,l.A,l.B,l.C,l.D,l.E,l.F,l.G,l.H,l.I From Cards Left Join ("
        "Select CardNo,"
        " Sum(Case When RecvTime<? Then COALESCE(Gain_Money,0)-COALESCE(Use_CardMoney,0) Else 0 End) As A,"
        " Sum(Case When RecvTime<? Then COALESCE(Gain_GiftMoney,0)-COALESCE(Use_GiftMoney,0) Else 0 End) As B,"
        " Sum(Case When RecvTime<? Then COALESCE(Gain_JiFen,0)-COALESCE(Use_JiFen,0) Else 0 End) As C,"
        " Sum(Case When RecvTime>=? And RecvTime<=? Then Gain_Money Else 0 End) As D,"
        " Sum(Case When RecvTime>=? And RecvTime<=? Then Use_CardMoney Else 0 End) As E,"
        " Sum(Case When RecvTime>=? And RecvTime<=? Then Gain_GiftMoney Else 0 End) As F,"
        " Sum(Case When RecvTime>=? And RecvTime<=? Then Use_GiftMoney Else 0 End) As G,"
        " Sum(Case When RecvTime>=? And RecvTime<=? Then Gain_JiFen Else 0 End) As H,"
        " Sum(Case When RecvTime>=? And RecvTime<=? Then Use_JiFen Else 0 End) As I"
        " From Card_UseList Where RecvTime<=? Group By CardNo) l On l.CardNo=Cards.CardNo Where Cards.ReplDay<>''"_s;
    // Bound in the order of the question marks: three starts for A to C, six pairs for D to I,
    // then the end for the Where, 16 in all.
    QVariantList params{kFrom, kFrom, kFrom};
    for (int i = 0; i < 6; ++i)
        params << kFrom << kTo;
    params << kTo;
    stagedRun("cardanalysis_balances", "balances", [&p] { return CardAnalysis::runBalances(p).staged; }, bareSql, params,
              {u"PriceID"_s, u"M1"_s, u"M2"_s, u"M3"_s, u"M4"_s, u"M5"_s, u"M6"_s, u"M7"_s, u"M8"_s, u"M9"_s});
}

// the four abnormal-use rules (rule 1 over the whole ledger) beside one grouped query per rule
void errorUse()
{
    ErrorUseRules::Params p;
    p.start = kFrom;
    p.end = kTo;
    int staged = 0;
    // The first query has no placeholders and must stay first; each of the others takes the start
    // and the end. In the last, Distinct keeps the count right where a bill has several orders and
    // several ledger lines, which the join multiplies.
    const QStringList bare{
        u"Select CardNo,Sum(COALESCE(Gain_Money,0)-COALESCE(Use_CardMoney,0)),Sum(COALESCE(Gain_GiftMoney,0)-COALESCE(Use_GiftMoney,0)),"
        "Sum(COALESCE(Gain_JiFen,0)-COALESCE(Use_JiFen,0)) From Card_UseList Group By CardNo"_s,
        u"Select CardNo,Count(*),Min(RecvTime) From Card_UseList Where BillID>0 And RecvTime>=? And RecvTime<=? Group By CardNo"_s,
        u"Select CardNo,Count(Distinct RecvUser),Count(Distinct BillID) From Card_UseList Where RecvTime>=? And RecvTime<=? Group By CardNo"_s,
        u"Select Card_UseList.CardNo,Count(Distinct Orders.EmpCode) From Orders Inner Join Card_UseList On Orders.BillID=Card_UseList.BillID"
        " Where Orders.RecvTime>=? And Orders.RecvTime<=? And Orders.EmpCode<>'' Group By Card_UseList.CardNo"_s};
    qint64 check = 0;
    const BenchData::InTurn t({{[&] { staged = ErrorUseRules::run(p).staged; }}, {[&] {
        // Index 0 gets an empty parameter list. check keeps only the last query's sum.
        for (int i = 0; i < bare.size(); ++i)
            check = readAll(bare.at(i), i ? QVariantList{kFrom, kTo} : QVariantList{});
    }}});
    const double run = t.best(0), ref = t.best(1);
    std::printf("abnormal use: %d rows, %.3f s beside the grouped queries %.3f s (checksum %lld)\n", staged, run, ref, check);
    benchResult("cardanalysis_erroruse", run, t.ratio({0}, {1}));
}
}

int main(int argc, char **argv)
{
    // Set before the QApplication is made, since that is when Qt picks its platform; a value
    // already set is kept.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    Messages::setScripted(true);
    Database &db = DBConn();
    db.openSqlite(BenchData::busyMonth());
    // The same code is written in the floor's row filter and in the delete below, so the three
    // must change together.
    g().LoginUserCode = u"bench"_s;
    useTimes();
    balances();
    errorUse();
    // The month's database is kept between runs, so the staged rows are taken out again.
    db.exec(u"Delete From RptAllSum Where UserCode='bench'"_s);
    // Read while the database is still open. It alone decides the exit code; a slow time does not
    // fail the run.
    const bool plans = BenchData::planCheck();
    db.close();
    return plans ? 0 : 1;
}
