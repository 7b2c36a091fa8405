/*
 * Ties four window names to functions that create a new window on each call; other windows pass
 * these same strings to Windows::showWith, so a name has to change in both places at once.
 */
#include "ServiceOrdersWindows.h"

#include "frmQuery_Cancel_CO.h"
#include "frmQuery_Cancel_COSource.h"
#include "frmQuery_Center_Orders.h"
#include "frmQuery_Center_Orders_Edit.h"

#include "core/ui/Windows.h"

using namespace Qt::StringLiterals;

void registerServiceOrdersWindows()
{
    Windows::registerWindow(u"frmQuery_Center_Orders"_s, [] { return new frmQuery_Center_Orders; });
    Windows::registerWindow(u"frmQuery_Center_Orders_Edit"_s, [] { return new frmQuery_Center_Orders_Edit; });
    Windows::registerWindow(u"frmQuery_Cancel_CO"_s, [] { return new frmQuery_Cancel_CO; });
    Windows::registerWindow(u"frmQuery_Cancel_COSource"_s, [] { return new frmQuery_Cancel_COSource; });
}
