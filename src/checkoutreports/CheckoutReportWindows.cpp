/*
 * Binds six window names to factories, so that a checkout report can be opened by name without the
 * caller including its class. Each factory call creates a new window with no parent.
 */
#include "checkoutreports/CheckoutReportWindows.h"

#include "checkoutreports/frmCompany_XiaoFei_Query.h"
#include "checkoutreports/frmQuery_OtherOrders.h"
#include "checkoutreports/frmQuery_OtherOrders_List.h"
#include "checkoutreports/frmRptBill_Cancel.h"
#include "checkoutreports/frmRptBill.h"
#include "checkoutreports/frmRptOrder.h"

#include "core/ui/Windows.h"

using namespace Qt::StringLiterals;

void registerCheckoutReportsWindows()
{
    // The name is the key callers pass: frmQuery_OtherOrders opens this window through
    // Windows::showWith with the same string.
    Windows::registerWindow(u"frmQuery_OtherOrders_List"_s, [] { return new frmQuery_OtherOrders_List; });
    Windows::registerWindow(u"frmRptOrder"_s, [] { return new frmRptOrder; });
    Windows::registerWindow(u"frmRptBill"_s, [] { return new frmRptBill; });
    Windows::registerWindow(u"frmRptBill_Cancel"_s, [] { return new frmRptBill_Cancel; });
    Windows::registerWindow(u"frmQuery_OtherOrders"_s, [] { return new frmQuery_OtherOrders; });
    Windows::registerWindow(u"frmCompany_XiaoFei_Query"_s, [] { return new frmCompany_XiaoFei_Query; });
}
