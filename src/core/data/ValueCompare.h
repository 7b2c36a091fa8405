#pragma once
#include <QVariant>

class ColumnData;

// Value order as the shared database compares: nulls first, numbers by value, texts by the collation.
namespace ValueCompare {
bool isNumber(const QVariant &v);
int compare(const QVariant &a, const QVariant &b);
int compareCells(const ColumnData &col, int rowA, int rowB);

// one value compared with the cells of a column, as compare(cell, value), without making the cell's
// value where the column holds texts or numbers
class CellTest {
public:
    CellTest(const ColumnData &col, const QVariant &value);
    int compare(int row) const;

private:
    const ColumnData &m_col;
    QVariant m_value;
    enum Path { Any, TextToText, NumberToNumber } m_path = Any;
    QByteArray m_utf8;
    double m_number = 0;
};
}
