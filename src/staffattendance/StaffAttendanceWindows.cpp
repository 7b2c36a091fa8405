/*
 * Enters a factory for each staff attendance window under the text key by which it is opened. Each
 * factory builds a new window when it is called, so registering creates none. The penalty and
 * monthly windows are the technicians' classes, turned into staff windows by the description from
 * StaffPenalty.
 */
#include "staffattendance/StaffAttendanceWindows.h"
#include "staffattendance/StaffPenalty.h"
#include "staffattendance/frm_SEmp_Holiday.h"
#include "techattendance/frmEMP_Penalty.h"
#include "techattendance/frmEMP_Penalty_Add.h"
#include "techattendance/frmEMP_Penalty_Print.h"

#include "core/ui/Windows.h"
#include "staffattendance/FrmARoll.h"
#include "staffattendance/RepEmp.h"
#include "staffattendance/RepEmpday.h"

using namespace Qt::StringLiterals;

void registerStaffAttendanceWindows()
{
    Windows::registerWindow(u"frm_SEmp_Holiday"_s, [] { return new frm_SEmp_Holiday; });
    // The keys of the penalty and monthly windows also stand in StaffPenalty::book() as its window
    // names. Change both places together, including the capitals of frmSEMP_Penalty_Print.
    Windows::registerWindow(u"frmSEmp_Penalty"_s, [] { return new frmEMP_Penalty(StaffPenalty::book()); });
    Windows::registerWindow(u"frmSEmp_Penalty_Add"_s, [] { return new frmEMP_Penalty_Add(StaffPenalty::book()); });
    Windows::registerWindow(u"frmSEMP_Penalty_Print"_s, [] { return new frmEMP_Penalty_Print(StaffPenalty::book()); });
    Windows::registerWindow(u"frmSRealWork"_s, [] { return new frmRealWork(StaffPenalty::monthBook()); });
    Windows::registerWindow(u"RepEmp"_s, [] { return new RepEmp; });
    Windows::registerWindow(u"RepEmpday"_s, [] { return new RepEmpday; });
    Windows::registerWindow(u"FrmARoll"_s, [] { return new FrmARoll; });
}
