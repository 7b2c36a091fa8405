#pragma once
#include <QList>
#include <QString>
#include <QTime>
#include <QVariant>
#include <optional>
#include "core/data/Literals.h"
#include "core/data/Refusal.h"

// Timed room charging: the timed item of each room type and its time-band rules, both kept as
// System_Setup rows that the cashier and clock-room stations read. The rule text is their
// interface:  /days/start/end/order/price/half/  with "/为次日" appended when the band ends on
// the next day; days is ",1,7," (1 = Sunday ... 7 = Saturday) or "Null", half is "Null" when none.
namespace RoomTiming {

inline const QString TimedItemMain = u"计时的房间类型及计费项目"_s;
inline const QString RuleMain = u"房间计时项目的计费规则"_s;
inline const QString NextDayMarker = u"/为次日"_s;

struct Rule {
    QList<int> days;                 // 1 Sunday ... 7 Saturday
    QTime start;                     // invalid when absent
    QTime end;
    bool otherRulesFirst = false;    // order field "1"
    std::optional<double> price;     // one clock
    std::optional<double> halfPrice; // half a clock
    bool nextDay = false;
    // the prices as the panel's check kept them, exactly (fromPanel); encode writes them in place of the numbers
    QString priceText, halfPriceText;
};

QString encode(const Rule &r);
// reads what it can; a field that is empty, "Null", no valid time or no number counts as absent
Rule decode(const QString &text);
// the text the rules list shows: 周1,周2/时间段:10:00:00至18:00:00/以本规则优先计算/一个钟价：60/半个钟价：35
QString listText(const QString &text);
// "周日" for 1, "周1" for Monday ... "周6" for Saturday
QString dayName(int day);

// The rule panel's checks, in order, each price then checked as the item's prices are (its column's
// type and domain); nothing when the input passes. The refusal's focus is one of the panel's box names
// below.
inline const QString PriceBox = u"price"_s;
inline const QString HalfPriceBox = u"halfPrice"_s;
inline const QString EndBox = u"end"_s;
std::optional<Refusal> check(const QString &price, const QString &halfPrice, const QTime &start,
                             const QTime &end);
// a rule from the panel's controls (prices as typed; call check() first)
Rule fromPanel(const QList<int> &days, const QTime &start, const QTime &end, bool otherRulesFirst,
               const QString &price, const QString &halfPrice, bool nextDay);

// The room type's timed item (Item_Value of its first row; empty when none).
QString timedItem(const QString &houseType);
// Sets the room type's timed item in one transaction: its row changed in place, added when there is
// none; an empty id removes it. With `read` (timedItem when it was shown), an item another station set
// or removed meanwhile stands: DbConflict.
void setTimedItem(const QString &houseType, const QString &priceId, const QString *read = nullptr);
// Updates the rule row with this id, or adds a rule to the room type when id is null.
void saveRule(const QVariant &id, const QString &houseType, const QString &ruleText);

}
