#pragma once
#include "core/data/Money.h"
#include "core/report/ReportFormula.h"

#include <QHash>
#include <QString>
#include <utility>
#include <vector>

class Recordset;

// Conditions from a template column's code lists, and the clocks that come before a column's items
// in one bill.
namespace StatConditions {

// " And (col =? Or col =?)" with one bound value per non-empty piece of the comma list: the piece
// unchanged, or (mode "Num", exact case) its leading number; no piece, an empty piece. column is
// one of the statistics' own column expressions (anything else throws std::invalid_argument).
SqlPiece MakeListCondition(const QString &list, const QString &column, const QString &mode);
// every piece of the comma list, empty ones included, enclosed in slashes
QString MakeSlashList(const QString &list);

// A technician's clocks in one bill on the items before the first row of a listed item, with later
// rows of those same items when they add up above 0; never below 0. rows holds SourceID, EmpCode,
// PriceID and ItemNum in start order; its filter is set to the bill and technician and its position
// is left after the last row. Database errors reach the caller.
Money CountClocksBeforeItems(Recordset &rows, qint64 billId, const QString &empCode, const QString &itemList);

// The same count for every bill and technician of a read, the rows grouped once.
class BillClockIndex {
public:
    // rows as for CountClocksBeforeItems (its filter and position are not used)
    explicit BillClockIndex(const Recordset &rows);
    Money count(qint64 billId, const QString &empCode, const QString &itemList) const;
    int groups() const { return int(m_groups.size()); }

private:
    struct Entry {
        QString priceId;
        Money clocks;
    };
    using Key = std::pair<qint64, QString>;   // bill and technician
    QHash<Key, int> m_byKey;   // -> group
    std::vector<std::vector<Entry>> m_groups;
};

}
