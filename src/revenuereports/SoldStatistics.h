#pragma once
#include "core/data/Recordset.h"

class ProgressReport;

// The per-item checkout statistics: what each item brought in at the cashiers beside its open and
// earlier service orders, and the other receipts per cashier, staged as the operator's RepSold rows.
namespace SoldStatistics {

struct Input {
    QString start, end;       // "yyyy-mm-dd hh:mm:ss"
    QString cashier;          // a cashier's code, or empty for all
    QString department;       // a department, or empty for all items
    QString stamp;            // ModiTime of the rows, "yyyy-mm-dd HH:mm"
};

// Replaces the operator's rows in one transaction; answers the rows staged. Throws DbError.
int run(const Input &input, ProgressReport *progress = nullptr);

// the operator's rows under the grid's captions, by group and number
Recordset rows();

// "start至end" of the first row, the period the rows were counted for; empty without rows
QString period(const Recordset &rows);
// "start至end结帐情况分项统计表" from the first row's period, the bare title without rows
QString caption(const Recordset &rows);

}
