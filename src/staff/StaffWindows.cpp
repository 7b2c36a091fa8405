/*
 * Links window names to functions that create the windows, so that they can be opened by name.
 */
#include "StaffWindows.h"

#include "A_EmpEnter.h"
#include "A_Emp_Print.h"
#include "A_Employee.h"
#include "A_Find.h"
#include "CodeTree.h"

#include "core/ui/Windows.h"

using namespace Qt::StringLiterals;

void registerStaffWindows()
{
    // The lambdas keep the table's address, so both tables must outlive the registrations.
    for (const CodeTreeTable *t : {&departmentTable(), &informationCodeTable()}) {
        Windows::registerWindow(t->windowClass, [t] { return new CodeTreeWindow(*t); });
        Windows::registerWindow(t->dialogClass, [t] {
            // The cast gives null when the instance found is no CodeTreeWindow.
            return new CodeTreeDialog(*t, qobject_cast<CodeTreeWindow *>(Windows::instance(t->windowClass)));
        });
    }
    Windows::registerWindow(u"A_EmpEnter"_s, [] { return new A_EmpEnter; });
    Windows::registerWindow(u"A_Find"_s, [] { return new A_Find; });
    Windows::registerWindow(u"A_Employee"_s, [] { return new A_Employee; });
    Windows::registerWindow(u"A_Emp_Print"_s, [] { return new A_Emp_Print; });
}
