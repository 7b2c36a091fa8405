#pragma once
#include "core/data/Literals.h"
#include "core/data/QueryConditions.h"

#include <QDateTime>
#include <QString>

class ProgressReport;

// The card ledger query panel: the period and the optional narrowing values.
struct CardHistoryFilter {
    QDateTime start;
    QDateTime end;
    QString cardNo;
    QString customer;       // any part of the holder's name, taken literally
    QString cardType;       // a card type name; "(全部)" or empty: every type
    QString operatorCode;   // "(全部)" or empty: every operator
    // the chosen type's code, where a list entry is chosen: a type without a name (its row gone, or
    // its name blank) is picked by it
    QString cardTypeCode = {};
};

namespace CardHistory {

inline const QString AllEntry = u"(全部)"_s;

// the ledger rows chosen by the filter, over Cards, CardTypes and Card_UseList
QueryCondition condition(const CardHistoryFilter &f);
// the ledger rows with the holder's name and the card type's name, in time order
QString listSql(const QueryCondition &c);
// the nine sums of the footers: used money, gift money, points, card items, gift items, discount,
// gained money, gift money, points
QString totalsSql(const QueryCondition &c);
// "yyyy-mm-dd hh:mm:ss"
QString periodText(const QDateTime &t);

// Writes the operator's BillSumRecv rows of the card usage summary: for each chosen card its money,
// card item, gift item, points and discount lines with subtotals and totals, then the grand totals.
// The rows replace the operator's rows in one transaction; a failure (DbError) leaves them as they were.
// Answers the rows written.
int BuildCardUsageSummary(const CardHistoryFilter &f, ProgressReport *progress = nullptr);
// the selection formulas of the two report runs: the cards' lines, then the totals
QString detailSelection(const QString &userCode);
QString totalsSelection(const QString &userCode);

}
