#pragma once
#include <QList>
#include <QString>

class QAbstractItemModel;
class QTableView;
class Recordset;

// What a grid's model tells export and printing beyond the view: its recordset (the grid's data
// source; model row i shows the recordset's row i in its current filter and order) and, per model
// column, the bound field, the display format and whether a value list translates stored values.
class GridModelInfo {
public:
    virtual ~GridModelInfo() = default;
    virtual const Recordset *gridRecordset() const = 0;          // nullptr when the grid has none
    virtual QString columnDataField(int column) const = 0;      // empty when bound to no field
    virtual QString columnNumberFormat(int column) const = 0;   // empty when the column has none
    virtual bool columnTranslates(int column) const = 0;
    virtual bool columnSecret(int) const { return false; }     // a password: never printed or exported
};

// the model columns a grid shows, in their shown order, without its secret ones (what prints and
// exports carry)
QList<int> gridVisibleColumns(const QTableView *grid);
// the rows of a grid that hold data: its recordset's rows when the model tells them (a new-row line
// after them is not data), else every model row
int gridDataRows(const QTableView *grid);
// a tick as prints and exports carry it: "√" ticked, nothing when not
QString tickText(bool ticked);
// a cell as prints and exports carry it: the text the grid shows, a tick (a cell with a check state)
// as tickText, never its stored value
QString gridCellText(const QAbstractItemModel *model, int row, int column);
