/*
 * Ties four window names to factory lambdas; each call of a lambda constructs a new window, so the
 * name must match the one callers use to open it.
 */
#include "techaccounts/TechAccountsWindows.h"

#include "techaccounts/frmEmp_XiaoFei_Query.h"
#include "techaccounts/frmEmpRptSele.h"
#include "techaccounts/frmRptEmpSum_CenterOrders.h"
#include "techaccounts/frmrepEmpZh.h"

#include "core/ui/Windows.h"

using namespace Qt::StringLiterals;

void registerTechAccountsWindows()
{
    Windows::registerWindow(u"frmEmp_XiaoFei_Query"_s, [] { return new frmEmp_XiaoFei_Query; });
    Windows::registerWindow(u"frmrepEmpZh"_s, [] { return new frmrepEmpZh; });
    Windows::registerWindow(u"frmRptEmpSum_CenterOrders"_s, [] { return new frmRptEmpSum_CenterOrders; });
    Windows::registerWindow(u"frmEmpRptSele"_s, [] { return new frmEmpRptSele; });
}
