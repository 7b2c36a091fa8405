/*
 * Edits one group booking: its header, its agreed item prices and the hand tags issued to it. The
 * number in m_no steers the form: while it is empty the booking is not yet saved, and loadBooking
 * or save fills it and then calls LoadBookingDetails, which fills both grids, enables the controls
 * that need a saved booking and asks for a card. Only the header waits for the save button;
 * template copies and tags go to the database at once. m_read holds the header as last read, the
 * base for saving over it.
 */
#include "frmGroup_Booking_Add.h"
#include "core/data/MoneyRange.h"

#include "ClockPricePanel.h"
#include "GroupBookings.h"

#include "core/data/CardReadRequest.h"
#include "core/data/Database.h"
#include "core/data/Settings.h"
#include "core/data/DbError.h"
#include "core/data/Globals.h"
#include "core/data/ServerTime.h"
#include "core/data/TextUtil.h"
#include "core/ui/DataGrid.h"
#include "core/ui/GridColumn.h"
#include "core/ui/DateTimeBox.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDateTimeEdit>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

using namespace Qt::StringLiterals;

namespace {
// The column titles double as keys: cell texts, values and the footer are reached through them, so
// a changed title must be changed here.
const QString kBookingItem = u"项目名称"_s;
const QString kBookingClockTable = u"Group_Booking_MultiPrice"_s;
const QString kTag = u"手牌号"_s;

// A null stays an empty box, so a price never set is not shown as 0.
QString hintText(const QVariant &v)
{
    return v.isNull() ? QString() : TextUtil::numberText(v.toDouble());
}
}

