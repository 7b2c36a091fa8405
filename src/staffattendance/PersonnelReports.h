#pragma once
#include "core/data/Refusal.h"
#include "core/data/Staging.h"

#include <QDateTime>
#include <QString>
#include <QVariant>

class ProgressReport;

// The staged reports of the personnel monthly and daily windows in B_CrossTmp: the change statistics
// here, the department cross-tab in DeptCrossTab.h. Their rows carry Row_Kind PersonnelRowKind, so
// that the service-request summary (Row_Kind '请求服务') and these reports never touch each other's rows.
namespace PersonnelReports {

extern const QString PersonnelRowKind;
// the owner when nobody is logged in; LoginUserCode itself is left as it is
extern const QString FallbackOperator;

// LoginUserCode, or the fallback code when it is empty
QString operatorCode();
// the staging of the operator's rows (Prof_Name and the mark)
Staging staging(const QString &op);
// deletes the operator's rows and the ownerless ones no other report marked (throws DbError)
void clearRows(const QString &op);
// the print's selection: the operator's rows and the ownerless ones, other reports' rows left out
QString selectionFormula(const QString &op);

// Which report of which window staged the operator's rows last, for this program's run: the twin
// windows and their two reports rebuild whenever another one staged since.
QString lastStagedBy(const QString &op);
void setLastStagedBy(const QString &op, const QString &who);

// The period of the change statistics: whole months (year * 12 + month) or days at 00:00.
struct Period {
    bool byMonth = true;
    int startMonth = 0, endMonth = 0;
    QDateTime start, end;

    static Period months(int startYear, int startMonthOfYear, int endYear, int endMonthOfYear);
    static Period days(const QDate &start, const QDate &end);
    // a null date lies neither in nor before the period
    bool contains(const QDateTime &d) const;
    bool before(const QDateTime &d) const;
};

// RepEmp's up-down buttons on a box's text (its leading number, 0 for none): the year held within
// 1900 to 2900, the month wrapped (below 1 gives 12, above 12 gives 1)
int stepYear(const QString &text, int steps);
int stepMonth(const QString &text, int steps);
// the typed period before a print: whole numbers, years 1900 to 2900, months 1 to 12; the refusal's
// focus names the first box that fails ("起始年份", "起始月份", "截止年份", "截止月份")
std::optional<Refusal> checkMonths(const QString &startYear, const QString &startMonth, const QString &endYear,
                                   const QString &endMonth);

// a stored date-time as read back (a date-time value or its text); null when there is none
QDateTime dateTimeOf(const QVariant &v);

// Counts per department the staff on the job (V0), joined in the period (V1), left in it (V2) and
// joined before it (V3) into the operator's rows, replacing them and the ownerless ones in one
// transaction; staff without a department form a row of their own. Answers the rows staged: 0 when
// there is no staff row (the old rows are gone then). Throws DbError, nothing changed.
int BuildChangeStats(const Period &period, const QString &op, ProgressReport *progress);

}
