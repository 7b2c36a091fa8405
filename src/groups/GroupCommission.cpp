#include "groups/GroupCommission.h"

#include "core/data/Collation.h"
#include "core/data/Database.h"
#include "core/data/Globals.h"
#include "core/data/Money.h"
#include "core/data/ProgressReport.h"

#include <cmath>

namespace GroupCommission {

namespace {

// counts are kept to 4 places, as the order lines hold them
double fourPlaces(double v)
{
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

struct Item {
    QString leadId;
    QString leadName;
    QStringList ids;
    bool covers(const QString &id) const
    {
        return std::any_of(ids.begin(), ids.end(), [&](const QString &x) { return sameCode(x, id); });
    }
};

struct RoomTie {
    QString houseType;
    QString typePriceId;
    QString itemPriceId;
};

// a setting of the groups; a missing row is created with an empty value
QString groupSetting(Database &db, const QString &sub)
{
    const QString main = QStringLiteral("团体管理");
    Recordset r = db.query(QStringLiteral("select Item_Value from System_Setup where Main_Item=? and Sub_Item=?"),
                           {main, sub});
    if (r.isEmpty()) {
        db.exec(QStringLiteral("insert into System_Setup (Main_Item,Sub_Item,Item_Value,Item_Remark) values (?,?,'','')"),
                {main, sub});
        return QString();
    }
    return r.text(QStringLiteral("Item_Value"));
}

Money paymentsOf(Database &db, const QString &bookingNo, const QString &payCode)
{
    if (payCode.isEmpty())
        return Money();
    return Money::fromVariant(db.scalar(QStringLiteral("SELECT Sum(Bills_Currency.Cy_Money) FROM Bills INNER JOIN Bills_Currency "
                                                       "ON Bills.BillId = Bills_Currency.Billid "
                                                       "Where Bills.BookingNo=? And Bills_Currency.PayMentCode=?"),
                                        {bookingNo, payCode}));
}

Money priceDiff(const QString &itemId, double count, const BookingPrices &prices)
{
    auto unit = std::find_if(prices.prices.begin(), prices.prices.end(),
                             [&](const PriceRow &p) { return sameCode(p.priceId, itemId); });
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
    Recordset r = db.query(QStringLiteral("Select * From Group_Booking_Price Where BookingNo=? Order By PriceGroup,PriceID"),
                           {bookingNo});
    for (r.moveFirst(); !r.eof(); r.moveNext())
        b.prices.append({r.text(QStringLiteral("PriceGroup")), r.text(QStringLiteral("PriceID")),
                         r.value(QStringLiteral("Guide_Price")).toDouble(),
                         r.value(QStringLiteral("Guest_Price")).toDouble()});
    Recordset m = db.query(QStringLiteral("Select * From Group_Booking_MultiPrice Where BookingNo=?"), {bookingNo});
    for (m.moveFirst(); !m.eof(); m.moveNext())
        b.multiPrices.append({m.text(QStringLiteral("PriceID")), m.value(QStringLiteral("ItemNum")).toDouble(),
                              m.value(QStringLiteral("Guide_Price")).toDouble(),
                              m.value(QStringLiteral("Guest_Price")).toDouble()});
    return b;
}

double GetGroupPriceDiff(const QString &itemId, double count, const BookingPrices &prices)
{
    return priceDiff(itemId, count, prices).toDouble();
}

QString countText(double count)
{
    QString s = QString::number(fourPlaces(count), 'f', 4);
    while (s.endsWith(u'0'))
        s.chop(1);
    if (s.endsWith(u'.'))
        s.chop(1);
    return s;
}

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
        db.exec(QStringLiteral("Delete From Group_TCList Where BookingNo=?"), {bookingNo});
    const QString now = db.scalar(QStringLiteral("select ") + db.dialect().now()).toString();

    QVariantList params{bookingNo};
    params += extraParams;
    Recordset orders = db.query(QStringLiteral("Select * From Orders Where Group_PayMode=2 And HandCode<>'' And ItemNum>0 "
                                               "And BookingNo=? ") + extraCondition
                                    + QStringLiteral(" Order by BillID,HandCode,HouseCode,PriceID"),
                                params);
    if (orders.isEmpty()) {
        if (store) {
            db.exec(QStringLiteral("Update Group_Tc Set ShouldTC_Money=0,TC_Money=0,Sub_Money=0,Free_Money=0,"
                                   "UserCode=?,ModiTime=? Where BookingNo=?"),
                    {user, now, bookingNo});
            tx->commit();
        }
        return 0;
    }
    QList<Line> lines;
    for (orders.moveFirst(); !orders.eof(); orders.moveNext())
        lines.append({orders.value(QStringLiteral("OrderID")).toLongLong(), orders.value(QStringLiteral("BillID")),
                      orders.text(QStringLiteral("BillCode")), orders.text(QStringLiteral("HandCode")),
                      orders.text(QStringLiteral("HouseCode")), orders.text(QStringLiteral("PriceID")),
                      orders.value(QStringLiteral("ItemNum")).toDouble(),
                      Money::fromVariant(orders.value(QStringLiteral("PriceRecvMoney")))});

    ProgressScope shown(progress);
    const QString groupName = db.scalar(QStringLiteral("Select GroupName From Group_Booking Where BookingNo=?"),
                                        {bookingNo})
                                  .toString();

    // read once, then only looked up
    QList<QPair<QString, QString>> names;
    Recordset pr = db.query(QStringLiteral("Select PriceID,PriceName From Prices"));
    for (pr.moveFirst(); !pr.eof(); pr.moveNext())
        names.append({pr.text(QStringLiteral("PriceID")), pr.text(QStringLiteral("PriceName"))});
    const BookingPrices prices = BookingPrices::read(bookingNo);
    QList<RoomTie> ties;
    Recordset tr = db.query(QStringLiteral("SELECT Houses.HouseCode AS HouseCode, HouseType_Prices.* "
                                           "FROM Houses INNER JOIN HouseType_Prices ON Houses.HouseType = HouseType_Prices.HouseType "
                                           "WHERE (HouseType_Prices.ItemPriceID <> '') AND (COALESCE(HouseType_Prices.HeBingBL, 0) <> 0)"));
    for (tr.moveFirst(); !tr.eof(); tr.moveNext())
        ties.append({tr.text(QStringLiteral("HouseType")), tr.text(QStringLiteral("TypePriceID")),
                     tr.text(QStringLiteral("ItemPriceID"))});

    // commission items: a price row alone, or the run of rows sharing a non-empty price group
    QList<Item> items;
    for (int k = 0; k < prices.prices.size();) {
        const PriceRow &lead = prices.prices.at(k);
        Item it;
        it.leadId = lead.priceId;
        it.leadName = lead.priceId;
        for (const auto &n : names)
            if (sameCode(n.first, lead.priceId)) {
                it.leadName = n.second;
                break;
            }
        it.ids << lead.priceId;
        ++k;
        if (!lead.priceGroup.trimmed().isEmpty())
            while (k < prices.prices.size() && sameCode(prices.prices.at(k).priceGroup, lead.priceGroup))
                it.ids << prices.prices.at(k++).priceId;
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
            count = fourPlaces(count);
            Money tc = priceDiff(item.leadId, count, prices);

            // the rooms of the run whose room type ties a charging item to the lead item
            QStringList rooms;
            for (const Line *l : run)
                if (!l->houseCode.isEmpty())
                    rooms << l->houseCode;
            if (!rooms.isEmpty()) {
                QStringList cond;
                QVariantList roomParams;
                for (const QString &r : rooms) {
                    cond << QStringLiteral(" HouseCode=?");
                    roomParams << r;
                }
                Recordset houses = db.query(QStringLiteral("Select HouseCode,HouseType From Houses Where ")
                                                + cond.join(QStringLiteral(" Or ")) + QStringLiteral(" Order By HouseType"),
                                            roomParams);
                QStringList typesDone;
                for (houses.moveFirst(); !houses.eof(); houses.moveNext()) {
                    const QString type = houses.text(QStringLiteral("HouseType"));
                    if (std::any_of(typesDone.begin(), typesDone.end(), [&](const QString &t) { return sameCode(t, type); }))
                        continue;
                    typesDone << type;
                    // the rooms of that type
                    QStringList ofType;
                    Recordset all = houses.clone();
                    for (all.moveFirst(); !all.eof(); all.moveNext())
                        if (sameCode(all.text(QStringLiteral("HouseType")), type))
                            ofType << all.text(QStringLiteral("HouseCode"));
                    double roomCount = 0;
                    for (const Line *l : run)
                        if (std::any_of(ofType.begin(), ofType.end(), [&](const QString &h) { return sameCode(h, l->houseCode); }))
                            roomCount += l->itemNum;
                    roomCount = fourPlaces(roomCount);
                    if (roomCount <= 0)
                        continue;
                    for (const RoomTie &t : ties)
                        if (sameCode(t.houseType, type) && sameCode(t.itemPriceId, item.leadId)) {
                            tc += priceDiff(t.typePriceId, roomCount, prices);
                            break;
                        }
                }
            }

            if (store && tc > Money())
                db.exec(QStringLiteral("Insert Into Group_TCList(BookingNo,GroupName,BillCode,HandCode,PriceID,PriceName,"
                                       "ItemNum,Pay_Money,TC_Money,UserCode,ModiTime,PMode) Values (?,?,?,?,?,?,?,?,?,?,?,0)"),
                        {bookingNo, groupName, run.first()->billCode, run.first()->handCode, item.leadId, item.leadName,
                         count, recv.toVariant(), tc.toVariant(), user, now});
            total += tc;

            if (store) {
                // the first line carries the item's difference, later lines what remains (the room part)
                Money remainder = tc;
                for (int k = 0; k < run.size(); ++k) {
                    Money amount;
                    if (remainder <= Money() || k == run.size() - 1) {
                        amount = remainder;
                        remainder = Money();
                    } else {
                        amount = std::min(priceDiff(item.leadId, count, prices), remainder);
                        remainder -= amount;
                    }
                    db.exec(QStringLiteral("Update Orders set Group_TcMoney=? where OrderID=?"),
                            {amount.toVariant(), run.at(k)->orderId});
                }
            }
        }
    }

