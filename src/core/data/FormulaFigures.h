#pragma once
#include "core/data/Expression.h"

#include <QString>
#include <QStringList>
#include <QVariantList>

class Database;

// What a run learns of a formula's figures before it writes them: the rows whose figure no money
// column holds (the server would fail the statement on it, the embedded file keep it) and the rows
// whose figure met a zero divisor (taken as 0).
namespace FormulaFigures {

// a float expression past the largest amount a money column holds (922337203685477.5807)
QString pastMoney(const QString &floatExpr);

struct Rows {
    QStringList pastMoney;     // each "code name"
    QStringList zeroDivisor;
};

// The rows `fromWhere` picks (" From .. Where ..", its values `params`), each named by the two columns
// `names` selects (a code and a name), whose `unbounded` figure (the formula over floats) is past
// money, and whose `figure` met a zero divisor (its zeroDivisor condition). One query.
Rows check(Database &db, const QString &names, const QString &fromWhere, const QVariantList &params,
           const SqlPiece &figure, const SqlPiece &unbounded);

// at most ten of them, "、" between, "等" after when there are more
QString listed(const QStringList &names);

}
