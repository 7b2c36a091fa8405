#include "CouponIssue.h"

#include "core/data/CardRange.h"
#include "core/data/Database.h"
#include "core/data/ProgressReport.h"

#include <QSet>

using namespace Qt::StringLiterals;

namespace CouponIssue {

bool isNumberText(const QString &text)
{
    if (text.isEmpty() || text.size() > CardRange::MaxTailDigits)
        return false;
    for (QChar c : text)
        if (c < u'0' || c > u'9')
            return false;
    return true;
}

RangeFault checkRange(const QString &startNo, const QString &endNo)
{
    if (!isNumberText(startNo) || !isNumberText(endNo))
        return RangeFault::NotNumber;
    if (startNo.size() != endNo.size())
        return RangeFault::Width;
    // equal widths of plain digits compare as their values
    if (endNo < startNo)
        return RangeFault::Order;
    return RangeFault::None;
}

qint64 countIssuable(const QString &startNo, const QString &endNo, const QStringList &skips)
{
    if (!isNumberText(startNo) || !isNumberText(endNo))
        return 0;
    return CardRange::CountRangeCards(startNo, endNo, skips);
}

QDate validUntil(const QDate &start, int months)
{
    return start.addMonths(months);
}

namespace {
// the numbers of the range present already; every number of the walk has the width of the two ends:
// one read covers them
QSet<QString> presentNumbers(const Batch &b, const QString &table)
{
    QSet<QString> present;
    Recordset r = DBConn().query(u"select CouponNo from "_s + table + u" where CouponNo>=? and CouponNo<=?"_s,
                                 {b.startNo, b.endNo});
    for (r.moveFirst(); !r.eof(); r.moveNext())
        present.insert(r.text(u"CouponNo"_s).trimmed());
    return present;
}
}

Existing firstExisting(const Batch &b)
{
    const QSet<QString> existing = presentNumbers(b, u"Coupons"_s);
    Existing e;
    CardRange::WalkRange(b.startNo, b.endNo, b.skips, [&](const QString &no) {
        if (existing.contains(no)) {
            e.couponNo = no;
            return false;
        }
        ++e.walked;
        return true;
    });
    return e;
}

Written write(const Batch &b, ProgressReport *progress)
{
    ProgressScope scope(progress);
    scope.begin(int(std::min<qint64>(countIssuable(b.startNo, b.endNo, b.skips), INT_MAX)));
    Database &db = DBConn();
    Transaction tx;
    // read again under the transaction's lock: a number another station issued since the check is not
    // issued twice, and none can be issued until the commit
    const QSet<QString> existing = presentNumbers(b, db.dialect().lockedTable(u"Coupons"_s));
    PreparedStatement insert(db, u"insert into Coupons (CouponNo,CouponType,StartDate,EndDate,UserCode,ModiTime) "
                                 "values (?,?,?,?,?,?)"_s,
                             PreparedStatement::Batched);
    // the embedded database keeps a date as its text: made once here rather than once a row
    const auto day = [&db](const QDate &d) {
        return db.dialect().isSqlite() ? QVariant(d.toString(u"yyyy-MM-dd"_s)) : QVariant(d);
    };
    QVariantList row{QVariant(), b.typeId, day(b.startDate), day(b.endDate), b.userCode, b.issueTime};
    Written w;
    CardRange::WalkRange(b.startNo, b.endNo, b.skips, [&](const QString &no) {
        if (existing.contains(no)) {
            w.taken = no;
            return false;
        }
        row[0] = no;
        insert.run(row);
        ++w.count;
        if (w.count % 256 == 0)
            scope.step(256);
        return true;
    });
    if (w.taken) {
        w.count = 0;
        return w;   // the transaction rolls back
    }
    tx.commit();
    return w;
}

}
