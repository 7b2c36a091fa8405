#include "RoomItemSummary.h"

#include "core/data/CatalogueCodes.h"
#include "core/data/Database.h"
#include "core/data/Globals.h"
#include "core/data/Money.h"
#include "core/data/ProgressReport.h"
#include "core/data/ServerTime.h"

#include <QHash>

using namespace Qt::StringLiterals;

namespace RoomItemSummary {

namespace {

QString placeholders(qsizetype n)
{
    QStringList marks;
    for (qsizetype i = 0; i < n; ++i)
        marks << u"?"_s;
    return marks.join(u',');
}

// the label of a room type its lines name that has no catalogue row (or of lines without one)
const QString UndefinedRoom = u"未定义房间"_s;

// a name looked up as the database compares texts: without regard to case and trailing blanks
QString nameKey(const QString &code)
{
    QString k = code.toLower();
    while (k.endsWith(u' '))
        k.chop(1);
    return k;
}

} // namespace

QString choiceSql(Filter f)
{
    if (f == ItemTypes)
        return u"SELECT PriceType AS Code, PriceTypeName AS Name FROM PricesType ORDER BY %1, TNo"_s.arg(
            DBConn().dialect().length(u"Layer"_s));
    return u"SELECT HandType AS Code, TypeName AS Name FROM HandTypes ORDER BY HandType"_s;
}

std::optional<CatalogueCodes::Offer> choiceOffer(Filter f)
{
    const Dialect &d = DBConn().dialect();
    using namespace CatalogueCodes;
    switch (f) {
    case RoomTypes:
        // a room keeps its type's code when the type is deleted
        return offer(RoomType, true, {u"SELECT DISTINCT HouseType AS k FROM Houses"_s});
    case Departments:
        return Offer{u"Prices"_s, u"Depart_Name"_s, {}, d.blank(u"Depart_Name"_s) + u"<>''"_s, {},
                     {goneItemsRecorded(d), goneItemsBooked(d, u"Center_Orders"_s)}};
    case Items: {
        Offer items = offer(Item, true, {heldIn(d, u"Orders"_s, u"PriceID"_s), heldIn(d, u"Center_Orders"_s, u"PriceID"_s)});
        items.where = d.blank(u"PriceID"_s) + u"<>''"_s;
        return items;
    }
    case ItemTypes:
    case HandTypes:
    case FilterCount:
        break;
    }
    return std::nullopt;
}

QString gridSql()
{
    return u"SELECT Group_Name, Depart_Name, ItemName, PriceName, M1, M2, M3 FROM RptAllSum"
           " WHERE UserCode=? AND ModiTime=? ORDER BY Tno"_s;
}

Result run(const Params &p, ProgressReport *progress)
{
    Database &db = DBConn();
    const QString table = p.byOpeningTime ? u"Center_Orders"_s : u"Orders"_s;
    const QString timeColumn = p.byOpeningTime ? u"o.ModiTime"_s : u"o.RecvTime"_s;
    const QString due = p.byOpeningTime ? u"SUM(o.ItemNum*p.Price)"_s : u"SUM(o.ShouldMoney)"_s;
    const QString taken = p.byOpeningTime ? u"SUM(o.ItemNum*p.Price)"_s : u"SUM(o.RecvMoney)"_s;
    // the lines of each item through the item index, summed per item, room and the lines' department
    // (the items drive the read), then per room type: only the few sums meet the room table; the lines
    // of an item no longer in the catalogue keep their code, and the department checkout lines are
    // booked to stands for the item's (a service order records none: its item's checkout lines')
    const bool lineDepartment = !p.byOpeningTime;
    const QList<CatalogueCodes::Part> items =
        CatalogueCodes::drive(db.dialect(), CatalogueCodes::Item, u"p"_s, table, u"o"_s, u"PriceID"_s);
    QVariantList params{p.start, p.end}, roomParams;
    QString where = u"%1>=? AND %1<=? AND o.ItemNum<>0"_s.arg(timeColumn), roomWhere;
    // a gone item's lines by their own code, and under the department they are staged under
    const QString columns[] = {u"h.HouseType"_s,
                               CatalogueCodes::recorded(CatalogueCodes::Item, u"p"_s, u"Depart_Name"_s,
                                                        lineDepartment ? u"o.Depart_Name"_s : CatalogueCodes::bookedDepartment(u"o.PriceID"_s)),
                               u"p.PriceType"_s, u"o.PriceID"_s};
    for (int f = RoomTypes; f < FilterCount; ++f) {
        const QStringList &codes = p.filters[f];
        if (codes.isEmpty())
            continue;
        if (f == RoomTypes)
            roomWhere = u" WHERE h.HouseType IN (%1)"_s.arg(placeholders(codes.size()));
        else if (f == HandTypes)
            where += u" AND o.HandCode IN (SELECT HandCode FROM HandKeys WHERE HandType IN (%1))"_s.arg(placeholders(codes.size()));
        else
            where += u" AND %1 IN (%2)"_s.arg(columns[f], placeholders(codes.size()));
        for (const QString &c : codes)
            (f == RoomTypes ? roomParams : params) << (f == ItemTypes ? QVariant(c.toLongLong()) : QVariant(c));   // the type is a number column
    }
    // one room type per line even where several rooms share a code: the lowest
    const CatalogueCodes::Statement sums = CatalogueCodes::unionOf(
        items,
        u"SELECT o.HouseCode AS HouseCode, {key} AS PriceID%4, SUM(o.ItemNum) AS N, %1 AS D, %2 AS T"
        "{from} WHERE {on} AND %3 GROUP BY {key}, o.HouseCode%5"_s.arg(due, taken, where, lineDepartment ? u", o.Depart_Name AS L"_s : QString(),
                                                                      lineDepartment ? u", o.Depart_Name"_s : QString()),
        params);
    const QString department = CatalogueCodes::recorded(
        CatalogueCodes::Item, u"q"_s, u"Depart_Name"_s,
        lineDepartment ? u"y.L"_s : CatalogueCodes::bookedDepartment(u"y.PriceID"_s));
    const QString sql = u"SELECT h.HouseType, y.PriceID, "_s
                        + CatalogueCodes::nameOf(db.dialect(), CatalogueCodes::Item, u"q"_s, u"y.PriceID"_s)
                        + u", q.PriceType, "_s + department + u", SUM(y.N), SUM(y.D), SUM(y.T) FROM ("_s + sums.sql + u") y"_s
                        + CatalogueCodes::join(CatalogueCodes::Item, u"q"_s, u"y.PriceID"_s)
                        + u" LEFT JOIN (SELECT HouseCode, MIN(HouseType) AS HouseType FROM Houses GROUP BY HouseCode) h"
                          " ON h.HouseCode=y.HouseCode"_s
                        + roomWhere + u" GROUP BY h.HouseType, q.PriceType, y.PriceID, q.PriceID, q.PriceName, "_s + department
                        + u" ORDER BY h.HouseType, q.PriceType, y.PriceID"_s;
    params = sums.params + roomParams;

    Staging staging(u"RptAllSum"_s);
    Result result;
    const QString stamp = GetServerTime();
    Transaction tx;
    staging.clear();
    Recordset r = db.query(sql, params);
    result.rows = r.recordCount();
    if (result.rows > 0) {
        QHash<QString, QString> roomTypes;
        Recordset rt = db.query(u"SELECT HouseType, TypeName FROM HouseTypes"_s);
        for (rt.moveFirst(); !rt.eof(); rt.moveNext())
            if (!rt.value(0).isNull() && !roomTypes.contains(nameKey(rt.value(0).toString())))
                roomTypes.insert(nameKey(rt.value(0).toString()), rt.value(1).toString());
        // type names from one read: a name never stands in for another type's code
        QHash<qint64, QString> itemTypes;
        Recordset it = db.query(u"SELECT PriceType, PriceTypeName FROM PricesType"_s);
        for (it.moveFirst(); !it.eof(); it.moveNext())
            itemTypes.insert(it.value(0).toLongLong(), it.value(1).toString());
        if (progress)
            progress->begin(result.rows);
        QList<QVariantList> rows;
        int tno = 0;
        for (r.moveFirst(); !r.eof(); r.moveNext()) {
            const QVariant house = r.value(0);
            // lines without a room type, or of a type no longer in the catalogue, under this window's own label
            const auto found = roomTypes.constFind(nameKey(house.toString()));
            const QString room = CatalogueCodes::shown(house.toString(),
                                                       house.isNull() || found == roomTypes.cend() ? std::nullopt
                                                                                                    : std::optional<QString>(*found),
                                                       UndefinedRoom);
            const QVariant type = r.value(3);
            QString typeName;
            if (!type.isNull() && type.toLongLong() != 0)
                typeName = itemTypes.value(type.toLongLong(), type.toString().trimmed());
            rows << QVariantList{r.value(1), r.value(2).toString().trimmed(), room, typeName,
                                 staging.figure(u"M1"_s, r.value(5)).toVariant(), staging.figure(u"M2"_s, r.value(6)).toVariant(),
                                 staging.figure(u"M3"_s, r.value(7)).toVariant(), r.value(4).toString(), tno++, p.start, p.end, stamp};
            if (progress)
                progress->step();
        }
        staging.insertRows({u"PriceID"_s, u"PriceName"_s, u"Group_Name"_s, u"ItemName"_s, u"M1"_s, u"M2"_s, u"M3"_s,
                            u"Depart_Name"_s, u"Tno"_s, u"PayMentName"_s, u"CurrencyName"_s, u"ModiTime"_s},
                           rows);
    }
    // an amount by opening time is the item's price: a line whose item is gone has none (the codes
    // found under the run's lock, told once it is let go)
    QList<CatalogueCodes::Missing> priceless;
    if (p.byOpeningTime && !CatalogueCodes::goneCodes(db, CatalogueCodes::Item, table, u"PriceID"_s).isEmpty())
        priceless = CatalogueCodes::missing(db, CatalogueCodes::Item, u"o.PriceID"_s,
                                            u" FROM Center_Orders o WHERE %1>=? AND %1<=? AND o.ItemNum<>0"_s.arg(timeColumn),
                                            {p.start, p.end});
    tx.commit();
    CatalogueCodes::tell(CatalogueCodes::Item, priceless, u"金额0"_s);
    result.mark = staging.runMark(stamp);
    return result;
}

}
