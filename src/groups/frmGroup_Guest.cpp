/*
 * Shows the group register as one editable grid whose rows are written to Group_Guest by ID, and
 * refuses to delete a group that a booking still names.
 */
#include "frmGroup_Guest.h"

#include "core/data/Database.h"
#include "core/ui/DataGrid.h"

#include <QStatusBar>
#include <QToolBar>

using namespace Qt::StringLiterals;

frmGroup_Guest::frmGroup_Guest(QWidget *parent) : FunctionWindow(u"登记团体信息"_s, parent)
{
    toolBar()->hide();
    statusBar()->hide();
    m_grid = addGrid();
    m_grid->setColumns({
        GridColumn(u"团体编号"_s, u"GroupCode"_s),
        GridColumn(u"团体名称"_s, u"GroupName"_s).width(160),
        GridColumn(u"联系人"_s, u"Contact"_s),
        GridColumn(u"联系电话"_s, u"TelNo"_s),
        GridColumn(u"联系地址"_s, u"Addr"_s).width(200),
        GridColumn(u"操作员"_s, u"UserCode"_s).locked(),
        GridColumn(u"操作时间"_s, u"ModiTime"_s).dateTime().locked(),
    });
    m_grid->setAllowAdd(true);
    m_grid->setAllowDelete(true);
    m_grid->setAutoStamp(true);
    m_grid->onBeforeDelete([this](GridDelete &e) {
        // Answering no cancels the delete here, before the booking check is set up.
        if (!ask(deleteQuestion())) {
            e.cancel = true;
            return;
        }
        // bookings keep the group's name only
        const QVariant name = m_grid->value(u"GroupName"_s);
        // The name is copied when the user confirms, so the check does not depend on which row is
        // current when it runs. It returns a message if a booking has that name and an empty
        // string if none does; a null name is compared as an empty string.
        e.recheck = [name] {
            const Recordset rs = DBConn().query(
                u"Select BookingNo From %1 Where GroupName=?"_s.arg(DBConn().dialect().lockedTable(u"Group_Booking"_s)),
                {name.isNull() ? QVariant(QString()) : name});
            return rs.isEmpty() ? QString() : u"该团体已有预订记录，不可以删除！"_s;
        };
    });
    resize(820, 480);
    attempt(u"读取团体资料出错"_s, [this] {
        m_grid->setRecordset(DBConn().queryEditable(u"Select * From Group_Guest Order by GroupCode"_s,
                                                    u"Group_Guest"_s, u"ID"_s));
    });
}
