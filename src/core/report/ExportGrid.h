#pragma once
#include <QString>
#include <QStringList>
#include "core/data/Literals.h"

class QTableView;
class QWidget;

// The export command of a list window: asks for a file name, then writes the grid's rows into an
// Excel 97-2003 workbook (a name ending in ".xls", any case) or into a delimited text file (any other
// name). Both hold what the screen shows: the headings as captioned, every value as displayed; in a
// workbook a figure of a number column is a number, as rounded on the screen. Messages are titled
// "导出". A figure's cell takes the number format that shows it as the screen does (its decimals, its
// thousands parted or not); a tick is "√" or nothing in both, as the grid's print shows it. An existing
// file is replaced only once the new one is complete.
void ExportGrid(QWidget *owner, QTableView *grid);

// The grid's delimited-text export: the visible columns in their shown order, an optional heading
// line of captions, then every row's displayed texts. Values are joined with separator, each wrapped
// in before / after; with nothing around them, a value holding the separator, a double quote or a
// line break is quoted ("" for a quote inside). UTF-8 with a byte-order mark, CRLF line ends.
// Answers false with *error set when the file cannot be written.
bool exportDelimited(const QTableView *grid, const QString &path, QString *error,
                     const QString &separator = u","_s, const QString &before = QString(),
                     const QString &after = QString(), bool headingLine = true);

// Whether a field type (Recordset::fieldType) is exported as a number column.
bool isNumberFieldType(const QString &type);
