#pragma once
#include "clockstats/ClockStatsRun.h"

#include <QString>
#include <functional>

class QProgressBar;
class QWidget;
class ReportEngine;

// The report formulas of a statistics print.
namespace ClockStatsOutput {

constexpr int kPrintSlots = 41;   // T00..T40 at slots 0-40, F00..F40 at 60-100
// the merged report's TotalOwner: the owner of the rows its totals add (a day-by-day run's period
// rows, not their day rows as well)
constexpr int kTotalOwnerSlot = 110;

// 'text' with a quote inside doubled, as a report formula's text value
QString formulaText(const QString &text);
// Empties slots 0-128, then places the columns `placed` picks (in column order, at most 41): T at
// slot jj with the caption, F at 60 + jj on the column's M field; the rest of F on BillID; SumTitle
// at 108 and SumTxt at 109. Answers how many columns were placed.
int placeColumns(ReportEngine &report, const ClockStatsState &state, const std::function<bool(int n)> &placed,
                 const QString &title);
// the plain print's choice: every column with a caption and the print flag
int placePrintedColumns(ReportEngine &report, const ClockStatsState &state, const QString &title);
// Cuts a row's entries into pieces of whole entries joined by ",": a new piece whenever the last
// piece followed by the entry measures more than 249 bytes (a double-byte character counting 2).
QStringList FoldEntries(const QStringList &entries);
// the entries of a row: name(value) of the named, printed counting columns above 0, in column order
QStringList RowEntries(const ClockStatsState &state, const std::function<double(int n)> &value);

// The merged report's writes: the operator's continuation rows replaced, every total and day row's
// ItemName written, one transaction. Throws DbError.
void FoldMergedRows(const ClockStatsState &state, QProgressBar *bar);

// The merged report: each technician's counting columns folded into ItemName (continuation rows
// "...HB" for the rest), the printed formula columns as report columns; with the day flag the day
// detail on request. Failures show "打印报表时出错，原因：" titled `caption`.
void PrintMergedStatistics(QWidget *window, const ClockStatsState &state, QProgressBar *bar, const QString &caption);

// the plain print's template: the 41-column file when more than 20 columns are placed and it exists
QString plainTemplate(int placed);
// The day detail of a day-by-day run: each day's rows under a heading with its date.
void headDays(ReportEngine &report);

}
