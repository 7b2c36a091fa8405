#pragma once
// Small helpers shared by the room window tests: typing into grid cells and pressing cell buttons
// through the real view.
#include "core/ui/DataGrid.h"
#include "support/GridDriver.h"

#include <QComboBox>
#include <QLineEdit>
#include <QtTest>

namespace RoomsTest {

inline void clickCell(DataGrid *grid, int row, int column)
{
    QTest::mouseClick(grid->view()->viewport(), Qt::LeftButton, {}, grid->cellRect(row, column).center());
}

inline void clickCell(DataGrid *grid, int row, const QString &caption)
{
    GridDriver::clickCell(grid, row, caption);
}

// double-clicks a cell and answers its visible editor (closed editors linger until deleted)
template <class Editor> Editor *openEditor(DataGrid *grid, int row, const QString &caption)
{
    const int c = grid->columnIndex(caption);
    clickCell(grid, row, c);
    QTest::mouseDClick(grid->view()->viewport(), Qt::LeftButton, {}, grid->cellRect(row, c).center());
    Editor *ed = nullptr;
    for (Editor *e : grid->view()->findChildren<Editor *>())
        if (e->isVisible())
            ed = e;
    return ed;
}

inline void commit(QWidget *editor)
{
    QTest::keyClick(editor, Qt::Key_Return);
    QCoreApplication::processEvents();
}

// types a text into a cell (plain columns)
inline bool typeInto(DataGrid *grid, int row, const QString &caption, const QString &text)
{
    return GridDriver::typeInto(grid, row, caption, text);
}

// picks the drop-down line whose text starts with `text`
inline bool pickFrom(DataGrid *grid, int row, const QString &caption, const QString &text)
{
    auto *cb = openEditor<QComboBox>(grid, row, caption);
    if (!cb)
        return false;
    int at = -1;
    for (int i = 0; i < cb->count(); ++i)
        if (cb->itemText(i).startsWith(text))
            at = i;
    if (at < 0)
        return false;
    cb->setCurrentIndex(at);
    commit(cb);
    return true;
}

// the cell button of a row (the row is made current first)
inline void pressButton(DataGrid *grid, int row, const QString &caption)
{
    GridDriver::clickCellButton(grid, row, caption);
}

}
