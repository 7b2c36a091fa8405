#pragma once
#include "core/ui/GridColumn.h"

#include <QList>

class DataGrid;

// the clock kinds as a value list: TimeType shown as TimeName, a null taken as an empty text
QList<GridValueItem> TimeKindItems();
