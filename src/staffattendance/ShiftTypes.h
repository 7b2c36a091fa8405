#pragma once
#include "core/data/Recordset.h"
#include "core/data/Refusal.h"

#include <QDateTime>
#include <QString>
#include <QTime>
#include <QVariant>

// The shift types of C_RollType_K and the all-day rest type (code 1, 全天休息) the system needs.
namespace ShiftTypes {

inline const QString AllDayRestName = QStringLiteral("全天休息");

// the boxes a refusal puts the cursor in
inline constexpr const char *CodeBox = "班别代码";
inline constexpr const char *NameBox = "班别名称";
inline constexpr const char *WorkEndBox = "下班时间";
inline constexpr const char *ValidTimeBox = "日有效工作时间";

struct Entry {
    QString code, name;   // as typed
    QTime workStart, workEnd, restStart, restEnd, validTime;
    bool workEndIsNext = false, restStartIsNext = false, restEndIsNext = false;
    bool checkEnd = false, checkRest = false;
};

// a stored time: an "h:mm" text or a date-time value; null when there is none
QTime timeOf(const QVariant &v);
// "8:30"
QString timeText(const QTime &t);
// the row that can be neither changed nor deleted
bool isProtected(const QString &codeText, const QString &nameText);

// the checks before the save question: a whole-number code, a name, an end of work other than its
// start, an effective time other than 0:00
std::optional<Refusal> check(const Entry &e);

// Add: on an empty table the all-day rest type is inserted and no code is proposed (0); otherwise
// the highest code plus 1. Throws DbError.
qint64 prepareAdd();

// Saves in one transaction: the duplicate checks (a refusal, nothing written), the insert of a new
// type and the row's values. Changing: `id` is the row's code, shownCode and shownName what the
// fields showed. Answers the refusal, or none with `savedId` the type's code now. Throws DbError
// (nothing written), also when the row to change is gone.
std::optional<Refusal> save(const Entry &e, bool adding, qint64 id, const QString &shownCode, const QString &shownName,
                            const QString &op, const QDateTime &now, qint64 &savedId, Recordset *read = nullptr);

}