frmGroup_Booking_Add::frmGroup_Booking_Add(QWidget *parent) : FormWindow(u"登记团体预约信息"_s, parent)
{
    m_no = addField(u"预约号"_s, new QLineEdit);
    m_no->setReadOnly(true);
    m_group = addField(u"团体名称"_s, new QComboBox);
    // Being editable lets loadBooking show a stored group name that is not in the list; a fixed
    // list would ignore such a text.
    m_group->setEditable(true);
    m_arrival = addField(u"预到时间"_s, new DateTimeBox);
    m_guestNum = addField(u"预到客人数"_s, new QLineEdit);
    m_guideNum = addField(u"领队人数"_s, new QLineEdit);
    m_szNum = addField(u"预约上钟数"_s, new QLineEdit);
    m_hint[0] = addField(u"一个钟指导价格"_s, new QLineEdit);
    m_hint[1] = addField(u"二个钟指导价格"_s, new QLineEdit);
    m_hint[2] = addField(u"三个钟指导价格"_s, new QLineEdit);
    m_guideName = addField(u"联系人"_s, new QLineEdit);
    m_tel = addField(u"联系电话"_s, new QLineEdit);
    m_remark = addField(u"备  注"_s, new QLineEdit);
    m_save = addButton(u"保  存"_s, [this] { save(); });
    setEnterMovesOn(true, m_save);
    // Links the box named in a refusal from checkHeader to its widget, for refuse to lead the
    // operator to it.
    setRefusalFocus(GroupBookings::GroupBox, m_group);
    setRefusalFocus(GroupBookings::GuestNumBox, m_guestNum);
    setRefusalFocus(GroupBookings::GuideNumBox, m_guideNum);
    setRefusalFocus(GroupBookings::SzNumBox, m_szNum);

    // template copy
    auto *templateRow = new QHBoxLayout;
    m_template = new QComboBox(this);
    m_template->setAccessibleName(u"模板名称"_s);
    m_fromTemplate = new QPushButton(u"由模板新增项目"_s, this);
    m_fromTemplate->setAccessibleName(m_fromTemplate->text());
    connect(m_fromTemplate, &QPushButton::clicked, this, &frmGroup_Booking_Add::addFromTemplate);
    templateRow->addWidget(m_template, 1);
    templateRow->addWidget(m_fromTemplate);
    body()->addLayout(templateRow);

    // item prices
    m_items = new DataGrid(this);
    m_items->setCaption(u"消费项目优惠价格设置"_s);
    m_items->setColumns({
        GridColumn(kBookingItem, u"PriceID"_s)
            .valuesFrom(DBConn().dialect().blanks(u"Select PriceID,PriceName From Prices Where COALESCE(PriceID,'')<>'' And "
                                                   "COALESCE(PriceName,'')<>'' Order by PriceID"_s))
            .dropDown()
            .width(140),
        GridColumn(u"项目分组"_s, u"PriceGroup"_s),
        GridColumn(u"领队结帐价"_s, u"Guide_Price"_s),
        GridColumn(u"客人结帐价"_s, u"Guest_Price"_s),
        GridColumn(u"明细定义"_s).locked().onButton([this] { openClockPanel(); }),
        GridColumn(u"ID"_s, u"ID"_s).hidden(),
        GridColumn(u"BookingNo"_s, u"BookingNo"_s).hidden(),
    });
    m_items->setAllowAdd(true);
    m_items->setAllowDelete(true);
    m_items->setMinimumSize(560, 180);
    // Gives a row its booking number once an item is chosen. The detail rows are found by that
    // number, so a row written without it would not come back under this booking.
    m_items->onBeforeCellUpdate([this](GridCellUpdate &) {
        if (!m_items->text(kBookingItem).isEmpty())
            m_items->setValue(u"BookingNo"_s, bookingNo());
    });
    ClockPricePanel::followItemRows(m_items, u"Group_Booking_Price"_s, kBookingClockTable, u"BookingNo"_s);
    MasterLink link;
    link.detailTable = u"Group_Booking_Price"_s;
    link.detailKey = u"BookingNo"_s;
    // There is no master grid; the rows come when showDetailsOf is called with the booking number.
    // The tag grid below works in the same way.
    m_items->setMaster(nullptr, link);
    body()->addWidget(m_items, 1);

    // hand tags
    m_tags = new DataGrid(this);
    m_tags->setCaption(u"手牌号发放明细表"_s);
    m_tags->setColumns({
        GridColumn(kTag, u"HandCode"_s),
        GridColumn(u"删除"_s).locked().onButton([this] { removeTag(); }),
        GridColumn(u"ID"_s, u"ID"_s).hidden(),
        GridColumn(u"BookingNo"_s, u"BookingNo"_s).hidden(),
    });
    m_tags->setMinimumHeight(120);
    m_tags->setAllowAdd(true);
    m_tags->setAllowChange(true);
    m_tags->setAllowDelete(false);   // tags go through 删除 and the clear-all box only
    // removeTag deletes by ID, which a row not yet saved does not have.
    m_tags->setButtonsNeedSavedRow(true);
    m_tags->setFootersVisible(true);
    m_tags->onBeforeCellUpdate([this](GridCellUpdate &e) { checkTypedTag(e); });
    m_tags->onRowChange([this](int) { countTags(); });
    MasterLink tagLink;
    tagLink.detailTable = u"Group_Booking_HandCode"_s;
    tagLink.detailKey = u"BookingNo"_s;
    m_tags->setMaster(nullptr, tagLink);
    body()->addWidget(m_tags, 1);
    m_clearAll = new QCheckBox(u"清除所有手牌"_s, this);
    m_clearAll->setAccessibleName(m_clearAll->text());
    body()->addWidget(m_clearAll);
    connect(m_clearAll, &QCheckBox::toggled, this, [this](bool on) {
        if (!on)
            return;
        // Unchecking raises toggled again, this time with false, and the test above ends that
        // inner call, so clearAllTags runs once for each click.
        m_clearAll->setChecked(false);   // used as a button
        clearAllTags();
    });

    m_card = new CardReadRequest(u"发行团体预约手牌"_s, CardReadRequest::Rearm, this);
    // Answers come later, through these callbacks. No request goes out until LoadBookingDetails
    // posts one, and AddTagFromCard looks up the booking number when the card arrives.
    m_card->onAnswer([this](const QString &cardNo) { AddTagFromCard(cardNo); });
    m_card->onFailure([this](const QString &text) { errorBox(u"读卡请求出错"_s, text); });

    m_clock = new ClockPricePanel(this, kBookingClockTable, u"BookingNo"_s);

    attempt(u"读取团体预约出错"_s, [this] {
        for (const GridValueItem &t : GridValues::fromQuery(
                 u"Select TemplateName, TemplateName From Group_PriceTemplate Order by TemplateName"_s))
            m_template->addItem(t.text);
        for (const GridValueItem &t :
             GridValues::fromQuery(u"Select GroupName, GroupName From Group_Guest Order by GroupName"_s))
            m_group->addItem(t.text);
    });
    // Qt selects the first item added to an empty combo box. Without this reset a new booking
    // would start with the first group chosen and the first template ready to copy.
    m_group->setCurrentIndex(-1);
    m_template->setCurrentIndex(-1);
    // Proposes an arrival three hours after the server's time with the seconds cut off: 14:25:40
    // gives 17:25:00. Late in the evening the date moves on as well, 22:30 giving 01:30 of the
    // next day.
    QDateTime arrival = QDateTime::fromString(GetServerTime(), ServerTime::kFormat).addSecs(3 * 3600);
    arrival.setTime(QTime(arrival.time().hour(), arrival.time().minute(), 0));
    m_arrival->setDateTime(arrival);
    // Both need a booking number and stay off until LoadBookingDetails runs.
    m_fromTemplate->setEnabled(false);
    m_clearAll->setEnabled(false);
    m_record = std::make_unique<RecordSave>(this);
    // Comes last because it uses the grids, the card request and m_record made above. FormParam
    // holds the number of the booking to open, and an empty one leaves the form ready for a new
    // booking.
    loadBooking(g().FormParam.toString());
}

