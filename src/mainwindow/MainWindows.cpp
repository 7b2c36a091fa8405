#include "MainWindows.h"

#include "frmAbout.h"
#include "frmBgManagerRolse.h"
#include "frmBillDetail.h"
#include "frmRptCenter_Order.h"
#include "frmUserLog.h"
#include "core/ui/Windows.h"

using namespace Qt::StringLiterals;

void registerMainWindowWindows()
{
    Windows::registerWindow(u"frmAbout"_s, [] { return new frmAbout; });
    Windows::registerWindow(u"frmBgManagerRolse"_s, [] { return new frmBgManagerRolse; });
    Windows::registerWindow(u"frmUserLog"_s, [] { return new frmUserLog; });
    Windows::registerWindow(u"frmBillDetail"_s, [] { return new frmBillDetail; });
    Windows::registerWindow(u"frmRptCenter_Order"_s, [] { return new frmRptCenter_Order; });
}
