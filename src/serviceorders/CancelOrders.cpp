/*
 * Finds the order rows with a negative quantity in a period and stages each with the running sum
 * of its key up to that row. reductionsFrom gives the shared FROM and WHERE: reductionsSql puts
 * the staged columns before it, and StageCancelOrders uses it again as a subquery to fetch the
 * whole tickets of those rows. The sums are kept per RemainderKey in ID order, then written
 * through Staging in one transaction. RecreateCancelOrderTable has to have run on the database
 * first, since the staging needs its table and the select reads Cancel_Remark.
 */
#include "CancelOrders.h"

#include "core/data/BaseSchema.h"
#include "core/data/Collation.h"
#include "core/data/CatalogueCodes.h"
#include "core/data/Database.h"
#include "core/data/Money.h"
#include "core/data/Staging.h"

#include <map>
#include <set>

using namespace Qt::StringLiterals;

namespace CancelOrders {

namespace {

// ticket, room, hand tag, item, technician: a null matches only null, texts as the database compares them
struct RemainderKey {
    QVariant values[5];
};
// Three-way result: negative, 0 or positive. Tickets compare as integers, so 9 comes before 10;
// the other parts go through Collation, so codes the database holds equal share one sum.
int compareKeyPart(const QVariant &a, const QVariant &b, bool number)
{
    // A null against a value gives 0 - 1 = -1 and sorts first; two nulls give 0 and count as
    // equal.
    if (a.isNull() || b.isNull())
        return int(!a.isNull()) - int(!b.isNull());
    if (number) {
        const qint64 x = a.toLongLong(), y = b.toLongLong();
        return x < y ? -1 : x > y;
    }
    return Collation::compare(a.toString(), b.toString());
}
struct KeyLess {
    bool operator()(const RemainderKey &a, const RemainderKey &b) const
    {
        for (int k = 0; k < 5; ++k)
            if (const int c = compareKeyPart(a.values[k], b.values[k], k == 0))
                return c < 0;
        // Equal keys must answer false both ways, or std::map would keep two sums for one key.
        return false;
    }
};
// Slot 0 must stay the ticket: KeyLess compares that slot alone as a number.
const QString kKeyColumns[5] = {u"SourceId"_s, u"HouseCode"_s, u"HandCode"_s, u"PriceId"_s, u"EmpCode"_s};

RemainderKey keyOf(const Recordset &rs, const int (&cols)[5])
{
    RemainderKey k;
    for (int i = 0; i < 5; ++i)
        k.values[i] = rs.value(cols[i]);
    return k;
}

// Each name is read from the select's result and also written as a column of the staging table, so
// an alias in reductionsSql has to match it.
const QStringList kStagedColumns = {
    u"BookingNo"_s, u"SourceId"_s, u"OrderID"_s, u"BillID"_s, u"BillStatus"_s, u"WorkSele"_s, u"BillCode"_s,
    u"HandCode"_s, u"HouseCode"_s, u"EmpCode"_s, u"PriceId"_s, u"PriceName"_s, u"ItemNum"_s, u"WorkStartTime"_s,
    u"WorkEndTime"_s, u"OperateTime"_s, u"ModiUser"_s, u"ModiTime"_s, u"Cancel_Remark"_s};
}

// Text and values belong together: the values are appended in the order of the placeholders, so
// each use of the text needs its own list.
QString reductionsFrom(const StageInput &in, QVariantList &params)
{
    QString sql = u" FROM Center_Orders LEFT OUTER JOIN Prices ON Prices.PriceID = Center_Orders.PriceId"
                  " LEFT OUTER JOIN Center_Bills ON Center_Orders.SourceId = Center_Bills.id"
                  " where Center_Orders.OperateTime>=? and Center_Orders.OperateTime<=? and Center_Orders.ItemNum<0"_s;
    params << in.start << in.end;
    if (!in.department.isEmpty() && in.department != u"(全部)"_s) {
        // a reduction whose item is gone: under the department its checkout lines are booked to
        sql += u" and "_s + CatalogueCodes::bookedTo(DBConn().dialect(), u"Prices"_s, u"Center_Orders.PriceId"_s, u"Center_Orders"_s);
        // The bookedTo condition takes the department twice.
        params << in.department << in.department;
    }
    if (const QString hand = in.hand.trimmed(); !hand.isEmpty()) {
        sql += u" and Center_Orders.HandCode=?"_s;
        params << hand;
    }
    return sql;
}

void RecreateCancelOrderTable()
{
    Database &db = DBConn();
    const BaseSchema::Table *layout = BaseSchema::find(kTable);
    if (!layout)
        return;
    QStringList statements;
    // The lookups below must see the database as it is now, and the second call at the end lets
    // later ones see the new table and column.
    db.forgetSchemaCache();
    if (db.tableExists(kTable)) {
        const QStringList have = db.tableColumns(kTable);
        bool complete = true;
        for (const BaseSchema::Column &c : layout->columns)
            complete = complete && have.contains(c.name, Qt::CaseInsensitive);
        if (!complete)
            statements << u"Drop TABLE "_s + kTable << BaseSchema::createSql(*layout, db.dialect());
    } else {
        statements << BaseSchema::createSql(*layout, db.dialect());
    }
    if (!db.columnExists(u"Center_Orders"_s, u"Cancel_Remark"_s))
        statements << db.dialect().addColumns(u"Center_Orders"_s, {u"Cancel_Remark varchar(30) NULL"_s});
    db.execEach(statements);
    db.forgetSchemaCache();
}

namespace {
// an order's item name, or its code where the item is gone
QString itemName()
{
    return CatalogueCodes::nameOf(DBConn().dialect(), CatalogueCodes::Item, u"Prices"_s, u"Center_Orders.PriceId"_s);
}
}

QString reductionsSql(const StageInput &in, QVariantList &params)
{
    return u"select Center_Orders.ID,Center_Bills.BookingNo,Center_Orders.SourceId,Center_Orders.OrderID,"
           "Center_Orders.BillID,CASE WHEN Center_Orders.BillID > 0 THEN '结帐' ELSE '' END AS BillStatus,"
           "Center_Orders.WorkSele,Center_Bills.BillCode,Center_Orders.HandCode,Center_Orders.HouseCode,"
           "Center_Orders.EmpCode,Center_Orders.PriceId,"_s
        + itemName() + u" AS PriceName,Center_Orders.ItemNum,"
                       "Center_Orders.WorkStartTime,Center_Orders.WorkEndTime,Center_Orders.OperateTime,"
                       "Center_Orders.UserCode AS ModiUser,Center_Orders.ModiTime,Center_Orders.Cancel_Remark"_s
        + reductionsFrom(in, params) + u" order by Center_Orders.ID"_s;
}

// An order of 3 reduced by 1 and later by 2 gives the sums 3, 2 and 0; the two reductions are
// staged with AfterNum 2 and 0.
int StageCancelOrders(const StageInput &in, ProgressReport *progress)
{
    ProgressScope scope(progress);
    Database &db = DBConn();
    QVariantList params;
    const Recordset reductions = db.query(reductionsSql(in, params), params);

    // the remainders: every row of the reductions' tickets in ID order, summed per key
    std::map<qint64, Money> after;   // reduction ID -> quantity left
    if (!reductions.isEmpty()) {
        std::set<qint64> wanted;
        bool nullTicket = false;
        Recordset r = reductions;
        for (r.moveFirst(); !r.eof(); r.moveNext()) {
            wanted.insert(r.value(u"ID"_s).toLongLong());
            // SQL's IN does not match null, so rows without a ticket need the extra condition
            // below.
            nullTicket = nullTicket || r.isNull(u"SourceId"_s);
        }
        QVariantList ticketParams;
        const QString tickets = u"select Center_Orders.SourceId"_s + reductionsFrom(in, ticketParams);
        // Reads whole tickets without the period or hand-tag condition, because rows from before
        // the start count towards what is left. The ID order makes each sum the state at that row.
        Recordset rows = db.query(u"select ID,SourceId,HouseCode,HandCode,PriceId,EmpCode,ItemNum from Center_Orders"
                                  " where SourceId in (%1)%2 order by ID"_s
                                      .arg(tickets, nullTicket ? u" or SourceId is null"_s : QString()),
                                  ticketParams);
        int cols[5];
        for (int k = 0; k < 5; ++k)
            cols[k] = rows.fieldIndex(kKeyColumns[k]);
        const int idCol = rows.fieldIndex(u"ID"_s), numCol = rows.fieldIndex(u"ItemNum"_s);
        std::map<RemainderKey, Money, KeyLess> running;
        for (rows.moveFirst(); !rows.eof(); rows.moveNext()) {
            Money &sum = running[keyOf(rows, cols)];
            sum += Money::fromVariant(rows.value(numCol));
            const qint64 id = rows.value(idCol).toLongLong();
            if (wanted.count(id))
                after[id] = sum;
        }
    }

    QList<QVariantList> staged;
    staged.reserve(reductions.recordCount());
    if (progress)
        progress->begin(reductions.recordCount());
    Recordset r = reductions;
    for (r.moveFirst(); !r.eof(); r.moveNext()) {
        QVariantList values;
        for (const QString &c : kStagedColumns)
            values << r.value(c);
        const auto found = after.find(r.value(u"ID"_s).toLongLong());
        // A reduction absent from the second read, as when its row was deleted in between, is
        // staged with 0.
        values << (found == after.end() ? 0.0 : found->second.toDouble());
        staged << values;
        if (progress)
            progress->step();
    }
    Staging staging(kTable);
    Transaction tx;
    // Clearing inside the transaction keeps the former rows if the insert throws.
    staging.clear();
    QStringList columns = kStagedColumns;
    // AfterNum is last here because its value was appended last to each row.
    columns << u"AfterNum"_s;
    staging.insertRows(columns, staged);
    tx.commit();
    return int(staged.size());
}

Recordset LoadTicketOrders(qint64 ticket, const QString &hand)
{
    QString sql = u"SELECT Center_Orders.*,"_s + itemName()
                  + u" AS PriceName,Center_Bills.BillCode,Center_Bills.BookingNo"
                    " FROM Center_Orders LEFT OUTER JOIN Prices ON Prices.PriceID = Center_Orders.PriceId"
                  " LEFT OUTER JOIN Center_Bills ON Center_Orders.SourceId = Center_Bills.id"
                  " Where Center_Orders.SourceId=?"_s;
    QVariantList params{ticket};
    if (!hand.isEmpty()) {
        sql += u" And Center_Orders.HandCode=?"_s;
        params << hand;
    }
    Recordset rs = DBConn().query(sql, params);
    rs.setSort(u"ID Asc"_s);
    return rs;
}

}
