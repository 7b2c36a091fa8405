#pragma once
#include "core/data/Refusal.h"

#include <QDate>
#include <QString>

class Dialect;

// The rules of a staff register row (S_Employee) that the list, the editor and the card check share.
namespace StaffRecord {

// "In service": no leave date, or one not after 1901-01-01, compared as a date (SQL condition)
QString inService(const Dialect &d, const QString &column = QStringLiteral("Leave_Date"));
// the whole years completed from the birth date to `today`; 0 for an invalid date
int age(const QDate &birth, const QDate &today);
// the next code after `seed`: NextNumCode for a one-character seed or one beginning before "0"
// whose value is above 0, else NextCode ("" gives "001", "009" gives "010", "A" gives "B")
QString proposedCode(const QString &seed);

// focus names of the checks
inline const QString LevelBox = QStringLiteral("员工级别");
inline const QString CodeBox = QStringLiteral("编号");
inline const QString ReasonBox = QStringLiteral("离职原因");
inline const QString LeaveBox = QStringLiteral("离职日期");

// leave processing: a department, a reason (not only blanks), a leave date "yyyy-mm-dd" not before
// the hire date; the date as "yyyy-mm-dd" in `day` when it passes
Check leaveCheck(const QString &department, const QString &reason, const QString &dateText, const QDate &hired,
                 QString *day);
// adding and editing: not the level "技师", then every required entry (compared as typed)
Check entryCheck(const QString &level, const QString &code, const QString &name, const QString &department,
                 const QString &kind);
// the question of an age (0 when unknown) below 16 or from 65 on
bool ageAsks(int age);
// a staff member in service other than row `id` (0 for a new row) holds the code; throws DbError
bool codeTaken(const QString &code, int id);

}
