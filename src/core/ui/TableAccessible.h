#pragma once
class QAccessibleInterface;
class QTableView;

// A table view as screen readers read it: its children are laid out as Qt lays them out (the corner,
// the column headers in the first row, each row's header in its first column, then the cells), but a
// cell is made from its row and column only. Qt's cells hold a persistent index each, which the model
// tracks and drops one by one: a review of a long list made tens of thousands and closing its window
// took minutes. The cells are kept until the model changes or the view goes.
QAccessibleInterface *tableAccessible(QTableView *view);
