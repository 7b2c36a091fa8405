/*
 * Ties the salary windows to the string keys under which the shared Windows registry knows them.
 * The registry receives a factory for each key, not a finished window.
 */
#include "salaries/SalariesWindows.h"

#include "salaries/B_Proc_New.h"
#include "salaries/B_Procedure.h"
#include "salaries/B_S_Item.h"
#include "salaries/B_S_Out.h"
#include "salaries/B_S_Print.h"
#include "salaries/report_item.h"
#include "salaries/B_Salary.h"
#include "salaries/B_Set_Salary.h"
#include "salaries/frmsalaPrint.h"

#include "core/ui/Windows.h"

using namespace Qt::StringLiterals;

void registerSalariesWindows()
{
    // Each lambda captures nothing and returns a new window without a parent, so one call's window
    // shares no members with the next. The key repeats the class name; a new salary window needs
    // its own line here.
    Windows::registerWindow(u"B_S_Item"_s, [] { return new B_S_Item; });
    Windows::registerWindow(u"B_Set_Salary"_s, [] { return new B_Set_Salary; });
    Windows::registerWindow(u"B_Procedure"_s, [] { return new B_Procedure; });
    Windows::registerWindow(u"B_Proc_New"_s, [] { return new B_Proc_New; });
    Windows::registerWindow(u"B_Salary"_s, [] { return new B_Salary; });
    Windows::registerWindow(u"frmsalaPrint"_s, [] { return new frmsalaPrint; });
    Windows::registerWindow(u"report_item"_s, [] { return new report_item; });
    Windows::registerWindow(u"B_S_Out"_s, [] { return new B_S_Out; });
    Windows::registerWindow(u"B_S_Print"_s, [] { return new B_S_Print; });
}
