#pragma once
#include <QString>

class ProgressReport;

namespace Commission {
// Counts a sub-table's commission rows into the technicians' clock totals: an earlier count of it is
// taken back first, each item's quantity is weighed by its clock weight (found by item name: no
// weight row 1, a positive weight as it is, else 0), one clock-count row per technician is written
// (also at 0), every total is set again and the technicians move between rules (ApplyRuleUpgrades).
// One transaction holding the write lock from its first read: a failure (DbError) changes nothing.
void CountSubTableClocks(int sheetId, int subTableId, ProgressReport *progress);

// Takes a sub-table's count back from the totals and removes its clock-count rows, then moves the
// technicians between rules; one transaction, a failure (DbError) changes nothing.
void UndoSubTableClocks(int subTableId, ProgressReport *progress);

// Moves each technician with a clock total to the rule its total calls for: up while the total is at
// or above the rule's threshold, else down while it is below the threshold of the first rule that
// upgrades into it. Runs inside the caller's transaction.
void ApplyRuleUpgrades(ProgressReport *progress);
}
