// Times the sheet window over a sheet of 30 sub-tables holding 150,000 commission rows: the first
// node click (load, filter, sums), a later click and the filter button, beside the bare load of the
// same rows into a recordset. Then the commission run of the busy demo month (by opening time with
// the repeat-clock option off and on, and by checkout time), each beside the bare loop that reads
// the same selection and inserts as many rows with one prepared insert in one transaction. Then the
// clock-total count and its undo of the month sub-table's computed rows, each beside the one grouped
// query of the count's quantities per technician and item. Then the commission summary of the month
// sub-table and of its sheet, and the item print's staging over every technician, each beside the
// one grouped query of the same figures. Each is measured in turn with its reference from the same
// start (BenchData::InTurn). The plan check of every statement sent to the busy
// month runs before it is closed: a full scan of a busy table fails the benchmark.
//
//   bench_commissions [--drop-index NAME]    the month's copy without that index (the check must fail)
#include "BenchData.h"
#include "BenchResult.h"
#include "commissions/ClockTotals.h"
#include "commissions/CommissionRun.h"
#include "commissions/CommissionSummary.h"
#include "commissions/Rules.h"
#include "commissions/CommissionsWindows.h"
#include "commissions/frmEmpGongZi_List.h"

#include "core/data/Database.h"
#include "core/data/Globals.h"
#include "core/ui/Messages.h"
#include "support/TestDb.h"

#include <QApplication>
#include <QFile>
#include <QTemporaryDir>
#include <QComboBox>
#include <QPushButton>
#include <QTreeWidget>
#include <cstdio>
#include <functional>
#include <string>

using namespace Qt::StringLiterals;

