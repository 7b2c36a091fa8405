#pragma once
#include "core/data/Money.h"

#include <QDateTime>
#include <QString>
#include <QVariantList>
#include <functional>
#include <memory>
#include <stdexcept>

// SQL Server's arithmetic over the expressions the formula languages render for it, for tests (there
// is no server here). Each value has the server's type: bit, tinyint, smallint, int, bigint,
// smallmoney, money, decimal(p,s), real, float, varchar, datetime, a truth value, each held in its
// own range (a value beyond it raises error 8115, arithmetic overflow). An operation's type follows
// the server's data type precedence (datetime > float > real > decimal > money > smallmoney > bigint
// > int > smallint > tinyint > bit > varchar): a text beside a number is converted to that number's
// type, two bits do no arithmetic, % takes no real or float. Decimal results take the documented
// precision and scale:
//   a + b, a - b  p = max(s1,s2) + max(p1-s1, p2-s2) + 1, s = max(s1,s2)
//   a * b         p = p1 + p2 + 1, s = s1 + s2
//   a / b         p = p1 - s1 + s2 + max(6, s1 + p2 + 1), s = max(6, s1 + p2 + 1)
//   a % b         p = min(p1-s1, p2-s2) + max(s1,s2), s = max(s1,s2)
// with a precision over 38 cut to 38 as documented (the scale of a sum keeps the integral digits; of a
// product or quotient it is kept under 6, else reduced to 38 less the integral digits but not under
// 6), the value rounded half away from zero to the scale, a quotient cut toward zero, and the result
// checked against its precision. Beside a decimal, bit is decimal(1,0), tinyint (3,0), smallint
// (5,0), int (10,0), bigint (19,0), smallmoney (10,4), money (19,4), and an int constant a decimal of
// as many digits as it has (1.0/3 is 0.333333); a whole constant above 2,147,483,647 is a decimal.
// Money with money or a whole number is money: a sum exact, a product rounded half away from zero
// and a quotient cut toward zero at 4 decimals (the rules measured on the server, see
// Dialect::moneyProduct). Whole numbers divide without a remainder; a float is a double, a real a
// single. Conversions: to a whole number a decimal or float is cut, money rounded; to money or a
// decimal everything is rounded. A datetime plus or minus a number moves by that many days. Texts
// compare without regard to case and to trailing blanks (leading blanks count). A text compared with
// a datetime is read as the login's date format reads it: day-month-year (British English, French,
// German). A division by zero raises error 8134.
//
// The grammar: numbers, ?, 'text', NULL, names (T.C), + - * / %, unary -, = <> < > <= >=, AND OR
// NOT, IS [NOT] NULL, [NOT] IN (..), [NOT] BETWEEN .. AND .., CASE [x] WHEN .. THEN .. [ELSE ..] END,
// COALESCE, ISNULL, ROUND(x, n [, cut]), ABS, YEAR, MONTH, DAY, CAST(x AS type).
namespace ServerArithmetic {

struct Type {
    enum Kind { Bit, TinyInt, SmallInt, Int, BigInt, SmallMoney, Money, Decimal, Real, Float, Text, DateTime, Bool } kind = Int;
    int precision = 10;   // an int constant: its digits
    int scale = 0;
};

struct Value {
    Type type;
    bool null = true;
    __int128 units = 0;   // the exact kinds: the number times 10^scale; Bool: 0 or 1
    double real = 0;      // Real, Float
    QString text;
    QDateTime dateTime;
    // the value as the client reads it into money: half away from zero at the 4th decimal; refused
    // when it is no number or beyond the program's amounts
    ::Money money() const;
    QString shown() const;
};

// a value or an expression the evaluator does not take (error 0), or an error the server raises
// (its number: 8115 arithmetic overflow, 8134 divide by zero, ...)
class Refused : public std::runtime_error {
public:
    explicit Refused(const QString &why, int error = 0) : std::runtime_error(why.toStdString()), m_error(error) {}
    int error() const { return m_error; }

private:
    int m_error;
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
