#include "CatalogueBaseWindows.h"

#include "frmMulti_Time.h"
#include "frmSet_EmpJobKind.h"
#include "frmSet_Payment.h"
#include "frmSet_PriceType.h"
#include "frmSet_Price_Method.h"
#include "frmSet_Price_MethodType.h"
#include "frmSet_WorkSele.h"

#include "core/ui/Windows.h"

void registerCatalogueBaseWindows()
{
    Windows::registerWindow(QStringLiteral("frmSet_PriceType"), [] { return new frmSet_PriceType; });
    Windows::registerWindow(QStringLiteral("frmSet_Price_Method"), [] { return new frmSet_Price_Method; });
    Windows::registerWindow(QStringLiteral("frmSet_Price_MethodType"), [] { return new frmSet_Price_MethodType; });
    Windows::registerWindow(QStringLiteral("frmSet_Payment"), [] { return new frmSet_Payment; });
    Windows::registerWindow(QStringLiteral("frmMulti_Time"), [] { return new frmMulti_Time; });
    Windows::registerWindow(QStringLiteral("frmSet_EmpJobKind"), [] { return new frmSet_EmpJobKind; });
    Windows::registerWindow(QStringLiteral("frmSet_WorkSele"), [] { return new frmSet_WorkSele; });
}
