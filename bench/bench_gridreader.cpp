// Times a screen reader's review of the busy month's largest list: every cell of the month's order
// lines read through the accessibility interface, then the window closed, against the same cells'
// texts read straight from the grid's model, in turn (the window made anew, untimed, for each read).
#include "BenchData.h"
#include "BenchResult.h"
#include "core/data/Database.h"
#include "core/ui/DataGrid.h"
#include "core/ui/FunctionWindow.h"
#include "core/ui/WindowAccessible.h"
#include "support/TestDb.h"

#include <QAccessible>
#include <QApplication>
#include <QPointer>
#include <QTest>
#include <algorithm>
#include <cstdio>

using namespace Qt::StringLiterals;

int main(int argc, char **argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    TestDb tdb;
    DBConn().openSqlite(BenchData::busyMonth());
    Database::setStatementLog(false);   // the grid's read of every line is the benchmark's own, no plan of the program's
    installWindowAccessibility();
    QAccessible::setActive(true);

    const Recordset lines = DBConn().query(u"select Orders.*,Prices.PriceName from Orders inner join Prices "
                                           "on Orders.PriceID=Prices.PriceID order by OrderID"_s);
    // a window over the lines, shown: made anew for each read, untimed
    QPointer<FunctionWindow> w;
    QTableView *view = nullptr;
    const auto open = [&] {
        w = new FunctionWindow(u"消费明细"_s);
        w->setAttribute(Qt::WA_DeleteOnClose);
        DataGrid *grid = w->addGrid();
        grid->setColumns({GridColumn(u"流水号"_s, u"BillCode"_s), GridColumn(u"手牌号"_s, u"HandCode"_s),
                          GridColumn(u"房号"_s, u"HouseCode"_s), GridColumn(u"技师"_s, u"EmpCode"_s),
                          GridColumn(u"项目名称"_s, u"PriceName"_s), GridColumn(u"数量"_s, u"ItemNum"_s),
                          GridColumn(u"应收金额"_s, u"ShouldMoney"_s).format(u"0.00"_s),
                          GridColumn(u"实收金额"_s, u"RecvMoney"_s).format(u"0.00"_s),
                          GridColumn(u"上钟时间"_s, u"WorkStartTime"_s).format(u"MM-dd HH:mm"_s),
                          GridColumn(u"结帐人"_s, u"RecvUser"_s)});
        grid->setRecordset(lines);
        w->resize(1200, 700);
        w->show();
        (void)QTest::qWaitForWindowExposed(w);
        view = grid->view();
    };
    open();
    const int rows = view->model()->rowCount(), columns = view->model()->columnCount();
    std::printf("busy month: %d order lines x %d columns\n", rows, columns);

    // every cell through the table's interface, then the window closed (which drops every cell), beside
    // the reference, in turn: every cell's text as the screen reader reads it, from the model
    qint64 length = 0, readLength = 0;
    double close = 1e9;
    const BenchData::InTurn t({{[&] {
                                    readLength = 0;
                                    QAccessibleTableInterface *table = QAccessible::queryAccessibleInterface(view)->tableInterface();
                                    for (int r = 0; r < table->rowCount(); ++r)
                                        for (int c = 0; c < table->columnCount(); ++c)
                                            readLength += table->cellAt(r, c)->text(QAccessible::Name).size();
                                    const double c0 = BenchData::cpuSeconds();
                                    w->close();
                                    while (w)
                                        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
                                    close = std::min(close, BenchData::cpuSeconds() - c0);
                                },
                                [&] {
                                    if (!w)
                                        open();
                                }},
                               {[&] {
                                    const QAbstractItemModel *model = view->model();
                                    length = 0;
                                    for (int r = 0; r < rows; ++r)
                                        for (int c = 0; c < columns; ++c)
                                            length += model->index(r, c).data(Qt::AccessibleTextRole).toString().size();
                                },
                                [&] {
                                    if (!w)
                                        open();
                                }}},
                              3);
    std::printf("%d cells: model %.3f s; read through the interface and the window closed %.3f s (closed %.3f s); %s\n",
                rows * columns, t.best(1), t.best(0), close, readLength == length ? "the same texts" : "OTHER TEXTS");
    benchResult("gridreader_busy_orders_read_close", t.best(0), t.ratio({0}, {1}));
    if (w)
        w->close();
    while (w)
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    DBConn().close();
    return 0;
}
