#pragma once
#include "core/data/QueryConditions.h"

class ProgressReport;

// The two prints of the technicians' tips, staged in EmpBillSum under the operator's code: the
// summary per technician, method and currency (kind 1) and per method and currency (kind 2), and
// the tips per checkout and technician with the items the technician served there. The operator's
// earlier rows go in the same transaction. `c` is the tips condition over XiaoFei. Throw DbError.
namespace TipPrints {

// answers the kind-1 rows staged; 0: nothing found (the earlier rows are gone all the same)
int StageTipSummary(const QueryCondition &c);
// answers the rows staged; 0 as above
int StageTipItems(const QueryCondition &c, ProgressReport *progress);
// formula 0 of both reports: "SumTxt='" title "'" (a quote doubled)
QString sumTxtFormula(const QString &title);

}
