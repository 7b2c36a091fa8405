/*
 * Ties each window name to a factory that builds a new window per call; run it before these
 * windows are requested by name.
 */
#include "TechnicianWindows.h"

#include "frmEmp_Edit.h"
#include "frmEmpLoy_OutJob_List.h"
#include "frmEmploy.h"

#include "core/ui/Windows.h"

using namespace Qt::StringLiterals;

void registerTechnicianWindows()
{
    Windows::registerWindow(u"frmEmploy"_s, [] { return new frmEmploy; });
    Windows::registerWindow(u"frmEmp_Edit"_s, [] { return new frmEmp_Edit; });
    Windows::registerWindow(u"frmEmpLoy_OutJob_List"_s, [] { return new frmEmpLoy_OutJob_List; });
}
