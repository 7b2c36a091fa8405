#pragma once
#include "core/data/Money.h"
#include "core/data/Recordset.h"

#include <QList>
#include <QString>

class ProgressReport;

// The period analyses of the issued cards. Each run replaces the operator's RptAllSum rows with one
// row per card and answers the report title it worked out; the windows show and print those rows.
namespace CardAnalysis {

// an operator / value condition of the recent-use analysis; active when the text is not empty
struct ValueCondition {
    QString op = QStringLiteral("=");   // ">=", "=" or "<="
    QString text;
};

struct UseTimesParams {
    QString start, end;                 // "yyyy-mm-dd hh:mm:ss"
    QString cardType, cardTypeName;     // no card type condition when the code is empty
    QString cardNo;
    bool withLost = true;               // also cards with a LostDate
    ValueCondition activity, balance, gift, points;
};

struct RunResult {
    QString title;
    int cards = 0;       // cards looked at
    int staged = 0;      // rows staged
};

// Recent use: top-ups and uses in the period, and the last top-up and use of each card.
RunResult runUseTimes(const UseTimesParams &p, ProgressReport *progress = nullptr);
// the staged rows joined to their cards, in card number order
Recordset useTimesRows();

// the net use count of one card's use rows, taken in bill id order: a further row of the same bill
// and a cancelling row count -1, any other row +1
struct UseRow {
    qint64 billId = 0;
    QString billCode;
};
int netUseCount(const QList<UseRow> &rows);

struct BalanceParams {
    QString start, end;
    QString cardType, cardTypeName;
    QString cardNo;                     // as typed; the condition takes it trimmed
    bool usedOnly = false;              // only cards with ledger rows in the period
};

// Opening and closing balances from the ledger. found is false when no issued card matches: then
// nothing is deleted or staged.
struct BalanceResult : RunResult {
    bool found = false;
};
BalanceResult runBalances(const BalanceParams &p, ProgressReport *progress = nullptr);
Recordset balanceRows();
// the twelve column totals of the operator's staged rows, as the database sums them (one past what
// money holds, which the server refuses to add up, as an infinite figure: MoneyRange::shown says so)
QVariantList balanceTotals();

// "yyyy-mm-dd hh:mm" of a stored date-time, empty for null
QString minuteText(const QVariant &v);
// a card number as the shared database compares it (case and trailing blanks ignored)
QString cardKey(const QString &cardNo);

}
