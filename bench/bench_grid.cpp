// Times the grid over 200,000 rows against the bare recordset operations, each in turn with its
// reference: showing, scrolling, sorting (a text and a Chinese column) and filtering.
#include "BenchData.h"
#include "BenchResult.h"
#include "core/data/Database.h"
#include "core/ui/DataGrid.h"
#include "support/TestDb.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QScrollBar>
#include <cstdio>
#include <functional>

namespace {

// Also the modulus of the bill codes in fill() and the base for the last row's index, so a change
// here reaches both.
const int Rows = 200000;

// Fills the table with values computed from i alone, so every run sorts and filters the same rows.
void fill()
{
    auto &db = DBConn();
    db.exec("create table Orders_B (ID integer primary key, BillCode varchar(20) COLLATE CNCI, "
            "ItemName varchar(40) COLLATE CNCI, EmpCode varchar(10) COLLATE CNCI, Kind int, Price real, "
            "Qty int, Amount real, OrderTime varchar(19), UserCode varchar(20), Memo varchar(50) COLLATE CNCI)");
    static const char *names[] = {"足疗", "按摩", "推拿", "桑拿", "修脚", "采耳", "茶水", "香烟", "拔罐", "刮痧"};
    // One transaction around all the inserts. Without it SQLite would commit each of the 200,000
    // rows on its own, which is far slower.
    db.begin();
    for (int i = 0; i < Rows; ++i) {
        db.exec("insert into Orders_B (BillCode, ItemName, EmpCode, Kind, Price, Qty, Amount, OrderTime, UserCode, Memo) "
                "values (?,?,?,?,?,?,?,?,?,?)",
                {QString("B%1").arg((i * 7919) % Rows, 7, 10, QChar('0')),
                 QString::fromUtf8(names[(i * 31) % 10]) + QString::number(i % 37), QString("E%1").arg(i % 120, 3, 10, QChar('0')),
                 i % 5, 38.5 + i % 50, 1 + i % 3, (38.5 + i % 50) * (1 + i % 3),
                 QString("2026-11-%1 %2:%3:00").arg(1 + i % 28, 2, 10, QChar('0')).arg(i % 24, 2, 10, QChar('0')).arg(i % 60, 2, 10, QChar('0')),
                 "op1", i % 3 ? QString() : QString("备注%1").arg(i)});
    }
    db.commit();
}

// Taken from nanoseconds to keep the fraction, which elapsed() would cut to whole milliseconds.
double ms(QElapsedTimer &t) { return t.nsecsElapsed() / 1e6; }

// a grid operation beside the bare recordset's, their runs taken in turn (times in ms)
void line(const char *what, double grid, const char *bareWhat, double bare, double ratio, const char *result)
{
    std::printf("%-34s %9.1f ms   %-26s %9.1f ms   ratio %5.2f\n", what, grid, bareWhat, bare, ratio);
    // The times arrive in milliseconds but benchResult takes seconds, as it does for the other
    // results.
    benchResult(result, grid / 1000, ratio);
}

// Opens the query bare and into the grid, shown and painted, in turn: the two times in ms, and the
// ratio of both together to the bare open.
struct Opened {
    // Kept after the timing, since the callers go on to sort and filter it as the reference for
    // the grid.
    Recordset bare;
    double openMs = 0;
    double showMs = 0;
    // Opening and showing together over opening alone: with 100 ms to open and 50 ms to show it is
    // about 1.5.
    double ratio = 0;
};

Opened openInGrid(DataGrid &grid, const QString &sql, const QList<GridColumn> &columns)
{
    Opened o;
    grid.resize(1200, 700);
    grid.setColumns(columns);
    // Lives outside the lambdas because the untimed step fills it and the timed step then binds
    // it.
    Recordset rs;
    // The second function of each pair is its untimed preparation. Here it drops the previous
    // recordset, so releasing 200,000 old rows isn't charged to the next open.
    const BenchData::InTurn t({{[&] { o.bare = DBConn().query(sql); }, [&] { o.bare = Recordset(); }},
                               {[&] {
                                    grid.setRecordset(rs);
                                    grid.show();
                                    QApplication::processEvents();
                                    grid.view()->viewport()->repaint();
                                },
                                [&] { rs = DBConn().query(sql); }}},
                              3);
    o.openMs = t.best(0) * 1000;
    o.showMs = t.best(1) * 1000;
    o.ratio = t.ratio({0, 1}, {0});
    return o;
}

// Points DBConn() at the busy month's database and closes it at the end, so nothing that needs the
// earlier connection may follow it.
void busyMonthGrid()
{
    DBConn().openSqlite(BenchData::busyMonth());
    Database::setStatementLog(false);   // the grid's read of every line is the benchmark's own, no plan of the program's
    const QString sql = "select Orders.*,Prices.PriceName from Orders inner join Prices on Orders.PriceID=Prices.PriceID order by OrderID";
    DataGrid grid;
    Opened o = openInGrid(grid, sql,
                          {GridColumn("流水号", "BillCode"), GridColumn("手牌号", "HandCode"), GridColumn("房号", "HouseCode"),
                           GridColumn("技师", "EmpCode"), GridColumn("项目名称", "PriceName"), GridColumn("数量", "ItemNum"),
                           GridColumn("应收金额", "ShouldMoney").format("0.00"), GridColumn("实收金额", "RecvMoney").format("0.00"),
                           GridColumn("上钟时间", "WorkStartTime").format("MM-dd HH:mm"), GridColumn("结帐人", "RecvUser")});
    std::printf("busy month: %d order lines\n", grid.rowCount());
    benchResult("grid_busy_orders_show", o.showMs / 1000, o.ratio);
    // sorts in turn: the recordset alone, the grid on the Chinese name and the grid on a number column;
    // each sorted by the other column first (untimed), since a recordset keeps the order of its last sort
    auto gridSort = [&](const char *field) {
        // Compares the text and not the pointers. PriceName is prepared by a sort on ShouldMoney
        // and any other field by a sort on PriceName, so the timed sort always has to change the
        // order.
        const char *other = qstrcmp(field, "PriceName") == 0 ? "ShouldMoney" : "PriceName";
        return BenchData::Timed{[&grid, field] {
                                    grid.sortBy(field, "Asc");
                                    // The grid's sort times include this paint, while the
                                    // recordset's sort at index 0 has none.
                                    grid.view()->viewport()->repaint();
                                },
                                [&grid, other] { grid.sortBy(other, "Asc"); }};
    };
    const BenchData::InTurn t({{[&] { o.bare.setSort("PriceName Asc"); }, [&] { o.bare.setSort("ShouldMoney Asc"); }},
                               gridSort("PriceName"), gridSort("ShouldMoney")},
                              3);
    const double bare = t.best(0), byName = t.best(1), byNumber = t.best(2);
    std::printf("sort %d lines: recordset by PriceName %.3f s; grid by PriceName %.3f s, by ShouldMoney %.3f s\n",
                grid.rowCount(), bare, byName, byNumber);
    benchResult("grid_busy_orders_sort_name", byName, t.ratio({1}, {0}));
    // Sets the grid's two sorts against each other, which shows what ordering by a Chinese text
    // costs over ordering by a number.
    benchResult("grid_busy_orders_sort_name_vs_number", byName, t.ratio({1}, {2}));
    DBConn().close();
}

}

