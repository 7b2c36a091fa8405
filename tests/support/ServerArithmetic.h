#pragma once
#include "core/data/Money.h"

#include <QDateTime>
#include <QString>
#include <QVariantList>
#include <functional>
#include <memory>
#include <stdexcept>

// SQL Server's arithmetic over the expressions the formula languages render for it, for tests (there
// is no server here). Each value has the server's type: int, bigint, money, decimal(p,s), float,
// varchar, datetime, a truth value; an operation's type follows the server's data type precedence
// (datetime > float > decimal > money > bigint > int > varchar) and its documented precision and
// scale of decimal results:
//   a + b, a - b  p = max(s1,s2) + max(p1-s1, p2-s2) + 1, s = max(s1,s2)
//   a * b         p = p1 + p2 + 1, s = s1 + s2
//   a / b         p = p1 - s1 + s2 + max(6, s1 + p2 + 1), s = max(6, s1 + p2 + 1)
// with a precision over 38 cut to 38 as documented (the scale of a sum keeps the integral digits; of a
// product or quotient it is kept under 6, else reduced to 38 less the integral digits but not under
// 6), the value rounded half away from zero to the scale, a quotient cut toward zero. An int is
// decimal(10,0), a bigint decimal(19,0), money decimal(19,4) beside a decimal. Money with money or a
// whole number is money: a sum exact, a product rounded half away from zero and a quotient cut
// toward zero at 4 decimals (the rules measured on the server, see Dialect::moneyProduct). An int
// constant beside a decimal is a decimal of as many digits as it has (1.0/3 is 0.333333). Whole
// numbers divide without a remainder; a float is a double. A text compared with a datetime is read
// as the login's date format reads it: day-month-year (British English, French, German).
//
// The grammar: numbers, ?, 'text', NULL, names (T.C), + - * / %, unary -, = <> < > <= >=, AND OR
// NOT, IS [NOT] NULL, [NOT] IN (..), [NOT] BETWEEN .. AND .., CASE [x] WHEN .. THEN .. [ELSE ..] END,
// COALESCE, ISNULL, ROUND, ABS, YEAR, MONTH, DAY, CAST(x AS bigint|int|money|float).
namespace ServerArithmetic {

struct Type {
    enum Kind { Int, BigInt, Money, Decimal, Float, Text, DateTime, Bool } kind = Int;
    int precision = 10;
    int scale = 0;
};

struct Value {
    Type type;
    bool null = true;
    __int128 units = 0;   // Int, BigInt, Money, Decimal: the number times 10^scale; Bool: 0 or 1
    double real = 0;
    QString text;
    QDateTime dateTime;
    // the value as the client reads it into money: half away from zero at the 4th decimal
    ::Money money() const;
    QString shown() const;
};

// a value or an expression the evaluator does not take, or the server would refuse
class Refused : public std::runtime_error {
public:
    explicit Refused(const QString &why) : std::runtime_error(why.toStdString()) {}
};

class Expression {
public:
    // the type of a name the expression reads: a base-schema column type ("money", "varchar(30)")
    using Columns = std::function<QString(const QString &name)>;
    // the value a name holds in the row evaluated
    using Row = std::function<QVariant(const QString &name)>;

    Expression(const QString &sql, const QVariantList &params, const Columns &columns);
    ~Expression();
    Expression(const Expression &) = delete;
    Expression &operator=(const Expression &) = delete;

    Type type() const;
    Value evaluate(const Row &row) const;
    // the value written into a money column (rounded half away from zero at 4 decimals)
    static ::Money assignedToMoney(const Value &v);

    struct Node;

private:
    std::unique_ptr<Node> m_root;
};

}
