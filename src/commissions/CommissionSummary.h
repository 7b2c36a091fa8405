#pragma once
#include <QString>
#include <QStringList>
#include <QVariantList>

class ProgressReport;

namespace Commission {
// Writes the summary rows of one scope of a sheet anew: of a sub-table (subTableId) from its
// commission rows, per technician, name, item and rate; over all sub-tables (subTableId 0) from the
// per-sub-table rows as they stand. The rate stays only where the summed amount is the summed
// quantity times the rate. The delete and the inserts are one transaction (DbError: nothing changed).
// Answers the rows written.
int BuildCommissionSummary(int sheetId, int subTableId, ProgressReport *progress);

// What a summary print covers: the scope, the filter boxes as they stand, the chosen items.
struct SummaryPrintScope {
    int sheetId = 0;
    int subTableId = 0;          // 0: the summary over all sub-tables
    QString emp, item, depart;   // empty: not filtered
    bool itemChoice = false;     // only the chosen items (none chosen: every item)
    QStringList chosenItems;
    bool listAmounts = true;
};

// the scope and filter condition (" and ..." with bound values) of the summary rows
QString summaryCondition(const SummaryPrintScope &s, QVariantList &params);
// " and ( ItemName=? Or ...)" for the chosen items, empty when none is chosen or the choice is off
QString BuildPrintItemCond(const SummaryPrintScope &s, QVariantList &params);

enum class SummaryPrint { Items, Clocks, ByItem };
// Deletes the operator's EmpBillSum rows and stages the print's rows: one per technician (items
// listed "A(3*20)" or "A(3)", clocks weighed by item name, amount or Null) or one per item.
// Answers the rows staged; 0 when the query found nothing.
int StageSummaryPrint(SummaryPrint kind, const SummaryPrintScope &s, ProgressReport *progress);
}
