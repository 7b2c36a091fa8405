/*
 * Turns a time-band rule into its slash-separated text and back, checks what the rule panel
 * supplies, and keeps rules and timed items in System_Setup. Panel input goes through check(),
 * then fromPanel() and encode(), and saveRule() stores the resulting text; listText() goes the
 * other way through decode(). Prices travel both as numbers and as exact texts, and encode()
 * prefers the texts. The timed item is compared and written under a lock in one transaction, while
 * a rule is written by a single statement.
 */
#include "RoomTiming.h"
#include "core/data/DbError.h"

#include "core/data/Database.h"
#include "core/data/Money.h"
#include "core/data/NumberRule.h"
#include "core/data/TextUtil.h"

#include <QLocale>

using namespace Qt::StringLiterals;

namespace RoomTiming {

using TextUtil::isNumeric;
using TextUtil::leadingNumber;
using TextUtil::numberText;

// Day 1 has its own name and the others are numbered one lower: 2 gives 周1 and 7 gives 周6. The
// range is not checked.
QString dayName(int day)
{
    return day == 1 ? u"周日"_s : u"周"_s + QString::number(day - 1);
}

namespace {

// The six fields in order: each drops one leading "/", takes the text up to the next "/" and
// goes on after it. Missing fields are empty.
QStringList fieldsOf(const QString &text)
{
    QStringList out;
    int pos = 0;
    for (int k = 0; k < 6; ++k) {
        // Steps over the slash that opens the text. "/,1,7,/10:00:00/18:00:00/0/60/Null/" yields
        // ",1,7,", "10:00:00", "18:00:00", "0", "60" and "Null"; whatever follows the sixth field
        // is left unread.
        if (pos < text.size() && text.at(pos) == u'/')
            ++pos;
        const int slash = text.indexOf(u'/', pos);
        const int stop = slash < 0 ? text.size() : slash;
        out << text.mid(pos, stop - pos);
        pos = slash < 0 ? text.size() : slash + 1;
    }
    return out;
}

bool absent(const QString &f) { return f.isEmpty() || f == u"Null"_s; }

QTime timeOf(const QString &f)
{
    if (absent(f))
        return {};
    const QString t = f.trimmed();
    // The form with seconds is tried first; "10:00" fails it and is taken by the second.
    for (const char *fmt : {"h:m:s", "h:m"}) {
        const QTime v = QTime::fromString(t, QLatin1String(fmt));
        if (v.isValid())
            return v;
    }
    return {};
}

std::optional<double> priceOf(const QString &f)
{
    if (absent(f) || !isNumeric(f))
        return std::nullopt;
    // The C locale keeps the point as decimal sign whatever the station's regional settings are.
    return QLocale::c().toDouble(f.trimmed());
}

QString clock(const QTime &t) { return t.isValid() ? t.toString(u"hh:mm:ss"_s) : QString(); }

}

QString encode(const Rule &r)
{
    // Works on a copy because the rule is const. std::unique drops only neighbouring duplicates,
    // so the sort has to come first: days 7, 1, 1 become 1, 7.
    QList<int> days = r.days;
    std::sort(days.begin(), days.end());
    days.erase(std::unique(days.begin(), days.end()), days.end());
    QString dayList;
    for (int d : days)
        dayList += u',' + QString::number(d);
    // The closing comma makes ",1,7,": each day then stands between two commas, which is what
    // decode() searches for.
    dayList = dayList.isEmpty() ? u"Null"_s : dayList + u',';

    // For each price the exact text wins, then the number, then "Null". A rule from decode() has
    // no price texts, so its numbers are written.
    QString s = u'/' + dayList + u'/' + clock(r.start) + u'/' + clock(r.end) + u'/'
                + (r.otherRulesFirst ? u'1' : u'0') + u'/'
                + (!r.priceText.isEmpty() ? r.priceText : r.price ? numberText(*r.price) : u"Null"_s) + u'/'
                + (!r.halfPriceText.isEmpty() ? r.halfPriceText : r.halfPrice ? numberText(*r.halfPrice) : u"Null"_s)
                + u'/';
    if (r.nextDay)
        s += NextDayMarker;
    return s;
}

Rule decode(const QString &text)
{
    const QStringList f = fieldsOf(text);
    Rule r;
    // Searching for the digit with both commas finds whole entries only. The days come out
    // ascending and without duplicates, and entries outside 1 to 7 are dropped.
    if (!absent(f[0]))
        for (int n = 1; n <= 7; ++n)
            if (f[0].contains(u',' + QString::number(n) + u','))
                r.days << n;
    r.start = timeOf(f[1]);
    r.end = timeOf(f[2]);
    r.otherRulesFirst = f[3] == u"1"_s;
    r.price = priceOf(f[4]);
    r.halfPrice = priceOf(f[5]);
    // The marker stands behind the sixth field, so it is looked for in the whole text and not
    // among the fields.
    r.nextDay = text.contains(NextDayMarker);
    return r;
}

QString listText(const QString &text)
{
    const Rule r = decode(text);
    QString s;
    for (int d : r.days) {
        if (!s.isEmpty())
            s += u',';
        s += dayName(d);
    }
    s += u"/时间段:"_s + clock(r.start) + u"至"_s + clock(r.end);
    s += r.otherRulesFirst ? u"/以其它规则优先计算"_s : u"/以本规则优先计算"_s;
    // the prices as amounts, in two decimals
    s += u"/一个钟价："_s;
    // An absent price leaves its caption with nothing after it, while an absent half price drops
    // the caption as well.
    if (r.price)
        s += Money::fromDouble(*r.price).toText(2);
    if (r.halfPrice)
        s += u"/半个钟价："_s + Money::fromDouble(*r.halfPrice).toText(2);
    return s;
}

namespace {

// a price of the panel as the item's price column keeps it: the refusal naming the box, or its exact text
// (a text holds every digit the column does)
Checked<QString> priceKept(const QString &box, const QString &column, const QString &text, const QString &focus)
{
    // The fit converts to false when the column cannot take the number; the caller then gets an
    // empty text with the refusal.
    const NumberRule::Fit f = NumberRule::typedFor(column, TextUtil::leadingNumberText(text));
    if (!f)
        return {QString(), Refusal{NumberRule::message(box, f), focus}};
    return {f.value.typeId() == QMetaType::QString ? f.value.toString() : numberText(f.value.toDouble()), std::nullopt};
}

const QString kPriceColumn = u"Prices.Price"_s;
const QString kHalfPriceColumn = u"Prices.HalfItem_Price"_s;

}

// The first failure ends the checks, so each leadingNumber() here sees a text already known to be
// numeric. An empty half price is allowed and skips its own checks.
std::optional<Refusal> check(const QString &price, const QString &halfPrice, const QTime &start,
                             const QTime &end)
{
    if (price.isEmpty())
        return Refusal{u"一个钟价不能为空！"_s, PriceBox};
    if (!isNumeric(price))
        return Refusal{u"一个钟价必须为数字！"_s, PriceBox};
    if (leadingNumber(price) <= 0)
        return Refusal{u"一个钟价必须大于零"_s, PriceBox};
    if (const Check r = priceKept(u"一个钟价"_s, kPriceColumn, price, PriceBox).refusal)
        return r;
    if (!halfPrice.isEmpty()) {
        if (!isNumeric(halfPrice))
            return Refusal{u"半个钟价必须为数字！"_s, HalfPriceBox};
        if (leadingNumber(halfPrice) <= 0)
            return Refusal{u"半个钟价必须大于零！"_s, HalfPriceBox};
        if (const Check r = priceKept(u"半个钟价"_s, kHalfPriceColumn, halfPrice, HalfPriceBox).refusal)
            return r;
    }
    // Only equality is refused: 22:00 to 06:00 passes. Two invalid times are equal as well, so
    // they are refused here.
    if (start == end)
        return Refusal{u"开始时间与结束时间不能相同"_s, EndBox};
    return std::nullopt;
}

Rule fromPanel(const QList<int> &days, const QTime &start, const QTime &end, bool otherRulesFirst,
               const QString &price, const QString &halfPrice, bool nextDay)
{
    Rule r;
    r.days = days;
    r.start = start;
    r.end = end;
    r.otherRulesFirst = otherRulesFirst;
    r.price = leadingNumber(price);
    // A refusal from priceKept() is dropped here and leaves the text empty, in which case encode()
    // would write the plain number. Calling check() first rules that out.
    r.priceText = priceKept(QString(), kPriceColumn, price, PriceBox).value;
    if (!halfPrice.isEmpty()) {
        r.halfPrice = leadingNumber(halfPrice);
        r.halfPriceText = priceKept(QString(), kHalfPriceColumn, halfPrice, HalfPriceBox).value;
    }
    r.nextDay = nextDay;
    return r;
}

// Blank values are skipped and the lowest ID wins when the room type has several rows.
QString timedItem(const QString &houseType)
{
    const QVariant v = DBConn().scalar(
        DBConn().dialect().blanks(u"Select Item_Value From System_Setup Where Main_Item=? And Sub_Item=? "
                       "And COALESCE(Item_Value,'')<>'' Order By ID"_s),
        {TimedItemMain, houseType});
    return v.isNull() ? QString() : v.toString();
}

void setTimedItem(const QString &houseType, const QString &priceId, const QString *read)
{
    Database &db = DBConn();
    // read under the write lock, so that no station writes the room type between the test and the write
    Transaction tx;
    const Recordset row = db.query(
        db.dialect().blanks(u"Select ID, Item_Value From %1 Where Main_Item=? And Sub_Item=? "
                            "And COALESCE(Item_Value,'')<>'' Order By ID"_s.arg(db.dialect().lockedTable(u"System_Setup"_s))),
        {TimedItemMain, houseType});
    // Same filter and order as timedItem(), so the comparison below is with the row the window
    // showed. No row counts as the empty text.
    const QString stored = row.isEmpty() ? QString() : row.text(u"Item_Value"_s);
    // A null read skips the comparison. The throw leaves before commit(), with nothing written.
    if (read && stored != *read)
        throw DbConflict(Recordset::conflictText());
    if (stored == priceId)
        return;   // nothing changed: nothing written
    // Goes by room type rather than by ID, so duplicate and blank rows of the room type go too.
    if (priceId.isEmpty())
        db.exec(u"Delete From System_Setup Where Main_Item=? And Sub_Item=?"_s, {TimedItemMain, houseType});
    else if (row.isEmpty())
        db.exec(u"Insert Into System_Setup (Main_Item,Sub_Item,Item_Value) Values (?,?,?)"_s,
                {TimedItemMain, houseType, priceId});
    else   // the row itself: what another station keeps on it stays
        db.exec(u"Update System_Setup Set Item_Value=? Where ID=?"_s, {priceId, row.value(u"ID"_s)});
    tx.commit();
}

void saveRule(const QVariant &id, const QString &houseType, const QString &ruleText)
{
    // An invalid QVariant counts as no id, like a null one. The room type is used only for a new
    // row; an update leaves it as it is.
    if (!id.isNull() && id.isValid())
        DBConn().exec(u"Update System_Setup Set Item_Value=? Where ID=?"_s, {ruleText, id});
    else
        DBConn().exec(u"Insert Into System_Setup (Main_Item,Sub_Item,Item_Value) Values (?,?,?)"_s,
                      {RuleMain, houseType, ruleText});
}

}
