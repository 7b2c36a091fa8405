#include "main/TestMain.h"
#include "allwindows/MenuWindows.h"
#include "allwindows/WindowRuns.h"
#include "app/AllWindows.h"
#include "core/data/Database.h"
#include "core/ui/DataGrid.h"
#include "core/ui/Messages.h"
#include "support/GridDriver.h"
#include "support/TestDb.h"

#include <QPointer>
#include <QTest>

using namespace Qt::StringLiterals;

namespace {

// a check-box cell of a menu window's grid, and where its value is stored
struct Tick {
    int grid = 0;      // among the window's shown grids
    int column = 0;
    QString name;      // "window / grid / column" in the failure list
};

QList<DataGrid *> shownGrids(QWidget *w)
{
    QList<DataGrid *> out;
    for (DataGrid *g : w->findChildren<DataGrid *>())
        if (g->isVisible())
            out << g;
    return out;
}

bool sameValue(const QVariant &a, const QVariant &b)
{
    bool na = false, nb = false;
    const double x = a.toDouble(&na), y = b.toDouble(&nb);
    return (na && nb) ? x == y : a.toString() == b.toString();
}

QString firstShownColumn(DataGrid *g)
{
    for (int c = 0; c < g->columnCount(); ++c)
        if (!g->view()->isColumnHidden(c))
            return g->column(c).caption;
    return QString();
}

QString gridName(DataGrid *g)
{
    return g->view()->accessibleName().isEmpty() ? g->caption() : g->view()->accessibleName();
}

}

// Every grid of every menu window over the demo month: a check box ticked on a row that is not
// current is stored when the window closes (or the window says why not), and a detail grid offers
// no new row under its master's new row.
class tst_GridCensus : public QObject {
    Q_OBJECT

    QPointer<QWidget> openWindow(const WindowRuns::Target &t, DialogCatcher &catcher)
    {
        catcher.expectSubject();
        QPointer<QWidget> w = t.open();
        MenuWindows::settle();
        if (w && w->isVisible())
            catcher.keep(w);
        return w && w->isVisible() ? w : nullptr;
    }

    // ticks the box on a row that is not current, closes the window and reads the stored value;
    // false when the box cannot be ticked there (no second row, not editable, a key of several fields)
    bool tickAndClose(DataGrid *g, int column, const QString &name, QStringList &lost)
    {
        Recordset &rs = g->recordset();
        const int row = g->currentRow() == 0 ? 1 : 0;
        const QString table = rs.baseTable(), key = rs.keyField(), field = g->column(column).field;
        if (row >= g->rowCount() || !rs.isEditable() || key.contains(u',')
            || !(g->model()->flags(g->model()->index(row, column)) & Qt::ItemIsUserCheckable))
            return false;
        const QVariant keyValue = rs.storedKeyAt(row);
        const QVariant before = g->valueAt(row, field);
        Messages::clear();
        GridDriver::clickCell(g, row, g->column(column).caption);
        MenuWindows::settle();
        const bool told = !Messages::shown().isEmpty();
        const QVariant shown = g->currentRow() == row ? g->valueAt(row, field) : before;
        if (sameValue(shown, before)) {
            if (!told)
                lost << name + u": the click did not tick the box"_s;
            return true;
        }
        g->window()->close();
        MenuWindows::settle();
        const QVariant stored = DBConn().scalar(u"select %1 from %2 where %3=?"_s.arg(field, table, key), {keyValue});
        if (!sameValue(stored, shown) && Messages::shown().isEmpty())
            lost << u"%1: shown %2, stored %3"_s.arg(name, shown.toString(), stored.toString());
        return true;
    }

private slots:
    void initTestCase() { registerAllWindows(); }

    void noTickOrDetailLineLost()
    {
        auto db = WindowRuns::demoMonth();
        QVERIFY2(db, "the demo month could not be made");
        Messages::setScripted(true);
        DialogCatcher catcher;
        QStringList lost;
        int ticks = 0, ticked = 0, pairs = 0;
        for (const WindowRuns::Target &t : WindowRuns::menuTargets()) {
            Messages::clear();
            QPointer<QWidget> w = openWindow(t, catcher);
            if (!w) {
                WindowRuns::closeAll();
                continue;
            }
            // the check-box columns, each ticked in a window of its own
            QList<Tick> found;
            const QList<DataGrid *> grids = shownGrids(w);
            for (int gi = 0; gi < grids.size(); ++gi)
                for (int c = 0; c < grids[gi]->columnCount(); ++c)
                    if (grids[gi]->column(c).style == GridColumn::CheckBox && grids[gi]->column(c).visible)
                        found << Tick{int(gi), c, u"%1 / %2 / %3"_s.arg(t.name, gridName(grids[gi]), grids[gi]->column(c).caption)};
            // a detail grid under its master's new row
            for (DataGrid *d : grids) {
                DataGrid *m = d->master();
                if (!m || !m->model()->hasNewRowLine())
                    continue;
                ++pairs;
                GridDriver::clickCell(m, m->rowCount(), firstShownColumn(m));
                MenuWindows::settle();
                if (m->isOnNewRowLine() && (d->model()->hasNewRowLine() || d->allowChange()))
                    lost << u"%1 / %2: a detail row offered under a new master row"_s.arg(t.name, gridName(d));
            }
            WindowRuns::closeAll();
            for (const Tick &tick : std::as_const(found)) {
                Messages::clear();
                w = openWindow(t, catcher);
                const QList<DataGrid *> now = w ? shownGrids(w) : QList<DataGrid *>();
                if (tick.grid < now.size()) {
                    ++ticks;
                    if (tickAndClose(now[tick.grid], tick.column, tick.name, lost))
                        ++ticked;
                }
                WindowRuns::closeAll();
            }
        }
        qInfo("%d check-box columns (%d ticked on a row not current), %d master-detail pairs", ticks, ticked, pairs);
        QVERIFY(ticked > 5 && pairs > 2);
        QVERIFY2(lost.isEmpty(), qPrintable(u"\n"_s + lost.join(u'\n')));
    }
};

QB_TEST_MAIN(tst_GridCensus)
#include "tst_gridcensus.moc"
