/*
 * Lists the group bookings due in a chosen period with their commission figures and totals, and
 * starts the work done on the current one. The pickers and the group box feed condition(), which
 * reload() uses for both the footer sums and the rows, so the two cover the same bookings. The
 * tools pass the current BookingNo on, either through a global or as a dialog parameter, and the
 * list is read again when a dialog reports success. Printing builds its own selection text from
 * the current row or from the same period and group.
 */
#include "frmGroup_Query.h"
#include "core/data/MoneyRange.h"

#include "core/data/Database.h"
#include "core/data/DbError.h"
#include "core/data/Globals.h"
#include "core/data/Money.h"
#include "core/data/ServerTime.h"
#include "core/report/ReportEngine.h"
#include "core/ui/ConditionBox.h"
#include "core/ui/Windows.h"
#include "core/ui/DateTimeBox.h"

#include <QDateTimeEdit>

using namespace Qt::StringLiterals;

namespace {
const QString kQueryGroupNames =
    u"Select GroupName From Group_Guest Where COALESCE(GroupName,'')<>'' Order By GroupName"_s;
// The outer join keeps bookings that have no Group_TC row yet; their commission figures come back
// as NULL.
const QString kQueryFrom = u" FROM Group_Booking LEFT OUTER JOIN Group_TC ON Group_Booking.BookingNo = Group_TC.BookingNo"_s;
// These are grid captions in the order of the Sum() columns in reload(), which matches the two by
// position. Change both together.
const QStringList kQuerySums{u"应付提成金额"_s, u"实付提成金额"_s, u"已付提成金额"_s, u"内扣金额"_s, u"免单金额"_s};
}

frmGroup_Query::frmGroup_Query(QWidget *parent) : FunctionWindow(u"查询团体消费明细及领队提成统计"_s, parent)
{
    setObjectName(u"frmGroup_Query"_s);
    addTool(u"Query"_s, u" 查 询 "_s, [this] {
        m_group->setFocus();
        reload();
    });
    addTool(u"PayList"_s, u"结帐明细"_s, [this] {
        // The window reads this global while it is being constructed, so it has to be set before
        // the open call.
        g().GroupPayBookingNo = m_grid->value(u"BookingNo"_s).toString();
        Windows::open(u"frmGroup_QueryPay"_s, Windows::NewInstance, this);
    });
    addTool(u"SumTC"_s, u"统计提成"_s, [this] { openDialog(u"frmGroup_TCSum"_s); });
    addTool(u"Print"_s, u"打印明细"_s, [this] { print(); });
    addTool(u"PaidTC"_s, u"支付提成"_s, [this] { openDialog(u"frmGroup_TCPay"_s); });
    addTool(u"Quit"_s, u" 退 出 "_s, [this] { close(); });

    const QDateTime now = QDateTime::fromString(GetServerTime(), ServerTime::kFormat);
    // Drops the seconds of the server time, then spans twelve hours each way: at 14:37:52 the
    // pickers start at 02:37 the same day and 02:37 the next day.
    const QDateTime minute(now.date(), QTime(now.time().hour(), now.time().minute()));
    for (int i = 0; i < 2; ++i) {
        m_picker[i] = new DateTimeBox(minute.addSecs(i ? 12 * 3600 : -12 * 3600));
        m_picker[i]->setDisplayFormat(u"yyyy-MM-dd HH:mm"_s);
        m_picker[i]->setCalendarPopup(true);
    }
    addQueryRange(u"到达时间"_s, m_picker[0], m_picker[1]);
    m_group = addQueryField(u"团体名称"_s, new ConditionBox);

    m_grid = addGrid();
    m_grid->setColumns({
        GridColumn(u"预约号"_s, u"BookingNo"_s),
        GridColumn(u"团体名称"_s, u"GroupName"_s).valuesFrom(DBConn().dialect().blanks(kQueryGroupNames)).dropDown(),
        GridColumn(u"预到时间"_s, u"BookingDate"_s).dateTime().footer(u"合计："_s),
        GridColumn(u"应付提成金额"_s, u"ShouldTC_Money"_s),
        GridColumn(u"实付提成金额"_s, u"TC_Money"_s),
        GridColumn(u"已付提成金额"_s, u"Pay_Money"_s),
        GridColumn(u"内扣金额"_s, u"Sub_Money"_s),
        GridColumn(u"免单金额"_s, u"Free_Money"_s),
        GridColumn(u"预到客人数"_s, u"Booking_GuestNum"_s),
        GridColumn(u"领队人数"_s, u"GuideNum"_s),
        GridColumn(u"联系人"_s, u"GuideName"_s),
        GridColumn(u"联系电话"_s, u"TelNo"_s),
        GridColumn(u"备注"_s, u"Remark"_s),
        GridColumn(u"统计人"_s, u"UserCode"_s),
        GridColumn(u"统计时间"_s, u"ModiTime"_s),
    });
    m_grid->setReadOnly();
    m_grid->setFootersVisible(true);
    const int due = m_grid->columnIndex(u"实付提成金额"_s), paid = m_grid->columnIndex(u"已付提成金额"_s);
    m_grid->onCellStyle([this, due, paid](int row, int column, GridStyle &s) {
        if (column != due && column != paid)
            return;
        // Both cells are tinted when payable and paid differ, for example 300 against 100. A
        // booking without commission has NULL in both, which read alike, so it stays plain.
        if (MoneyRange::read(m_grid->valueAt(row, u"TC_Money"_s)) != MoneyRange::read(m_grid->valueAt(row, u"Pay_Money"_s)))
            s.background = QColor(255, 128, 128);
    });
    for (const QString &key : {u"PayList"_s, u"SumTC"_s, u"Print"_s, u"PaidTC"_s})
        setToolNeedsRow(key, m_grid);
    setRecordCounter(m_grid);
    setFitToMainWindow();
    // The group list is filled in an attempt of its own, apart from the one in reload() that reads
    // the bookings.
    attempt(QString(), [this] { m_group->fillRows(DBConn().dialect().blanks(kQueryGroupNames)); });
    reload();
}

