#pragma once
#include <QDateTime>
#include <QString>

// The brief clock count from the service orders as entered: per technician of the register the
// clocks of the Thai item and of every other item in a period, with the two totals, staged in
// EmpBillSum under the window's own owner key (operator + "-Co").
namespace ClockSummary {

// the item counted as 泰式
inline constexpr const char *ThaiItem = "003";

QString ownerKey(const QString &operatorCode);
// Replaces the owner's rows in one transaction: one row per technician (a technician who left
// marked code + "离职", which gets no clocks), then "非泰式" and "泰式" with their totals in ItemNum.
// start and end are "yyyy-mm-dd hh:mm:ss", both included. Throws DbError.
void Recount(const QString &owner, const QDateTime &start, const QDateTime &end, const QDateTime &now);

}
