/*
 * Ties the name of each sales summary and contract window to a lambda that creates it, so
 * registering builds no window by itself.
 */
#include "SalesReportsWindows.h"

#include "frmRptSumContract_ARList.h"
#include "frmRptSumContract_Order.h"
#include "frmRptSumContract_SaleUser.h"
#include "frmRptSumPrice_AcDepart.h"
#include "frmRptSumPrice_Group.h"
#include "frmRptSumPrice_HD.h"
#include "frmRptSum_Multi_Time.h"
#include "frmSet_Contract.h"
#include "frmSet_Contract_Edit.h"

#include "core/ui/Windows.h"

using namespace Qt::StringLiterals;

void registerSalesReportsWindows()
{
    // Each call of a lambda returns a new window, made without arguments, so the class needs a
    // constructor that can do without them.
    Windows::registerWindow(u"frmRptSumPrice_Group"_s, [] { return new frmRptSumPrice_Group; });
    Windows::registerWindow(u"frmRptSumPrice_AcDepart"_s, [] { return new frmRptSumPrice_AcDepart; });
    Windows::registerWindow(u"frmRptSumPrice_HD"_s, [] { return new frmRptSumPrice_HD; });
    Windows::registerWindow(u"frmRptSumContract_Order"_s, [] { return new frmRptSumContract_Order; });
    Windows::registerWindow(u"frmRptSumContract_SaleUser"_s, [] { return new frmRptSumContract_SaleUser; });
    Windows::registerWindow(u"frmRptSumContract_ARList"_s, [] { return new frmRptSumContract_ARList; });
    Windows::registerWindow(u"frmRptSum_Multi_Time"_s, [] { return new frmRptSum_Multi_Time; });
    Windows::registerWindow(u"frmSet_Contract"_s, [] { return new frmSet_Contract; });
    // A further window needs its header included above and a line here, its name spelled as the
    // callers that open it by name spell it.
    Windows::registerWindow(u"frmSet_Contract_Edit"_s, [] { return new frmSet_Contract_Edit; });
}
