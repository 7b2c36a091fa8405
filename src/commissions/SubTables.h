#pragma once
#include "core/data/Refusal.h"

#include <QDateTime>
#include <QString>

// Commission sheets and their dated sub-tables (EmpGongZi_Bills): the probes and writes the
// sheet windows share. Database failures throw DbError.
namespace SubTables {
bool hasSubTables(int sheetId);
// the sheet row and its summary rows, in one transaction
void deleteSheet(int sheetId);

struct Period {
    QDateTime start;
    QDateTime end;
};
// the period after the sheet's latest sub-table (else after `now`): one second later to one day later
Period proposal(int sheetId, const QDateTime &now);

// the checks of a new sub-table in their order; the overlap check counts both bounds, so two
// sub-tables never share a second
Check checkNew(int sheetId, const QString &name, const Period &p);
void insert(int sheetId, const QString &name, const Period &p, const QString &user, const QString &now);

// the quantity and rate typed for a commission row as its columns take them (clocks and the rate to
// two decimals, a quantity above zero): the refusal naming the box, else empty
QString manualRowRefusal(const QString &qtyBox, const QString &qty, const QString &rateBox, const QString &rate);
}
