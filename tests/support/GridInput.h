#pragma once
#include <QString>

class DataGrid;

// Drives a DataGrid as the operator does: clicks a cell, types into it, chooses a drop-down entry.
// Each edit is committed the way the view commits it (on the next pass of the event loop).
namespace GridInput {
void clickCell(DataGrid *grid, int row, const QString &captionOrField);
void typeInto(DataGrid *grid, int row, const QString &captionOrField, const QString &text);
void chooseIn(DataGrid *grid, int row, const QString &captionOrField, const QString &entry);
}
