#pragma once
#include "core/data/QueryConditions.h"

#include <QString>

class ProgressReport;

// The clock-queue operation log (Lock_OptLog), the requested clocks counted from it, and the guests'
// evaluations of the technicians (Evaluation_List).
namespace ClockQueries {

// the period the log and evaluation windows open on: 12 hours before the server time cut to the
// hour, to 23:59:59 of the server's date
void recentPeriod(const QString &serverTime, QString &start, QString &end);

struct LogFilter {
    QString start, end;       // "yyyy-MM-dd hh:mm:ss", inclusive
    QString optType, house, emp;   // empty: any
};
QueryCondition logCondition(const LogFilter &f);

enum Compare { AtLeast = 0, Equal = 1, AtMost = 2 };
struct ClockFilter {
    QString start, end;   // on RequestTime
    QString requester, emp;
    Compare compare = Equal;
    QString count;        // empty: no count filter; a text that is no number counts as 0
};
// Counts the requested clocks per technician and requester. Answers -1 when there are none (nothing
// changed); else replaces the operator's RptAllSum rows by the pairs passing the count filter, in
// one transaction, and answers how many. Throws DbError (nothing changed then).
int stageRequestedClocks(const ClockFilter &f, ProgressReport *progress);

struct EvaluationFilter {
    QString start, end;
    QVariant grade;            // null: any
    QString house, emp;
};
QueryCondition evaluationCondition(const EvaluationFilter &f);
// The good, neutral and bad evaluations per technician. Answers -1 when there are none (nothing
// changed); else replaces the operator's RptAllSum rows in one transaction and answers how many.
// Throws DbError.
int stageEvaluations(const EvaluationFilter &f, ProgressReport *progress);

}
