#pragma once
#include <QString>
#include <optional>

struct sqlite3;

// The server's exact arithmetic for the embedded database, as functions of each connection: the
// operands are read as the decimals they stand for (Money::decimalOf), so that a step ends at its 4th
// decimal exactly where a double's own error would move it. Null in, null out.
//   moneyquot(a, b)   a / b of two money amounts cut toward zero at the 4th decimal; null for b = 0
//   moneyprod(a, b)   a * b of two money amounts rounded half away from zero at the 4th decimal
//   decmod(a, b)      the remainder of a / b, its sign a's; whole numbers stay whole; null for b = 0
//   decround(x, n)    x rounded half away from zero to n decimals (n < 0: tens, hundreds ...)
//   moneyfit(x)       x as it is, where a money column holds it (a sum written into one)
// A money result past a money column's range fails the statement with the server's words.
namespace SqlArithmetic {

void registerOn(sqlite3 *db);
// the figure of the last money result past the range (the statement it failed tells it), taken once
std::optional<double> takeOverflowFigure();

// A number written in a statement, or computed from such numbers alone, as the server types it: a
// whole number up to int's range written without a point is an int, of as many digits as it has
// beside a decimal (an int computed is int's ten); any other a decimal of its own digits.
struct Written {
    QString value;       // the exact decimal: "0.666666", "-3", "3000000000"
    int precision = 1;
    int scale = 0;
    bool integer = false;
};


// the digits as written ("2", "3.0", ".5"); none past the server's 38 digits
std::optional<Written> written(const QString &digits);

// What the server makes of a op b (+ - * /) of two such numbers: its type and its value, a decimal
// quotient cut toward zero at its scale and a product or sum rounded half away from zero to it (the
// documented precision and scale: a quotient's scale max(6, s1 + p2 + 1), ...). None for a division
// by zero, which is left to the statement.
struct Combined {
    std::optional<Written> value;
    bool overflow = false;   // past the result's type: the server refuses the statement (error 8115)
};
Combined combine(const Written &a, char op, const Written &b);
Written negated(const Written &x);
bool isZero(const Written &x);
// whether ROUND(x, places) needs more digits than x's type holds (the server refuses it, error 8115)
bool roundOverflows(const Written &x, int places);

}