QString frmGroup_Booking_Add::bookingNo() const
{
    return m_no->text();
}

void frmGroup_Booking_Add::loadBooking(const QString &no)
{
    m_no->setText(no);
    if (no.isEmpty())
        return;
    // When the booking cannot be read or no longer exists, the number is cleared again, so the
    // form does not stand for a booking it could not show.
    if (!attempt(u"读取团体预约出错"_s, [&] {
            m_read = DBConn().queryEditable(u"Select * From Group_Booking Where BookingNo=?"_s, u"Group_Booking"_s,
                                            u"ID"_s, {no});
        }) || m_read.isEmpty()) {
        m_no->clear();
        return;
    }
    const Recordset &rs = m_read;
    m_group->setCurrentText(rs.value(u"GroupName"_s).toString());
    const QDateTime date = rs.value(u"BookingDate"_s).toDateTime();
    // A missing or unreadable date leaves the arrival time already in the box.
    if (date.isValid())
        m_arrival->setDateTime(date);
    m_guestNum->setText(rs.value(u"Booking_GuestNum"_s).toString());
    m_guideNum->setText(rs.value(u"GuideNum"_s).toString());
    m_szNum->setText(hintText(rs.value(u"Booking_SZNum"_s)));
    // a price past what money holds is shown as such and told by the booking: the box takes a new one
    const char *hints[3][2] = {{"Hint_Money_One", "一个钟指导价格"}, {"Hint_Money_Two", "二个钟指导价格"}, {"Hint_Money_Three", "三个钟指导价格"}};
    for (int i = 0; i < 3; ++i) {
        const QVariant v = rs.value(QString::fromLatin1(hints[i][0]));
        if (!v.isNull() && !MoneyRange::read(v)) {
            MoneyRange::tellUnshown(u"团号 %1 的%2"_s.arg(no, QString::fromUtf8(hints[i][1])));
            m_hint[i]->setText(MoneyRange::unshown());
        } else {
            m_hint[i]->setText(hintText(v));
        }
    }
    m_guideName->setText(rs.value(u"GuideName"_s).toString());
    m_tel->setText(rs.value(u"TelNo"_s).toString());
    m_remark->setText(rs.value(u"Remark"_s).toString());
    m_record->shown();
    LoadBookingDetails();
}

