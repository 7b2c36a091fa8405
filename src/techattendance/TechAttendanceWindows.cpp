/*
 * Ties window names to functions that each create a new window, so that windows can be opened by a
 * text name.
 */
#include "TechAttendanceWindows.h"

#include "frmEMP_Penalty.h"
#include "frmEMP_Penalty_Add.h"
#include "frmEMP_Penalty_Print.h"
#include "frmHoliday.h"
#include "frmHoliday_Add.h"
#include "frmQHoliday.h"
#include "frmRealWork.h"

#include "core/ui/Windows.h"

using namespace Qt::StringLiterals;

void registerTechAttendanceWindows()
{
    Windows::registerWindow(u"frmHoliday"_s, [] { return new frmHoliday; });
    Windows::registerWindow(u"frmHoliday_Add"_s, [] { return new frmHoliday_Add; });
    Windows::registerWindow(u"frmQHoliday"_s, [] { return new frmQHoliday; });
    // This name and the three below must match the window names in technicianBook(), because the
    // register opens its entry, statistics and month windows by them.
    Windows::registerWindow(u"frmEMP_Penalty"_s, [] { return new frmEMP_Penalty; });
    Windows::registerWindow(u"frmEMP_Penalty_Add"_s, [] { return new frmEMP_Penalty_Add; });
    Windows::registerWindow(u"frmEMP_Penalty_Print"_s, [] { return new frmEMP_Penalty_Print; });
    Windows::registerWindow(u"frmRealWork"_s, [] { return new frmRealWork; });
}
