/*
 * Checks, numbers, saves, fills and deletes group bookings directly in the database. A header goes
 * through checkHeader() first, then through save(), which inserts under a number from
 * nextBookingNo() or updates by number, or through saveOver(), which writes into a recordset read
 * earlier. The conversions of the save rely on the checks having passed. copyTemplate() and
 * remove() touch several tables and so each run in one transaction. Refusals come back as values
 * or messages, while database failures are thrown.
 */
#include "GroupBookings.h"

#include "core/data/Codes.h"
#include "core/data/Database.h"
#include "core/data/DbError.h"
#include "core/data/Globals.h"
#include "core/data/ServerTime.h"
#include "core/data/NumberRule.h"
#include "core/data/TextUtil.h"

using namespace Qt::StringLiterals;

namespace GroupBookings {

namespace {
QVariant numberOrNull(const QString &text)
{
    return text.trimmed().isEmpty() ? QVariant() : QVariant(text.trimmed().toDouble());
}
// Hint prices are read leniently, by their leading number; checkHeader() tests that same leading
// number against the column instead of refusing the rest of the text.
QVariant hint(const QString &text)
{
    return TextUtil::leadingNumber(text.trimmed());
}
}

// The first failing check ends the function, so the order decides which box is named when several
// are wrong; nullopt means that the header passed.
Check checkHeader(const Header &h)
{
    if (h.groupName.isEmpty())
        return Refusal{u"团体名不能为空"_s, GroupBox};
    if (!TextUtil::isNumeric(h.guestNum))
        return Refusal{u"预到客人数应为数字"_s, GuestNumBox};
    // Runs after the numeric test, since unreadable text would also convert to 0 and get the wrong
    // message. Here "0" and "-3" are refused.
    if (h.guestNum.trimmed().toDouble() <= 0)
        return Refusal{u"预到客人数应大于零"_s, GuestNumBox};
    if (!TextUtil::isNumeric(h.guideNum))
        return Refusal{u"领队人数应为数字"_s, GuideNumBox};
    // the column takes numbers only
    if (!h.szNum.trimmed().isEmpty() && !TextUtil::isNumeric(h.szNum))
        return Refusal{u"预约上钟数应为数字"_s, SzNumBox};
    // what the columns take, before the save's question
    const struct {
        // Each entry pairs the name shown in a refusal with the column whose limits apply and the
        // text to test. A new numeric field of the header needs an entry here as well.
        QString box, column, text;
    } numbers[] = {{GuestNumBox, u"Group_Booking.Booking_GuestNum"_s, h.guestNum},
                   {GuideNumBox, u"Group_Booking.GuideNum"_s, h.guideNum},
                   {SzNumBox, u"Group_Booking.Booking_SZNum"_s, h.szNum},
                   {u"一个钟指导价格"_s, u"Group_Booking.Hint_Money_One"_s, TextUtil::leadingNumberText(h.hintOne)},
                   {u"二个钟指导价格"_s, u"Group_Booking.Hint_Money_Two"_s, TextUtil::leadingNumberText(h.hintTwo)},
                   {u"三个钟指导价格"_s, u"Group_Booking.Hint_Money_Three"_s, TextUtil::leadingNumberText(h.hintThree)}};
    for (const auto &n : numbers)
        if (const Check r = NumberRule::typedInto(n.box, n.column, n.text.trimmed()).refusal)
            return r;
    return std::nullopt;
}

// The largest number is sought among the longest ones only, because text order alone goes wrong
// once lengths differ: of "999999" and "1000000", a plain Max gives "999999", while the length
// filter leaves "1000000".
QString nextBookingNo()
{
    const Database &db = DBConn();
    const QString len = db.dialect().length(u"BookingNo"_s);
    const QVariant max = DBConn().scalar(
        u"Select Max(BookingNo) From Group_Booking Where %1=(Select Max(%1) From Group_Booking)"_s.arg(len));
    // Max over an empty table is null, which starts the numbering.
    if (max.isNull() || max.toString().isEmpty())
        return u"000001"_s;
    return NextCode(max.toString());
}

namespace {
// saveOver() pairs these names with its values by position, so the order and the length of both
// lists must change together.
const QStringList kColumns{u"GroupName"_s,     u"BookingDate"_s,    u"Booking_GuestNum"_s, u"GuideNum"_s,
                           u"Booking_SZNum"_s, u"Hint_Money_One"_s, u"Hint_Money_Two"_s,   u"Hint_Money_Three"_s,
                           u"GuideName"_s,     u"TelNo"_s,          u"Remark"_s,           u"UserCode"_s,
                           u"ModiTime"_s};
}

void saveOver(Recordset &read, const Header &h)
{
    // An empty date becomes null here; the user and the server time come last, matching UserCode
    // and ModiTime.
    const QVariantList values{h.groupName, h.bookingDate.isEmpty() ? QVariant() : QVariant(h.bookingDate),
                              numberOrNull(h.guestNum), numberOrNull(h.guideNum), numberOrNull(h.szNum),
                              hint(h.hintOne), hint(h.hintTwo), hint(h.hintThree), h.guideName, h.telNo, h.remark,
                              loginUser(), GetServerTime()};
    for (int k = 0; k < kColumns.size(); ++k)
        read.setValue(kColumns.at(k), values.at(k));
    read.update();
}

// An empty bookingNo means a new booking, any other an update of that one. The time is read once,
// so repeated insert attempts carry the same stamp.
QString save(const QString &bookingNo, const Header &h)
{
    Database &db = DBConn();
    const QString now = GetServerTime();
    const QStringList columns{u"GroupName"_s,     u"BookingDate"_s,    u"Booking_GuestNum"_s, u"GuideNum"_s,
                              u"Booking_SZNum"_s, u"Hint_Money_One"_s, u"Hint_Money_Two"_s,   u"Hint_Money_Three"_s,
                              u"GuideName"_s,     u"TelNo"_s,          u"Remark"_s,           u"UserCode"_s,
                              u"ModiTime"_s};
    const QVariantList values{h.groupName, h.bookingDate.isEmpty() ? QVariant() : QVariant(h.bookingDate),       numberOrNull(h.guestNum),
                              numberOrNull(h.guideNum), numberOrNull(h.szNum), hint(h.hintOne),
                              hint(h.hintTwo),       hint(h.hintThree),   h.guideName,
                              h.telNo,               h.remark,            loginUser(),
                              now};
    if (!bookingNo.isEmpty()) {
        QStringList sets;
        for (const QString &c : columns)
            sets << c + u"=?"_s;
        // The number is appended after the column values because its question mark stands last, in
        // the Where part.
        db.exec(u"Update Group_Booking Set %1 Where BookingNo=?"_s.arg(sets.join(u',')), values + QVariantList{bookingNo});
        return bookingNo;
    }
    // another station may take the number first: then the next one
    for (int attempt = 0; attempt < 100; ++attempt) {
        const QString no = nextBookingNo();
        // Anything but 1 inserted row means the number was not used for this booking; the next
        // turn then asks nextBookingNo() afresh instead of counting on from the old number.
        if (db.insertIfMissing(u"Group_Booking"_s, QStringList{u"BookingNo"_s} + columns, QVariantList{no} + values) == 1)
            return no;
    }
    // A hundred failed attempts end in an error, so the save cannot loop without end.
    throw DbError(u"no free booking number"_s);
}

// Rows are added to whatever the booking already has; nothing is cleared first.
int copyTemplate(const QString &bookingNo, const QString &templateName)
{
    Database &db = DBConn();
    // Templates without item rows are passed over: if 3 and 7 share the name and 3 has no prices,
    // 7 is taken. When none qualifies, Min gives null and nothing is written.
    const QVariant templateId = db.scalar(
        u"Select Min(t.TemplateID) From Group_PriceTemplate t Where t.TemplateName=? And Exists "
        "(Select 1 From Group_PriceTemplate_Price p Where p.TemplateID=t.TemplateID)"_s,
        {templateName});
    if (templateId.isNull())
        return 0;
    Transaction tx;
    // Reading in ID order inserts the rows in the template's own order. This count alone is
    // returned; the clock-count rows below are not part of it.
    const int n = db.exec(u"Insert Into Group_Booking_Price (BookingNo,PriceGroup,PriceID,Guide_Price,Guest_Price) "
                          "Select ?,PriceGroup,PriceID,Guide_Price,Guest_Price From Group_PriceTemplate_Price "
                          "Where TemplateID=? Order By ID"_s,
                          {bookingNo, templateId});
    db.exec(u"Insert Into Group_Booking_MultiPrice (BookingNo,PriceID,ItemNum,Guide_Price,Guest_Price) "
            "Select ?,PriceID,ItemNum,Guide_Price,Guest_Price From Group_PriceTemplate_MultiPrice "
            "Where TemplateID=? Order By ID"_s,
            {bookingNo, templateId});
    tx.commit();
    return n;
}

QString remove(const QString &bookingNo)
{
    Database &db = DBConn();
    const Dialect &d = db.dialect();
    // Opened before the guards, so that the checks and the deletes belong to one transaction.
    Transaction tx;
    // guards[i] belongs to tables[i] by position, and the loop bound is written out, so a further
    // guard needs a change in all three places. The first guard that finds a row decides the
    // message.
    const struct {
        const char *sql;
        const char *message;
    } guards[] = {
        {"Select ID From %1 Where BookingNo=?", "该团体预约记录已使用，不可以删除！"},
        {"Select OrderID From %1 Where BookingNo=?", "该团体已有结帐单，不可以删除！"},
        {"Select BookingNo From %1 Where BookingNo=?", "该团体预约记录已登记手牌，请将登记手牌删除后再执行该操作！"},
    };
    const QString tables[] = {u"Center_Bills"_s, u"Orders"_s, u"Group_Booking_HandCode"_s};
    for (int i = 0; i < 3; ++i)
        if (!db.query(QString::fromUtf8(guards[i].sql).arg(d.lockedTable(tables[i])), {bookingNo}).isEmpty())
            return QString::fromUtf8(guards[i].message);
    // The booking row goes last, after the rows that refer to it by BookingNo.
    for (const QString &table : {u"Group_Booking_HandCode"_s, u"Group_Booking_MultiPrice"_s, u"Group_Booking_Price"_s,
                                 u"Group_Booking"_s})
        db.exec(u"Delete From %1 Where BookingNo=?"_s.arg(table), {bookingNo});
    tx.commit();
    // An empty text tells the caller that the booking was deleted.
    return QString();
}
}
