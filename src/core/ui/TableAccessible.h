#pragma once
class QAccessibleInterface;
class QTableView;

// A table view as screen readers read it: its children are laid out as Qt lays them out (the corner,
// the column headers in the first row, each row's header in its first column, then the cells), but a
// cell is made from its row and column only, and only the cells of the rows read last are kept (a
// cell read again later is made again). Qt's cells hold a persistent index each, which the model
// tracks and drops one by one, and stay until the view goes: a review of a long list made tens of
// thousands and closing its window took minutes.
QAccessibleInterface *tableAccessible(QTableView *view);

// the rows whose cells a table keeps: those read last
constexpr int kTableRowsKept = 200;
// the parts (cells and headers) of every table made for screen readers and kept now: those of the rows
// read last and the headers, however long the lists read
int tablePartsKept();
