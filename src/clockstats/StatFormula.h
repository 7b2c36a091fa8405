#pragma once
#include "core/data/Expression.h"

#include <QString>
#include <QStringList>
#include <QVariant>
#include <functional>

class Dialect;

// The language of a formula column: [M0] to [M161], the eight technician fields in square brackets,
// numbers, 'text', + - * / \ MOD, = <> < > <= >=, And Or Not, parentheses, Case When .. Then ..
// Else .. End and IsNull(x, y). Nothing else reaches the database.
namespace StatFormula {

// the four amounts of the period a formula may name, in square brackets
const QStringList &amountFields();

// The formula as SQL over a staging row (RptAllSum) joined with its technician (Employee); an amount
// field takes the value `amount` answers for it (0 when there is none). A division by zero is 0 (the
// piece's zeroDivisor tells where). Throws StatDefinitionError whose text says what is wrong.
// `unbounded`: the columns read as floats, so that a figure past money's range is computed, not refused.
SqlPiece ToSql(const QString &formula, const Dialect &dialect,
               const std::function<QVariant(const QString &field)> &amount = {}, bool unbounded = false);

}
