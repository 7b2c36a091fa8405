#include "staffattendance/StaffAttendanceWindows.h"

#include "core/ui/Windows.h"

using namespace Qt::StringLiterals;

void registerStaffAttendanceWindows()
{
}
