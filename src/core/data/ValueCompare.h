#pragma once
#include <QVariant>

class ColumnData;

// Value order as the shared database compares: nulls first, numbers by value, texts by the collation.
namespace ValueCompare {
bool isNumber(const QVariant &v);
int compare(const QVariant &a, const QVariant &b);
int compareCells(const ColumnData &col, int rowA, int rowB);
}
