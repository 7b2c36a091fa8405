#pragma once
#include <QDateTime>
#include <QString>

// The card balance summary: for all cards or one card type, the money, points and item counts at the
// end of a period and what was gained and used within it, as the operator's BillSumRecv rows.
namespace CardBalanceSummary {

// Replaces the operator's rows in one transaction (a failure, DbError, leaves them as they were).
// An empty card type: every card. Answers the rows written.
int recount(const QDateTime &start, const QDateTime &end, const QString &cardType);
// the rows as the window shows them, with the balance at the start of the period
QString viewSql();
// the kind (类别) of the rows that count items; the other rows hold money and points
inline const QString ItemRows = QStringLiteral("划卡/赠送项目");

}