void frmGroup_Booking_Add::save()
{
    GroupBookings::Header h;
    h.groupName = m_group->currentText();
    h.bookingDate = m_arrival->dateTime().toString(ServerTime::kFormat);
    h.guestNum = m_guestNum->text();
    h.guideNum = m_guideNum->text();
    h.szNum = m_szNum->text();
    // Boxes 0, 1 and 2 go to hintOne, hintTwo and hintThree; the conditional yields the member
    // itself, so it can be assigned to.
    for (int i = 0; i < 3; ++i)
        (i == 0 ? h.hintOne : i == 1 ? h.hintTwo : h.hintThree) = m_hint[i]->text();
    h.guideName = m_guideName->text();
    h.telNo = m_tel->text();
    h.remark = m_remark->text();
    // Checked before the question, so the operator is not asked to confirm an entry that would be
    // refused. The boxes are handed over as typed, and checkHeader judges the texts.
    if (const Check refusal = GroupBookings::checkHeader(h)) {
        refuse(*refusal);
        return;
    }
    if (!ask(u"是保存当前的修改"_s))
        return;
    QString no = bookingNo();
    const bool saved = attempt(u"保存团体预约出错"_s, [&] {
        // A new booking gets its number from GroupBookings::save. It stays in the local variable
        // until the write has succeeded; after a failure m_no is still empty, and the next try is
        // again a new booking.
        if (no.isEmpty()) {
            no = GroupBookings::save(no, h);
            return;
        }
        // over the booking as read: another station's change stands, or the booking shows anew
        m_record->write(m_read, [&] { GroupBookings::saveOver(m_read, h); }, [this, no] { loadBooking(no); });
    });
    if (!saved)
        return;
    // Reads the stored row back into m_read. Without it the next save would be measured against
    // the values from before this one.
    attempt(u"读取团体预约出错"_s, [&] {
        m_read = DBConn().queryEditable(u"Select * From Group_Booking Where BookingNo=?"_s, u"Group_Booking"_s,
                                        u"ID"_s, {no});
    });
    m_record->shown();
    g().FormParam = no;
    m_no->setText(no);
    info(u"保存成功"_s);
    LoadBookingDetails();
}

// Needs m_no to hold a saved number. It runs after loading and after each successful save, so a
// booking just created gets its grids, template button and card request without being reopened.
void frmGroup_Booking_Add::LoadBookingDetails()
{
    const QString no = bookingNo();
    m_items->showDetailsOf(no, true);
    m_items->sortBy(u"PriceID"_s, u"asc"_s);
    reloadTags();
    m_fromTemplate->setEnabled(true);
    m_clearAll->setEnabled(true);
    PostTagIssueRequest();
}

void frmGroup_Booking_Add::PostTagIssueRequest()
{
    attempt(u"发送读卡请求出错"_s, [this] { m_card->post(); });
}

void frmGroup_Booking_Add::reloadTags()
{
    m_tags->showDetailsOf(bookingNo(), true);
    m_tags->sortBy(u"HandCode"_s, u"asc"_s);
    countTags();
}

// Counts the rows now in the grid, so 12 tags show as "手牌总数: 12". It is called on a row change as
// well as after a reload, to keep up with typed tags.
void frmGroup_Booking_Add::countTags()
{
    m_tags->setFooter(kTag, u"手牌总数: "_s + QString::number(m_tags->rowCount()));
}

