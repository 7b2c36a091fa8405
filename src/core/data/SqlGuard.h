#pragma once
#include <QString>
#include <QStringList>
#include <QVariantList>
#include <QVector>

namespace BaseSchema {
struct Column;
}

// What a statement means for SQL Server, worked out once per statement text: the base-schema
// columns its parameters are written into or compared with, and the SQLite-only text in it.
// The data layer binds with it (a date text into a datetime column goes to SQL Server as a
// datetime); under ctest the guard checks every statement against it.
namespace SqlGuard {

struct Param {
    const BaseSchema::Column *column = nullptr;   // null: not known
    QString table;
    bool assigned = false;                        // written (INSERT / SET), not compared
};

struct Shape {
    QStringList findings;   // SQLite-only functions or syntax, text expressions without the collation
    QVector<Param> params;
};

// cached by the statement's text (per thread)
const Shape &shape(const QString &sql);
// what is wrong with the statement and its values on SQL Server; empty when nothing
QStringList check(const QString &sql, const QVariantList &params);
// the type of a base-schema column: number, date-time or text
bool isNumberType(const QString &type);
bool isDateTimeType(const QString &type);
// "yyyy-mm-dd" or "yyyy-mm-dd hh:mm[:ss[.zzz]]"
bool isDateTimeText(const QString &text);
// the width of a text column: GBK bytes for (var)char(n), characters for n(var)char(n); 0 for none
int textWidth(const QString &type, bool *characters = nullptr);
// the width in code-page 936 bytes of a column holding code-page text (0: unbounded); -1 for any
// other column (numbers, date-times, national characters)
int codePageWidth(const QString &type);
// The program's one check of the texts a statement writes into base-schema text columns: throws
// TextRefused for the first that holds a character code page 936 lacks or is wider than its column.
void refuseUnfitTexts(const QString &sql, const QVariantList &params);
// the same for one text bound to a parameter of the statement's shape
void refuseUnfitText(const Param &param, const QString &text);

// on when the environment asks for it (the test registration sets BACKOFFICE_SQL_GUARD=1)
bool wanted();

}
