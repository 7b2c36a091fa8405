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

Existing firstExisting(const Batch &b)
{
    // every number of the walk has the width of the two ends: one read covers them
    QSet<QString> existing;
    Recordset r = DBConn().query(u"select CouponNo from Coupons where CouponNo>=? and CouponNo<=?"_s,
                                 {b.startNo, b.endNo});
    for (r.moveFirst(); !r.eof(); r.moveNext())
        existing.insert(r.text(u"CouponNo"_s).trimmed());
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
    Transaction tx;
    // a number issued by another station since the check is not issued twice
    PreparedStatement insert(DBConn(), u"insert into Coupons (CouponNo,CouponType,StartDate,EndDate,UserCode,ModiTime) "
                                       "select ?,?,?,?,?,? where not exists "
                                       "(select ID from Coupons where CouponNo=?)"_s);
    Written w;
    CardRange::WalkRange(b.startNo, b.endNo, b.skips, [&](const QString &no) {
        insert.run({no, b.typeId, b.startDate, b.endDate, b.userCode, b.issueTime, no});
        if (insert.lastChanged() == 0) {
            w.taken = no;
            return false;
        }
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
