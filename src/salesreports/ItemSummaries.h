#pragma once
#include "core/data/Staging.h"

#include <QString>

class ProgressReport;

// The item summaries of settled orders, staged as the operator's RptAllSum rows: walk-in beside
// group guests with the payments and card sales, and by accounting department. Each run replaces the
// operator's rows in one transaction: a failure (DbError) leaves the previous rows.
namespace ItemSummaries {

struct Params {
    QString start, end;    // "yyyy-mm-dd hh:mm:ss", both included
    QString cashier;       // operator code; empty: every cashier
    QString department;    // accounting department (by department only); empty: every one
};

struct Result {
    int items = 0;             // rows of the item list (0: nothing found, nothing else staged)
    Staging::RunMark mark;     // the run's rows
};

// walk-in and group guests: item rows (PMode 0), payments and group commission (1), card sales (2)
Result runGroup(const Params &p, ProgressReport *progress = nullptr);
// one row per accounting department and item
Result runByDepartment(const Params &p, ProgressReport *progress = nullptr);

// the grid's rows of each summary for the operator, with this run's stamp
QString groupRowsSql();
QString departmentRowsSql();

}