    if (!store)
        return total.toDouble();

    Recordset sums = db.query(QStringLiteral("SELECT COUNT(*) AS Wnum,PriceID,PriceName,ItemNum,TC_Money From Group_TCList "
                                             "WHERE BookingNo = ? And UserCode=? AND PMode = 0 "
                                             "GROUP BY PriceName, PriceID, PriceName, ItemNum, TC_Money ORDER BY PriceID, ItemNum"),
                              {bookingNo, user});
    shown.begin(sums.recordCount());
    for (sums.moveFirst(); !sums.eof(); sums.moveNext()) {
        db.exec(QStringLiteral("Insert Into Group_TCList(BookingNo,GroupName,BillCode,HandCode,PriceID,PriceName,"
                               "ItemNum,Pay_Money,TC_Money,UserCode,ModiTime,PMode) Values (?,?,'','','',?,?,0,?,?,?,1)"),
                {bookingNo, groupName,
                 sums.text(QStringLiteral("PriceName")) + u'(' + countText(sums.value(QStringLiteral("ItemNum")).toDouble()) + u')',
                 sums.value(QStringLiteral("Wnum")), sums.value(QStringLiteral("TC_Money")), user, now});
        shown.step();
    }
    const Money deducted = paymentsOf(db, bookingNo, groupSetting(db, QStringLiteral("内扣付款方式的代码")));
    const Money freeBills = paymentsOf(db, bookingNo, groupSetting(db, QStringLiteral("免单付款方式的代码")));
    const bool hasHeader = !db.query(QStringLiteral("Select * From Group_TC Where BookingNo=?"), {bookingNo}).isEmpty();
    if (hasHeader)
        db.exec(QStringLiteral("Update Group_Tc Set ShouldTC_Money=?,TC_Money=?,Sub_Money=?,Free_Money=?,UserCode=?,ModiTime=? "
                               "Where BookingNo=?"),
                {total.toVariant(), (total - deducted).toVariant(), deducted.toVariant(), freeBills.toVariant(), user,
                 now, bookingNo});
    else
        db.exec(QStringLiteral("Insert Into Group_Tc (BookingNo,ShouldTC_Money,TC_Money,Sub_Money,Free_Money,Pay_Money,"
                               "UserCode,ModiTime) Values (?,?,?,?,?,0,?,?)"),
                {bookingNo, total.toVariant(), (total - deducted).toVariant(), deducted.toVariant(),
                 freeBills.toVariant(), user, now});
    tx->commit();
    return total.toDouble();
}

}
