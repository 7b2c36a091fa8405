#pragma once
#include "core/ui/GridColumn.h"

#include <QList>

class DataGrid;

// a grid that only shows: no adding, changing or deleting
void SetReadOnly(DataGrid *grid);
// the clock kinds as a value list: TimeType shown as TimeName, a null taken as an empty text
QList<GridValueItem> TimeKindItems();
