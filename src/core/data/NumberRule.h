#pragma once
#include <QString>
#include <QVariant>
#include <optional>

#include "core/data/Money.h"

// Whether a number fits a column as SQL Server holds it: money and smallmoney in their ranges (more
// than 4 decimals rounded half away from zero, as the server rounds), the integer types in theirs and
// whole, decimal(p,s) with at most p-s whole digits (the fraction rounded to s), bit any whole number
// (the server keeps it as 0 or 1), real and float finite. Every write path checks bound values with it; windows check typed ones with it too.
namespace NumberRule {

enum class Problem { None, NotNumber, NotWhole, TooLarge, TooSmall, TooFine };

struct Fit {
    Problem problem = Problem::None;
    QVariant value;   // what the column keeps (rounded to its scale); null for an empty text
    QString limit;    // the bound passed: "922337203685477.5807"
    explicit operator bool() const { return problem == Problem::None; }
};

// true for the types the rule knows (the number types of the schema, not identities)
bool applies(const QString &type);
// the value (a number, or a text typed for one) against the column type
Fit fit(const QString &type, const QVariant &value);
// a value an operator typed: as fit(), and refused (TooFine) where it has more decimals than the
// column keeps, so that what is saved is what the box showed
Fit typed(const QString &type, const QVariant &value, int decimals = -1);
// An amount typed for a money column that a Part keeps to `decimals` places: the refusal naming the
// field when it is no number, beyond the column or the program's amounts, or finer; else the amount.
struct Amount {
    std::optional<Money> value;
    QString refusal;
};
Amount amount(const QString &field, const QString &text, int decimals = 4);
// the refusal naming the field as the window calls it: "标准价的数值超出范围（最大 922337203685477.5807），请重输！"
QString message(const QString &field, const Fit &f);
// the largest and smallest values of the type, as texts ("" for real and float)
QString largest(const QString &type);
QString smallest(const QString &type);

}
