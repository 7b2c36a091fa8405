#pragma once
#include <QString>
#include <QStringList>
#include <functional>
#include <optional>

// Card and coupon number ranges: a number is a prefix and a decimal tail; a range steps the tail with its
// width kept and passes over tails that hold one of up to three skip texts. Tails are stepped as
// 64-bit integers, so tails of up to MaxTailDigits digits are exact; longer ones are refused.
namespace CardRange {

inline constexpr int MaxTailDigits = 18;

struct Split {
    QString prefix;
    QString tail;
};

Split SplitCardNo(const QString &cardNo);
// the tail of the following number, zero-padded to the width of `tail`
QString NextCardTail(const QString &tail);
bool IsSkippedTail(const QString &tail, const QStringList &skips);
// the cards the range yields (a preview: prefixes are not compared); 0 when a tail is empty, longer
// than MaxTailDigits or the end lies below the start. Counted digit by digit, never by walking.
qint64 CountRangeCards(const QString &startNo, const QString &endNo, const QStringList &skips);
// the message of the first rule the range breaks, or nothing
std::optional<QString> CheckCardRange(const QString &startNo, const QString &endNo);
// the numbers of a range that passed CheckCardRange, ascending, skipped ones left out; `visit`
// answers false to stop the walk
void WalkRange(const QString &startNo, const QString &endNo, const QStringList &skips,
               const std::function<bool(const QString &cardNo)> &visit);

}
