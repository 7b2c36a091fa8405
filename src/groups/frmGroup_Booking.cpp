/*
 * Lists group bookings in a read-only grid and leads to adding, editing, deleting and printing
 * them. The constructor builds the tools, the filter row and the grid, then runs the first reload.
 * condition turns the present state of the filter boxes into SQL with bound values, and reload
 * runs it. Closing the editor or deleting a booking ends in another reload, so the grid shows what
 * the database holds rather than rows patched in place.
 */
#include "frmGroup_Booking.h"

#include "GroupBookings.h"

#include "core/data/Database.h"
#include "core/data/DbError.h"
#include "core/data/ServerTime.h"
#include "core/report/GridPrintPreview.h"
#include "core/ui/ConditionBox.h"
#include "core/ui/DataGrid.h"
#include "core/ui/QueryRows.h"
#include "core/ui/Windows.h"
#include "core/ui/DateTimeBox.h"

#include <QCheckBox>
#include <QDateTimeEdit>

using namespace Qt::StringLiterals;

namespace {
// The filter box takes a plain list of names; the grid column takes pairs of value and shown text,
// hence the same name twice in the second query.
const QString kGroupNames =
    u"Select GroupName From Group_Guest Where COALESCE(GroupName,'')<>'' Order by GroupName"_s;
const QString kGroupValues =
    u"Select GroupName, GroupName From Group_Guest Where COALESCE(GroupName,'')<>'' Order by GroupName"_s;
}

frmGroup_Booking::frmGroup_Booking(QWidget *parent) : FunctionWindow(u"团体预约"_s, parent)
{
    addTool(u"Query"_s, u"查 询"_s, [this] {
        // Taking the focus away from a date box lets it finish the text being typed before
        // condition reads it.
        m_group->setFocus();
        reload();
    });
    addTool(u"Add"_s, u"登 记"_s, [this] { openEditor(QString()); });
    addTool(u"Edit"_s, u"修 改"_s, [this] {
        // An empty number would open the editor for a new booking, as the add tool does, so a row
        // without one is passed over.
        if (m_grid->currentRow() >= 0 && !m_grid->value(u"BookingNo"_s).toString().isEmpty())
            openEditor(m_grid->value(u"BookingNo"_s).toString());
    });
    addTool(u"Remove"_s, u"删 除"_s, [this] { remove(); });
    addTool(u"print"_s, u"打 印"_s, [this] {
        GridPrintSettings s;
        s.header = windowTitle();
        GridPrintPreview(this, m_grid->view(), s);
    });
    addTool(u"Quit"_s, u"退 出"_s, [this] { close(); });

    QueryRows rows(this, 1);
    m_group = rows.add(0, u"团体名称"_s, new ConditionBox);
    // The day comes from the server's clock, not the station's. On 10 May the proposed range runs
    // from 9 May 00:00:00 to 11 May 23:59:59.
    const QDate today = QDateTime::fromString(GetServerTime(), ServerTime::kFormat).date();
    const QDateTime from(today.addDays(-1), QTime(0, 0, 0)), to(today.addDays(1), QTime(23, 59, 59));
    auto picker = [&](int row, const QString &label, const QDateTime &value) {
        auto *p = rows.add(row, label, new DateTimeBox(value));
        p->setDisplayFormat(u"yyyy-MM-dd HH:mm:ss"_s);
        p->setCalendarPopup(true);
        return p;
    };
    m_useModi = new QCheckBox(u"操作时间"_s, this);
    m_useModi->setAccessibleName(m_useModi->text());
    m_useModi->setChecked(true);
    rows.addWidget(0, m_useModi);
    m_modi[0] = picker(0, u"从"_s, from);
    m_modi[0]->setAccessibleName(u"操作时间从"_s);
    m_modi[1] = picker(0, u"至"_s, to);
    m_modi[1]->setAccessibleName(u"操作时间至"_s);
    m_useArrival = new QCheckBox(u"预到时间"_s, this);
    m_useArrival->setAccessibleName(m_useArrival->text());
    rows.addWidget(0, m_useArrival);
    m_arrival[0] = picker(0, u"从"_s, from);
    m_arrival[0]->setAccessibleName(u"预到时间从"_s);
    m_arrival[1] = picker(0, u"至"_s, to);
    m_arrival[1]->setAccessibleName(u"预到时间至"_s);
    // The arrival box starts unchecked and its handler only runs on a change, so the pickers are
    // switched off by hand to match it.
    for (int i = 0; i < 2; ++i)
        m_arrival[i]->setEnabled(false);
    connect(m_useModi, &QCheckBox::toggled, this, [this](bool on) {
        for (QDateTimeEdit *p : m_modi)
            p->setEnabled(on);
    });
    connect(m_useArrival, &QCheckBox::toggled, this, [this](bool on) {
        for (QDateTimeEdit *p : m_arrival)
            p->setEnabled(on);
    });

    m_grid = addGrid();
    m_grid->setColumns({
        GridColumn(u"预约号"_s, u"BookingNo"_s),
        GridColumn(u"团体名称"_s, u"GroupName"_s).valuesFrom(DBConn().dialect().blanks(kGroupValues)),
        GridColumn(u"预到时间"_s, u"BookingDate"_s).dateTime(),
        GridColumn(u"预到客人数"_s, u"Booking_GuestNum"_s),
        GridColumn(u"实到客人数"_s, u"Arrive_GuestNum"_s),
        GridColumn(u"领队人数"_s, u"GuideNum"_s),
        GridColumn(u"预约上钟数"_s, u"Booking_SZNum"_s),
        GridColumn(u"一个钟指导价格"_s, u"Hint_Money_One"_s),
        GridColumn(u"二个钟指导价格"_s, u"Hint_Money_Two"_s),
        GridColumn(u"三个钟指导价格"_s, u"Hint_Money_Three"_s),
        GridColumn(u"联系人"_s, u"GuideName"_s),
        GridColumn(u"联系电话"_s, u"TelNo"_s),
        GridColumn(u"备注"_s, u"Remark"_s),
        GridColumn(u"收款人"_s, u"RecvUser"_s),
        GridColumn(u"收款时间"_s, u"RecvTime"_s),
        GridColumn(u"操作员"_s, u"UserCode"_s),
        GridColumn(u"操作时间"_s, u"ModiTime"_s),
    });
    m_grid->setReadOnly();
    setRecordCounter(m_grid);
    setFitToMainWindow();
    // Failing to read the names does not stop the window: the booking list is still loaded below.
    attempt(QString(), [this] { m_group->fillRows(DBConn().dialect().blanks(kGroupNames)); });
    reload();
}

