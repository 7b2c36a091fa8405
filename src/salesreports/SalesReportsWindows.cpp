#include "SalesReportsWindows.h"

#include "frmRptSumPrice_AcDepart.h"
#include "frmRptSumPrice_Group.h"

#include "core/ui/Windows.h"

using namespace Qt::StringLiterals;

void registerSalesReportsWindows()
{
    Windows::registerWindow(u"frmRptSumPrice_Group"_s, [] { return new frmRptSumPrice_Group; });
    Windows::registerWindow(u"frmRptSumPrice_AcDepart"_s, [] { return new frmRptSumPrice_AcDepart; });
}
