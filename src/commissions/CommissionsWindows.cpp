#include "CommissionsWindows.h"

#include "frmEmpGongZi.h"
#include "frmEmpGongZi_List.h"
#include "frmEmpGongZi_ListAdd.h"

#include "core/ui/Windows.h"

using namespace Qt::StringLiterals;

void registerCommissionsWindows()
{
    Windows::registerWindow(u"frmEmpGongZi"_s, [] { return new frmEmpGongZi; });
    Windows::registerWindow(u"frmEmpGongZi_List"_s, [] { return new frmEmpGongZi_List; });
    Windows::registerWindow(u"frmEmpGongZi_ListAdd"_s, [] { return new frmEmpGongZi_ListAdd; });
}
