#pragma once
#include "core/data/Expression.h"

#include <QString>
#include <QStringList>
#include <QVariantList>

class Database;
class Dialect;

// What a run learns of a formula's figures before it writes them: the rows whose figure no money
// column holds (the server would fail the statement on it, the embedded file keep it) and the rows
// whose figure met a zero divisor (taken as 0).
namespace FormulaFigures {

// a float expression past the largest amount a money column holds (922337203685477.5807)
QString pastMoney(const QString &floatExpr);
// the same where the figure is stored: on the embedded database, whose money columns hold doubles,
// from 2^39 (549755813888) on, past which a double no longer keeps every ten-thousandth and the
// figure would read back as another
QString pastMoney(const QString &floatExpr, const Dialect &dialect);

struct Rows {
    QStringList pastMoney;     // each "code name"
    QStringList zeroDivisor;
};

// The rows `fromWhere` picks (" From .. Where ..", its values `params`), each named by the two columns
// `names` selects (a code and a name), whose `unbounded` figure (the formula over floats) is past
// money as the database stores it, and whose `figure` met a zero divisor (its zeroDivisor condition).
// One query.
Rows check(Database &db, const QString &names, const QString &fromWhere, const QVariantList &params,
           const SqlPiece &figure, const SqlPiece &unbounded);

// at most ten of them, "、" between, and how many there are after when there are more ("… 等共 12 人")
QString listed(const QStringList &names);

}
