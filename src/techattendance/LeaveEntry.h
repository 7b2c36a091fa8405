#pragma once
#include "core/data/Refusal.h"

#include <QDateTime>
#include <QStringList>
#include <optional>

// Registering one leave for several technicians at once.
namespace LeaveEntry {

struct Entry {
    QStringList codes;         // the chosen technicians, in list order
    QDateTime start, end;
    QString reason;
    double days = 1;
    QString handler;
    QString remark;
};

// A refusal and whether it is a warning (else an information).
struct EntryRefusal {
    Refusal refusal;
    bool warning = false;
};

inline const QString kFixedReasons[] = {QStringLiteral("报停"), QStringLiteral("休息"), QStringLiteral("请假"),
                                        QStringLiteral("旷工")};

// the technician's code as stored, among those in service; empty when there is none. Throws DbError.
QString technicianInService(const QString &typed);
// choice, reason and period, in this order
std::optional<EntryRefusal> check(const QStringList &chosen, const QString &reason, const QDateTime &start,
                                  const QDateTime &end);
// the days text (already filled with "1" when it was empty): a number of 0 or more
std::optional<EntryRefusal> checkDays(const QString &days, double *value);
// One row per chosen technician, each followed by its lock check, in one transaction: a failure
// leaves no row. All rows carry the same entry time. Throws DbError.
void registerLeave(const Entry &e);

}
