#include "staffattendance/StaffAttendanceWindows.h"
#include "staffattendance/frm_SEmp_Holiday.h"

#include "core/ui/Windows.h"

using namespace Qt::StringLiterals;

void registerStaffAttendanceWindows()
{
    Windows::registerWindow(u"frm_SEmp_Holiday"_s, [] { return new frm_SEmp_Holiday; });
}
