#pragma once
#include "Rating.h"

#include <QDateTime>

class ProgressReport;

namespace Commission {
// Turns the service orders of a sub-table's period into its computed rows: by checkout time
// (sheetKind 1) or by order-opening time. The delete of the old computed rows, the repeat-clock
// marks and every new row are one transaction: a failure (DbError) leaves all as it was.
// False when the sub-table does not exist. Where ctx.readList is set, a run on the embedded database
// leaves the sub-table's list in ctx.list (see RunContext).
bool RunCommission(int subTableId, int sheetKind, ProgressReport *progress, RunContext &ctx);

// Marks, in the orders of the period, each technician's second and later 排钟 orders with one guest
// on one ticket as 点钟 (Odditional_2 = 2); every other order of the period gets its own clock kind.
void MarkRepeatClocks(const QDateTime &start, const QDateTime &end);

// the run's selection (bound: period start, end), read as it comes: the run puts it in group order;
// on the embedded database its lines come without their items, looked up by itemsQuery
QString selection(int sheetKind, bool repeatOption, bool itemsJoined = true);
// the catalogue's items of `codes` codes (bound: the codes), one row each: Code, Found, Earns, NoName,
// PriceName
QString itemsQuery(int codes);
}
