#pragma once
#include "core/data/ProgressReport.h"
#include "core/data/Literals.h"
#include "core/data/Refusal.h"

#include <QDate>
#include <QList>
#include <QString>
#include <QStringList>
#include <optional>

// Salary tables (S_Item_Rank with their 60 S_Item rows) and the monthly sheets (S_Salary rows):
// what the salary windows read and write, without a window.
namespace Salaries {

inline constexpr int kItems = 60;
inline constexpr int kFirstTotalItem = 38;   // S38 … S59 are named after the attendance totals

// one salary table: consecutive S_Item_Rank rows of one ItemFlag, its ranks joined by ","
struct SalaryTable {
    int itemFlag = 0;
    QString ranks;
    QString name;   // S_Name of the table's last rank row
};
// every salary table in ItemFlag order, or the one numbered `only`
QList<SalaryTable> ReadSalaryTables(std::optional<int> only = std::nullopt);

// the number a new table would get: the largest ItemFlag plus one, 0 for the first
int ProposedTableNumber();
// A new table (editId < 0) with its 60 items, S38 onward named after the Q_CheckTotal captions, or
// the new name of table editId; the rank rows rewritten. One transaction; answers the table's
// number. Throws DbError.
// With `read` (TableAsRead when the table was shown), a table another station renamed or gave other
// ranks meanwhile is not written: DbConflict.
int SaveSalaryTable(int editId, const QString &name, const QStringList &ranks, const QString *read = nullptr);
// What a save of table n is judged against: its items' table names and its ranks, as stored now.
QString TableAsRead(int n);
// The table's name as stored: that of its first item, else that of its ranks.
QString StoredTableName(int n);

// the item editor's checks, before anything is written (the formula and the carry-over code through
// the calculation's own grammar); the order as the number it stores
Checked<int> CheckItem(const QString &name, const QString &formula, const QString &carryOver, const QString &order);
inline const QString kOrderBox = u"顺序"_s;

// ---- monthly sheets
struct SheetMonth {
    int year = 0;
    int month = 0;
};
// the month after the table's latest sheet (its 9th plus 30 days), else today's month
SheetMonth ProposedSheetMonth(int itemFlag, const QDate &today);
// a year 1900 … 2900 and a month 1 … 12 typed as whole numbers
Checked<SheetMonth> CheckSheetMonth(const QString &year, const QString &month);
bool SheetExists(const SheetMonth &m, int itemFlag);
QString SheetExistsText(const SheetMonth &m, const QString &tableName);
// One row per staff member in service of each rank of the table, in one transaction (the exists
// check taken again under the lock); the progress steps per staff member, restarting per rank.
// A refusal when the sheet exists, the table names no rank or no staff member is in service.
Checked<int> CreateSheet(const SheetMonth &m, int itemFlag, const QString &tableName, ProgressReport *progress);
void DeleteSheet(const SheetMonth &m, int itemFlag);

}
