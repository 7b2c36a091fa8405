#include "TechAttendanceWindows.h"

#include "frmHoliday.h"

#include "core/ui/Windows.h"

using namespace Qt::StringLiterals;

void registerTechAttendanceWindows()
{
    Windows::registerWindow(u"frmHoliday"_s, [] { return new frmHoliday; });
}
