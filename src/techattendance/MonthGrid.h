#pragma once
#include "core/data/Refusal.h"

#include <QDate>
#include <QDateTime>
#include <QList>
#include <QString>
#include <QVariant>
#include <functional>
#include <optional>

class ProgressReport;

// The monthly day grid: one staging row of C_Mon_Report per technician and one cell per day of a
// report month, of leave and rest or of audited penalties or rewards.
namespace MonthGrid {

// Days, shares and amounts in ten-thousandths.
using Fixed = qint64;
constexpr Fixed One = 10000;
Fixed toFixed(const QVariant &v);
// shortest decimal form: 1, 0.5, 0.25
QString shortest(Fixed v);
// one decimal place, half away from zero: 2.5, 15.0, -0.1
QString oneDecimal(Fixed v);

inline const QString kLine = QStringLiteral("\r\n");

// A report month: from the start moment to the last day's start, one calendar month less a day.
struct Period {
    QDateTime start;
    QDateTime lastDay;
    // the days' moments, start first
    QList<QDateTime> days() const;
};

// The period of a month text ("yyyy年mm月" or "yyyy-mm": year in characters 1-4, month in 6-7) at
// the picker's day of month and time; a day the month lacks becomes its last day. Empty when the
// text names no month.
std::optional<Period> ReportPeriod(const QString &monthText, int day, const QTime &time);

// One technician's day cells (1 to 31) and running totals.
struct Cells {
    QString day[32];
    Fixed leave = 0;   // leave days, or the amount of the penalty grid
    Fixed rest = 0;
    void append(int dayOfMonth, const QString &text);
    // "假1.0" CR LF "休2.5"; empty when both totals are 0
    QString leaveTotal() const;
};

struct LeaveRecord {
    QDateTime start, end;
    QDateTime back;                // ReturnTime: the spread stops there when it is earlier than the end
    std::optional<Fixed> days;     // Holiday_Days
    QString kind;                  // KindType
    QString explain;
};

// Spreads one leave over the period's days. birthday: "MM-dd", empty for none.
void SpreadLeave(const LeaveRecord &record, const Period &period, const QString &birthday, bool markBirthdays,
                 Cells &cells);

// The day of month an entry dated at that moment belongs to; 0 when it falls on no day of the period.
int penaltyDay(const QDateTime &date, const Period &period);
// the cell text of one entry: the reason's first 8 characters, CR LF, the amount
QString penaltyText(const QString &reason, Fixed amount);
void addPenalty(Cells &cells, const QDateTime &date, const QString &reason, Fixed amount, const Period &period);

// "   7" CR LF name: the code padded with spaces to four characters
QString empName(const QString &code, const QString &name);

enum Mode { Leave = 0, Penalty = 1 };

// Whose penalties a penalty grid lays out: the technicians' or the staff's.
struct Source {
    QString table;          // Emp_Penalty
    QString code;           // its code column
    QString names;          // code, name (and the technicians' birthday) of everyone, by code
    QString department;     // C_Mon_Report.Depart_Name of the rows
    // true: records up to the start plus one month; false: up to midnight after the last day
    bool toPeriodEnd = false;
};
const Source &technicianSource();

// The window's state a build reads.
struct State {
    Mode mode = Leave;
    QString monthText;             // the month box; set to the current month "yyyy-mm" when refused
    QDateTime picker;              // the start picker: its day of month and time
    bool markBirthdays = false;    // 区分生日休假 (leave grid)
    bool inServiceOnly = false;    // 不统计已离职的技师 (leave grid)
    int penaltyKind = 0;           // 0 penalties, 1 rewards
    QDate today;                   // the current month of a refusal; invalid: the workstation's date
    const Source *source = nullptr; // null: the technicians'
};

// "_H" leave, "_P" penalties, "_R" rewards
QString ownerSuffix(const State &state);
inline const QString kNoMonth = QStringLiteral("请选择特定的月份后再打印月报表！");

// Replaces the operator's rows of the state's mode by the chosen month's, in one transaction.
// Answers the month refusal (nothing deleted, state.monthText set to the current month); throws
// DbError when a statement fails (nothing changed). caption: called with the running caption and,
// at the end, with an empty text (the window puts its own caption back).
Check BuildMonthGrid(State &state, ProgressReport *progress = nullptr,
                     const std::function<void(const QString &)> &caption = {}, int *rowsWritten = nullptr);

}
