#include "TimeBandChart.h"

#include "core/data/CatalogueCodes.h"
#include "core/data/Database.h"
#include "core/data/Globals.h"
#include "core/data/Money.h"
#include "core/data/ProgressReport.h"
#include "core/data/QueryConditions.h"
#include "core/data/ServerTime.h"

#include <functional>

using namespace Qt::StringLiterals;

namespace TimeBandChart {

namespace {

QString timeColumn(const Params &p)
{
    return p.checkoutTime ? u"Orders.RecvTime"_s : u"Orders.WorkStartTime"_s;
}

// the lines of a period by checkout time are read item by item through the item index, which holds
// their time and amounts (the items drive the read); by opening time through its own; the lines of an
// item no longer in the catalogue are read in the same statement (a part of their own)
QList<CatalogueCodes::Part> lines(const Params &p)
{
    if (p.checkoutTime)
        return CatalogueCodes::drive(DBConn().dialect(), CatalogueCodes::Item, u"Prices"_s, u"Orders"_s, u"Orders"_s, u"PriceID"_s);
    return {{u" FROM Orders"_s + CatalogueCodes::join(CatalogueCodes::Item, u"Prices"_s, u"Orders.PriceId"_s), u"1=1"_s,
             u"Orders.PriceId"_s}};
}

// a line's department: its item's, or where the item is gone the one the line is booked to
QString department()
{
    return CatalogueCodes::recorded(CatalogueCodes::Item, u"Prices"_s, u"Depart_Name"_s, u"Orders.Depart_Name"_s);
}

QString text(const QDateTime &t) { return t.toString(ServerTime::kFormat); }

QueryCondition baseCondition(const Params &p, const CatalogueCodes::Part &lines)
{
    const Dialect &d = DBConn().dialect();
    QueryCondition c(lines.condition);
    c.add(timeColumn(p) + u" Is Not Null"_s);
    if (!p.department.isEmpty())
        c.add(department() + u"=?"_s, {p.department});
    if (p.category == Category::WalkIn)
        c.add(d.blank(u"Orders.BookingNo"_s) + u"=''"_s);
    else if (p.category == Category::Group)
        c.add(d.blank(u"Orders.BookingNo"_s) + u"<>''"_s);
    return c;
}

// from <= time of day < to, past midnight when to is not after from
QueryCondition windowCondition(const Params &p, const TimeBands::Window &w)
{
    const QString tod = DBConn().dialect().timeOfDay(timeColumn(p));
    if (w.to > w.from)
        return QueryCondition(tod + u">=? And "_s + tod + u"<?"_s, {w.from, w.to});
    return QueryCondition(u"("_s + tod + u">=? Or "_s + tod + u"<?)"_s, {w.from, w.to});
}

// The number of the first of the rising `ends` that `value` is before (Null past the last): halves
// of the ends tried one inside the other, a few ends in a row at the bottom, so a row is compared
// with a handful of ends, not with each; nested at most ten deep, as SQL Server allows.
std::pair<QString, QVariantList> firstEndAfter(const QString &value, const QStringList &ends)
{
    const qsizetype row = std::max<qsizetype>(2, (ends.size() + 511) / 512);
    QString sql;
    QVariantList params;
    const std::function<void(qsizetype, qsizetype)> part = [&](qsizetype lo, qsizetype hi) {
        if (hi - lo <= row) {
            sql += u"CASE"_s;
            for (qsizetype i = lo; i < hi; ++i) {
                sql += u" WHEN "_s + value + u"<? THEN %1"_s.arg(i);
                params << ends.at(i);
            }
            sql += u" END"_s;
            return;
        }
        const qsizetype mid = (lo + hi) / 2;
        sql += u"CASE WHEN "_s + value + u"<? THEN "_s;
        params << ends.at(mid - 1);
        part(lo, mid);
        sql += u" ELSE "_s;
        part(mid, hi);
        sql += u" END"_s;
    };
    part(0, ends.size());
    return {sql, params};
}

// A statement that puts the rows of a run into bands: a CASE over the time column giving the band's
// number (Null outside every band) and the condition of the rows it looks at.
struct BandQuery {
    QString bandCase;
    QVariantList caseParams;
    QueryCondition where;
    int first = 0, count = 0;   // the bands it answers
};

QList<BandQuery> bandQueries(const Params &p, const CatalogueCodes::Part &lines)
{
    const QString col = timeColumn(p);
    QList<BandQuery> out;
    if (p.unit == TimeBands::Unit::Hour) {
        const QList<TimeBands::Window> bands = TimeBands::hourBands(p.points, p.ticked);
        if (bands.isEmpty())
            return out;
        QueryCondition where = baseCondition(p, lines);
        where.add(col + u">=? And "_s + col + u"<=?"_s, {text(p.start), text(p.end)});
        // windows that share a time of day are read one at a time
        const bool together = TimeBands::disjoint(bands);
        for (int i = 0; i < bands.size();) {
            BandQuery q;
            q.where = where;
            q.first = i;
            q.bandCase = u"CASE"_s;
            do {
                const QueryCondition w = windowCondition(p, bands.at(i));
                q.bandCase += u" WHEN "_s + w.sql + u" THEN %1"_s.arg(i);
                q.caseParams += w.params;
                ++i;
                ++q.count;
            } while (together && i < bands.size());
            q.bandCase += u" END"_s;
            out << q;
        }
        return out;
    }
    const QList<TimeBands::Band> bands = TimeBands::calendarBands(p.start, p.end, p.unit);
    BandQuery q;
    q.where = baseCondition(p, lines);
    q.where.add(col + u">=? And "_s + col + u"<?"_s, {text(p.start), text(p.end)});
    if (p.limitToWindow) {
        const TimeBands::Window w{p.windowFrom.toString(u"hh:mm:00"_s), p.windowTo.toString(u"hh:mm:00"_s), {}};
        q.where.add(windowCondition(p, w));
    }
    // each row's time compared as it is stored with the bands' ends, a band found in a few comparisons
    QStringList ends;
    for (const TimeBands::Band &b : bands)
        ends << text(b.to);
    const auto [bandCase, params] = firstEndAfter(DBConn().dialect().asStored(col), ends);
    q.bandCase = bandCase;
    q.caseParams = params;
    q.count = int(bands.size());
    out << q;
    return out;
}

int bandCount(const Params &p)
{
    if (p.unit == TimeBands::Unit::Hour)
        return int(TimeBands::hourBands(p.points, p.ticked).size());
    return int(TimeBands::calendarBands(p.start, p.end, p.unit).size());
}

// the band values of the target: inner gives the banded rows (b and the target's columns) of every
// part of the lines in one statement, outer sums them by b; the rows of no band (b Null) make a group
// of their own, passed over
QList<double> bandValues(const Params &p, const QString &rowColumns, const QString &extra, const QString &sum,
                         ProgressReport *progress = nullptr)
{
    QList<double> values(bandCount(p), 0.0);
    QList<QList<BandQuery>> queries;   // the same band queries, one list a part
    const QList<CatalogueCodes::Part> parts = lines(p);
    for (const CatalogueCodes::Part &read : parts)
        queries << bandQueries(p, read);
    for (qsizetype i = 0; i < queries.first().size(); ++i) {
        QStringList inner;
        QVariantList params;
        for (qsizetype k = 0; k < parts.size(); ++k) {
            const BandQuery &q = queries.at(k).at(i);
            QueryCondition where = q.where;
            if (!extra.isEmpty())
                where.add(extra);
            inner << u"SELECT "_s + q.bandCase + u" AS b, "_s + rowColumns + parts.at(k).from + where.where();
            params << q.caseParams << where.params;
        }
        Recordset r = DBConn().query(sum.arg(inner.join(u" UNION ALL "_s)), params);
        for (r.moveFirst(); !r.eof(); r.moveNext()) {
            const int b = r.value(0).toInt();
            if (!r.value(0).isNull() && b >= 0 && b < values.size() && !r.value(1).isNull())
                values[b] += r.value(1).toDouble();
        }
        if (progress)
            progress->step(queries.first().at(i).count);
    }
    return values;
}

QStringList bandLabels(const Params &p)
{
    QStringList labels;
    if (p.unit == TimeBands::Unit::Hour) {
        for (const TimeBands::Window &w : TimeBands::hourBands(p.points, p.ticked))
            labels << w.label;
    } else {
        for (const TimeBands::Band &b : TimeBands::calendarBands(p.start, p.end, p.unit))
            labels << b.label;
    }
    return labels;
}

} // namespace

std::optional<QString> check(const Params &p)
{
    if (p.end <= p.start)
        return u"开始时间不能大于或等于结束时间"_s;
    if (p.unit == TimeBands::Unit::Hour && !p.ticked.contains(true))
        return u"请设置小时时间段！"_s;
    if (p.unit == TimeBands::Unit::Day && TimeBands::dayRunTooLong(p.start.date(), p.end.date()))
        return u"以天为单位时，开始时间与结束时间相差不能超过31天！"_s;
    return std::nullopt;
}

qint64 countLines(const Params &p)
{
    // the parts counted in one statement, so that a row deleted meanwhile is counted once
    QStringList counts;
    QVariantList params;
    for (const CatalogueCodes::Part &read : lines(p)) {
        QueryCondition c = baseCondition(p, read);
        const QString col = timeColumn(p);
        c.add(col + u">=? And "_s + col + u"<?"_s, {text(p.start), text(p.end)});
        counts << u"SELECT COUNT(Orders.OrderID) AS n"_s + read.from + c.where();
        params << c.params;
    }
    return DBConn().scalar(u"SELECT SUM(x.n) FROM ("_s + counts.join(u" UNION ALL "_s) + u") x"_s, params).toLongLong();
}

QList<double> StageBandClocks(const Params &p, ProgressReport *progress)
{
    const QList<double> values = bandValues(p, u"Orders.ItemNum*Prices.WorkHour AS v"_s, u"COALESCE(Prices.WorkHour,0)>0"_s,
                                            u"SELECT b, Sum(v) FROM (%1) x GROUP BY b"_s, progress);
    // a line's clocks are its item's: a line whose item is gone counts none
    if (!CatalogueCodes::goneCodes(DBConn(), CatalogueCodes::Item, u"Orders"_s, u"PriceID"_s).isEmpty()) {
        QueryCondition c = baseCondition(p, {QString(), u"1=1"_s, u"Orders.PriceId"_s});
        const QString col = timeColumn(p);
        c.add(col + u">=? And "_s + col + u"<=?"_s, {text(p.start), text(p.end)});
        CatalogueCodes::tell(CatalogueCodes::Item,
                             CatalogueCodes::missing(DBConn(), CatalogueCodes::Item, u"Orders.PriceId"_s,
                                                     u" FROM Orders"_s
                                                         + CatalogueCodes::join(CatalogueCodes::Item, u"Prices"_s, u"Orders.PriceId"_s)
                                                         + c.where(),
                                                     c.params),
                             u"0钟"_s);
    }
    return values;
}

QList<double> StageBandTurnover(const Params &p, ProgressReport *progress)
{
    return bandValues(p,
                      u"Orders.RecvMoney - Case When Orders.Group_TcMoney Is Null Then 0 Else Orders.Group_TcMoney End AS v"_s,
                      QString(), u"SELECT b, Sum(v) FROM (%1) x GROUP BY b"_s, progress);
}

QList<double> StageBandHeadCount(const Params &p, ProgressReport *progress)
{
    // the distinct hand tags of each checkout, summed over the checkouts of the band
    return bandValues(p, u"Orders.BillID AS BillID, Orders.HandCode AS HandCode"_s,
                      u"Orders.HandCode Is Not Null And Orders.HandCode<>'' And Orders.ItemNum>0"_s,
                      u"SELECT b, Sum(n) FROM (SELECT b, BillID, COUNT(DISTINCT HandCode) AS n FROM (%1) x "
                      "GROUP BY b, BillID) y GROUP BY b"_s,
                      progress);
}

int stage(const Params &p, ProgressReport *progress)
{
    ProgressScope scope(progress);
    scope.begin(bandCount(p));
    const QString stamp = GetServerTime();
    Transaction tx;
    Staging staging(u"RptAllSum"_s);
    staging.clear();
    const QList<double> values = p.target == Target::Clocks ? StageBandClocks(p, progress)
        : p.target == Target::Turnover                      ? StageBandTurnover(p, progress)
                                                            : StageBandHeadCount(p, progress);
    const QStringList labels = bandLabels(p);
    QList<QVariantList> rows;
    for (int i = 0; i < labels.size(); ++i)
        rows << QVariantList{labels.at(i), Money::fromDouble(values.value(i)).toVariant(), i, stamp};
    if (!rows.isEmpty())
        staging.insertRows({u"ItemName"_s, u"M1"_s, u"Tno"_s, u"ModiTime"_s}, rows);
    tx.commit();
    return int(rows.size());
}

QString stagedTotal()
{
    const QVariant sum = DBConn().scalar(u"SELECT Sum(M1) FROM RptAllSum WHERE UserCode=?"_s, {g().LoginUserCode});
    if (sum.isNull())
        return QString();
    return QString::number(Money::fromVariant(sum).toDouble(), 'g', 15);
}

QString termText(const Params &p)
{
    QString t = text(p.start) + u" 至 "_s + text(p.end);
    if (!p.department.isEmpty())
        t += u"   并项目部门为："_s + p.department;
    return t;
}

QString itemText(const Params &p, const QString &total)
{
    static const QString categories[] = {u"团体与散客"_s, u"散客"_s, u"团体"_s};
    static const QString units[] = {u"小时"_s, u"日"_s, u"月"_s};
    static const QString targets[] = {u"钟数"_s, u"营业额"_s, u"人数"_s};
    QString t = u"统计类别："_s + categories[int(p.category)] + u"  统计单位："_s + units[int(p.unit)]
        + u"  统计目标："_s + targets[int(p.target)];
    // the takings are counted less the group leaders' commission: the total says so
    if (!total.isEmpty())
        t += (p.target == Target::Turnover ? u"   合计数(营业额已扣除团体提成)："_s : u"   合计数："_s) + total;
    return t;
}

}
