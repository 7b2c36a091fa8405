/*
 * Queries the commission payments of a time span, optionally narrowed by booking, group and
 * operator, and shows them with their sum. condition() turns the query fields into a where clause
 * with parameters, and reload() uses that one result for both the rows and the sum, so the two
 * cover the same payments. The constructor builds the fields, fills the two boxes and then loads
 * the first result.
 */
#include "frmGroup_TCPay_List.h"
#include "core/data/CatalogueCodes.h"
#include "core/data/MoneyRange.h"

#include "core/data/Database.h"
#include "core/data/DbError.h"
#include "core/data/Money.h"
#include "core/data/ServerTime.h"
#include "core/report/GridPrintPreview.h"
#include "core/ui/ConditionBox.h"
#include "core/ui/DateTimeBox.h"

#include <QDateTimeEdit>
#include <QLineEdit>

using namespace Qt::StringLiterals;

namespace {
const QString kPayListGroups =
    u"Select GroupName From Group_Guest Where COALESCE(GroupName,'')<>'' Order By GroupName"_s;
// Shared by the row query and the sum query. The joins are inner, so a payment whose booking has
// no row in Group_TC or in Group_Booking is neither listed nor added to the total.
const QString kPayListFrom =
    u" FROM Group_TC_PayMoney INNER JOIN Group_TC ON  Group_TC_PayMoney.BookingNo = Group_TC.BookingNo INNER JOIN"
    " Group_Booking ON Group_TC.BookingNo = Group_Booking.BookingNo"_s;
}

frmGroup_TCPay_List::frmGroup_TCPay_List(QWidget *parent) : FunctionWindow(u"查询团体提成支付明细"_s, parent)
{
    setObjectName(u"frmGroup_TCPay_List"_s);
    addTool(u"Query"_s, u" 查 询 "_s, [this] {
        m_group->setFocus();
        reload();
    });
    addTool(u"Print"_s, u" 打 印 "_s, [this] {
        GridPrintSettings s;
        s.header = m_grid->caption();
        GridPrintPreview(this, m_grid->view(), s);
    });
    addTool(u"Quit"_s, u" 退 出 "_s, [this] { close(); });

    const QDateTime now = QDateTime::fromString(GetServerTime(), ServerTime::kFormat);
    // Seconds are cut off and the span reaches 12 hours to either side: opened at 14:37:25, the
    // pickers show 02:37 today and 02:37 tomorrow.
    const QDateTime minute(now.date(), QTime(now.time().hour(), now.time().minute()));
    for (int i = 0; i < 2; ++i) {
        m_picker[i] = new DateTimeBox(minute.addSecs(i ? 12 * 3600 : -12 * 3600));
        m_picker[i]->setDisplayFormat(u"yyyy-MM-dd HH:mm"_s);
        m_picker[i]->setCalendarPopup(true);
    }
    addQueryRange(u"支付时间"_s, m_picker[0], m_picker[1]);
    m_booking = addQueryField(u"团体号"_s, new QLineEdit);
    m_group = addQueryField(u"团体名"_s, new ConditionBox(true));
    m_user = addQueryField(u"操作员"_s, new ConditionBox);

    m_grid = addGrid();
    m_grid->setColumns({
        GridColumn(u"预约号"_s, u"BookingNo"_s),
        GridColumn(u"团体名称"_s, u"GroupName"_s).valuesFrom(DBConn().dialect().blanks(kPayListGroups)).dropDown(),
        GridColumn(u"预到时间"_s, u"BookingDate"_s).dateTime(),
        GridColumn(u"客人数"_s, u"Booking_GuestNum"_s),
        GridColumn(u"联系人"_s, u"GuideName"_s),
        GridColumn(u"取款人"_s, u"Payee"_s).footer(u"合计："_s),
        GridColumn(u"付款金额"_s, u"Pay_Money"_s),
        GridColumn(u"付款方式"_s, u"PayMentCode"_s).valuesFrom(u"Select PayMentCode,PayMentName From PayMents"_s),
        GridColumn(u"付款币种"_s, u"CurrencyID"_s).valuesFrom(u"Select CurrencyId,CurrencyName From Currencies"_s),
        GridColumn(u"操作员"_s, u"UserCode"_s),
        GridColumn(u"付款时间"_s, u"ModiTime"_s),
    });
    m_grid->setReadOnly();
    m_grid->setFootersVisible(true);
    setRecordCounter(m_grid);
    setWindowState(Qt::WindowMaximized);
    attempt(QString(), [this] {
        m_group->fillRows(DBConn().dialect().blanks(kPayListGroups));
        m_user->fillOffered(CatalogueCodes::offer(CatalogueCodes::Operator, true,
                                                  {CatalogueCodes::heldIn(DBConn().dialect(), u"Group_TC_PayMoney"_s, u"UserCode"_s)}),
                            u"  "_s);
    });
    // Has to come last, since condition() reads the query fields and reload() writes to the grid.
    reload();
}

QueryCondition frmGroup_TCPay_List::condition() const
{
    QueryCondition c(u"Group_Booking.BookingNo<>''"_s);
    // The pickers stop at minutes, so seconds are added to take in the whole last minute: an end
    // of 02:37 becomes 02:37:59, and a payment made at 02:37:40 is still found.
    c.add(u"Group_TC_PayMoney.ModiTime>=? and Group_TC_PayMoney.ModiTime<=?"_s,
          {m_picker[0]->dateTime().toString(u"yyyy-MM-dd hh:mm"_s) + u":00"_s,
           m_picker[1]->dateTime().toString(u"yyyy-MM-dd hh:mm"_s) + u":59"_s});
    // A field left blank adds no condition, so with all three blank only the period narrows the
    // list.
    if (!m_booking->text().isEmpty())
        c.add(u"Group_Booking.BookingNo=?"_s, {m_booking->text()});
    if (const QString group = m_group->code(); !group.isEmpty())
        c.add(u"Group_Booking.GroupName=?"_s, {group});
    if (const QString user = m_user->code(); !user.isEmpty())
        c.add(u"Group_TC_PayMoney.UserCode=?"_s, {user});
    return c;
}

void frmGroup_TCPay_List::reload()
{
    const QueryCondition c = condition();
    // Set back to 0 first, so that a failed read, or a sum over no rows, which SQL returns as
    // NULL, does not leave the total of an earlier query on display.
    m_grid->setFooter(u"付款金额"_s, u"0"_s);
    attempt(u"读取提成支付记录出错"_s, [&] {
        Database &db = DBConn();
        m_grid->setRecordset(db.query(u"SELECT Group_Booking.GroupName, Group_Booking.BookingDate, "
                                      "Group_Booking.Booking_GuestNum, Group_Booking.GuideNum, Group_Booking.GuideName, "
                                      "Group_TC_PayMoney.*"_s + kPayListFrom + c.where()
                                          + u" Order By Group_TC_PayMoney.ModiTime"_s,
                                      c.params));
        const QVariant total = db.scalar(u"SELECT Sum(Group_TC_PayMoney.Pay_Money)"_s + kPayListFrom + c.where(), c.params);
        if (!total.isNull())
            m_grid->setFooter(u"付款金额"_s, MoneyRange::shown(total, u"付款金额合计"_s, &Money::plainText));
    });
}
