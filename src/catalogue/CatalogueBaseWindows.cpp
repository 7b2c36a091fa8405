/*
 * Hands Windows one name and one factory per base-code window, the name being the text of the
 * class name. Each factory captures nothing and returns a newly made window, so registering builds
 * no window itself. registerCatalogueBaseWindows has to run before a window is asked for by these
 * names.
 */
#include "CatalogueBaseWindows.h"

#include "frmMulti_Time.h"
#include "frmSet_EmpJobKind.h"
#include "frmSet_Payment.h"
#include "frmSet_PriceType.h"
#include "frmSet_Price_Method.h"
#include "frmSet_Price_MethodType.h"
#include "frmSet_WorkSele.h"

#include "core/ui/Windows.h"

using namespace Qt::StringLiterals;

void registerCatalogueBaseWindows()
{
    Windows::registerWindow(u"frmSet_PriceType"_s, [] { return new frmSet_PriceType; });
    Windows::registerWindow(u"frmSet_Price_Method"_s, [] { return new frmSet_Price_Method; });
    Windows::registerWindow(u"frmSet_Price_MethodType"_s, [] { return new frmSet_Price_MethodType; });
    Windows::registerWindow(u"frmSet_Payment"_s, [] { return new frmSet_Payment; });
    Windows::registerWindow(u"frmMulti_Time"_s, [] { return new frmMulti_Time; });
    Windows::registerWindow(u"frmSet_EmpJobKind"_s, [] { return new frmSet_EmpJobKind; });
    Windows::registerWindow(u"frmSet_WorkSele"_s, [] { return new frmSet_WorkSele; });
}
