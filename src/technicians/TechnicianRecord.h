#pragma once
#include "core/data/Refusal.h"

#include <QDate>
#include <QDateTime>
#include <QString>
#include <QStringList>
#include <QVariant>

// The derived values of a technician row (Employee) that the list, the editor and the save share.
namespace TechnicianRecord {

// the code's mnemonic (HelpTxt): pinyin initials of the code, never of the name
QString mnemonic(const QString &code);
// calendar-year boundaries between the birth date and `today`
int age(const QDate &birth, const QDate &today);
// default birth date of the editor: `setting` years back when it is above 18 and below 60, else 18
QDate editorDefaultBirth(const QVariant &setting, const QDate &today);
// default birth date of a new list row: `setting` years back when it is above 10, else 19
QDate listDefaultBirth(const QVariant &setting, const QDate &today);
// the job code of a job-kind entry "code  name": the text before the first blank
QString jobCodeOfEntry(const QString &entry);

// the item list PriceList: "/01/03/" for the ids 01 and 03, empty when none
QString priceList(const QStringList &ids);
bool priceListHas(const QString &list, const QString &id);
QStringList priceListIds(const QString &list);

// the code checks, in the order the grid and the editor apply them
inline const QString EmptyCode = QStringLiteral("技师号不允许为空！");
inline const QString BlankInCode = QStringLiteral("技师号不可以有空格");
inline const QString DuplicateCode = QStringLiteral("该工号已存在，不可以重复！");
// a blank inside the code; an empty code is not refused here
Check blankCheck(const QString &code);
// another row (not `id`; 0 for a new row) already holds the code; throws DbError
bool codeTaken(const QString &code, int id);

// The kinds of rows other tables still hold under a technician's code (orders, tips, service
// orders, penalties, leave), joined by "、"; empty when none. A deleted code would hand them to the
// next technician given it. Throws DbError.
QString historyOf(const QString &code);
// the refusal of deleting a technician with history; empty when the delete may go on
QString deleteRefusal(const QString &code);

// ---- the save
// the leaving checks: a reason (not only blanks), a date, not before the entry date; the date as
// "yyyy-mm-dd" in `day` when it passes
Check leavingCheck(const QString &reason, const QString &dateText, const QDate &entry, QString *day);
// the next archive code of a code: code, "-" and one more than the highest number archived after
// it (code-1 for the first); throws DbError
QString nextArchiveCode(const QString &code);
// the code has a service order of the last 48 hours before `now` that no cashier order took over,
// or an unsettled order line of any age; throws DbError
bool hasOpenOrders(const QString &code, const QDateTime &now);

}
