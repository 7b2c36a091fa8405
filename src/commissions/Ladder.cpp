/*
 * Converts between ladder text and its clock and amount pairs; lookups parse the text anew each
 * time, and the first entry with exactly the asked clocks wins.
 */
#include "Ladder.h"

using namespace Qt::StringLiterals;

namespace Ladder {

QList<Entry> read(const QString &text)
{
    QList<Entry> out;
    for (const QString &part : text.split(u',')) {
        const qsizetype dash = part.indexOf(u'-');
        if (part.isEmpty() || dash < 0)
            continue;
        const auto clocks = Money::fromText(part.left(dash).trimmed());
        if (!clocks)
            continue;
        // An unreadable amount becomes zero, while unreadable clocks drop the entry.
        out.append({*clocks, Money::fromText(part.mid(dash + 1).trimmed()).value_or(Money())});
    }
    return out;
}

std::optional<Money> amountFor(const QString &text, Money clocks)
{
    for (const Entry &e : read(text))
        if (e.clocks == clocks)
            return e.amount;
    return std::nullopt;
}

QString write(const QList<Money> &amounts)
{
    QString text = u","_s;
    int written = 0;
    for (int i = 0; i < amounts.size() && i < Levels; ++i) {
        // Levels are written without gaps: amounts 10, 0, 30 give ",0.5-10," and the 30 is not
        // stored.
        if (amounts.at(i).isZero())
            break;
        text += levelClocks(i).plainText() + u"-"_s + amounts.at(i).plainText() + u","_s;
        ++written;
    }
    return written ? text : QString();
}
}