namespace {
constexpr int SubTables = 30;
QString g_dropIndex;   // an index the month's copy goes without
constexpr int Rows = 150000;

int fill()
{
    Database &db = DBConn();
    Transaction tx;
    db.exec(u"insert into TimeKind (TimeType, TimeName) values (1,'排钟'),(2,'点钟'),(3,'自点'),(4,'CALL钟')"_s);
    for (int e = 1; e <= 150; ++e)
        db.exec(u"insert into Employee (EmpCode, EmpName) values (?, ?)"_s,
                {u"%1"_s.arg(e, 3, 10, QLatin1Char('0')), u"技师%1"_s.arg(e)});
    const int sheet = int(db.insertIdentity(u"insert into EmpGongZi_Bills (ItemName, ItemType) values ('五月', 0)"_s));
    QList<int> subs;
    const QDateTime day0(QDate(2024, 5, 1), QTime(8, 0));
    for (int s = 0; s < SubTables; ++s)
        subs << int(db.insertIdentity(u"insert into EmpGongZi_Bills (SourceID, ItemName, WorkStartTime, WorkEndTime) "
                                      "values (?, ?, ?, ?)"_s,
                                      {sheet, u"S%1"_s.arg(s + 1, 2, 10, QLatin1Char('0')), day0.addDays(s),
                                       day0.addDays(s + 1).addSecs(-1)}));
    const char *kinds[] = {"", "会员价", "团体价", "套票价"};
    for (int i = 0; i < Rows; ++i) {
        const double num = 1 + i % 3;
        const double price = 20 + i % 5 * 5;
        db.exec(u"insert into EmpGongZi_OrderList (SourceID, BillCode, EmpCode, EmpName, PriceName, WorkSele, "
                "RecvPrice_Type, ItemNum, ChangeItemNum, EmpSumPrice, EmpSumMoney, WorkStartTime, WorkEndTime, "
                "UserCode, ModiTime) values (?,?,?,?,?,?,?,?,?,?,?,?,?,'001',?)"_s,
                {subs.at(i % SubTables), QString::number(100000 + i / 3), u"%1"_s.arg(i % 150 + 1, 3, 10, QLatin1Char('0')),
                 u"技师"_s, u"项目%1"_s.arg(i % 40), i % 4 + 1, QString::fromUtf8(kinds[i % 4]), num, num, price,
                 num * price, day0, day0.addSecs(3600), day0});
    }
    tx.commit();
    return sheet;
}

// the line printed; answers whether it is within its target and the time under two seconds
bool line(const char *name, double seconds, double ratio)
{
    return benchResult(name, seconds, ratio) && seconds < 2;
}

bool monthRuns()
{
    QTemporaryDir dir;
    const QString path = dir.filePath(u"month.db"_s);
    QFile::copy(BenchData::busyMonth(), path);
    Database &db = DBConn();
    db.close();
    db.openSqlite(path);
    if (!g_dropIndex.isEmpty()) {
        Database::EmbeddedOnly own;
        db.exec(u"DROP INDEX "_s + g_dropIndex);
        std::printf("the month's copy without the index %s\n", qPrintable(g_dropIndex));
    }
    int sub = 0;
    {
        Transaction tx;
        const int c = int(db.insertIdentity(u"insert into EmpGongZi_PriceTC (ItemName) values ('C')"_s));
        const int b = int(db.insertIdentity(u"insert into EmpGongZi_PriceTC (ItemName, AutoUp_TargetID, AutoUp_Num) "
                                            "values ('B', ?, 200)"_s, {c}));
        const int a = int(db.insertIdentity(u"insert into EmpGongZi_PriceTC (ItemName, AutoUp_TargetID, AutoUp_Num) "
                                            "values ('A', ?, 100)"_s, {b}));
        db.exec(u"insert into EmpGongZi_PriceTC (SourceID, EmpCode) select ?, EmpCode from Employee"_s, {a});
        tx.commit();
        for (int r : {a, b, c})
            Rules::seedItemRates(r);
        const int sheet = int(db.insertIdentity(u"insert into EmpGongZi_Bills (ItemName, ItemType) values ('月', 0)"_s));
        const QVariant from = db.scalar(u"select min(ModiTime) from Center_Orders"_s);
        const QVariant to = db.scalar(u"select max(ModiTime) from Center_Orders"_s);
        const QVariant from2 = db.scalar(u"select min(RecvTime) from Orders"_s);
        const QVariant to2 = db.scalar(u"select max(RecvTime) from Orders"_s);
        sub = int(db.insertIdentity(u"insert into EmpGongZi_Bills (SourceID, ItemName, WorkStartTime, WorkEndTime) "
                                    "values (?, 'M', ?, ?)"_s,
                                    {sheet, std::min(from.toDateTime(), from2.toDateTime()),
                                     std::max(to.toDateTime(), to2.toDateTime())}));
    }
    const QVariantList period{db.scalar(u"select WorkStartTime from EmpGongZi_Bills where ID=?"_s, {sub}),
                              db.scalar(u"select WorkEndTime from EmpGongZi_Bills where ID=?"_s, {sub})};
    bool ok = true;
    struct Case {
        const char *name;
        int kind;
        bool option;
    };
    for (const Case &k : {Case{"commissions_run_opening", 0, false}, Case{"commissions_run_opening_repeat", 0, true},
                          Case{"commissions_run_checkout", 1, false}}) {
        Rules::setRepeatClocksAsRequested(k.option);
        // each run starts from the rows the case found (those of the run before it), put back untimed
        {
            Database::EmbeddedOnly own;
            db.exec(u"drop table if exists bench_start"_s);
            db.exec(u"create table bench_start as select * from EmpGongZi_OrderList where SourceID=?"_s, {sub});
        }
        auto putBack = [&] {
            Database::EmbeddedOnly own;
            Transaction tx;
            db.exec(u"delete from EmpGongZi_OrderList where SourceID=?"_s, {sub});
            db.exec(u"insert into EmpGongZi_OrderList select * from bench_start"_s);
            tx.commit();
        };
        const auto run = [&] {
            Commission::RunContext ctx;
            ctx.iniFile = dir.filePath(u"sys.ini"_s);
            Commission::RunCommission(sub, k.kind, nullptr, ctx);
        };
        run();   // the rows it writes are what the references write
        const int written = db.scalar(u"select count(*) from EmpGongZi_OrderList where SourceID=?"_s, {sub}).toInt();
        // in turn: the run from the rows the case found, put back untimed; the reference: the same selection
        // read, as many rows inserted with one prepared statement; the floor: the same selection read into
        // plain structs, the rows written inserted bare
        const BenchData::InTurn t(
            {{run, putBack, true},
             {[&] {
                  Transaction tx;
                  Recordset sel = db.query(db.dialect().blanks(Commission::selection(k.kind, k.option)), period);
                  PreparedStatement ins(db, u"insert into EmpGongZi_OrderList (SourceID, BillCode, EmpCode, EmpName, PriceName, "
                                            "ItemNum, ChangeItemNum, EmpSumPrice, EmpSumMoney, WorkSele, RecvPrice_Type, "
                                            "WorkStartTime, WorkEndTime, UserCode, ModiTime) values (?,?,?,?,?,?,?,?,?,?,?,?,?,?,?)"_s);
                  const int n = sel.recordCount();
                  const int cName = sel.fieldIndex(u"PriceName"_s);
                  for (int i = 0; i < written; ++i) {
                      const int r = n ? i % n : 0;
                      ins.run({-1, sel.valueAt(r, 1), sel.valueAt(r, 2), u"x"_s, sel.valueAt(r, cName), 1, 1, 30, 30,
                               sel.valueAt(r, 4), QString(), sel.valueAt(r, 7), sel.valueAt(r, 8), u"001"_s,
                               u"2024-05-01 00:00:00"_s});
                  }
                  tx.commit();
              },
              [&] { db.exec(u"delete from EmpGongZi_OrderList where SourceID=-1"_s); }},
             BenchData::Floor::reading(db.dialect().blanks(Commission::selection(k.kind, k.option)), period),
             BenchData::Floor::inserting(u"EmpGongZi_OrderList"_s, u"SourceID=?"_s, {sub})});
        db.exec(u"delete from EmpGongZi_OrderList where SourceID=-1"_s);
        const double runMs = t.best(0) * 1000, bareMs = t.best(1) * 1000, readMs = t.best(2) * 1000,
                     insertMs = t.best(3) * 1000;
        std::printf("%s: run %.0f ms (%d rows written), bare loop %.0f ms, floor %.0f ms (read %.0f, insert %.0f)\n",
                    k.name, runMs, written, bareMs, readMs + insertMs, readMs, insertMs);
        ok = line(k.name, runMs / 1000, t.ratio({0}, {1})) && ok;
        ok = line((std::string(k.name) + "_floor").c_str(), runMs / 1000, t.ratio({0}, {2, 3})) && ok;
    }
    // the clock totals of the month's computed rows (those of the last run)
    {
        const int sheet = db.scalar(u"select SourceID from EmpGongZi_Bills where ID=?"_s, {sub}).toInt();
        int groups = 0;
        // in turn: a count, a count undone (untimed) before it; an undo, a count made (untimed) before it,
        // once a round (the undo takes a few milliseconds beside a count of half a second); the grouped query
        const BenchData::InTurn t({{[&] { Commission::CountSubTableClocks(sheet, sub, nullptr); },
                                    [&] { Commission::UndoSubTableClocks(sub, nullptr); }},
                                   {[&] { Commission::UndoSubTableClocks(sub, nullptr); },
                                    [&] { Commission::CountSubTableClocks(sheet, sub, nullptr); },
                                    true},
                                   {[&] {
                                       groups = db.query(u"select sum(ChangeItemNum) as ItemNum, EmpCode, PriceName from "
                                                         "EmpGongZi_OrderList where SourceID=? group by EmpCode, PriceName "
                                                         "order by EmpCode"_s,
                                                         {sub})
                                                    .recordCount();
                                   }}});
        Commission::CountSubTableClocks(sheet, sub, nullptr);
        const int counted = db.scalar(u"select count(*) from Emp_ShangZhongShu_List where Sub_SourceID=?"_s, {sub}).toInt();
        const double countMs = t.best(0) * 1000, undoMs = t.best(1) * 1000, refMs = t.best(2) * 1000;
        std::printf("clock totals: count %.0f ms (%d technicians), undo %.1f ms, grouped query %.1f ms (%d groups)\n",
                    countMs, counted, undoMs, refMs, groups);
        ok = line("commissions_clock_count", countMs / 1000, t.ratio({0}, {2})) && ok;
        ok = line("commissions_clock_undo", undoMs / 1000, t.ratio({1}, {2})) && ok;
    }
    // the commission summary of the month sub-table, of its sheet, and the item print's staging
    {
        const int sheet = db.scalar(u"select SourceID from EmpGongZi_Bills where ID=?"_s, {sub}).toInt();
        struct Timed {
            const char *name;
            std::function<void()> run;
            QString reference;
            QVariantList params;
        };
        Commission::SummaryPrintScope scope;
        scope.sheetId = sheet;
        scope.subTableId = sub;
        const Timed cases[] = {
            {"commissions_summary_subtable", [&] { Commission::BuildCommissionSummary(sheet, sub, nullptr); },
             u"select EmpCode, EmpName, PriceName, EmpSumPrice, sum(ChangeItemNum), sum(EmpSumMoney) "
             "from EmpGongZi_OrderList where SourceID=? group by EmpCode, EmpName, PriceName, EmpSumPrice"_s,
             {sub}},
            {"commissions_summary_sheet", [&] { Commission::BuildCommissionSummary(sheet, 0, nullptr); },
             u"select EmpCode, EmpName, ItemName, ItemPrice, sum(ItemNum), sum(ItemMoney) from EmpGongZi_Sum "
             "where Bill_SourceID=? and Sub_SourceID is not null group by EmpCode, EmpName, ItemName, ItemPrice"_s,
             {sheet}},
            {"commissions_summary_print_items",
             [&] { Commission::StageSummaryPrint(Commission::SummaryPrint::Items, scope, nullptr); },
             u"select sum(ItemMoney), sum(ItemNum), EmpCode, EmpName, ItemName, ItemPrice from EmpGongZi_Sum "
             "where Bill_SourceID=? and Sub_SourceID=? group by EmpCode, EmpName, ItemName, ItemPrice "
             "order by EmpCode, EmpName"_s,
             {sheet, sub}},
        };
        for (const Timed &c : cases) {
            // each stages a row a group: the grouped query and as many rows staged, in turn
            int groups = 0;
            const auto [run, ref, ratio] = BenchData::beside({c.run}, {[&] {
                groups = db.query(c.reference, c.params).recordCount();
                BenchData::insertAsMany(groups);
            }});
            std::printf("%s: %.0f ms, grouped query and as many rows staged %.0f ms (%d groups)\n", c.name, run * 1000,
                        ref * 1000, groups);
            ok = line(c.name, run, ratio) && ok;
        }
    }
    // the runs' and summaries' statements explained while the month is open
    ok = BenchData::planCheck() && ok;
    db.close();
    return ok;
}
}

