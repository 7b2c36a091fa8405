#include "GridInput.h"

#include "core/DataGrid.h"

#include <QComboBox>
#include <QCoreApplication>
#include <QLineEdit>
#include <QtTest>

namespace GridInput {

namespace {
// double-clicks the cell and answers its open editor of type W
template <class W> W *openEditor(DataGrid *grid, int row, const QString &captionOrField)
{
    const int c = grid->columnIndex(captionOrField);
    clickCell(grid, row, captionOrField);
    QTableView *v = grid->viewOf(c);
    QTest::mouseDClick(v->viewport(), Qt::LeftButton, {}, grid->cellRect(row, c).center());
    W *ed = nullptr;
    for (W *e : v->viewport()->findChildren<W *>())
        if (e->isVisible())
            ed = e;   // closed editors linger until deleted later
    return ed;
}

void finish(QWidget *editor)
{
    QTest::keyClick(editor, Qt::Key_Return);
    // the view commits on the next pass of the loop; a refused new record goes on the one after
    QCoreApplication::processEvents();
    QCoreApplication::processEvents();
}
}

void clickCell(DataGrid *grid, int row, const QString &captionOrField)
{
    const int c = grid->columnIndex(captionOrField);
    QTableView *v = grid->viewOf(c);
    v->scrollTo(grid->model()->index(row, c));
    QTest::mouseClick(v->viewport(), Qt::LeftButton, {}, grid->cellRect(row, c).center());
}

void typeInto(DataGrid *grid, int row, const QString &captionOrField, const QString &text)
{
    auto *ed = openEditor<QLineEdit>(grid, row, captionOrField);
    QVERIFY2(ed, qPrintable(captionOrField));
    ed->selectAll();
    QTest::keyClick(ed, Qt::Key_Delete);
    ed->insert(text);   // as an input method delivers Chinese text
    finish(ed);
}

void chooseIn(DataGrid *grid, int row, const QString &captionOrField, const QString &entry)
{
    auto *cb = openEditor<QComboBox>(grid, row, captionOrField);
    QVERIFY2(cb, qPrintable(captionOrField));
    const int at = cb->findText(entry);
    QVERIFY2(at >= 0, qPrintable(entry));
    cb->setCurrentIndex(at);
    finish(cb);
}

}
