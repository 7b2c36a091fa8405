/*
 * Turns the service orders of a period into staged clock counts. Recount sums the orders per
 * employee code in one grouped query, then walks the employee register and takes each technician's
 * sums out of a hash, so what remains there belongs to codes the register lacks. All rows are
 * built in memory first; the transaction covers just the delete and the insert, so a failed read
 * leaves the owner's earlier rows as they were.
 */
#include "techaccounts/ClockSummary.h"

#include "core/data/Collation.h"
#include "core/data/Database.h"
#include "core/data/Money.h"
#include "core/data/Staging.h"

#include <QHash>

#include <algorithm>

using namespace Qt::StringLiterals;

namespace ClockSummary {

QString ownerKey(const QString &operatorCode) { return operatorCode + u"-Co"_s; }

void Recount(const QString &owner, const QDateTime &start, const QDateTime &end, const QDateTime &now)
{
    const QString stamp = u"yyyy-MM-dd hh:mm:ss"_s, minute = u"yyyy-MM-dd hh:mm"_s;
    const QString period = start.toString(minute) + u" 至 "_s + end.toString(minute);
    const QString modiTime = now.toString(stamp);
    auto &db = DBConn();
    // both kinds in one read; an order without an item counts in neither
    Recordset sums = db.query(
        u"SELECT Center_Orders.EmpCode, SUM(CASE WHEN Center_Orders.PriceID<>? THEN Center_Orders.ItemNum ELSE 0 END) AS Other,"
        " SUM(CASE WHEN Center_Orders.PriceID=? THEN Center_Orders.ItemNum ELSE 0 END) AS Thai"
        " FROM Center_Bills INNER JOIN Center_Orders ON Center_Bills.id = Center_Orders.SourceId"
        " WHERE Center_Orders.ModiTime>=? AND Center_Orders.ModiTime<=? AND Center_Orders.EmpCode IS NOT NULL"
        " GROUP BY Center_Orders.EmpCode"_s,
        {QString::fromLatin1(ThaiItem), QString::fromLatin1(ThaiItem), start.toString(stamp), end.toString(stamp)});
    struct Clocks {
        Money other, thai;
        QString code;   // as the orders hold it
    };
    QHash<QString, Clocks> byCode;   // codes compare as the database does
    Money other, thai;
    for (sums.moveFirst(); !sums.eof(); sums.moveNext()) {
        Clocks c{Money::fromVariant(sums.value(u"Other"_s)), Money::fromVariant(sums.value(u"Thai"_s)), QString()};
        // The database may return "a01" and "A01 " as separate groups; trimmed and folded they
        // share one entry, which is why the sums are added and not assigned. The code keeps the
        // spelling read last.
        Clocks &to = byCode[sums.text(u"EmpCode"_s).trimmed().toCaseFolded()];
        to.code = sums.text(u"EmpCode"_s);
        to.other += c.other;
        to.thai += c.thai;
        other += c.other;
        thai += c.thai;
    }
    Recordset techs = db.query(db.dialect().blanks(
        u"Select EmpCode,EmpName,OutJobDate from Employee Where COALESCE(EmpCode,'')<>'' Order by EmpCode"_s));
    QList<QVariantList> rows;
    for (techs.moveFirst(); !techs.eof(); techs.moveNext()) {
        const QString code = techs.text(u"EmpCode"_s);
        const bool left = !techs.isNull(u"OutJobDate"_s);
        // A technician with an OutJobDate gets zeros. The entry is removed all the same, or the
        // code would come back below as a row without a register entry.
        const Clocks c = left ? Clocks{} : byCode.value(code.trimmed().toCaseFolded());
        byCode.remove(code.trimmed().toCaseFolded());
        rows.append({left ? code + u"离职"_s : code, techs.text(u"EmpName"_s), period, modiTime, QString(),
                     c.other.toVariant(), c.thai.toVariant()});
    }
    // the clocks of a technician no longer in the catalogue: a row of their own, named by the code
    QList<Clocks> gone = byCode.values();
    std::sort(gone.begin(), gone.end(), [](const Clocks &a, const Clocks &b) { return Collation::compare(a.code, b.code) < 0; });
    // Orders under a blank code get no row, though their clocks are already in the two totals.
    for (const Clocks &c : std::as_const(gone))
        if (!c.code.trimmed().isEmpty())
            rows.append({c.code, c.code, period, modiTime, QString(), c.other.toVariant(), c.thai.toVariant()});
    rows.append({u"非泰式"_s, QVariant(), period, modiTime, QString(), other.toVariant(), 0});
    rows.append({u"泰式"_s, QVariant(), period, modiTime, QString(), thai.toVariant(), 0});

    Staging staging(u"EmpBillSum"_s, {{u"UserCode"_s, owner}});
    Transaction tx;
    staging.clear();
    staging.insertRows({u"EmpCode"_s, u"EmpName"_s, u"ItemNames"_s, u"ModiTime"_s, u"BillCodes"_s, u"ItemNum"_s,
                        u"ShouldMoney"_s},
                       rows);
    tx.commit();
}

}