int main(int argc, char **argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    if (const qsizetype at = app.arguments().indexOf(u"--drop-index"_s); at > 0 && at + 1 < app.arguments().size())
        g_dropIndex = app.arguments().at(at + 1);
    if (!g_dropIndex.isEmpty() && !Database::isPlainIdentifier(g_dropIndex)) {
        std::fprintf(stderr, "bench_commissions: not an index name: %s\n", qPrintable(g_dropIndex));
        return 2;
    }
    Messages::setScripted(true);
    registerCommissionsWindows();
    TestDb db;
    g().LoginUserCode = u"001"_s;
    g().FormParam = fill();
    g().FormParam2 = u"五月"_s;

    // in turn: the first click of a window just opened (opened untimed for each sample); a later click;
    // the filter; and the reference: the window's own row query into a recordset
    frmEmpGongZi_List *w = nullptr;
    int later = 0, firstRows = 0, filterRows = 0, bareRows = 0;
    const BenchData::InTurn t(
        {{[&] {
              w->nodeClick(w->tree()->topLevelItem(5));
              QApplication::processEvents();
              firstRows = w->grid()->rowCount();
          },
          [&] {
              delete w;
              w = new frmEmpGongZi_List;
              w->resize(1200, 700);
              w->show();
              QApplication::processEvents();
          },
          true},
         {[&] {
             w->nodeClick(w->tree()->topLevelItem(17 + later++ % 2));
             QApplication::processEvents();
         }},
         {[&] {
              w->filterButton()->click();
              QApplication::processEvents();
              filterRows = w->grid()->rowCount();
          },
          [&] {
              w->nodeClick(w->tree()->topLevelItem(17));
              w->filterBox(0)->setEditText(u"047"_s);
              w->filterBox(2)->setCurrentIndex(3);
          }},
         {[&] {
             bareRows = DBConn()
                            .query(u"select EmpGongZi_OrderList.* from EmpGongZi_Bills inner join EmpGongZi_OrderList "
                                   "on EmpGongZi_Bills.ID = EmpGongZi_OrderList.SourceID where EmpGongZi_Bills.SourceID=?"_s,
                                   {g().FormParam})
                            .recordCount();
         }}});
    delete w;
    const double firstMs = t.best(0) * 1000, laterMs = t.best(1) * 1000, filterMs = t.best(2) * 1000, refMs = t.best(3) * 1000;
    std::printf("%d rows in %d sub-tables: first click %.0f ms (%d rows), later click %.1f ms, filter %.1f ms (%d rows)\n",
                Rows, SubTables, firstMs, firstRows, laterMs, filterMs, filterRows);
    std::printf("reference: bare load of the rows %.0f ms (%d rows)\n", refMs, bareRows);
    bool ok = line("commissions_first_click", firstMs / 1000, t.ratio({0}, {3}));
    ok = line("commissions_later_click", laterMs / 1000, t.ratio({1}, {3})) && ok;
    ok = line("commissions_filter", filterMs / 1000, t.ratio({2}, {3})) && ok;
    ok = monthRuns() && ok;
    std::printf("%s\n", ok ? "targets met: yes" : "targets met: NO");
    return ok ? 0 : 1;
}
