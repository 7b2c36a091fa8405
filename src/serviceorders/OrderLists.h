#pragma once
#include "core/ui/GridColumn.h"

#include <QList>

// The value lists the service-order grids share. Both throw DbError.
namespace OrderLists {
// TimeType shown as its TimeName
QList<GridValueItem> clockKinds();
// an operator's code shown as "code(name)"
QList<GridValueItem> operators();
}