QueryCondition frmGroup_Booking::condition() const
{
    QueryCondition c(u"BookingNo<>''"_s);
    const QString f = ServerTime::kFormat;
    // Both ends are inclusive and are bound as text in the server time format. A range whose box
    // is unchecked adds nothing, so with both off and no group chosen the bookings of all times
    // are listed.
    if (m_useModi->isChecked())
        c.add(u"ModiTime>=? and ModiTime<=?"_s,
              {m_modi[0]->dateTime().toString(f), m_modi[1]->dateTime().toString(f)});
    if (m_useArrival->isChecked())
        c.add(u"BookingDate>=? and BookingDate<=?"_s,
              {m_arrival[0]->dateTime().toString(f), m_arrival[1]->dateTime().toString(f)});
    if (const QString group = m_group->code(); !group.isEmpty())
        c.add(u"GroupName=?"_s, {group});
    return c;
}

void frmGroup_Booking::reload()
{
    // SQL text and values are taken from the same condition object, which keeps the placeholders
    // and their values in step.
    const QueryCondition c = condition();
    attempt(u"读取团体预约出错"_s, [&] {
        m_grid->setRecordset(
            DBConn().query(u"Select * From Group_Booking"_s + c.where() + u" Order By BookingNo desc"_s, c.params));
    });
}

void frmGroup_Booking::openEditor(const QString &no)
{
    Windows::showWith(u"frmGroup_Booking_Add"_s, no);
    reload();
}

void frmGroup_Booking::remove()
{
    if (m_grid->currentRow() < 0)
        return;
    const QString no = m_grid->value(u"BookingNo"_s).toString();
    if (no.isEmpty() || !ask(u"是否要删除该预约记录？"_s))
        return;
    // Two ways to fail: attempt returns false when the deletion itself went wrong, while a text in
    // refusal means that GroupBookings declined to delete this booking. The list is read again
    // only after neither happened.
    QString refusal;
    if (!attempt(u"删除团体预约出错"_s, [&] { refusal = GroupBookings::remove(no); }))
        return;
    if (!refusal.isEmpty()) {
        info(refusal);
        return;
    }
    reload();
}
