#pragma once
#include <QString>

// Code numbering: the next code after the last one, keeping its width.

// "001" for an empty code, "" for a code that is not a number, else the number plus one padded
// with zeros to the code's length (001 -> 002, 999 -> 1000, 12.5 -> 13.5)
QString NextNumCode(const QString &code);
// counts up the last digit run or the last letter (A01 -> A02, AB -> AC, 12a -> 13a)
QString NextCode(const QString &code);
// the next free code of a code column ("001" when it holds no value); leaves its query in SqlText.
// Table and column must be plain names (DbError otherwise).
QString GetNextCode(const QString &table, const QString &column);
