#pragma once

struct sqlite3;

// The server's exact arithmetic for the embedded database, as functions of each connection: the
// operands are read as the decimals they stand for (Money::decimalOf), so that a step ends at its 4th
// decimal exactly where a double's own error would move it. Null in, null out.
//   moneyquot(a, b)   a / b of two money amounts cut toward zero at the 4th decimal; null for b = 0
//   moneyprod(a, b)   a * b of two money amounts rounded half away from zero at the 4th decimal
//   decmod(a, b)      the remainder of a / b, its sign a's; whole numbers stay whole; null for b = 0
//   decround(x, n)    x rounded half away from zero to n decimals (n < 0: tens, hundreds ...)
// A money result past a money column's range fails the statement with the server's words.
namespace SqlArithmetic {

void registerOn(sqlite3 *db);

}
