// Times a screen reader's review of the busy month's largest list: every cell of the month's order
// lines read through the accessibility interface, then the window closed, against the same cells'
// texts read straight from the grid's model.
#include "BenchData.h"
#include "BenchResult.h"
#include "core/data/Database.h"
#include "core/ui/DataGrid.h"
#include "core/ui/FunctionWindow.h"
#include "core/ui/WindowAccessible.h"
#include "support/TestDb.h"

#include <QAccessible>
#include <QApplication>
#include <QElapsedTimer>
#include <QPointer>
#include <QTest>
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

    QPointer<FunctionWindow> w = new FunctionWindow(u"消费明细"_s);
    w->setAttribute(Qt::WA_DeleteOnClose);
    DataGrid *grid = w->addGrid();
    grid->setColumns({GridColumn(u"流水号"_s, u"BillCode"_s), GridColumn(u"手牌号"_s, u"HandCode"_s),
                      GridColumn(u"房号"_s, u"HouseCode"_s), GridColumn(u"技师"_s, u"EmpCode"_s),
                      GridColumn(u"项目名称"_s, u"PriceName"_s), GridColumn(u"数量"_s, u"ItemNum"_s),
                      GridColumn(u"应收金额"_s, u"ShouldMoney"_s).format(u"0.00"_s),
                      GridColumn(u"实收金额"_s, u"RecvMoney"_s).format(u"0.00"_s),
                      GridColumn(u"上钟时间"_s, u"WorkStartTime"_s).format(u"MM-dd HH:mm"_s),
                      GridColumn(u"结帐人"_s, u"RecvUser"_s)});
    grid->setRecordset(DBConn().query(u"select Orders.*,Prices.PriceName from Orders inner join Prices "
                                      "on Orders.PriceID=Prices.PriceID order by OrderID"_s));
    w->resize(1200, 700);
    w->show();
    (void)QTest::qWaitForWindowExposed(w);
    QTableView *view = grid->view();
    const QAbstractItemModel *model = view->model();
    const int rows = model->rowCount(), columns = model->columnCount();
    std::printf("busy month: %d order lines x %d columns\n", rows, columns);

    // the reference: every cell's text as the screen reader reads it, from the model
    qint64 length = 0;
    const double bare = BenchData::bestCpu([&] {
        length = 0;
        for (int r = 0; r < rows; ++r)
            for (int c = 0; c < columns; ++c)
                length += model->index(r, c).data(Qt::AccessibleTextRole).toString().size();
    }, 1);

    // every cell through the table's interface, then the window closed (which drops every cell)
    qint64 readLength = 0;
    const double c0 = BenchData::cpuSeconds();
    QAccessibleTableInterface *table = QAccessible::queryAccessibleInterface(view)->tableInterface();
    for (int r = 0; r < table->rowCount(); ++r)
        for (int c = 0; c < table->columnCount(); ++c)
            readLength += table->cellAt(r, c)->text(QAccessible::Name).size();
    const double c1 = BenchData::cpuSeconds();
    w->close();
    while (w)
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    const double c2 = BenchData::cpuSeconds();
    std::printf("%d cells: model %.3f s; read through the interface %.3f s, window closed %.3f s; %s\n",
                rows * columns, bare, c1 - c0, c2 - c1, readLength == length ? "the same texts" : "OTHER TEXTS");
    benchResult("gridreader_busy_orders_read_close", c2 - c0, bare > 0 ? (c2 - c0) / bare : 0.0, 4.0);
    DBConn().close();
    return 0;
}
