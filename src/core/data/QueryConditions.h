#pragma once
#include <QString>
#include <QVariant>

// Builders of query conditions from the operator's input boxes.

// Appends one condition to g().QueryWhere with its values in g().QueryWhereParams (one "?" each).
// kind "Date" compares dates on their first ten characters, "text" texts (first "*" and first "?"
// become "%" and make it a pattern match), any other kind numbers. A value "a,b" or "a;b" is a range;
// with column2 either column may match. An empty value, or a value that is no date for "Date",
// appends nothing.
void AddWhereCond(const QString &value, const QString &column, const QString &column2, const QString &kind);

// One comparison for the query-condition dialog, as a recordset filter or a report selection
// formula (field in braces). kind "DATE", "NUM", "TEXT" or empty. Text values are quoted with
// their quotes doubled.
QString BuildFieldCond(const QString &value, const QString &field, const QString &op, const QString &kind,
                       short emptyMode);
// " (year(F)*10000+month(F)*100+day(F))" + op + yyyymmdd, for a selection formula
QString DateNumCond(const QString &field, const QString &op, const QDate &date);
// keeps a number box to digits, backspace and one decimal point; answers 0 for a refused key
int NumKeyFilter(int &keyAscii, const QString &boxText);
