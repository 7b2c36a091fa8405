#pragma once
#include <QString>
#include <QStringList>
#include <QVariant>
#include <optional>

#include "core/data/Money.h"
#include "core/data/Refusal.h"

// Whether a number fits a column as SQL Server holds it: money and smallmoney in their ranges (more
// than 4 decimals rounded half away from zero, as the server rounds), the integer types in theirs and
// whole, decimal(p,s) (also dec, numeric) with at most p-s whole digits (the fraction rounded to s), bit
// any whole number (the server keeps it as 0 or 1), real and float(n) finite. Every write path checks
// bound values with it; windows check typed ones with it too, against the column's domain as well.
namespace NumberRule {

enum class Problem { None, NotNumber, NotWhole, TooLarge, TooSmall, TooFine, Negative, NotAboveZero, AboveMost };

struct Fit {
    Problem problem = Problem::None;
    QVariant value;   // what the column keeps (rounded to its scale, exact: a text where a double is not); null for an empty text
    QString limit;    // the bound passed: "922337203685477.5807"; the decimals kept for TooFine; the most for AboveMost
    explicit operator bool() const { return problem == Problem::None; }
};

// What a number a manager types may be beyond what its column holds, declared beside the column's
// type in the schema ("ExchangeRate money >0"): whether it may be below zero or zero, whether it is
// whole, the decimals it is kept to and the most it may be.
struct Domain {
    bool negative = true;
    bool zero = true;
    bool whole = false;
    int scale = -1;   // -1: the column's
    QString most;     // the largest value it takes ("10"); empty: the column's
    // columns of the same row while one of which is above zero a zero is refused (a price of an offer
    // that credits money): the grid that writes the row checks them
    QStringList zeroWhile;
    bool operator==(const Domain &) const = default;
};

// true for the types the rule knows (the number types of the schema, not identities)
bool applies(const QString &type);
// the value (a number, or a text typed for one) against the column type
Fit fit(const QString &type, const QVariant &value);
// a value an operator typed: as fit(), and refused (TooFine) where it has more decimals than the
// column keeps, so that what is saved is what the box showed
Fit typed(const QString &type, const QVariant &value, int decimals = -1);
// the same, and refused where the domain does not take it (below zero, zero, a fraction)
Fit typed(const QString &type, const QVariant &value, const Domain &domain);
// A checked value as a write through a double keeps it (recordsets and bound parameters carry numbers
// as doubles): the double, or the refusal when the double no longer fits the column (a decimal at the
// column's edge that no double holds).
Fit throughDouble(const QString &type, const Fit &checked);
// a value typed for a column of the schema, "Table.Column": its type and domain
Fit typedFor(const QString &column, const QVariant &value);
// A text typed into the box `field` for the schema column "Table.Column": what the column keeps, as it is
// written (throughDouble), or the refusal naming the box, its focus on the box.
Checked<QVariant> typedInto(const QString &field, const QString &column, const QString &text);
// the domain of a column of the schema ("Table.Column"); a column without one takes any value it holds
Domain domainOf(const QString &column);
// A range typed into two boxes whose upper end lies below its lower end (either empty: no range): the
// refusal naming the upper box against the lower one, "范围上限不能小于范围下限，请重输！"; else empty.
QString rangeRefusal(const QString &upperField, const QString &lowerField, const QVariant &lower, const QVariant &upper);
// An amount typed for a money column that a Part keeps to `decimals` places: the refusal naming the
// field when it is no number, beyond the column or the program's amounts, or finer; else the amount.
struct Amount {
    std::optional<Money> value;
    QString refusal;
};
Amount amount(const QString &field, const QString &text, int decimals = 4);
// the same against a domain (its sign, zero, scale and most)
Amount amount(const QString &field, const QString &text, const Domain &domain);
// the refusal naming the field as the window calls it, in a manager's words: "标准价的数值过大，请重输！",
// "兑换率必须大于零，请重输！"
QString message(const QString &field, const Fit &f);
// the largest and smallest values of the type, as texts ("" for real and float)
QString largest(const QString &type);
QString smallest(const QString &type);

}
