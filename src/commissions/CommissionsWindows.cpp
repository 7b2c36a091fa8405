/*
 * Ties the commission windows to the names under which the Windows service knows them, by giving
 * it a factory for each.
 */
#include "CommissionsWindows.h"

#include "frmEmpGongZi.h"
#include "frmEmpGongZi_List.h"
#include "frmEmpGongZi_ListAdd.h"
#include "frmEmpGongZi_PriceTC.h"
#include "frmEmpGongZi_PriceTC_List.h"
#include "frmEmpGongZi_PriceTC_NSet.h"
#include "frmEmpGongZi_TCADD.h"
#include "frmEmpGongZi_Sum.h"
#include "frmEmpGongZi_TCEdit.h"
#include "frmEmp_SZS.h"
#include "frmEmp_SZS_List.h"
#include "frmEmp_SZS_Set.h"

#include "core/ui/Windows.h"

using namespace Qt::StringLiterals;

// A window is built when its lambda runs, not at registration, so this call costs no window
// construction. The lambda returns a new object on each call and keeps no pointer to it.
void registerCommissionsWindows()
{
    // The name is plain text that the compiler does not compare with the class, so renaming a
    // class leaves its key unchanged.
    Windows::registerWindow(u"frmEmpGongZi"_s, [] { return new frmEmpGongZi; });
    Windows::registerWindow(u"frmEmpGongZi_List"_s, [] { return new frmEmpGongZi_List; });
    Windows::registerWindow(u"frmEmpGongZi_ListAdd"_s, [] { return new frmEmpGongZi_ListAdd; });
    Windows::registerWindow(u"frmEmpGongZi_PriceTC"_s, [] { return new frmEmpGongZi_PriceTC; });
    Windows::registerWindow(u"frmEmpGongZi_PriceTC_List"_s, [] { return new frmEmpGongZi_PriceTC_List; });
    Windows::registerWindow(u"frmEmpGongZi_PriceTC_NSet"_s, [] { return new frmEmpGongZi_PriceTC_NSet; });
    Windows::registerWindow(u"frmEmpGongZi_TCADD"_s, [] { return new frmEmpGongZi_TCADD; });
    Windows::registerWindow(u"frmEmpGongZi_TCEdit"_s, [] { return new frmEmpGongZi_TCEdit; });
    Windows::registerWindow(u"frmEmpGongZi_Sum"_s, [] { return new frmEmpGongZi_Sum; });
    Windows::registerWindow(u"frmEmp_SZS"_s, [] { return new frmEmp_SZS; });
    Windows::registerWindow(u"frmEmp_SZS_List"_s, [] { return new frmEmp_SZS_List; });
    Windows::registerWindow(u"frmEmp_SZS_Set"_s, [] { return new frmEmp_SZS_Set; });
}
