#pragma once
#include "core/data/ProgressReport.h"
#include "core/data/Recordset.h"

#include <QString>
#include "core/data/Literals.h"

// The clock reductions of a period (order rows with a negative quantity, corrections included),
// each staged with the quantity left of its order after it, and the orders of one opening ticket.
namespace CancelOrders {

inline const QString kTable = u"Temp_CancelOrder_Query"_s;

// Creates the staging table when it is missing, or drops and creates it when it lacks a column of
// its layout (rows of other operators stay otherwise), then adds Center_Orders.Cancel_Remark;
// errors are ignored.
void RecreateCancelOrderTable();

struct StageInput {
    QString start, end;       // OperateTime, both included, "yyyy-MM-dd hh:mm:ss"
    QString department;       // empty or "(全部)": every department
    QString hand;             // trimmed; blank: every hand tag
};

// Replaces the operator's staged rows with the reductions of the input, in one transaction; a
// progress step per row; answers the rows staged. Throws DbError (nothing changed then).
int StageCancelOrders(const StageInput &in, ProgressReport *progress = nullptr);

// the reductions of the input: FROM and WHERE, values bound (Prices and Center_Bills outer-joined)
QString reductionsFrom(const StageInput &in, QVariantList &params);
// the reductions' select: every staged column but AfterNum, ordered by ID
QString reductionsSql(const StageInput &in, QVariantList &params);

// The orders of one opening ticket, of one hand tag unless it is empty, in ID order, read-only.
Recordset LoadTicketOrders(qint64 ticket, const QString &hand);

}
