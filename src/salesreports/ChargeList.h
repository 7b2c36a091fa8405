#pragma once
#include "core/data/Money.h"

#include <QString>
#include <QVariantList>
#include <optional>

class Recordset;

// The on-account charges of contract customers: the list and its totals over one condition.
namespace ChargeList {

enum State { AllStates, Outstanding, Collected };

struct Params {
    QString start, end;               // charge time, both included
    QString name;                     // part of the customer's name (trimmed; "%" and "_" stay patterns)
    bool byCollectionTime = false;    // in place of the state
    QString recvStart, recvEnd;
    State state = AllStates;
    QString paymentCode;              // collected with this method; empty: any
};

struct Query {
    QString sql;
    QVariantList params;
};

Query listQuery(const Params &p);
// the total charged and the part collected
Query totalsQuery(const Params &p);
// "挂帐总额：" and the total; above 0 also the collected and the outstanding parts (a total past what
// money holds as such, told)
QString totalsText(std::optional<Money> total, std::optional<Money> collected);
QString totalsText(const QVariant &total, const QVariant &collected);
// the same summed from the rows of listQuery: the total charged and the part collected; none where a
// figure or a sum is past what money holds (the database's sums, totalsQuery, then tell it)
std::optional<QString> totalsOfRows(const Recordset &rows);

}
