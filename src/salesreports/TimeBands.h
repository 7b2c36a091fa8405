#pragma once
#include <QDateTime>
#include <QList>
#include <QString>
#include <QStringList>

// The bands of the time-band business chart: calendar bands (days or months) that cut a period,
// hour bands between ticked half-hour points of the business day, and time-of-day windows.
namespace TimeBands {

enum class Unit { Hour, Day, Month };

// A band of the period, from <= t < to
struct Band {
    QDateTime from, to;
    QString label;
};
// days or months from the start, each boundary the previous one plus a day (a calendar month, a day
// the month lacks giving its last day) at the start's time of day; the last band ends at the end.
// Labels "mm-dd至mm-dd" (days), "yyyy-mm至yyyy-mm" (months)
QList<Band> calendarBands(const QDateTime &start, const QDateTime &end, Unit unit);
// whether a day run is refused: the end's date more than 31 days after the start's
bool dayRunTooLong(const QDate &start, const QDate &end);

// The half-hour points of the business day that starts at dayStart: from its whole hour in steps of
// 30 minutes up to and including the start a day later, each as "hh:mm" (49 or 50 points)
QStringList dayPoints(const QDateTime &dayStart);

// A time-of-day window "hh:mm:ss": from <= t < to; past midnight when to is not after from (equal
// admits every time)
struct Window {
    QString from, to;
    QString label;
    bool admits(const QString &timeOfDay) const;
};
// the bands between neighbouring ticked points, in list order; labels "hh:mm至hh:mm"
QList<Window> hourBands(const QStringList &points, const QList<bool> &ticked);
// whether no time of day lies in two of the windows
bool disjoint(const QList<Window> &windows);

}
