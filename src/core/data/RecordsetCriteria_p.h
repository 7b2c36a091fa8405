#pragma once
// The expressions a recordset is searched, filtered and sorted by, read against its rows:
// criteria ("Name like 'A*' and (Price>5 or Kind is null)") and sort lists ("A Desc, B").
// Bad expressions throw DbError. Private to the data layer.
#include <QString>
#include <functional>
#include <vector>

struct RecordsetData;

namespace RecordsetCriteria {
// true for a storage row the criteria keep
using RowTest = std::function<bool(int row)>;
RowTest compile(const QString &criteria, const RecordsetData &d);
// true when storage row a comes before b, for the rows given (texts are ranked once beforehand)
using RowOrder = std::function<bool(int a, int b)>;
RowOrder sortOrder(const QString &sort, const RecordsetData &d, const std::vector<int> &rows);
// the rows sorted by the sort list, stably
void sortRows(const QString &sort, const RecordsetData &d, std::vector<int> &rows);
// rows of a text column holding distinct values (as the database compares) put in its order, a null first
void sortDistinctTexts(const ColumnData &col, std::vector<int> &rows);
}
