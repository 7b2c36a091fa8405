#pragma once
#include "core/data/Recordset.h"
#include "core/data/Refusal.h"

#include <QDate>
#include <optional>

class ProgressReport;

// The monthly business report: per business day the revenue by department, the checkout receipts by
// payment method and the other receipts by type, staged as the operator's RptAllSum rows.
namespace MonthReport {

// the subtotal's words after the group name where a row of the group is in a foreign currency: the
// subtotal adds the rows' amounts in the centre's own money
inline const QString kBaseSubtotal = QStringLiteral(" 小计(折本位币)：");

struct Input {
    QDate start, end;
    QString stamp;        // ModiTime of the rows
};

// the period's refusals, before anything is deleted
std::optional<Refusal> check(const Input &input);

// the business day's start as the setting gives it: "hh:mm:ss", "08:00:00" for a text that is no time
QString workStart(const QString &setting);

struct Result {
    QString message;      // "此时间段内没有数据！" when the period has no settled line
    int rows = 0;         // rows staged
};

// Clears every RptAllSum row of the operator and stages the report, in one transaction (the clear
// stays also when there is no data). Steps the progress once per day. Throws DbError.
Result CalcMonthReport(const Input &input, ProgressReport *progress = nullptr);

// the staged rows as the grid shows them: Tno, 项目, 合计 and a column per day
Recordset ShowMonthReport(const Input &input);

}
