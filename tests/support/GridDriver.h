#pragma once
#include <QPoint>
#include <QString>
#include <Qt>

class QWidget;

class DataGrid;
class FunctionWindow;

// Drives a DataGrid through its real view as an operator does: clicks on cells, cell buttons and
// headers, types into a cell's editor and finishes it with Enter.
namespace GridDriver {
void clickCell(DataGrid *grid, int row, const QString &captionOrField);
// the cell's centre on the screen, once the cell is scrolled into view and its window laid out there (a
// row just added, and a window resized as it opens, are laid out by later events, which a busy machine
// delays)
QPoint cellOnScreen(DataGrid *grid, int row, const QString &captionOrField);
void clickCellButton(DataGrid *grid, int row, const QString &captionOrField);
void clickHeader(DataGrid *grid, const QString &captionOrField);
void doubleClickCell(DataGrid *grid, int row, const QString &captionOrField);
// opens the editor (double-click), replaces its text and presses Enter; false when no editor opened
bool typeInto(DataGrid *grid, int row, const QString &captionOrField, const QString &text);
// types keys as an operator does: each key goes to whatever has the keyboard focus in the window
// then (the cell first, the editor it opened after); Qt::Key_Return and the like as keys
void keys(QWidget *window, const QString &text);
void key(QWidget *window, Qt::Key k);
// opens the drop-down editor, chooses the entry with that text and presses Enter; false when none
bool chooseIn(DataGrid *grid, int row, const QString &captionOrField, const QString &entry);
// a list window of rows x columns of texts "row-column", as a screen reader's review of a long list meets it
FunctionWindow *longListWindow(int rows, int columns);
}
