// Times the grid over 200,000 rows against the bare recordset operations:
// showing, scrolling, sorting (a text and a Chinese column) and filtering.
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

const int Rows = 200000;

void fill()
{
    auto &db = DBConn();
    db.exec("create table Orders_B (ID integer primary key, BillCode varchar(20) COLLATE CNCI, "
            "ItemName varchar(40) COLLATE CNCI, EmpCode varchar(10) COLLATE CNCI, Kind int, Price real, "
            "Qty int, Amount real, OrderTime varchar(19), UserCode varchar(20), Memo varchar(50) COLLATE CNCI)");
    static const char *names[] = {"足疗", "按摩", "推拿", "桑拿", "修脚", "采耳", "茶水", "香烟", "拔罐", "刮痧"};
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

double ms(QElapsedTimer &t) { return t.nsecsElapsed() / 1e6; }

// the grid operations are held to 1.5 times the bare recordset's
void line(const char *what, double grid, const char *bareWhat, double bare, const char *result = nullptr)
{
    std::printf("%-34s %9.1f ms   %-26s %9.1f ms   ratio %5.2f\n", what, grid, bareWhat, bare, bare > 0 ? grid / bare : 0.0);
    if (result)
        benchResult(result, grid / 1000, bare > 0 ? grid / bare : 0.0, 1.5);
}

// the busy demo month's order lines with their item names: showing and sorting them in the grid
// against the recordset alone
// Opens the query once bare and once into the grid, shown and painted: the two times in ms.
struct Opened {
    Recordset bare;
    double openMs = 0;
    double showMs = 0;
};

Opened openInGrid(DataGrid &grid, const QString &sql, const QList<GridColumn> &columns)
{
    Opened o;
    QElapsedTimer t;
    t.start();
    o.bare = DBConn().query(sql);
    o.openMs = ms(t);
    Recordset rs = DBConn().query(sql);
    grid.resize(1200, 700);
    grid.setColumns(columns);
    t.restart();
    grid.setRecordset(rs);
    grid.show();
    QApplication::processEvents();
    grid.view()->viewport()->repaint();
    o.showMs = ms(t);
    return o;
}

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
    const double open = o.openMs, show = o.showMs;
    std::printf("busy month: %d order lines\n", grid.rowCount());
    benchResult("grid_busy_orders_show", show / 1000, open > 0 ? (open + show) / open : 0.0, 1.5);
    // sorts timed by CPU, best of three each: the recordset alone, the grid on the Chinese name and
    // the grid on a number column; each sorted by the other column first (untimed), since a recordset
    // keeps the order of its last sort
    auto best = [](const std::function<void()> &ready, const std::function<void()> &run) {
        double least = 1e9;
        for (int k = 0; k < 3; ++k) {
            ready();
            const double c0 = BenchData::cpuSeconds();
            run();
            least = qMin(least, BenchData::cpuSeconds() - c0);
        }
        return least;
    };
    auto gridSort = [&](const char *field) {
        const char *other = qstrcmp(field, "PriceName") == 0 ? "ShouldMoney" : "PriceName";
        return best([&] { grid.sortBy(other, "Asc"); }, [&] {
            grid.sortBy(field, "Asc");
            grid.view()->viewport()->repaint();
        });
    };
    const double bare = best([&] { o.bare.setSort("ShouldMoney Asc"); }, [&] { o.bare.setSort("PriceName Asc"); });
    const double byName = gridSort("PriceName");
    const double byNumber = gridSort("ShouldMoney");
    std::printf("sort %d lines: recordset by PriceName %.3f s; grid by PriceName %.3f s, by ShouldMoney %.3f s\n",
                grid.rowCount(), bare, byName, byNumber);
    benchResult("grid_busy_orders_sort_name", byName, bare > 0 ? byName / bare : 0.0, 1.5);
    benchResult("grid_busy_orders_sort_name_vs_number", byName, byNumber > 0 ? byName / byNumber : 0.0, 1.5);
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
    Recordset &bare = o.bare;
    const double open = o.openMs, show = o.showMs;
    QElapsedTimer t;
    line("grid: bind + show + paint", show, "recordset open", open);

    t.start();
    for (int i = 0; i < 50; ++i) {
        grid.view()->verticalScrollBar()->setValue(grid.view()->verticalScrollBar()->value() + 30);
        grid.view()->viewport()->repaint();
    }
    const double scroll = ms(t) / 50;
    t.restart();
    grid.setCurrentRow(Rows - 1);
    grid.view()->viewport()->repaint();
    const double toEnd = ms(t);
    std::printf("%-34s %9.1f ms\n%-34s %9.1f ms\n", "grid: one page scroll + paint", scroll, "grid: to the last row + paint", toEnd);

    // the page painted is part of any show: each reference below paints the grid's page once
    t.restart();
    grid.view()->viewport()->repaint();
    const double paint = ms(t);
    struct Sort { const char *name; const char *field; const char *caption; const char *result; };
    for (const Sort &s : {Sort{"code", "BillCode", "单号", "grid_sort_code"}, Sort{"chinese name", "ItemName", "项目", "grid_sort_chinese"},
                          Sort{"amount", "Amount", "金额", "grid_sort_amount"}}) {
        t.restart();
        bare.setSort(QString(s.field) + " Asc");
        const double b = ms(t);
        t.restart();
        grid.toggleSort(grid.columnIndex(s.caption));
        grid.view()->viewport()->repaint();
        const double gsort = ms(t);
        line(qPrintable(QString("grid: sort by %1 (header)").arg(s.name)), gsort,
             qPrintable(QString("recordset sort %1 + paint").arg(s.field)), b + paint, s.result);
    }

    t.restart();
    bare.setFilter("Kind = 2 and EmpCode = 'E007'");
    const double bf = ms(t);
    t.restart();
    grid.recordset().setFilter("Kind = 2 and EmpCode = 'E007'");
    grid.refresh();
    grid.view()->viewport()->repaint();
    const double gf = ms(t);
    t.restart();
    grid.view()->viewport()->repaint();
    line("grid: filter + show", gf, "recordset filter + paint", bf + ms(t), "grid_filter");
    std::printf("rows after filter: %d\n", grid.rowCount());
    busyMonthGrid();
    return 0;
}
