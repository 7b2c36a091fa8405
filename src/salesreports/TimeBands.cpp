/*
 * Cuts a period into calendar bands, or a business day into windows between ticked half-hour
 * points. Hour bands start from the texts of dayPoints(), which hourBands() joins in pairs;
 * disjoint() then tests the windows through Window::admits(). The functions keep no state between
 * calls.
 */
#include "TimeBands.h"

using namespace Qt::StringLiterals;

namespace TimeBands {

QList<Band> calendarBands(const QDateTime &start, const QDateTime &end, Unit unit)
{
    QList<Band> bands;
    const QTime at = start.time();
    const QString labelFormat = unit == Unit::Month ? u"yyyy-MM"_s : u"MM-dd"_s;
    QDateTime s = start;
    while (s <= end) {
        // each boundary from the previous one: a month run from the 31st goes on from the day it was cut to
        QDateTime e(unit == Unit::Month ? s.date().addMonths(1) : s.date().addDays(1), at);
        const bool last = end <= e;
        // An end that falls exactly on a boundary closes this band, so no empty band follows it;
        // start equal to end gives one empty band, start after end none.
        if (last)
            e = end;
        bands.append({s, e, s.toString(labelFormat) + u"至"_s + e.toString(labelFormat)});
        if (last)
            break;
        s = e;
    }
    return bands;
}

bool dayRunTooLong(const QDate &start, const QDate &end)
{
    return start.daysTo(end) > 31;
}

QStringList dayPoints(const QDateTime &dayStart)
{
    QStringList points;
    const QDateTime last = dayStart.addDays(1);
    // A start of 08:30 runs from 08:00 to 08:30 the next day, 50 points; 08:00 gives 49.
    for (QDateTime p(dayStart.date(), QTime(dayStart.time().hour(), 0)); p <= last; p = p.addSecs(30 * 60))
        points << p.toString(u"hh:mm"_s);
    return points;
}

// Fixed-width "hh:mm:ss" texts sort as times do, so plain string comparison is enough.
bool Window::admits(const QString &timeOfDay) const
{
    if (to > from)
        return from <= timeOfDay && timeOfDay < to;
    return timeOfDay >= from || timeOfDay < to;
}

QList<Window> hourBands(const QStringList &points, const QList<bool> &ticked)
{
    QList<Window> bands;
    QString a;
    bool started = false;
    for (int i = 0; i < points.size() && i < ticked.size(); ++i) {
        if (!ticked.at(i))
            continue;
        // The first ticked point only opens a band: three ticks give two bands, one tick gives
        // none.
        if (started)
            bands.append({a + u":00"_s, points.at(i) + u":00"_s, a + u"至"_s + points.at(i)});
        a = points.at(i);
        started = true;
    }
    return bands;
}

bool disjoint(const QList<Window> &windows)
{
    // the windows start and end on whole minutes: one probe per minute of the day
    for (int m = 0; m < 24 * 60; ++m) {
        const QString t = QTime(m / 60, m % 60).toString(u"hh:mm:ss"_s);
        int in = 0;
        for (const Window &w : windows)
            if (w.admits(t) && ++in > 1)
                return false;
    }
    return true;
}

}
