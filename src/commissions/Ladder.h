#pragma once
#include "core/data/Money.h"

#include <QList>
#include <QString>

// The ladder text of a rate column: ",0.5-10,1-20,1.5-30," — for clock counts from 0.5 upward, the
// whole commission of a line of exactly that many clocks.
namespace Ladder {
constexpr int Levels = 30;   // 0.5 to 15 clocks

struct Entry {
    Money clocks;
    Money amount;
};
// the entries in text order; empty or malformed entries are skipped, a last entry without its
// closing comma is read to the end
QList<Entry> read(const QString &text);
// the amount for exactly `clocks`, if the ladder has an entry for it
std::optional<Money> amountFor(const QString &text, Money clocks);
// the text of the amounts of the levels from 0.5 clocks, up to the first zero; empty when the
// first level is zero
QString write(const QList<Money> &amounts);
// the clock count of level i (0-based): 0.5 × (i + 1)
inline Money levelClocks(int i) { return Money::fromUnits(qint64(i + 1) * Money::unitsPerYuan / 2); }
}
