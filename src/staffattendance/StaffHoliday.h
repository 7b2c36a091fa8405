#pragma once
#include "core/data/QueryConditions.h"
#include "core/data/Refusal.h"
#include "techattendance/LeaveRegister.h"

#include <QDateTime>
#include <QString>

// The staff's attendance register (S_Emp_Holiday): its query, grouping, entry checks, return and void.
namespace StaffHoliday {

inline const QString kAll = QStringLiteral("(全部)");
inline const QString kVoidTwice = QStringLiteral("此考勤单已作废，无须再重做作废处理!");

struct Filter {
    bool byPeriod = true;          // 日期范围
    QDateTime from, to;
    QString kind;                  // "(全部)" or empty: any
    bool notReturned = false;      // 未销假
    QString code;
};
// " id>0 " and the query panel's parts, every value bound
QueryCondition condition(const Filter &f);

// grouping modes: by staff code, start date, end date, kind
enum Grouping { ByStaff = 0, ByStart = 1, ByEnd = 2, ByKind = 3 };
// the column (or day expression) a mode groups on
QString groupColumn(int mode);
// the tree root's line: "共有员工 n 人" ...
QString countLine(int mode, int count);
// the grid's records of one group value (empty: the whole query), in start order
QueryCondition groupCondition(int mode, const QString &value, const QueryCondition &query);

// the staff code of the code box ("code  name"): the text before its first blank
QString enteredCode(const QString &box);

struct Entry {
    QString staff;                 // the code box's text
    QString kind;
    QDateTime start, end;
    QString days;
    QString remark;
};
// the six checks in their order; focus "staff", "kind", "end" or "days". Throws DbError.
Check checkEntry(const Entry &e);
// the days refusals are information, the others warnings
bool isNotice(const Refusal &r);
// inserts the record with the staff member's name, the operator and the server's time; answers its id.
// Throws DbError (a remark over its column's width included).
qint64 addRecord(const Entry &e);

// Stamps the return of a record still active, with the workstation's clock; answers the refusal when
// it is returned, void or gone meanwhile. Throws DbError.
Check returnRecord(qint64 id);
// Voids a record not yet void, with the server's time. Throws DbError.
Check voidRecord(qint64 id);

// the table the days summary reads
const LeaveRegister::Book &summaryBook();

}