int main(int argc, char **argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    TestDb tdb;
    std::printf("filling %d rows...\n", Rows);
    fill();
    const QString sql = "select * from Orders_B order by ID";

    DataGrid grid;
    Opened o = openInGrid(grid, sql,
                          {GridColumn("单号", "BillCode"), GridColumn("项目", "ItemName"), GridColumn("技师", "EmpCode"),
                           GridColumn("类别", "Kind").values({{0, "正常"}, {1, "加钟"}, {2, "点钟"}, {3, "赠送"}, {4, "退单"}}),
                           GridColumn("单价", "Price").format("0.00"), GridColumn("数量", "Qty"),
                           GridColumn("金额", "Amount").format("#,##0.00"), GridColumn("时间", "OrderTime").format("MM-dd HH:mm"),
                           GridColumn("操作员", "UserCode"), GridColumn("备注", "Memo")});
    // Refers to the recordset inside o, so the sorts and filters below act on that one and o must
    // stay alive.
    Recordset &bare = o.bare;
    std::printf("%-34s %9.1f ms   %-26s %9.1f ms\n", "grid: bind + show + paint", o.showMs, "recordset open", o.openMs);
    QElapsedTimer t;

    t.start();
    // Each step moves the scroll bar on by 30 and paints at once. The figure printed is the mean
    // of the 50 steps.
    for (int i = 0; i < 50; ++i) {
        grid.view()->verticalScrollBar()->setValue(grid.view()->verticalScrollBar()->value() + 30);
        grid.view()->viewport()->repaint();
    }
    const double scroll = ms(t) / 50;
    t.restart();
    // Rows count from zero, so the last of 200,000 is 199,999.
    grid.setCurrentRow(Rows - 1);
    grid.view()->viewport()->repaint();
    const double toEnd = ms(t);
    std::printf("%-34s %9.1f ms\n%-34s %9.1f ms\n", "grid: one page scroll + paint", scroll, "grid: to the last row + paint", toEnd);

    // the page painted is part of any show: each reference below paints the grid's page once; each sort
    // starts from the rows in their first order (untimed), the grid's header click and the recordset's
    // sort in turn with that paint
    const auto paint = [&grid] { grid.view()->viewport()->repaint(); };
    // The caption finds the grid's column and the field names the recordset's, so both must mean
    // the same column for the comparison to hold.
    struct Sort { const char *name; const char *field; const char *caption; const char *result; };
    for (const Sort &s : {Sort{"code", "BillCode", "单号", "grid_sort_code"}, Sort{"chinese name", "ItemName", "项目", "grid_sort_chinese"},
                          Sort{"amount", "Amount", "金额", "grid_sort_amount"}}) {
        const BenchData::InTurn sorted({{[&] {
                                             // Clicks the header as a user would. The sort by ID
                                             // beforehand means that each click meets the column
                                             // unsorted and doesn't turn round the order left by
                                             // the run before.
                                             grid.toggleSort(grid.columnIndex(s.caption));
                                             grid.view()->viewport()->repaint();
                                         },
                                         [&] { grid.sortBy("ID", "Asc"); }},
                                        {[&] { bare.setSort(QString(s.field) + " Asc"); }, [&] { bare.setSort("ID Asc"); }},
                                        {paint}},
                                       3);
        // The reference is the sum of the bare sort (index 1) and one paint (index 2), since the
        // grid's own time contains both kinds of work.
        line(qPrintable(QString("grid: sort by %1 (header)").arg(s.name)), sorted.best(0) * 1000,
             qPrintable(QString("recordset sort %1 + paint").arg(s.field)), (sorted.best(1) + sorted.best(2)) * 1000,
             sorted.ratio({0}, {1, 2}), s.result);
    }

    const BenchData::InTurn filtered({{[&] {
                                           grid.recordset().setFilter("Kind = 2 and EmpCode = 'E007'");
                                           // The filter is set on the recordset directly, so the
                                           // grid has to be refreshed before the paint to show the
                                           // rows that are left.
                                           grid.refresh();
                                           grid.view()->viewport()->repaint();
                                       }},
                                      {[&] { bare.setFilter("Kind = 2 and EmpCode = 'E007'"); }},
                                      {paint}},
                                     3);
    line("grid: filter + show", filtered.best(0) * 1000, "recordset filter + paint",
         (filtered.best(1) + filtered.best(2)) * 1000, filtered.ratio({0}, {1, 2}), "grid_filter");
    // Technician E007 falls on i = 7, 127, 247 and so on. As 120 is a multiple of 5, all of these
    // have Kind 2, so 1,667 of the 200,000 rows pass.
    std::printf("rows after filter: %d\n", grid.rowCount());
    // Runs last because it opens another database on the connection that the tests above use.
    busyMonthGrid();
    return 0;
}
