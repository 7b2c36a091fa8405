#pragma once
// Operator input on a DataGrid through its real view: click a cell, type into it, choose a list entry.
#include "core/DataGrid.h"

#include <QCoreApplication>
#include <QLineEdit>
#include <QListWidget>
#include <QTest>

namespace GridInput {

// makes the cell current (the new-row line is row rowCount())
inline void clickCell(DataGrid *grid, int row, const QString &caption)
{
    QTest::mouseClick(grid->view()->viewport(), Qt::LeftButton, {},
                      grid->cellRect(row, grid->columnIndex(caption)).center());
    QCoreApplication::processEvents();
}

// types a text into a cell and commits it with Return; false when no editor opened
inline bool typeInto(DataGrid *grid, int row, const QString &caption, const QString &text)
{
    clickCell(grid, row, caption);
    QTest::mouseDClick(grid->view()->viewport(), Qt::LeftButton, {},
                       grid->cellRect(row, grid->columnIndex(caption)).center());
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

// commits a stored value into a cell as a chosen drop-down entry does (the grid's event chain)
inline bool choose(DataGrid *grid, int row, const QString &caption, const QVariant &value)
{
    clickCell(grid, row, caption);
    return grid->model()->setData(grid->model()->index(row, grid->columnIndex(caption)), value, Qt::EditRole);
}

// selects exactly the rows of a list whose code (Qt::UserRole) is given, by clicking them
inline void tick(QListWidget *list, const QStringList &codes)
{
    for (int i = 0; i < list->count(); ++i) {
        QListWidgetItem *it = list->item(i);
        const bool want = codes.contains(it->data(Qt::UserRole).toString());
        if (it->isSelected() != want) {
            list->scrollToItem(it);
            QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, list->visualItemRect(it).center());
        }
    }
}

}
