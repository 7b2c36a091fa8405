/*
 * Runs an item summary by accounting department and shows its rows. The constructor adds
 * department and cashier filters to the base window and keeps printing off until there are rows.
 * runStatistics() has ItemSummaries compute the result, then reads it back into the grid by the
 * login user and the stamp of that run.
 */
#include "frmRptSumPrice_AcDepart.h"

#include "ItemSummaries.h"

#include "core/data/CatalogueCodes.h"
#include "core/data/Database.h"
#include "core/data/DbError.h"
#include "core/data/Globals.h"
#include "core/ui/ConditionBox.h"
#include "core/ui/Progress.h"

#include <QPushButton>

using namespace Qt::StringLiterals;

frmRptSumPrice_AcDepart::frmRptSumPrice_AcDepart(QWidget *parent)
    : ItemSummaryWindow(u"项目明细统计表(入帐部门)"_s, u"时间"_s, u"至"_s, parent)
{
    setObjectName(u"frmRptSumPrice_AcDepart"_s);
    m_department = addQueryField(u"入帐部门"_s, new ConditionBox(true));
    addCashierBox(new ConditionBox(true));
    finishLayout({{u"打印报表"_s, u"AcDepart_SumPrice.rpt"_s}});
    grid()->view()->setAccessibleName(u"项目明细"_s);
    grid()->setColumns({GridColumn(u"入帐部门"_s, u"Group_Name"_s), GridColumn(u"项目部门"_s, u"ItemName"_s),
                        GridColumn(u"项目名称"_s, u"PriceName"_s), GridColumn(u"数量"_s, u"M1"_s),
                        GridColumn(u"应收"_s, u"M2"_s), GridColumn(u"实收"_s, u"M3"_s)});
    setPrintsEnabled(false);
    attempt(QString(), [this] {
        // and the departments the lines are booked to that the department list no longer has
        m_department->fillOffered({u"S_Depart"_s, u"Name"_s, {}, u"Code<>'' AND Name<>''"_s, {},
                                   {CatalogueCodes::heldIn(DBConn().dialect(), u"Orders"_s, u"Depart_Name"_s)}});
        // Offers just the users whose role has ShouYin set to something other than 0; a null there
        // counts as 0. The two blanks passed last separate code and name.
        m_cashier->fillCoded(u"SELECT UserCode, COALESCE(ChineseName,'') FROM Users WHERE UserCode<>'' AND RoleID IN"
                             " (SELECT RoleId FROM Roles WHERE COALESCE(ShouYin,0)<>0) ORDER BY UserCode"_s,
                             u"  "_s);
    });
}

void frmRptSumPrice_AcDepart::runStatistics()
{
    ItemSummaries::Params p;
    p.start = pickerText(0);
    p.end = pickerText(1);
    p.department = m_department->code();
    p.cashier = m_cashier->code();
    // The title carries the boxes' visible texts, while the parameters above carry their codes.
    const QString title = u"时间:"_s + p.start + u" 至 "_s + p.end + u"  入帐部门: "_s + m_department->currentText()
                        + u"   收银:"_s + m_cashier->currentText();
    ItemSummaries::Result r;
    bool failed = false;
    WindowRun::Run run(this);
    progress()->run([&](ProgressReport &bar) {
        // The error is caught inside the callback and carried out by the flag, so it does not
        // travel through progress()->run().
        try {
            r = ItemSummaries::runByDepartment(p, &bar);
        } catch (const DbError &e) {
            failed = true;
            errorBox(u"统计时出错，原因："_s, e.text());
        }
    });
    // A failed run returns before it is marked finished or recorded as the last run.
    if (failed)
        return;
    run.finished();
    setLastRun(r.mark, title);
    const bool shown = attempt(u"统计时出错，原因："_s, [&] {
        grid()->setRecordset(DBConn().query(ItemSummaries::departmentRowsSql(), {loginUser(), r.mark.stamp}));
    });
    // Printing needs both a successful read and at least one row; a failed read switches it off
    // even if the grid still holds rows.
    setPrintsEnabled(shown && grid()->rowCount() > 0);
    if (r.items == 0)
        info(u"未找到符合条件的数据！"_s);
}
