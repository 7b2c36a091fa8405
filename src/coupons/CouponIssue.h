#pragma once
#include <QDate>
#include <QString>
#include <QStringList>
#include <optional>

class ProgressReport;

// The batch issue of numbered coupons: every number of a range not holding an excluded text, all
// written in one transaction or none.
namespace CouponIssue {

struct Batch {
    QString startNo, endNo;
    QStringList skips;
    int typeId = 0;
    QDate startDate, endDate;
    QString userCode;
    QString issueTime;   // one server time for the whole batch
};

// a coupon number: a plain digit string of at most 18 digits
bool isNumberText(const QString &text);

enum class RangeFault { None, NotNumber, Width, Order };
// the first rule the two ends break
RangeFault checkRange(const QString &startNo, const QString &endNo);
// the numbers of the range not excluded; 0 while an end is no number
qint64 countIssuable(const QString &startNo, const QString &endNo, const QStringList &skips);
// the end of validity: the start plus the type's months, a missing day giving the month's last
QDate validUntil(const QDate &start, int months);

struct Existing {
    std::optional<QString> couponNo;   // the first number of the walk that exists already
    qint64 walked = 0;                 // the numbers counted before it (all of them when none exists)
};
// one read over the range (throws DbError)
Existing firstExisting(const Batch &b);

struct Written {
    qint64 count = 0;
    std::optional<QString> taken;   // a number another station issued meanwhile: nothing written
};
// writes the batch; a number that exists by then rolls the whole batch back (throws DbError after
// rolling back)
Written write(const Batch &b, ProgressReport *progress = nullptr);

}