QString frmGroup_Query::startBound() const
{
    return m_picker[0]->dateTime().toString(u"yyyy-MM-dd hh:mm"_s) + u":00"_s;
}

QString frmGroup_Query::endBound() const
{
    // The pickers show whole minutes, so the end bound runs to the last second of its minute:
    // 14:30 becomes 14:30:59, and a booking at 14:30:20 is still included.
    return m_picker[1]->dateTime().toString(u"yyyy-MM-dd hh:mm"_s) + u":59"_s;
}

QueryCondition frmGroup_Query::condition() const
{
    // The first term also drops bookings whose number is NULL, because that comparison is not true
    // in SQL.
    QueryCondition c(u"Group_Booking.BookingNo<>''"_s);
    c.add(u"Group_Booking.BookingDate>=? and Group_Booking.BookingDate<=?"_s, {startBound(), endBound()});
    // An empty group box adds no term, so bookings of all groups are listed.
    if (const QString group = m_group->code(); !group.isEmpty())
        c.add(u"Group_Booking.GroupName=?"_s, {group});
    return c;
}

void frmGroup_Query::reload()
{
    const QueryCondition c = condition();
    // Sums over no rows are NULL and are skipped below, so the footers are zeroed first; otherwise
    // an empty period would keep the totals of the previous query.
    for (const QString &f : kQuerySums)
        m_grid->setFooter(f, u"0"_s);
    attempt(u"读取团体提成出错"_s, [&] {
        Database &db = DBConn();
        Recordset sums = db.query(u"SELECT Sum(Group_TC.ShouldTC_Money),Sum(Group_TC.TC_Money),Sum(Group_TC.Pay_Money),"
                                  "Sum(Sub_Money),Sum(Free_Money)"_s + kQueryFrom + c.where(),
                                  c.params);
        m_grid->setRecordset(db.query(
            u"SELECT Group_Booking.BookingNo, Group_Booking.GroupName, Group_Booking.BookingDate, "
            "Group_Booking.Booking_GuestNum,Group_Booking.GuideNum, Group_Booking.GuideName,Group_Booking.TelNo, "
            "Group_Booking.Remark,Group_TC.ShouldTc_Money,Group_TC.TC_Money,Group_TC.Pay_Money, Group_TC.Sub_Money,"
            "Group_TC.Free_Money,Group_TC.UserCode, Group_TC.ModiTime"_s + kQueryFrom + c.where()
                + u" Order By Group_Booking.BookingNo desc"_s,
            c.params));
        for (int i = 0; i < kQuerySums.size(); ++i)
            if (!sums.value(i).isNull())
                m_grid->setFooter(kQuerySums[i], MoneyRange::shown(sums.value(i), kQuerySums[i] + u"合计"_s, &Money::plainText));
    });
}

void frmGroup_Query::openDialog(const QString &className)
{
    if (Windows::showWith(className, m_grid->value(u"BookingNo"_s), Windows::FormParamOK))
        reload();
}

void frmGroup_Query::print()
{
    const Messages::Answer a =
        Messages::show(this,
                       u"请选择打印单记录还是多记录\n\n   点击 “是” 打印当前选定的记录\n   点击 “否” 打印所有的提成记录\n"
                       "   点击 “取消” 即不打印"_s,
                       QString(), Messages::Question, Messages::YesNoCancel, Messages::AnsYes);
    QString selection;
    if (a == Messages::AnsYes) {
        // NULL here means that no commission has been counted for the booking, so there is nothing
        // to print for it.
        if (m_grid->value(u"ShouldTC_Money"_s).isNull()) {
            info(u"当前记录并没有统计提成，请统计后再打印"_s);
            return;
        }
        // The formula is plain text without bound parameters, so a quote in the value is doubled
        // to stay inside the literal: A'1 is written as 'A''1'.
        selection = u"{Group_TCList.PMode}=1 And {Group_Booking.BookingNo}='"_s
                    + m_grid->value(u"BookingNo"_s).toString().replace(u'\'', u"''"_s) + u'\'';
    } else if (a == Messages::AnsNo) {
        // Printing all records takes the period and group as the controls stand now, even if the
        // grid has not been reloaded since they were changed.
        selection = u"{%SDate}>='"_s + startBound() + u"' And {%SDate}<='"_s + endBound()
                    + u"' And {Group_TCList.PMode}=1 "_s;
        if (const QString group = m_group->code(); !group.isEmpty())
            selection += u" And {Group_Booking.GroupName}='"_s + QString(group).replace(u'\'', u"''"_s) + u'\'';
    } else {
        return;
    }
    ReportEngine r;
    r.setTemplate(ReportEngine::templatePath(u"Group_TcList.rpt"_s));
    r.setSelectionFormula(selection);
    r.setFormula(0, u"PrintUser='"_s + loginUser() + u"  "_s + g().LoginUserName.toString() + u'\'');
    printReport(this, r);
}
