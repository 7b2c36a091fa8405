/*
 * Describes staff penalties and rewards to the window classes shared with the technicians: table,
 * queries, captions, report templates and window keys. Each description is built on the first call
 * and kept for the life of the program, so callers may hold the returned references.
 */
#include "staffattendance/StaffPenalty.h"

using namespace Qt::StringLiterals;

namespace StaffPenalty {

const PenaltyRules::Book &book()
{
    // Filled inside a lambda so that the finished object can be const. In the paired entries index
    // 0 is the penalty and index 1 the reward.
    static const PenaltyRules::Book staff = [] {
        PenaltyRules::Book b;
        b.table = u"S_Emp_Penalty"_s;
        b.code = u"CODE"_s;
        b.staffCheck = u"Select ID From S_Employee Where CODE=? and Leave_Date is Null"_s;
        b.who = u"员工"_s;
        b.reasonRequired = u"罚款原因不能为空!"_s;
        b.entryCaption[0] = u"登记员工罚款"_s;
        b.entryCaption[1] = u"登记员工奖励"_s;
        b.gridCaption[0] = u"员工罚款登记表"_s;
        b.gridCaption[1] = u"员工奖励登记表"_s;
        b.stateAtLoad = 0;
        b.listTemplate[0] = u"SEmp_Penalty.rpt"_s;
        b.listTemplate[1] = u"SEmp_Reward.rpt"_s;
        b.statisticsTemplate = u"SEmp_Penalty_EmpPrint.rpt"_s;
        b.statisticsOptions = false;
        b.voidTotalsByState = true;
        b.registerWindow = u"frmSEmp_Penalty"_s;
        b.entryWindow = u"frmSEmp_Penalty_Add"_s;
        b.statisticsWindow = u"frmSEMP_Penalty_Print"_s;
        b.monthWindow = u"frmSRealWork"_s;
        b.pickList = u"select ID,CODE,Name,SEX from S_Employee where Leave_Date is Null order by CODE"_s;
        return b;
    }();
    return staff;
}

const MonthGrid::Source &monthSource()
{
    // The names come from all staff, including those who have left, unlike the pick list in
    // book().
    static const MonthGrid::Source source{u"S_Emp_Penalty"_s, u"Code"_s, u"select Code,Name from S_Employee order by Code"_s,
                                          u"员工"_s, true};
    return source;
}

const frmRealWork::Book &monthBook()
{
    // Keeps the address of monthSource(), which stays valid because that object is static as well.
    static const frmRealWork::Book month{u"frmSRealWork"_s,      &monthSource(),  false, false,
                                         u"员工罚款起始日"_s,     u"员工区分生日休假"_s, u"员工"_s,
                                         u"员工"_s,              u"select Name from S_Employee where Code=?"_s};
    return month;
}

}
