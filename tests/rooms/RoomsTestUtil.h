#pragma once
// Small helpers shared by the room window tests: typing into grid cells and pressing cell buttons
// through the real view.
#include "core/DataGrid.h"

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
    clickCell(grid, row, grid->columnIndex(caption));
}

// types a text into a cell (plain columns)
inline bool typeInto(DataGrid *grid, int row, const QString &caption, const QString &text)
{
    const int c = grid->columnIndex(caption);
    clickCell(grid, row, c);
    QTest::mouseDClick(grid->view()->viewport(), Qt::LeftButton, {}, grid->cellRect(row, c).center());
    QLineEdit *ed = nullptr;
    for (QLineEdit *e : grid->view()->findChildren<QLineEdit *>())
        if (e->isVisible())
            ed = e;
    if (!ed)
        return false;
    ed->selectAll();
    QTest::keyClick(ed, Qt::Key_Delete);
    ed->insert(text);
    QTest::keyClick(ed, Qt::Key_Return);
    QCoreApplication::processEvents();
    return true;
}

// picks the drop-down line whose text starts with `text`
inline bool pickFrom(DataGrid *grid, int row, const QString &caption, const QString &text)
{
    const int c = grid->columnIndex(caption);
    clickCell(grid, row, c);
    QTest::mouseDClick(grid->view()->viewport(), Qt::LeftButton, {}, grid->cellRect(row, c).center());
    QComboBox *cb = nullptr;
    for (QComboBox *e : grid->view()->findChildren<QComboBox *>())
        if (e->isVisible())
            cb = e;
    if (!cb)
        return false;
    int at = -1;
    for (int i = 0; i < cb->count(); ++i)
        if (cb->itemText(i).startsWith(text))
            at = i;
    if (at < 0)
        return false;
    cb->setCurrentIndex(at);
    QTest::keyClick(cb, Qt::Key_Return);
    QCoreApplication::processEvents();
    return true;
}

// the cell button of a row (the row is made current first)
inline void pressButton(DataGrid *grid, int row, const QString &caption)
{
    const int c = grid->columnIndex(caption);
    clickCell(grid, row, c);
    QTest::mouseClick(grid->view()->viewport(), Qt::LeftButton, {}, grid->cellButtonRect(row, c).center());
}

}
