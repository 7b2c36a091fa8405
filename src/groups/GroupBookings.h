#pragma once
#include "core/data/Recordset.h"
#include "core/data/Refusal.h"

#include <QString>
#include <QVariant>

// The group bookings: numbering, the header's checks and save, the copy of a price template and
// the guarded delete of a whole booking.
namespace GroupBookings {

// the header as typed in the booking editor
struct Header {
    QString groupName;
    QString bookingDate;      // "yyyy-MM-dd hh:mm:ss"
    QString guestNum;
    QString guideNum;
    QString szNum;
    QString hintOne, hintTwo, hintThree;
    QString guideName;
    QString telNo;
    QString remark;
};

// focus names of the refusals
inline const QString GroupBox = QStringLiteral("团体名称");
inline const QString GuestNumBox = QStringLiteral("预到客人数");
inline const QString GuideNumBox = QStringLiteral("领队人数");
inline const QString SzNumBox = QStringLiteral("预约上钟数");

// the checks of Save, in their order
Check checkHeader(const Header &h);

// "000001" when there is no booking, else NextCode of the largest number (by length, then text)
QString nextBookingNo();

// inserts a new booking under the next free number (taken again when another station took it
// first) or updates the booking `bookingNo`; answers the number. Throws DbError.
QString save(const QString &bookingNo, const Header &h);
// the booking read earlier (an editable recordset of its row): the fields whose value differs from
// what was read, with the operator and the time, only while the row still holds what was read of
// them (DbConflict otherwise). Throws DbError.
void saveOver(Recordset &read, const Header &h);

// copies the item rows and clock-count rows of the template of that name (the lowest TemplateID
// of equal names) into the booking, in one transaction; answers the item rows copied (0: the
// template has none). Throws DbError.
int copyTemplate(const QString &bookingNo, const QString &templateName);

// deletes a booking with its tags and prices unless a guard refuses (its message answered), in
// one transaction. Throws DbError.
QString remove(const QString &bookingNo);
}
