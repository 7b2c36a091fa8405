#include "staffattendance/StaffAttendanceWindows.h"

#include "core/ui/Windows.h"
#include "staffattendance/FrmARoll.h"
#include "staffattendance/RepEmp.h"
#include "staffattendance/RepEmpday.h"

using namespace Qt::StringLiterals;

void registerStaffAttendanceWindows()
{
    Windows::registerWindow(u"RepEmp"_s, [] { return new RepEmp; });
    Windows::registerWindow(u"RepEmpday"_s, [] { return new RepEmpday; });
    Windows::registerWindow(u"FrmARoll"_s, [] { return new FrmARoll; });
}