void frmGroup_Booking_Add::AddTagFromCard(const QString &cardNo)
{
    const QString no = bookingNo();
    if (no.isEmpty())
        return;
    // The two variables carry the result out of the attempt: an empty tag means that the card
    // belongs to no hand tag, issued means that this booking already has the tag, and otherwise
    // the row has been inserted. The messages wait until the database work is over.
    QString tag;
    bool issued = false;
    if (!attempt(u"读取手牌出错"_s, [&] {
            const Recordset rs = DBConn().query(
                DBConn().dialect().blanks(u"Select HandCode From HandKeys Where COALESCE(HandCode,'')<>'' And CardNo=?"_s), {cardNo});
            if (rs.isEmpty())
                return;
            tag = rs.value(u"HandCode"_s).toString();
            // Looks for the tag within this booking only.
            issued = !DBConn()
                          .query(u"Select BookingNo From Group_Booking_HandCode Where BookingNo=? And HandCode=?"_s,
                                 {no, tag})
                          .isEmpty();
            if (!issued)
                DBConn().exec(u"Insert Into Group_Booking_HandCode (BookingNo,HandCode) Values (?,?)"_s, {no, tag});
        }))
        return;
    if (tag.isEmpty()) {
        Messages::show(this, u"非法手牌号"_s, windowTitle(), Messages::Critical);
        return;
    }
    if (issued) {
        info(u"该手牌号已发，不可以重复使用！"_s);
        return;
    }
    reloadTags();
    if (m_tags->rowCount() > 0)
        m_tags->setCurrentRow(m_tags->rowCount() - 1);
}

// Decides whether a typed tag number may be written. Setting e.cancel holds the update back;
// leaving it unset lets the grid go on. The checks run from the stored row's state through
// duplicates to the list of known tags, and the first refusal is the one shown.
void frmGroup_Booking_Add::checkTypedTag(GridCellUpdate &e)
{
    if (e.field != u"HandCode"_s)
        return;
    const QString typed = e.newValue.toString();
    const QVariant id = m_tags->value(u"ID"_s);
    QString refusal;
    const bool read = attempt(u"读取手牌出错"_s, [&] {
        // a stored tag in use or settled stays as it is
        if (!id.isNull()) {
            const Recordset rs = DBConn().query(u"Select Used,RecvTime From Group_Booking_HandCode Where ID=?"_s, {id});
            if (!rs.isEmpty() && rs.value(u"Used"_s).toInt() != 0)
                refusal = u"该手牌号已使用,不可以删除!"_s;
            else if (!rs.isEmpty() && !rs.value(u"RecvTime"_s).isNull())
                refusal = u"该手牌号已结帐,不可以删除!"_s;
        }
        // An emptied cell needs no duplicate or existence check, but it has passed the test above,
        // so emptying a used tag is still refused with its reason.
        if (!refusal.isEmpty() || typed.isEmpty())
            return;
        QString sql = u"Select BookingNo From Group_Booking_HandCode Where BookingNo=? And HandCode=?"_s;
        QVariantList params{bookingNo(), typed};
        // A stored row would otherwise find itself and be refused as its own duplicate when its
        // number is typed again.
        if (!id.isNull()) {
            sql += u" And ID<>?"_s;
            params << id;
        }
        if (!DBConn().query(sql, params).isEmpty()) {
            refusal = u"不可重复录入相同的手牌号!"_s;
            return;
        }
        // The setting defaults to 否, so numbers missing from HandKeys are accepted unless it is
        // switched to 是.
        if (GetSysSetup(u"开单"_s, u"开单前是否要检测手牌号是否合法"_s, u"否"_s, QString()).toString() == u"是"_s
            && DBConn().query(u"Select HandCode From HandKeys Where HandCode=?"_s, {typed}).isEmpty())
            refusal = u"该手牌号不存在!"_s;
    });
    // A number that could not be checked is not written either.
    if (!read) {
        e.cancel = true;
        return;
    }
    if (!refusal.isEmpty()) {
        info(refusal);
        e.cancel = true;
        return;
    }
    // an emptied cell is not written: a new row is dropped, a stored one keeps its number
    if (typed.isEmpty()) {
        e.cancel = true;
        return;
    }
    // Ties the row to this booking before the grid writes it, as the item grid does for its rows.
    m_tags->setValue(u"BookingNo"_s, bookingNo());
}

