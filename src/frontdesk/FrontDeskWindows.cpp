/*
 * Fills the window registry with six front-desk windows, pairing each name with a lambda that
 * builds the window on the heap when it is called. The names are plain strings that the compiler
 * does not check against the classes, so a renamed class needs its string changed by hand.
 */
#include "frontdesk/FrontDeskWindows.h"

#include "frontdesk/frmHandSR_List.h"
#include "frontdesk/frmQuery_BookingList.h"
#include "frontdesk/frmQuery_EvaluateList.h"
#include "frontdesk/frmQuery_LockOptLog.h"
#include "frontdesk/frmRptDianZhong_Analyse.h"
#include "frontdesk/frmSumRequest.h"

#include "core/ui/Windows.h"

using namespace Qt::StringLiterals;

void registerFrontDeskWindows()
{
    Windows::registerWindow(u"frmSumRequest"_s, [] { return new frmSumRequest; });
    Windows::registerWindow(u"frmHandSR_List"_s, [] { return new frmHandSR_List; });
    Windows::registerWindow(u"frmQuery_BookingList"_s, [] { return new frmQuery_BookingList; });
    Windows::registerWindow(u"frmQuery_LockOptLog"_s, [] { return new frmQuery_LockOptLog; });
    Windows::registerWindow(u"frmRptDianZhong_Analyse"_s, [] { return new frmRptDianZhong_Analyse; });
    Windows::registerWindow(u"frmQuery_EvaluateList"_s, [] { return new frmQuery_EvaluateList; });
}
