#include "GridDriver.h"

#include "core/DataGrid.h"

#include <QCoreApplication>
#include <QHeaderView>
#include <QLineEdit>
#include <QtTest>

namespace GridDriver {

void clickCell(DataGrid *grid, int row, const QString &captionOrField)
{
    QTest::mouseClick(grid->view()->viewport(), Qt::LeftButton, {},
                      grid->cellRect(row, grid->columnIndex(captionOrField)).center());
}

void clickCellButton(DataGrid *grid, int row, const QString &captionOrField)
{
    clickCell(grid, row, captionOrField);
    QTest::mouseClick(grid->view()->viewport(), Qt::LeftButton, {},
                      grid->cellButtonRect(row, grid->columnIndex(captionOrField)).center());
}

void clickHeader(DataGrid *grid, const QString &captionOrField)
{
    QHeaderView *h = grid->view()->horizontalHeader();
    const int c = grid->columnIndex(captionOrField);
    QTest::mouseClick(h->viewport(), Qt::LeftButton, {}, QPoint(h->sectionViewportPosition(c) + 5, h->height() / 2));
}

void doubleClickCell(DataGrid *grid, int row, const QString &captionOrField)
{
    QTest::mouseDClick(grid->view()->viewport(), Qt::LeftButton, {},
                       grid->cellRect(row, grid->columnIndex(captionOrField)).center());
}

bool typeInto(DataGrid *grid, int row, const QString &captionOrField, const QString &text)
{
    clickCell(grid, row, captionOrField);
    doubleClickCell(grid, row, captionOrField);
    QLineEdit *ed = nullptr;
    for (QLineEdit *e : grid->view()->findChildren<QLineEdit *>())
        if (e->isVisible())
            ed = e;   // closed editors linger until they are deleted later
    if (!ed)
        return false;
    ed->selectAll();
    QTest::keyClick(ed, Qt::Key_Delete);
    ed->insert(text);   // as an input method delivers Chinese text
    QTest::keyClick(ed, Qt::Key_Return);
    QCoreApplication::processEvents();   // the view commits a finished editor through a queued call
    QCoreApplication::processEvents();   // a refused new record goes once its editor has closed
    return true;
}

}