void frmGroup_Booking_Add::removeTag()
{
    // The position is kept because reloadTags fills the grid anew.
    const int row = m_tags->currentRow();
    const QVariant id = m_tags->value(u"ID"_s);
    if (row < 0 || id.isNull())
        return;
    Recordset rs;
    if (!attempt(u"读取手牌出错"_s, [&] {
            // State is read from the database rather than the grid, since the tag may have been
            // used or settled elsewhere after the grid was filled.
            rs = DBConn().query(u"Select Used,RecvTime From Group_Booking_HandCode Where ID=?"_s, {id});
        }))
        return;
    if (!rs.isEmpty() && rs.value(u"Used"_s).toInt() != 0) {
        info(u"该手牌号已使用,不可以删除!"_s);
        return;
    }
    if (!rs.isEmpty() && !rs.value(u"RecvTime"_s).isNull()) {
        info(u"该手牌号已结帐,不可以删除!"_s);
        return;
    }
    if (!ask(u"是否要取消该手牌号的发行?"_s))
        return;
    if (!attempt(u"删除手牌出错"_s, [&] {
            DBConn().exec(u"Delete From Group_Booking_HandCode Where ID=?"_s, {id});
        }))
        return;
    reloadTags();
    if (m_tags->rowCount() > 0)
        m_tags->setCurrentRow(qMin(row, m_tags->rowCount() - 1));
}

void frmGroup_Booking_Add::clearAllTags()
{
    const QString no = bookingNo();
    if (no.isEmpty() || !ask(u"是否要清除当前已输入的手牌号？"_s))
        return;
    bool settled = false;
    if (!attempt(u"清除手牌出错"_s, [&] {
            // The look for settled tags and the deletion share one transaction, and the rows are
            // read through lockedTable, to keep another station from settling a tag between the
            // two steps. One settled tag refuses the whole clearing, and the transaction then ends
            // without a commit, having changed nothing.
            Transaction tx;
            settled = !DBConn()
                           .query(u"Select ID From %1 Where BookingNo=? And RecvTime Is Not Null"_s.arg(
                                      DBConn().dialect().lockedTable(u"Group_Booking_HandCode"_s)),
                                  {no})
                           .isEmpty();
            if (!settled) {
                DBConn().exec(u"Delete From Group_Booking_HandCode Where BookingNo=?"_s, {no});
                tx.commit();
            }
        }))
        return;
    if (settled) {
        info(u"已有已结帐的手牌，操作无效！"_s);
        return;
    }
    info(u"操作完成！"_s);
    reloadTags();
}

void frmGroup_Booking_Add::openClockPanel()
{
    if (m_items->currentRow() < 0)
        return;
    // value gives the stored PriceID of the item, text the name shown for it; the panel takes both
    // along with the row's booking number.
    m_clock->open(m_items->value(u"BookingNo"_s), m_items->value(kBookingItem).toString(),
                  m_items->text(kBookingItem));
}

void frmGroup_Booking_Add::addFromTemplate()
{
    const QString no = bookingNo();
    if (no.isEmpty())
        return;
    const QString name = m_template->currentText();
    if (name.isEmpty()) {
        info(u"模板名称不能为空"_s);
        return;
    }
    // Writes a row still being edited first, so that it counts in the test below and is not lost
    // when the grid is filled again.
    m_items->writeRow();
    // A template is copied only into an empty list, so it cannot mix with prices already agreed or
    // repeat an item.
    if (m_items->rowCount() > 0) {
        info(u"按模板新增时，消费价格项目设置记录必须零"_s);
        return;
    }
    if (!ask(u"是否要按模板新增？"_s))
        return;
    int copied = 0;
    if (!attempt(u"按模板新增出错"_s, [&] { copied = GroupBookings::copyTemplate(no, name); }))
        return;
    // Zero copied rows means that the template defines no items, which is told apart from a failed
    // copy handled above.
    if (copied == 0) {
        info(u"未找到该模板的项目定义！"_s);
        return;
    }
    // The copy was made in the database behind the grid, so the rows have to be fetched before
    // they show.
    m_items->showDetailsOf(no, true);
    m_items->sortBy(u"PriceID"_s, u"asc"_s);
}
