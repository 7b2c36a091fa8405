/*
 * Ties four window names to factories that return a new window object without a parent, so a
 * window can be asked for by its name. Registering builds no window; that waits until a factory is
 * called.
 */
#include "ClockStatsWindows.h"

#include "frmEmp_SumZS.h"
#include "frmEmp_SumZS_Template.h"
#include "frmEmp_SumZS_Template_Formula.h"
#include "frmEmp_SumZS_Template_List.h"

#include "core/ui/Windows.h"

using namespace Qt::StringLiterals;

void registerClockStatsWindows()
{
    Windows::registerWindow(u"frmEmp_SumZS"_s, [] { return new frmEmp_SumZS; });
    Windows::registerWindow(u"frmEmp_SumZS_Template_List"_s, [] { return new frmEmp_SumZS_Template_List; });
    Windows::registerWindow(u"frmEmp_SumZS_Template"_s, [] { return new frmEmp_SumZS_Template; });
    Windows::registerWindow(u"frmEmp_SumZS_Template_Formula"_s, [] { return new frmEmp_SumZS_Template_Formula; });
}
