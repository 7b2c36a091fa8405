// Times the checkout reports over the busy demo month: the ticked payment panel stepped through
// checkout rows, beside the bare section reads of the same checkouts.
#include "BenchData.h"
#include "BenchResult.h"
#include "checkoutreports/CheckoutPaymentPanel.h"
#include "checkoutreports/CheckoutReportWindows.h"
#include "checkoutreports/frmQuery_OtherOrders.h"
#include "checkoutreports/frmRptBill.h"
#include "checkoutreports/frmRptBill_Cancel.h"
#include "checkoutreports/frmRptOrder.h"

#include "core/data/Database.h"
#include "core/data/Globals.h"
#include "core/data/Staging.h"
#include "core/ui/DataGrid.h"
#include "core/ui/FunctionWindow.h"
#include "core/ui/GroupingTree.h"
#include "core/ui/Messages.h"

#include <QApplication>
#include <QCheckBox>
#include <QDateTimeEdit>
#include <QRadioButton>
#include <algorithm>
#include <cstdio>
#include <functional>

using namespace Qt::StringLiterals;

namespace {
// Steps through a sample of checkouts with the panel ticked, then runs the same checkouts' section
// selects bare. The timed code never calls the panel: it only moves the grid's current row, and
// the row-change handler set below refills the panel from that row's BillID.
void paymentPanel()
{
    constexpr int Steps = 1000;
    auto *w = new FunctionWindow(u"结帐情况"_s);
    DataGrid *grid = w->addGrid();
    grid->setColumns({GridColumn(u"BillID"_s, u"BillID"_s)});
    grid->setReadOnly();
    // checkouts spread over the month, the card and tip ones among them
    {
        // The scope closes before the panel is built, so the timed queries further down run
        // outside it.
        const BenchData::Own own;   // the sample of checkouts
        // Takes the ids divisible by 50, such as 50, 100 and 150, in id order.
        grid->setRecordset(DBConn().query(u"select BillID from Bills where BillID % 50 = 0 order by BillID"_s));
    }
    auto *panel = new CheckoutPaymentPanel(w, true);
    grid->onRowChange([grid, panel](int) { panel->FillPaymentPanel(grid->value(u"BillID"_s).toLongLong()); });
    w->resize(1200, 800);
    w->show();
    QApplication::processEvents();
    panel->checkBox()->setChecked(true);
    // Both means below divide by n, so the month must hold at least one checkout whose id is
    // divisible by 50.
    const int n = std::min(Steps, grid->rowCount());
    // The ids are read from the grid beforehand, so that the reference pass times only its queries
    // and no grid lookups.
    std::vector<qint64> ids;
    for (int r = 0; r < n; ++r)
        ids.push_back(grid->valueAt(r, u"BillID"_s).toLongLong());
    // Each select takes the checkout's id as its one parameter, since the loop below binds the
    // same single value to them all. With 1000 checkouts, one reference pass runs 7000 selects.
    static const char *sections[] = {
        "Select RecvUser,RecvTime,ContractID From Bills Where BillID=?",
        "Select * From Bills_Currency Where BillID=? Order By PaymentCode",
        "Select * From XiaoFei where BillId=? order by EmpCode,PaymentCode",
        "Select * From XiaoFei_Company where BillId=? Order By PaymentCode",
        "Select * From Card_UseList Where BillID=? Order By CardNo",
        "Select * From Card_Item_UseList Where BillID=? Order By CardNo,PriceType,PriceID",
        "Select * From Hand_Deposit_RecvList where BillId=? Order By HandCode,PaymentCode",
    };
    // a fraction of a millisecond a step on either side: the best of seven passes or more each, taken in
    // turn, in CPU time
    const BenchData::InTurn t({{[grid, n] {
                                   // A pass ends on the last row, so with more than one row the
                                   // next pass begins with a real move back to row 0.
                                   for (int r = 0; r < n; ++r)
                                       grid->setCurrentRow(r);
                               }},
                               {[&ids] {
                                   for (qint64 id : ids)
                                       for (const char *sql : sections)
                                           DBConn().query(QString::fromLatin1(sql), {id});
                               }}},
                              7);
    // best() gives the seconds of a whole pass, so dividing by n gives one step: a pass of 0.5 s
    // over 1000 checkouts prints as 0.50 ms. The ratio needs no such division, as both sides cover
    // the same n checkouts.
    const double mean = t.best(0) / n, bareMean = t.best(1) / n;
    std::printf("payment panel: %d checkouts, %.2f ms a rebuild, bare section reads %.2f ms\n", n, mean * 1000,
                bareMean * 1000);
    benchResult("checkoutreports_payment_panel", mean, t.ratio({0}, {1}));
    delete w;
}

using BenchData::MonthStart;
using BenchData::MonthEnd;

// Measures the two groupings first, then a click on one technician's node. The second part depends
// on the first: it goes back to the technician grouping and takes its node from the tree that this
// click builds.
void checkoutLines()
{
    auto *w = new frmRptOrder;
    w->resize(1200, 800);
    w->show();
    QApplication::processEvents();
    w->picker(0)->setDateTime(MonthStart);
    w->picker(1)->setDateTime(MonthEnd);
    // Built only after both pickers are set, because it reads the window's filter. The bare
    // selects below reuse its where text and parameters, so they read the lines of the same
    // period.
    const OrderLines::Condition c = OrderLines::BuildOrderCondition(w->filter());
    int lines = 0;
    // The option is the index of the window's grouping button, the name is the result's name, and
    // groups is filled in by the timed click.
    struct Grouping {
        int option;
        const char *name;
        int groups = 0;
    };
    Grouping groupings[] = {{3, "checkoutreports_lines_by_technician"}, {0, "checkoutreports_lines_by_code"}};
    // each grouping's click beside the bare select, in turn (each click groups the lines anew)
    std::vector<BenchData::Timed> measures{{[&c, &lines] {
        Recordset rs = DBConn().query(u"select Orders.*,Prices.PriceName"_s + OrderLines::FromJoin + c.where.where(),
                                      c.where.params);
        lines = rs.recordCount();
    }}};
    // The lambda's reference binds to the element of the groupings array, not to something that
    // ends with the loop turn, so it is still valid when the measures run later. A copy would
    // leave the printed group count at 0.
    for (Grouping &g : groupings)
        measures.push_back({[w, &g] {
            w->option(g.option)->click();
            QApplication::processEvents();
            g.groups = w->tree()->root()->childCount();
        }});
    const BenchData::InTurn grouped(measures);
    const double bare = grouped.best(0);
    // Measure 0 is the bare select, so grouping k is measure k + 1: the technician grouping is 1
    // and the code grouping is 2, each set against 0.
    for (size_t k = 0; k < std::size(groupings); ++k) {
        const Grouping &g = groupings[k];
        const double shown = grouped.best(k + 1);
        std::printf("%s: %d lines, %d groups, window %.1f ms, bare select %.1f ms\n", g.name, lines, g.groups, shown * 1000,
                    bare * 1000);
        benchResult(g.name, shown, grouped.ratio({k + 1}, {0}));
    }
    // a child click: the filter, the totals and the guests of one technician, beside its totals select
    w->option(3)->click();
    // Must follow the click above, as the measures may have left the tree grouped by code. The
    // month must give at least one group, or there is no first child to choose.
    QTreeWidgetItem *node = w->tree()->root()->child(0);
    // A copy narrowed to one technician for the totals select. The condition in c stays whole,
    // because the rows read next must be all the lines.
    QueryCondition one = c.where;
    one.add(u"Orders.EmpCode=?"_s, {GroupingTree::valueOf(node)});
    // the click filters the loaded lines in memory: the reference is the bare pass over the same rows
    // that picks the technician's, beside its totals select
    const Recordset rows = DBConn().query(u"select Orders.*,Prices.PriceName"_s + OrderLines::FromJoin + c.where.where(),
                                          c.where.params);
    // The column is looked up once here, so that the timed pass only compares values.
    const int emp = rows.fieldIndex(u"EmpCode"_s);
    const QVariant chosen = GroupingTree::valueOf(node);
    int picked = 0;
    const BenchData::InTurn t({{[w, node] {
                                   w->tree()->choose(node);
                                   QApplication::processEvents();
                               }},
                               {[&] {
                                   // Reset in each pass, so that the printed count is that of one
                                   // pass and not the sum of them all.
                                   picked = 0;
                                   for (int r = 0; r < rows.recordCount(); ++r)
                                       picked += rows.valueAt(r, emp) == chosen ? 1 : 0;
                               }},
                               {[&one] {
                                   DBConn().query(u"SELECT sum(Orders.ItemNum),sum(Orders.ShouldMoney),Sum(Orders.RecvMoney),"
                                                  "Sum(Orders.Group_TcMoney)"_s
                                                      + OrderLines::FromJoin + one.where(),
                                                  one.params);
                               }}});
    const double clicked = t.best(0), pass = t.best(1), totals = t.best(2);
    std::printf("child click: %.1f ms, pass over the lines %.1f ms (%d picked), totals select %.1f ms\n", clicked * 1000,
                pass * 1000, picked, totals * 1000);
    // The click does both jobs, filtering and totalling, so it is set against the pass and the
    // totals select together.
    benchResult("checkoutreports_lines_child_click", clicked, t.ratio({0}, {1, 2}));
    delete w;
}

// Times the checkout list, then the staging of its rows for print. The order matters: the staging
// rows are taken from the grid that the timed query has filled.
void checkouts()
{
    auto *w = new frmRptBill;
    w->resize(1200, 800);
    w->show();
    QApplication::processEvents();
    w->picker(0)->setDateTime(MonthStart);
    w->picker(1)->setDateTime(MonthEnd);
    const QueryCondition c = CheckoutList::condition(w->filter());
    const BenchData::InTurn t({{[w] {
                                   w->QueryCheckouts();
                                   QApplication::processEvents();
                               }},
                               {[&c] { DBConn().query(u"select * from Bills"_s + c.where(), c.params); }}});
    const double shown = t.best(0), bare = t.best(1);
    std::printf("checkouts: %d rows, window %.1f ms, bare select %.1f ms\n", w->grid()->rowCount(), shown * 1000,
                bare * 1000);
    benchResult("checkoutreports_checkouts", shown, t.ratio({0}, {1}));

    // the print's staging of 20,000 rows beside a bare prepared insert loop of the same rows
    QList<QVariantList> rows;
    // The eleven values stand in the order of the insert's placeholders below: BillCode goes to
    // BillCode, Cliens, ShouldMoney and RecvMoney to M0 to M2, CardNo to PriceID, and so on to
    // RecvTime in ModiTime. A column moved here must move there too. The two columns read with
    // textAt are staged as the text shown.
    for (int r = 0; r < std::min(CheckoutList::MaxPrintRows, w->grid()->rowCount()); ++r)
        rows.append({w->grid()->valueAt(r, u"BillCode"_s), w->grid()->valueAt(r, u"Cliens"_s),
                     w->grid()->valueAt(r, u"ShouldMoney"_s), w->grid()->valueAt(r, u"RecvMoney"_s),
                     w->grid()->valueAt(r, u"CardNo"_s), w->grid()->textAt(r, u"卡类型"_s),
                     w->grid()->textAt(r, u"合约单位"_s), w->grid()->valueAt(r, u"Depart_Name"_s),
                     w->grid()->valueAt(r, u"Remark"_s), w->grid()->valueAt(r, u"RecvUser"_s),
                     w->grid()->valueAt(r, u"RecvTime"_s)});
    // The rows were gathered outside the timing, so neither side pays for reading the grid and
    // both write the same list.
    const BenchData::InTurn st({{[&rows] { CheckoutList::stageRows(rows, nullptr); }}, {[&rows] {
        Transaction tx;
        // Clears the rows of the previous pass, so that the table does not grow from pass to pass.
        // The user code 'bench' marks this loop's rows and limits the delete to them.
        DBConn().exec(u"delete from RptAllSum where UserCode='bench'"_s);
        PreparedStatement st(DBConn(), u"insert into RptAllSum (UserCode,BillCode,M0,M1,M2,PriceID,PriceName,Group_Name,"
                                        "Depart_Name,Remark,PayMentName,ModiTime) values ('bench',?,?,?,?,?,?,?,?,?,?,?)"_s);
        for (const QVariantList &r : rows)
            st.run(r);
        // One commit for all rows; without the transaction SQLite would commit after every insert,
        // and the reference would mostly measure that.
        tx.commit();
    }}});
    const double staged = st.best(0), loop = st.best(1);
    // The cast is there because the list's size type need not be long long, which %lld requires.
    std::printf("staging: %lld rows, %.1f ms, bare insert loop %.1f ms\n", static_cast<long long>(rows.size()),
                staged * 1000, loop * 1000);
    benchResult("checkoutreports_checkout_staging", staged, st.ratio({0}, {1}));
    delete w;
}

void cancelledAndSubmissions()
{
    auto *cancelled = new frmRptBill_Cancel;
    cancelled->resize(1200, 800);
    cancelled->show();
    QApplication::processEvents();
    cancelled->picker(0)->setDateTime(MonthStart);
    cancelled->picker(1)->setDateTime(MonthEnd);
    // The bounds are texts of fixed width, from year down to second, so comparing them as text
    // gives the order of time. Both bare selects below share them and include both ends.
    const QVariantList period{MonthStart.toString(u"yyyy-MM-dd hh:mm:ss"_s), MonthEnd.toString(u"yyyy-MM-dd hh:mm:ss"_s)};
    const BenchData::InTurn t({{[cancelled] {
        cancelled->QueryCancelledBills();
        QApplication::processEvents();
    }}, {[&period] {
        const BenchData::Own own;   // the reference
        // The bracketed inner join is made first and then left-joined, so a cancelled bill with
        // three lines gives three rows, and one without lines still gives one row with nulls.
        DBConn().query(u"Select * FROM Cancel_Bills LEFT JOIN (Cancel_Orders INNER JOIN Prices ON Prices.PriceID ="
                       " Cancel_Orders.PriceId) ON Cancel_Orders.BillId = Cancel_Bills.BillId"
                       " where Cancel_Bills.RepTime>=? and Cancel_Bills.RepTime<=?"_s,
                       period);
    }}});
    const double shown = t.best(0), bare = t.best(1);
    std::printf("cancelled: %d lines, window %.1f ms, bare select %.1f ms\n", cancelled->grid()->rowCount(), shown * 1000,
                bare * 1000);
    benchResult("checkoutreports_cancelled", shown, t.ratio({0}, {1}));
    // The first window is gone before the second is opened, so the submissions are timed without
    // it.
    delete cancelled;

    auto *subs = new frmQuery_OtherOrders;
    subs->resize(1200, 800);
    subs->show();
    QApplication::processEvents();
    subs->picker(0)->setDateTime(MonthStart);
    subs->picker(1)->setDateTime(MonthEnd);
    const BenchData::InTurn l({{[subs] {
                                   subs->QuerySubmissions();
                                   QApplication::processEvents();
                               }},
                               {[&period] {
                                   DBConn().query(u"Select * from Other_Orders where SendTime>=? and SendTime<=? Order By SendTime"_s,
                                                  period);
                               }}});
    const double listed = l.best(0), bareList = l.best(1);
    std::printf("submissions: %d rows, window %.1f ms, bare select %.1f ms\n", subs->grid()->rowCount(), listed * 1000,
                bareList * 1000);
    benchResult("checkoutreports_submissions", listed, l.ratio({0}, {1}));
    delete subs;
}
}

int main(int argc, char **argv)
{
    // Qt reads the platform when the application object is made, so this must come first. A
    // platform already set by the caller is kept.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    Messages::setScripted(true);
    registerCheckoutReportsWindows();
    // The windows and the bare selects all go through this connection, so it is opened before the
    // first measure.
    DBConn().openSqlite(BenchData::busyMonth());
    g().LoginUserCode = u"001"_s;
    paymentPanel();
    checkoutLines();
    checkouts();
    cancelledAndSubmissions();
    // The exit status comes from the plan check alone, made after all the measures; the ratios
    // reported above do not enter into it.
    return BenchData::planCheck() ? 0 : 1;
}
