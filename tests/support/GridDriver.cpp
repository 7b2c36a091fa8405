#include "GridDriver.h"
#include "NeverEnds.h"

#include "core/data/RecordsetStorage_p.h"
#include "core/ui/DataGrid.h"
#include "core/ui/FunctionWindow.h"

#include <QApplication>
#include <QComboBox>
#include <QCoreApplication>
#include <QHeaderView>
#include <QLineEdit>
#include <QtTest>

using namespace Qt::StringLiterals;

namespace GridDriver {

namespace {
// the part of the grid that shows the column (the left part for a frozen column)
QWidget *viewportOf(DataGrid *grid, const QString &captionOrField)
{
    return grid->viewOf(grid->columnIndex(captionOrField))->viewport();
}

template <class W> W *openEditor(DataGrid *grid, int row, const QString &captionOrField)
{
    clickCell(grid, row, captionOrField);
    doubleClickCell(grid, row, captionOrField);
    W *ed = nullptr;
    for (W *e : grid->view()->findChildren<W *>())
        if (e->isVisible())
            ed = e;   // closed editors linger until they are deleted later
    return ed;
}

void finish(QWidget *editor)
{
    QTest::keyClick(editor, Qt::Key_Return);
    QCoreApplication::processEvents();   // the view commits a finished editor through a queued call
    QCoreApplication::processEvents();   // a refused new record goes once its editor has closed
}
}

void clickCell(DataGrid *grid, int row, const QString &captionOrField)
{
    const int c = grid->columnIndex(captionOrField);
    grid->viewOf(c)->scrollTo(grid->model()->index(row, c));
    QTest::mouseClick(viewportOf(grid, captionOrField), Qt::LeftButton, {}, grid->cellRect(row, c).center());
}

QPoint cellOnScreen(DataGrid *grid, int row, const QString &captionOrField)
{
    const int c = grid->columnIndex(captionOrField);
    QWidget *viewport = grid->viewOf(c)->viewport();
    QPoint at;
    // the point must lie in the viewport as the window is laid out now: a window resized as it opens
    // lays its children out by a later event too
    (void)QTest::qWaitFor(
        [&] {
            grid->viewOf(c)->scrollTo(grid->model()->index(row, c));
            at = viewport->mapToGlobal(grid->cellRect(row, c).center());
            QWidget *under = QApplication::widgetAt(at);
            return under && (under == viewport || viewport->isAncestorOf(under));
        },
        NeverEnds::ms());
    return at;
}

void clickCellButton(DataGrid *grid, int row, const QString &captionOrField)
{
    clickCell(grid, row, captionOrField);
    QTest::mouseClick(viewportOf(grid, captionOrField), Qt::LeftButton, {},
                      grid->cellButtonRect(row, grid->columnIndex(captionOrField)).center());
}

void clickHeader(DataGrid *grid, const QString &captionOrField)
{
    const int c = grid->columnIndex(captionOrField);
    QHeaderView *h = grid->viewOf(c)->horizontalHeader();
    QTest::mouseClick(h->viewport(), Qt::LeftButton, {}, QPoint(h->sectionViewportPosition(c) + 5, h->height() / 2));
}

void doubleClickCell(DataGrid *grid, int row, const QString &captionOrField)
{
    QTest::mouseDClick(viewportOf(grid, captionOrField), Qt::LeftButton, {},
                       grid->cellRect(row, grid->columnIndex(captionOrField)).center());
}

bool typeInto(DataGrid *grid, int row, const QString &captionOrField, const QString &text)
{
    auto *ed = openEditor<QLineEdit>(grid, row, captionOrField);
    if (!ed)
        return false;
    ed->selectAll();
    QTest::keyClick(ed, Qt::Key_Delete);
    ed->insert(text);   // as an input method delivers Chinese text
    finish(ed);
    return true;
}

void keys(QWidget *window, const QString &text)
{
    for (const QChar c : text) {
        QWidget *target = window->focusWidget() ? window->focusWidget() : window;
        if (c.unicode() >= 0x80)   // as an input method gives it: a key event carrying the text
            QTest::sendKeyEvent(QTest::Click, target, Qt::Key_unknown, QString(c), Qt::NoModifier);
        else
            QTest::keyClick(target, c.toLatin1());
    }
}

void key(QWidget *window, Qt::Key k)
{
    QTest::keyClick(window->focusWidget() ? window->focusWidget() : window, k);
}

bool chooseIn(DataGrid *grid, int row, const QString &captionOrField, const QString &entry)
{
    auto *cb = openEditor<QComboBox>(grid, row, captionOrField);
    const int at = cb ? cb->findText(entry) : -1;
    if (at < 0)
        return false;
    cb->setCurrentIndex(at);
    finish(cb);
    return true;
}


FunctionWindow *longListWindow(int rows, int columns)
{
    auto *w = new FunctionWindow(u"长列表"_s);
    DataGrid *grid = w->addGrid();
    QStringList names;
    QList<GridColumn> gridColumns;
    std::vector<ColumnData> data(static_cast<size_t>(columns));
    for (int c = 0; c < columns; ++c) {
        names << u"F%1"_s.arg(c);
        gridColumns << GridColumn(u"列%1"_s.arg(c), names.last());
    }
    for (int r = 0; r < rows; ++r)
        for (int c = 0; c < columns; ++c)
            data[size_t(c)].appendText(u"%1-%2"_s.arg(r).arg(c));
    grid->setColumns(gridColumns);
    grid->setRecordset(Recordset::fromColumns(names, std::move(data)));
    return w;
}

}
