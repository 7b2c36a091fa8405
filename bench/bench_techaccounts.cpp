// Times the technician account windows over the busy demo month: the tips query and its two prints,
// each in turn with the bare select, the grouped select, or the two selects and a bare insert loop.
#include "BenchData.h"
#include "BenchResult.h"
#include "checkoutreports/CheckoutReportWindows.h"
#include "techaccounts/TechAccountsWindows.h"
#include "techaccounts/ClockSummary.h"
#include "techaccounts/TipPrints.h"
#include "techaccounts/frmEmp_XiaoFei_Query.h"
#include "techaccounts/frmrepEmpZh.h"

#include "core/data/Database.h"
#include "core/data/Globals.h"
#include "core/report/ReportEngine.h"
#include "core/ui/Messages.h"

#include <QApplication>
#include <QDateTimeEdit>
#include <QTreeWidget>
#include <algorithm>
#include <cstdio>
#include <functional>

using namespace Qt::StringLiterals;

namespace {

using BenchData::MonthStart;
using BenchData::MonthEnd;

// Measures three things over one tip condition: the window's query, the staging of the tip summary
// and the staging of the tips per checkout. Each reference reuses the text and parameters of that
// condition, so both sides work on the same tips.
void tips()
{
    auto *w = new frmEmp_XiaoFei_Query;
    w->resize(1200, 800);
    w->show();
    QApplication::processEvents();
    // The pickers are set before the condition is built from the window, so that the condition
    // covers the demo month.
    w->picker(0)->setDateTime(MonthStart);
    w->picker(1)->setDateTime(MonthEnd);
    const QueryCondition c = w->BuildTipCondition().where;
    const auto [shown, bare, ratio] = BenchData::beside({[w] {
        // Events are processed inside the timed part so that painting and other work queued by the
        // query count towards the window's time.
        w->QueryTips();
        QApplication::processEvents();
    }}, {[&c] {
        // The outer join keeps tips that have no matching bill, with a null BillCode.
        DBConn().query(u"Select Bills.BillCode,XiaoFei.* FROM XiaoFei LEFT OUTER JOIN Bills ON XiaoFei.BillID = Bills.BillId"_s
                           + c.where() + u" Order By XiaoFei.EmpCode,XiaoFei.RecvTime"_s,
                       c.params);
    }});
    std::printf("tips: %d rows, window %.1f ms, bare select %.1f ms\n", w->grid()->rowCount(), shown * 1000, bare * 1000);
    benchResult("techaccounts_tips_query", shown, ratio);

    int staged = 0;
    const auto [summary, grouped, summaryRatio] = BenchData::beside({[&c, &staged] { staged = TipPrints::StageTipSummary(c); }}, {[&c] {
        // The first select groups by technician, payment method and currency, the second by method
        // and currency alone for the overall totals. Each contains the condition once and so binds
        // the full parameter list.
        DBConn().query(u"Select Sum(XiaoFei),Sum(Exchange_Money),EmpCode,PayMentCode,CurrencyID From XiaoFei"_s + c.where()
                           + u" Group By EmpCode,PayMentCode,CurrencyID"_s,
                       c.params);
        DBConn().query(u"Select Sum(XiaoFei),Sum(Exchange_Money),PayMentCode,CurrencyID From XiaoFei"_s + c.where()
                           + u" Group By PayMentCode,CurrencyID"_s,
                       c.params);
    }});
    std::printf("tips summary: %d rows, %.1f ms, grouped selects %.1f ms\n", staged, summary * 1000, grouped * 1000);
    benchResult("techaccounts_tip_summary", summary, summaryRatio);

    // Staged once before the timing because the reference lambda copies rows when it is created.
    // Starting from 0, its insert loop would write nothing and the comparison would leave out the
    // cost of the inserts.
    int rows = TipPrints::StageTipItems(c, nullptr);   // the rows its reference inserts
    const auto [items, reference, itemsRatio] = BenchData::beside({[&c, &rows] { rows = TipPrints::StageTipItems(c, nullptr); }}, {[&c, rows] {
        DBConn().query(u"SELECT XiaoFei.* FROM XiaoFei"_s + c.where() + u" Order By XiaoFei.BillID,XiaoFei.EmpCode"_s, c.params);
        DBConn().query(u"Select Sum(Orders.ItemNum),Orders.BillID,Orders.BillCode,Orders.EmpCode,Prices.PriceID,Prices.PriceName"
                       " FROM Orders INNER JOIN Prices ON Orders.PriceId = Prices.PriceID Where Orders.EmpCode<>'' And"
                       " Orders.BillID in (Select Distinct BillID From XiaoFei"_s
                           + c.where() + u") Group By Orders.BillID,Orders.BillCode,Orders.EmpCode,Prices.PriceID,Prices.PriceName"_s,
                       c.params);
        // Declared before the statement, so the statement is destroyed first and the rollback
        // follows. One transaction around the loop also spares SQLite a commit for every row.
        Transaction tx;
        PreparedStatement st(DBConn(), u"insert into EmpBillSum (UserCode,EmpCode,ItemNames,PriceList,ShouldMoney,RecvMoney,ItemNum)"
                                        " values ('bench',?,?,?,?,?,?)"_s);
        for (int i = 0; i < rows; ++i)
            st.run({u"008"_s, u"现金人民币(50)"_s, u"足浴(1)"_s, 50, 50, 1});
        // left uncommitted: rolled back
    }});
    std::printf("tips per checkout: %d rows, %.1f ms, two selects and an insert loop %.1f ms\n", rows, items * 1000,
                reference * 1000);
    benchResult("techaccounts_tip_items", items, itemsRatio);
    delete w;
}

void ledger()
{
    auto *w = new frmrepEmpZh;
    w->resize(1200, 800);
    w->show();
    QApplication::processEvents();
    w->query();
    // Takes the first technician below the root node. The tree has to hold at least one
    // technician, since neither level is checked for null.
    const QString first = w->tree()->topLevelItem(0)->child(0)->text(0);
    // in turn: the opening's reads (the tree, the first technician's list and the balance); the selects,
    // their technicians in a bare tree and the first one's entries made texts (the least any window
    // showing them costs); the window's own work apart from the rows: the same query where the filter
    // finds nobody
    const BenchData::InTurn t({{[w] {
                                    // The second lambda of this entry clears the filter, because
                                    // the third entry sets it to "(none)" and the entries take
                                    // turns on the same window. Without it a later opening would
                                    // list nobody.
                                    w->query();
                                    QApplication::processEvents();
                                },
                                [w] { w->techFilter()->clear(); }},
                               {[&first] {
        const Recordset techs = DBConn().query(u"select distinct EmpCode,EmpName from EmpMoney where id>0 order by EmpCode"_s);
        // The node text is code, two spaces, name, so "001  甲" splits into "001" and "甲". The name
        // is taken from the first separator to the end and stays whole even if it contains two
        // spaces itself.
        const Recordset entries = DBConn().query(u"select * from EmpMoney where EmpCode=? and EmpName=? order by InTime"_s,
                                                 {first.section(u"  "_s, 0, 0), first.section(u"  "_s, 1)});
        // A local tree that is not shown; it owns the root and the technician nodes and frees them
        // at the end of each run.
        QTreeWidget tree;
        auto *root = new QTreeWidgetItem(&tree, {u"技师"_s});
        for (int r = 0; r < techs.recordCount(); ++r)
            new QTreeWidgetItem(root, {techs.valueAt(r, 0).toString() + u"  "_s + techs.valueAt(r, 1).toString()});
        BenchData::everyValueAsText(entries);
                               }},
                               {[w] {
                                    w->query();
                                    QApplication::processEvents();
                                },
                                [w] { w->techFilter()->setText(u"(none)"_s); }}},
                              9);
    // The indexes follow the order of the entries above: the opening, the bare selects, the query
    // that finds nobody.
    const double opened = t.best(0), bareFirst = t.best(1), none = t.best(2);
    // The last turn may leave the "(none)" filter in place, so it is cleared and the query
    // repeated before the technicians and entries are counted for the printout.
    w->techFilter()->clear();
    w->query();
    const int techs = w->tree()->topLevelItem(0)->childCount(), entries = w->grid()->rowCount();
    std::printf("ledger opening: %d technicians, %d entries listed, %.1f ms, finding nobody %.1f ms, bare selects %.1f ms\n",
                techs, entries, opened * 1000, none * 1000, bareFirst * 1000);
    // The opening is set against two entries together: the query that finds nobody stands for the
    // window's own work, and the bare selects for the cost of the rows.
    benchResult("techaccounts_ledger_opening", opened, t.ratio({0}, {2, 1}));

    ReportEngine::setReportFolder(QStringLiteral(QB_REPORT_DIR));
    // The empty hook takes each rendered report and does nothing with it, so the print is timed
    // without a preview.
    ReportEngine::setPreviewHook([](const ReportEngine &) {});
    const auto [printed, bareAll, printRatio] = BenchData::beside({[w] { w->dispatchTool(w->toolAction(u"PrintAll"_s)); }}, {[] {
        BenchData::everyValueAsText(DBConn().query(u"select * from EmpMoney order by EmpCode,InTime"_s));
    }});
    std::printf("ledger print of all: %.1f ms, bare select with every value a text %.1f ms\n", printed * 1000, bareAll * 1000);
    benchResult("techaccounts_ledger_print_all", printed, printRatio);
    delete w;
}

// Compares the recount of the month's clocks with a grouped select and an insert loop of similar
// size. The loop's length comes from the number of employees, not from the rows the recount
// writes.
void clockSummary()
{
    const QString owner = ClockSummary::ownerKey(u"001"_s);
    const int techs = DBConn().scalar(u"select count(*) from Employee"_s).toInt();
    const auto [recount, reference, ratio] = BenchData::beside({[&owner] {
        ClockSummary::Recount(owner, MonthStart, MonthEnd, QDateTime::currentDateTime());
    }}, {[techs] {
        // Splits each technician's quantity into PriceID '003' and everything else: lines of 2 and
        // 3 for other items and 1 for '003' give 5 and 1. A null PriceID fails both tests and adds
        // 0 to both columns.
        DBConn().query(u"SELECT Center_Orders.EmpCode, SUM(CASE WHEN Center_Orders.PriceID<>'003' THEN Center_Orders.ItemNum ELSE 0 END),"
                       " SUM(CASE WHEN Center_Orders.PriceID='003' THEN Center_Orders.ItemNum ELSE 0 END)"
                       " FROM Center_Bills INNER JOIN Center_Orders ON Center_Bills.id = Center_Orders.SourceId"
                       " WHERE Center_Orders.ModiTime>=? AND Center_Orders.ModiTime<=? AND Center_Orders.EmpCode IS NOT NULL"
                       " GROUP BY Center_Orders.EmpCode"_s,
                       {MonthStart.toString(u"yyyy-MM-dd hh:mm:ss"_s), MonthEnd.toString(u"yyyy-MM-dd hh:mm:ss"_s)});
        Transaction tx;
        // All values are literals, so each run binds an empty list. With 30 employees the loop
        // inserts 32 identical rows.
        PreparedStatement st(DBConn(), u"insert into EmpBillSum (UserCode,EmpCode,EmpName,ItemNames,BillCodes,ItemNum,ShouldMoney)"
                                        " values ('bench','001','甲','','',1,1)"_s);
        for (int i = 0; i < techs + 2; ++i)
            st.run({});
        // left uncommitted: rolled back
    }});
    std::printf("clock summary: %d technicians, recount %.1f ms, grouped select and insert loop %.1f ms\n", techs,
                recount * 1000, reference * 1000);
    benchResult("techaccounts_clock_summary", recount, ratio);
}
}

int main(int argc, char **argv)
{
    // Has to be set before the QApplication is constructed, which is when Qt chooses its platform
    // plugin; a platform already given in the environment wins.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    Messages::setScripted(true);
    registerCheckoutReportsWindows();
    registerTechAccountsWindows();
    // The database must be open before the three benchmarks, as they query it through DBConn()
    // directly. The login code set next is the same "001" from which clockSummary builds its owner
    // key.
    DBConn().openSqlite(BenchData::busyMonth());
    g().LoginUserCode = u"001"_s;
    tips();
    ledger();
    clockSummary();
    // The exit code reflects the plan check alone, made while the database is still open; the
    // measured times do not affect it.
    return BenchData::planCheck() ? 0 : 1;
}
