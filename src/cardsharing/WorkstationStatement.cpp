/*
 * Reads the shared-card operations of a period once per kind and writes them as report rows in
 * batches, all inside one transaction. readKind() builds the query, and the loop turns each record
 * into a row in the order of kColumns. The caller gets back the row count, the title and the mark
 * of the run.
 */
#include "WorkstationStatement.h"

#include "CardSharing.h"

#include "core/data/Database.h"
#include "core/data/Money.h"
#include "core/data/ProgressReport.h"
#include "core/data/QueryConditions.h"
#include "core/data/ServerTime.h"

#include <QDateTime>

using namespace Qt::StringLiterals;

namespace {

// The values appended in the loop below must keep this order. The names do not describe the
// content: BillID takes the kind, PriceID the card number, and M0 to M3 the four amounts.
const QStringList kColumns{u"BillID"_s,   u"PriceID"_s, u"Tno"_s, u"Depart_Name"_s, u"CurrencyId"_s,
                           u"CurrencyName"_s, u"Group_Name"_s, u"M0"_s, u"M1"_s, u"M2"_s,
                           u"M3"_s,       u"Remark"_s,  u"ModiTime"_s};

// A time may arrive as a QDateTime or as text. Text is cut to 19 characters, which drops
// fractions: "2024-03-05 10:20:30.500" becomes "2024-03-05 10:20:30".
QString timeText(const QVariant &v)
{
    if (v.typeId() == QMetaType::QDateTime)
        return v.toDateTime().toString(ServerTime::kFormat);
    return v.toString().left(19);
}

// one kind's operations in ID order
Recordset readKind(int kind, const WorkstationStatement::Input &in)
{
    // Kind 1 has this site as the source and the other as the target; kind 2 swaps them. The other
    // site is selected as the first field.
    const QString own = kind == 1 ? u"SourceWKID"_s : u"TagWKID"_s;
    const QString other = kind == 1 ? u"TagWKID"_s : u"SourceWKID"_s;
    QueryCondition c(u"SourceRunTime>=? and SourceRunTime<=?"_s, {in.from, in.to});
    c.add(own + u"=?"_s, {in.ownId});
    if (kind == 1)
        c.add(u"SourceRunTime is not null"_s);
    if (in.site)
        c.add(other + u"=?"_s, {*in.site});
    if (kind == 1 && in.optType)
        c.add(u"OptType=?"_s, {*in.optType});
    return DBConn().query(u"select %1 as OptWKID,OptType,CardNo,ACTemplateName,ACSellPrice,UseMoney,UseGiftMoney,"
                          "BrokeMoney,SourceRunTime from CardShare_Client_OptList"_s.arg(other)
                              + c.where() + u" Order By ID"_s,
                          c.params);
}

}

WorkstationStatement::Result StageWorkstationStatement(const WorkstationStatement::Input &in, ProgressReport *progress)
{
    using namespace WorkstationStatement;
    Result out;
    out.title = in.from + u" 至 "_s + in.to;
    // Taken once, because runMark() below is given the same value that stamps the rows.
    const QString now = GetServerTime();
    ProgressScope bar(progress);
    Staging staging(u"RptAllSum"_s);
    Transaction tx;
    staging.clear();
    for (const int kind : {1, 2}) {
        Recordset r = readKind(kind, in);
        if (r.isEmpty())
            continue;
        bar.begin(r.recordCount());
        QList<QVariantList> rows;
        auto flush = [&] {
            out.rows += staging.insertRows(kColumns, rows);
            bar.step(int(rows.size()));
            rows.clear();
        };
        for (r.moveFirst(); !r.eof(); r.moveNext()) {
            const QVariant other = r.value(0);
            QVariant siteName;
            // A null or unlisted site id leaves the name null; the row is still written.
            for (const Site &s : in.sites)
                if (!other.isNull() && s.id == other.toInt()) {
                    siteName = s.name;
                    break;
                }
            // A code outside the known operations is kept as a number with a null text, so its
            // amounts are not lost from the statement.
            const QVariant code = r.value(1);
            const QString text = code.isNull() ? QString() : CardSharing::operationText(code.toInt());
            rows.append({kind, r.value(2), other, siteName, code.isNull() ? QVariant() : QVariant(code.toString()),
                         text.isEmpty() ? QVariant() : QVariant(text), r.value(3),
                         Money::fromVariant(r.value(4)).toVariant(), Money::fromVariant(r.value(5)).toVariant(),
                         Money::fromVariant(r.value(6)).toVariant(), Money::fromVariant(r.value(7)).toVariant(),
                         timeText(r.value(8)), now});
            // Rows go out in batches of 1000, and the flush after the loop takes the rest: 2500
            // records are written as 1000, 1000 and 500.
            if (rows.size() >= 1000)
                flush();
        }
        flush();
    }
    tx.commit();
    out.mark = staging.runMark(now);
    return out;
}
