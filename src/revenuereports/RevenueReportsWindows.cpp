/*
 * Pairs the names of four report windows with functions that build them.
 */
#include "RevenueReportsWindows.h"

#include "frmRptEmpSum.h"
#include "frmRptPayRecv.h"
#include "frmRptRecvMonth.h"
#include "frmRptSold.h"

#include "core/ui/Windows.h"

using namespace Qt::StringLiterals;

void registerRevenueReportsWindows()
{
    // The lambda builds a fresh, parentless window at each call, so its caller must take
    // ownership.
    Windows::registerWindow(u"frmRptPayRecv"_s, [] { return new frmRptPayRecv; });
    Windows::registerWindow(u"frmRptEmpSum"_s, [] { return new frmRptEmpSum; });
    Windows::registerWindow(u"frmRptRecvMonth"_s, [] { return new frmRptRecvMonth; });
    Windows::registerWindow(u"frmRptSold"_s, [] { return new frmRptSold; });
}
