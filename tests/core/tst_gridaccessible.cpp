#include "main/TestMain.h"
#include "GridDriver.h"
#include "core/data/RecordsetStorage_p.h"
#include "core/ui/DataGrid.h"
#include "core/ui/FunctionWindow.h"
#include "core/ui/TableAccessible.h"
#include "core/ui/WindowAccessible.h"

#include <QAccessible>
#include <QHeaderView>
#include <QPointer>
#include <QtTest>
#include <memory>

using namespace Qt::StringLiterals;

// A grid as a screen reader reads it: every cell through the accessibility interface.
class TstGridAccessible : public QObject {
    Q_OBJECT

    // a window with a grid of rows x columns
    static FunctionWindow *listWindow(int rows, int columns) { return GridDriver::longListWindow(rows, columns); }

    // every cell's text as a screen reader's review of the list reads it: the table, then each cell
    static int readEveryCell(QTableView *view, int *cells)
    {
        QAccessibleInterface *table = QAccessible::queryAccessibleInterface(view);
        QAccessibleTableInterface *t = table ? table->tableInterface() : nullptr;
        if (!t)
            return -1;
        int read = 0;
        for (int r = 0; r < t->rowCount(); ++r)
            for (int c = 0; c < t->columnCount(); ++c) {
                QAccessibleInterface *cell = t->cellAt(r, c);
                if (cell && cell->text(QAccessible::Name) == u"列%1 %2-%3"_s.arg(c).arg(r).arg(c))
                    ++read;
                ++*cells;
            }
        // and by the table's children, as the bridge walks them
        for (int i = 0; i < table->childCount(); ++i)
            if (QAccessibleInterface *child = table->child(i); child && table->indexOfChild(child) != i)
                return -2;
        return read;
    }

private Q_SLOTS:
    void initTestCase() { installWindowAccessibility(); }

    // every cell of a 1,500-row list read: the program keeps the cells of the rows read last, not the
    // list's 30,000 (each of which its window's close would let go one by one), and none once it is closed
    void longListReadAndClosed()
    {
        QAccessible::setActive(true);
        QPointer<FunctionWindow> w = listWindow(1500, 20);
        w->setAttribute(Qt::WA_DeleteOnClose);
        w->show();
        QVERIFY(QTest::qWaitForWindowExposed(w, NeverEnds::ms()));
        QTableView *view = w->findChild<DataGrid *>()->view();
        const int before = tablePartsKept();
        int cells = 0;
        QCOMPARE(readEveryCell(view, &cells), 1500 * 20);
        const int kept = tablePartsKept() - before;
        qInfo("%d cells read, %d parts of the table kept", cells, kept);
        QVERIFY2(kept > 0 && kept <= (kTableRowsKept + 1) * 21, qPrintable(QString::number(kept)));
        w->close();
        QTRY_VERIFY(!w);
        QCOMPARE(tablePartsKept(), before);
    }

    // a cell read as a screen reader reads it: its text, place and header; after a new query the same
    // places read the new rows
    void cellsFollowTheList()
    {
        QAccessible::setActive(true);
        std::unique_ptr<FunctionWindow> w(listWindow(3, 2));
        w->show();
        QVERIFY(QTest::qWaitForWindowExposed(w.get(), NeverEnds::ms()));
        DataGrid *grid = w->findChild<DataGrid *>();
        QAccessibleInterface *table = QAccessible::queryAccessibleInterface(grid->view());
        QCOMPARE(table->role(), QAccessible::Table);
        QAccessibleInterface *cell = table->tableInterface()->cellAt(2, 1);
        QVERIFY(cell && cell->tableCellInterface());
        QCOMPARE(cell->text(QAccessible::Name), u"列1 2-1"_s);
        QCOMPARE(cell->tableCellInterface()->rowIndex(), 2);
        QCOMPARE(cell->tableCellInterface()->columnHeaderCells().value(0)->text(QAccessible::Name), u"列1"_s);
        QCOMPARE(cell->parent(), table);
        QCOMPARE(table->child(table->indexOfChild(cell)), cell);
        QVERIFY(!cell->rect().isEmpty());

        grid->setRecordset(Recordset::fromColumns({u"F0"_s, u"F1"_s}, [] {
            std::vector<ColumnData> data(2);
            for (int r = 0; r < 4; ++r)
                for (size_t c = 0; c < 2; ++c)
                    data[c].appendText(u"新%1-%2"_s.arg(r).arg(c));
            return data;
        }()));
        QCOMPARE(table->tableInterface()->rowCount(), 4);
        QCOMPARE(table->tableInterface()->cellAt(2, 1)->text(QAccessible::Name), u"列1 新2-1"_s);
    }
};

QB_TEST_MAIN(TstGridAccessible)
#include "tst_gridaccessible.moc"
