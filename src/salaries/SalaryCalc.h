#pragma once
#include "core/data/Expression.h"
#include "core/data/Literals.h"
#include "core/data/NumberRule.h"
#include "core/data/ProgressReport.h"

#include <QList>
#include <QString>
#include <stdexcept>

class Dialect;

// The calculation of a monthly salary sheet: attendance totals, staff added, then per named item the
// carry-over from the previous sheet and the formula. Every run is one transaction.
namespace SalaryCalc {

// one named item of the sheet's salary table, in S_Item id order
struct SalaryItem {
    QString name;
    int column = 0;       // the grid column: 6 + the item's position among all the table's items
    QString formula;      // empty when none (a formula of blanks counts as none)
    QString carryOver;    // empty when none (blanks count as a code)
    QString code;         // "S0" … "S59"
};

struct Sheet {
    int year = 0;
    int month = 0;
    int itemFlag = 0;
    int previousYear = 0;    // 0 and 0: no previous sheet
    int previousMonth = 0;
    QList<SalaryItem> items;
};

// What a value typed for the item may be: an amount to the fen, not below zero (a deduction is typed
// as what it takes off, which the formulas subtract), save an item carried over from the previous
// sheet, which holds what that sheet gives, a balance below zero too.
NumberRule::Domain TypedDomain(const SalaryItem &item);

// the named items of the table, and for each of its first 61 items whether it is named
QList<SalaryItem> ReadSalaryItems(int itemFlag, QList<bool> *shown = nullptr);

// the latest earlier sheet of the same table by year and month (0, 0 without one)
void FindPreviousSheet(Sheet &sheet);

// Where a formula or code is used: per row through Q_Salary (a formula holding "case", and
// carry-over codes) or in one UPDATE of S_Salary.
enum class Form { RowWise, OneStatement };
Form formOf(const QString &formula);
// The formula as SQL over Q_Salary's or S_Salary's columns, through the one formula grammar: numbers,
// 'text', the tables' columns, + - * /, comparisons, Case .. End, And Or Not, Is [Not] Null, In,
// Between, IsNull(x, y), Round(x, n), Abs(x). Throws Expression::Error for anything else, and for a
// number no money column holds. A division by zero is 0 (the piece's zeroDivisor tells where).
// `unbounded`: the items read as floats, so that a figure past money's range is computed, not refused.
SqlPiece render(const QString &formula, Form form, const Dialect &dialect, bool unbounded = false);
// whether the calculation takes the item's formula and carry-over code (blanks: none, as it reads them)
bool itemTextsAccepted(const QString &formula, const QString &carryOver);

// An item whose formula or code the database (or the grammar) refused, or whose figure no money column
// holds (`why` says so); the run was rolled back.
class FaultyItem : public std::runtime_error {
public:
    explicit FaultyItem(const QString &item, const QString &why = QString())
        : std::runtime_error("faulty salary item"), m_item(item), m_why(why)
    {
    }
    QString message() const { return m_why.isEmpty() ? m_item + u"的公式设置有误，请立即修改！"_s : m_why; }
    const QString &item() const { return m_item; }

private:
    QString m_item;
    QString m_why;
};

// The staff whose figure of an item met a zero divisor (taken as 0), one line per item:
// "补贴：3 名员工的除数为零，已按 0 计算（S0001 张三、…）"
using ZeroDivisorNotes = QStringList;

// the month's attendance totals into S38 … S59 of the sheet's rows (nothing without Q_ResultNamed)
void ImportAttendanceTotals(const Sheet &sheet);
// a row for each staff member of the table's ranks in service (or left within 30 days of `today`)
// who has no salary row anywhere
void AddMissingStaff(const Sheet &sheet, const QDate &today);
// The whole sheet in one transaction: totals, added staff, then each item's carry-over and formula;
// the progress steps per item. Throws FaultyItem (an item) or DbError (elsewhere); nothing stays.
ZeroDivisorNotes RecalculateSheet(const Sheet &sheet, ProgressReport *progress, const QDate &today);
// The formula items of one row, inside the caller's transaction. Throws FaultyItem.
ZeroDivisorNotes RecalculateRow(const Sheet &sheet, int rowId);

}
