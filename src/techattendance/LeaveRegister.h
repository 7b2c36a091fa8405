#pragma once
#include "core/data/QueryConditions.h"

#include <QDateTime>
#include <QString>

// The leave register's list condition and its summary of days per technician and reason.
namespace LeaveRegister {

inline const QString kAll = QStringLiteral("(全部)");

struct Filter {
    bool byEntry = false;        // 操作时间
    QDateTime entryFrom, entryTo;
    bool byPeriod = false;       // 考勤时间
    QDateTime periodFrom, periodTo;
    QString reason;              // "(全部)" or empty: any
    QString code;
    QString approver;            // part of the approver's name
    QString status;              // "正常", "销假", "作废"; "(全部)" or empty: any
    QString now;                 // the server's time, for the default condition
};

// The condition of the list and of the tree, every value bound. Without either time box: the
// records in force now and those entered in the last ten days.
QueryCondition condition(const Filter &f);

// The register a summary reads: the technicians' PersonHoliday, or another table of the same shape
// (the staff's) under its own names.
struct Book {
    QString table = QStringLiteral("PersonHoliday");
    QString code = QStringLiteral("EmpCode");
    QString name = QStringLiteral("EmpName");
    QString kind = QStringLiteral("KindType");
};

// Stages one EmpBillSum row per code and name of the book's valid records that begin in the
// period: "kind(days)" joined by ",", and the total days. Throws DbError; nothing stays of a
// failed run. Answers the rows staged.
int stageSummary(const QDateTime &from, const QDateTime &to, const Book &book = Book());

// Adds each column of the base schema's table to the database, one statement each, errors ignored
// (the column may be there already).
void addMissingColumns(const QString &table, const QStringList &columns);

}
