/*
 * Computes the commission of a group booking from the gap between guest and guide prices, and on
 * request stores it. CalcGroupTC() loads the order lines, the booking's prices and the room ties,
 * forms items from the price groups, and splits each item's lines into runs of one bill and hand
 * tag. Each run is priced through priceDiff(), which GetGroupPriceDiff() offers to callers too. A
 * stored count also rewrites the list rows, the shares on the order lines and the booking's
 * totals, in one transaction.
 */
#include "groups/GroupCommission.h"

#include "core/data/Collation.h"
#include "core/data/Database.h"
#include "core/data/Globals.h"
#include "core/data/Money.h"
#include "core/data/ProgressReport.h"

#include <QHash>

#include <cmath>

using namespace Qt::StringLiterals;

namespace GroupCommission {

namespace {

// counts are kept to 4 places, as the order lines hold them
double fourPlaces(double v)
{
    // Removes the noise of summed doubles: 0.1 + 0.2 becomes 0.3 again.
    return std::round(v * 10000.0) / 10000.0;
}

bool sameAmount(double a, double b)
{
    return std::fabs(a - b) < 0.00005;
}

bool sameCode(const QString &a, const QString &b)
{
    return Collation::equal(a, b);
}

// a code as the database compares it: without regard to case and trailing blanks
QString codeKey(const QString &code)
{
    // Needed for hash lookups, where sameCode() cannot be used: "A01  " and "a01" both give "a01".
    // Leading blanks stay.
    qsizetype n = code.size();
    while (n > 0 && code.at(n - 1) == u' ')
        --n;
    return code.left(n).toCaseFolded();
}

// One order line that counts for the commission, copied out of the recordset; recv holds its
// PriceRecvMoney.
struct Line {
    qint64 orderId = 0;
    QVariant billId;
    QString billCode;
    QString handCode;
    QString houseCode;
    QString priceId;
    double itemNum = 0;
    Money recv;
};

// Orders are matched through ids, but priced and listed under leadId. The lead may be missing from
// ids when an earlier item has already claimed it.
struct Item {
    QString leadId;
    QString leadName;
    QStringList ids;
    bool covers(const QString &id) const
    {
        return std::any_of(ids.begin(), ids.end(), [&](const QString &x) { return sameCode(x, id); });
    }
};

// For rooms of houseType, a run led by itemPriceId also earns the price gap of typePriceId.
struct RoomTie {
    QString houseType;
    QString typePriceId;
    QString itemPriceId;
};

// a setting of the groups; a missing row is created with an empty value
QString groupSetting(Database &db, const QString &sub)
{
    const QString main = u"团体管理"_s;
    Recordset r = db.query(u"select Item_Value from System_Setup where Main_Item=? and Sub_Item=?"_s,
                           {main, sub});
    // The insert runs on the caller's connection, inside the transaction of the stored count. The
    // empty value then makes paymentsOf() answer zero until a code is entered.
    if (r.isEmpty()) {
        db.exec(u"insert into System_Setup (Main_Item,Sub_Item,Item_Value,Item_Remark) values (?,?,'','')"_s,
                {main, sub});
        return QString();
    }
    return r.text(u"Item_Value"_s);
}

Money paymentsOf(Database &db, const QString &bookingNo, const QString &payCode)
{
    if (payCode.isEmpty())
        return Money();
    return Money::fromVariant(db.scalar(u"SELECT Sum(Bills_Currency.Cy_Money) FROM Bills INNER JOIN Bills_Currency "
                                                       "ON Bills.BillId = Bills_Currency.Billid "
                                                       "Where Bills.BookingNo=? And Bills_Currency.PayMentCode=?"_s,
                                        {bookingNo, payCode}));
}

// Guest price minus guide price for a count of one item. A row for exactly this count holds the
// price of the whole count and is not multiplied. With unit prices 100 and 80, a count of 2 gives
// 40; a row for 2 with 190 and 160 gives 30 instead.
Money priceDiff(const QString &itemId, double count, const BookingPrices &prices)
{
    auto unit = std::find_if(prices.prices.begin(), prices.prices.end(),
                             [&](const PriceRow &p) { return sameCode(p.priceId, itemId); });
    // The unit row is required: without it the answer is zero, even if a clock-count row exists.
    if (unit == prices.prices.end())
        return Money();
    for (const MultiPriceRow &m : prices.multiPrices)
        if (sameCode(m.priceId, itemId) && sameAmount(m.itemNum, count))
            return Money::fromDouble(m.guestPrice) - Money::fromDouble(m.guidePrice);
    return (Money::fromDouble(unit->guestPrice) - Money::fromDouble(unit->guidePrice)).scaled(count);
}

} // namespace

BookingPrices BookingPrices::read(const QString &bookingNo)
{
    Database &db = DBConn();
    BookingPrices b;
    // The order by PriceGroup matters: CalcGroupTC() takes neighbouring rows of equal group as one
    // item, and the first row as its lead.
    Recordset r = db.query(u"Select * From Group_Booking_Price Where BookingNo=? Order By PriceGroup,PriceID"_s,
                           {bookingNo});
    for (r.moveFirst(); !r.eof(); r.moveNext())
        b.prices.append({r.text(u"PriceGroup"_s), r.text(u"PriceID"_s),
                         r.value(u"Guide_Price"_s).toDouble(),
                         r.value(u"Guest_Price"_s).toDouble()});
    Recordset m = db.query(u"Select * From Group_Booking_MultiPrice Where BookingNo=?"_s, {bookingNo});
    for (m.moveFirst(); !m.eof(); m.moveNext())
        b.multiPrices.append({m.text(u"PriceID"_s), m.value(u"ItemNum"_s).toDouble(),
                              m.value(u"Guide_Price"_s).toDouble(),
                              m.value(u"Guest_Price"_s).toDouble()});
    return b;
}

// The sum is done in Money and turned into a double only at the end, so it agrees with the amounts
// CalcGroupTC() uses.
double GetGroupPriceDiff(const QString &itemId, double count, const BookingPrices &prices)
{
    return priceDiff(itemId, count, prices).toDouble();
}

QString countText(double count)
{
    QString s = QString::number(fourPlaces(count), 'f', 4);
    // Stripping stops at the decimal point, so zeros of the whole part survive: 2.5 goes from
    // "2.5000" to "2.5", and 10 from "10.0000" over "10." to "10".
    while (s.endsWith(u'0'))
        s.chop(1);
    if (s.endsWith(u'.'))
        s.chop(1);
    return s;
}

// Returns the commission before deductions. Without store it writes nothing and shows no progress.
// extraCondition is pasted behind the Where part, so it has to start with its own And, and its
// question marks are filled from extraParams in order.
double CalcGroupTC(const QString &bookingNo, const QString &extraCondition, bool store, ProgressReport *progress,
                   const QVariantList &extraParams)
{
    Database &db = DBConn();
    if (!store)
        progress = nullptr;
    const QString user = loginUser();
    // the deletes and rewrites of a stored count stand or fall together
    std::unique_ptr<Transaction> tx(store ? new Transaction : nullptr);
    if (store)
        db.exec(u"Delete From Group_TCList Where BookingNo=?"_s, {bookingNo});
    // Read once, so that the rows of one count share a single time.
    const QString now = store ? db.scalar(u"select "_s + db.dialect().now()).toString() : QString();

    QVariantList params{bookingNo};
    params += extraParams;
    // Shared by the select and by the reset of Group_TcMoney below, so both address the same order
    // lines with the same parameters.
    const QString countable = u"Group_PayMode=2 And HandCode<>'' And ItemNum>0 And BookingNo=? "_s + extraCondition;
    // Sorting by bill and hand tag puts the lines of a run next to each other, which the splitting
    // into runs depends on.
    Recordset orders = db.query(u"Select OrderID,BillID,BillCode,HandCode,HouseCode,PriceID,ItemNum,PriceRecvMoney "
                                "From Orders Where "_s + countable + u" Order by BillID,HandCode,HouseCode,PriceID"_s,
                                params);
    // With nothing to count, an existing totals row is set to zero, but none is created. The
    // commit is needed here too, or the delete above would not last.
    if (orders.isEmpty()) {
        if (store) {
            db.exec(u"Update Group_Tc Set ShouldTC_Money=0,TC_Money=0,Sub_Money=0,Free_Money=0,"
                                   "UserCode=?,ModiTime=? Where BookingNo=?"_s,
                    {user, now, bookingNo});
            tx->commit();
        }
        return 0;
    }
    // a line that no run takes any longer keeps no share of an earlier count
    if (store)
        db.exec(u"Update Orders Set Group_TcMoney=0 Where "_s + countable, params);
    // Later steps keep pointers into this list, so it must not change once it is filled.
    QList<Line> lines;
    for (orders.moveFirst(); !orders.eof(); orders.moveNext())
        lines.append({orders.value(u"OrderID"_s).toLongLong(), orders.value(u"BillID"_s),
                      orders.text(u"BillCode"_s), orders.text(u"HandCode"_s),
                      orders.text(u"HouseCode"_s), orders.text(u"PriceID"_s),
                      orders.value(u"ItemNum"_s).toDouble(),
                      Money::fromVariant(orders.value(u"PriceRecvMoney"_s))});

    ProgressScope shown(progress);
    // the names a stored count writes, read once
    QString groupName;
    QList<QPair<QString, QString>> names;
    if (store) {
        groupName = db.scalar(u"Select GroupName From Group_Booking Where BookingNo=?"_s, {bookingNo}).toString();
        Recordset pr = db.query(u"Select PriceID,PriceName From Prices Where PriceID In "
                                "(Select PriceID From Group_Booking_Price Where BookingNo=?)"_s,
                                {bookingNo});
        for (pr.moveFirst(); !pr.eof(); pr.moveNext())
            names.append({pr.text(u"PriceID"_s), pr.text(u"PriceName"_s)});
    }
    const BookingPrices prices = BookingPrices::read(bookingNo);
    QList<RoomTie> ties;
    Recordset tr = db.query(u"SELECT HouseType,TypePriceID,ItemPriceID FROM HouseType_Prices "
                                           "WHERE (ItemPriceID <> '') AND (COALESCE(HeBingBL, 0) <> 0)"_s);
    for (tr.moveFirst(); !tr.eof(); tr.moveNext())
        ties.append({tr.text(u"HouseType"_s), tr.text(u"TypePriceID"_s),
                     tr.text(u"ItemPriceID"_s)});
    // the rooms' types, read once for every run
    QHash<QString, QString> roomTypes;
    // Room types matter only if some tie exists and some line names a room; otherwise the query is
    // spared and the empty hash skips the room part.
    if (!ties.isEmpty() && std::any_of(lines.begin(), lines.end(), [](const Line &l) { return !l.houseCode.isEmpty(); })) {
        Recordset hr = db.query(u"Select HouseCode,HouseType From Houses Where HouseCode In "
                                "(Select HouseCode From Orders Where BookingNo=? And HouseCode<>'')"_s,
                                {bookingNo});
        for (hr.moveFirst(); !hr.eof(); hr.moveNext())
            roomTypes.insert(codeKey(hr.text(u"HouseCode"_s)), hr.text(u"HouseType"_s));
    }

    // commission items: a price row alone, or the run of rows sharing a non-empty price group
    QList<Item> items;
    // k is moved on inside the body. Rows A without a group, then B and C in group g, give two
    // items: A alone, and B leading B and C.
    for (int k = 0; k < prices.prices.size();) {
        const PriceRow &lead = prices.prices.at(k);
        Item it;
        it.leadId = lead.priceId;
        it.leadName = lead.priceId;
        // Where no name was read, the item code remains as the name; that is also so for a count
        // that is not stored.
        for (const auto &n : names)
            if (sameCode(n.first, lead.priceId)) {
                it.leadName = n.second;
                break;
            }
        // an item takes its orders in the first group it stands in: a later row adds no second run
        auto claim = [&](const QString &id) {
            const bool taken = std::any_of(items.begin(), items.end(), [&](const Item &o) { return o.covers(id); });
            if (!taken && !it.covers(id))
                it.ids << id;
        };
        claim(lead.priceId);
        ++k;
        // Rows with a blank group stay separate; without this test they would run together into
        // one item.
        if (!lead.priceGroup.trimmed().isEmpty())
            while (k < prices.prices.size() && sameCode(prices.prices.at(k).priceGroup, lead.priceGroup))
                claim(prices.prices.at(k++).priceId);
        // An item whose codes were all claimed earlier has no orders left and is dropped.
        if (!it.ids.isEmpty())
            items.append(it);
    }

    shown.begin(int(items.size()));
    Money total;
    for (const Item &item : items) {
        shown.step();
        QList<const Line *> own;
        for (const Line &l : lines)
            if (item.covers(l.priceId))
                own.append(&l);
        // A run is the stretch of this item's lines with the same bill and hand tag; the
        // commission is worked out per run, not per line.
        for (int start = 0; start < own.size();) {
            int end = start + 1;
            while (end < own.size() && own.at(end)->billId == own.at(start)->billId
                   && sameCode(own.at(end)->handCode, own.at(start)->handCode))
                ++end;
            const QList<const Line *> run = own.mid(start, end - start);
            start = end;

            double count = 0;
            Money recv;
            for (const Line *l : run) {
                count += l->itemNum;
                recv += l->recv;
            }
            // Rounded before use, because this sum picks the clock-count price and is also stored
            // as ItemNum.
            count = fourPlaces(count);
            // The whole run is priced as the lead item: with B leading, one B and one C count as
            // two of B.
            Money tc = priceDiff(item.leadId, count, prices);

            // the room types of the run whose type ties a charging item to the lead item
            QStringList typesDone;
            for (const Line *l : run) {
                if (l->houseCode.isEmpty())
                    continue;
                const auto type = roomTypes.constFind(codeKey(l->houseCode));
                // A room without a known type adds nothing, and a type already handled is skipped,
                // since its first line has counted the whole run's share.
                if (type == roomTypes.constEnd()
                    || std::any_of(typesDone.begin(), typesDone.end(), [&](const QString &t) { return sameCode(t, *type); }))
                    continue;
                typesDone << *type;
                // Rooms of one type are added up before pricing: 1 and 1.5 in two such rooms give
                // one count of 2.5, which may match a clock-count price.
                double roomCount = 0;
                for (const Line *o : run) {
                    const auto other = roomTypes.constFind(codeKey(o->houseCode));
                    if (!o->houseCode.isEmpty() && other != roomTypes.constEnd() && sameCode(*other, *type))
                        roomCount += o->itemNum;
                }
                roomCount = fourPlaces(roomCount);
                if (roomCount <= 0)
                    continue;
                // The first matching tie is taken and the search ends, so a type adds at most one
                // amount per run. It adds zero if the booking has no price row for typePriceId.
                for (const RoomTie &t : ties)
                    if (sameCode(t.houseType, *type) && sameCode(t.itemPriceId, item.leadId)) {
                        tc += priceDiff(t.typePriceId, roomCount, prices);
                        break;
                    }
            }

            // Runs without a positive amount get no list row, though their amount still enters the
            // total. PMode 0 marks these rows per run, as against the summary rows with 1 further
            // down.
            if (store && tc > Money())
                db.exec(u"Insert Into Group_TCList(BookingNo,GroupName,BillCode,HandCode,PriceID,PriceName,"
                                       "ItemNum,Pay_Money,TC_Money,UserCode,ModiTime,PMode) Values (?,?,?,?,?,?,?,?,?,?,?,0)"_s,
                        {bookingNo, groupName, run.first()->billCode, run.first()->handCode, item.leadId, item.leadName,
                         count, recv.toVariant(), tc.toVariant(), user, now});
            total += tc;

            if (store) {
                // the first line carries the item's difference, later lines what remains (the room part)
                Money remainder = tc;
                // The shares add up to tc, because the last line takes whatever is left. With 40
                // for the item and 10 for the room, three lines get 40, 10 and 0; a single line
                // gets 50. A negative tc goes entirely to the first line.
                for (int k = 0; k < run.size(); ++k) {
                    Money amount;
                    if (remainder <= Money() || k == run.size() - 1) {
                        amount = remainder;
                        remainder = Money();
                    } else {
                        amount = std::min(priceDiff(item.leadId, count, prices), remainder);
                        remainder -= amount;
                    }
                    db.exec(u"Update Orders set Group_TcMoney=? where OrderID=?"_s,
                            {amount.toVariant(), run.at(k)->orderId});
                }
            }
        }
    }

    // A trial count ends here; what follows only stores.
    if (!store)
        return total.toDouble();

    // Equal rows are folded together: three runs of count 2 at 30 each give one row with Wnum 3
    // and TC_Money 30.
    Recordset sums = db.query(u"SELECT COUNT(*) AS Wnum,PriceID,PriceName,ItemNum,TC_Money From Group_TCList "
                                             "WHERE BookingNo = ? And UserCode=? AND PMode = 0 "
                                             "GROUP BY PriceName, PriceID, PriceName, ItemNum, TC_Money ORDER BY PriceID, ItemNum"_s,
                              {bookingNo, user});
    shown.begin(sums.recordCount());
    for (sums.moveFirst(); !sums.eof(); sums.moveNext()) {
        // In these summary rows ItemNum holds the number of runs, and the count moves into the
        // name, as in "name(2)". TC_Money stays the amount of one run, not the sum.
        db.exec(u"Insert Into Group_TCList(BookingNo,GroupName,BillCode,HandCode,PriceID,PriceName,"
                               "ItemNum,Pay_Money,TC_Money,UserCode,ModiTime,PMode) Values (?,?,'','','',?,?,0,?,?,?,1)"_s,
                {bookingNo, groupName,
                 sums.text(u"PriceName"_s) + u'(' + countText(sums.value(u"ItemNum"_s).toDouble()) + u')',
                 sums.value(u"Wnum"_s), sums.value(u"TC_Money"_s), user, now});
        shown.step();
    }
    // The deducted payments are subtracted from the total to give TC_Money; the free bills are
    // recorded beside it and lower nothing.
    const Money deducted = paymentsOf(db, bookingNo, groupSetting(db, u"内扣付款方式的代码"_s));
    const Money freeBills = paymentsOf(db, bookingNo, groupSetting(db, u"免单付款方式的代码"_s));
    // An existing totals row keeps its Pay_Money, which the update leaves out; a new row starts it
    // at 0.
    const bool hasHeader = !db.query(u"Select * From Group_TC Where BookingNo=?"_s, {bookingNo}).isEmpty();
    if (hasHeader)
        db.exec(u"Update Group_Tc Set ShouldTC_Money=?,TC_Money=?,Sub_Money=?,Free_Money=?,UserCode=?,ModiTime=? "
                               "Where BookingNo=?"_s,
                {total.toVariant(), (total - deducted).toVariant(), deducted.toVariant(), freeBills.toVariant(), user,
                 now, bookingNo});
    else
        db.exec(u"Insert Into Group_Tc (BookingNo,ShouldTC_Money,TC_Money,Sub_Money,Free_Money,Pay_Money,"
                               "UserCode,ModiTime) Values (?,?,?,?,?,0,?,?)"_s,
                {bookingNo, total.toVariant(), (total - deducted).toVariant(), deducted.toVariant(),
                 freeBills.toVariant(), user, now});
    // Makes the whole stored count final at once, from the first delete to the totals.
    tx->commit();
    return total.toDouble();
}

}
