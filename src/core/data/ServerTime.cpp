/*
 * Takes the time from the database server, or from the workstation clock when the server gives
 * none, and derives the business day from it. GetWorkDayRange reads two settings, asks
 * GetServerTime for the time and leaves the date arithmetic to workDayRange. Reading and setting
 * the workstation clock go through two replaceable functions held for the whole process, so a
 * replacement stays in force until the next one.
 */
#include "core/data/ServerTime.h"

#include <QFile>

#include "core/data/Database.h"
#include "core/data/Settings.h"
#include "core/data/TextUtil.h"

#include <ctime>

using namespace Qt::StringLiterals;

namespace {

bool systemSetClock(const QDateTime &t)
{
    // Zeroed first, so the nanoseconds are 0 and the clock lands on a whole second.
    timespec ts{};
    ts.tv_sec = time_t(t.toSecsSinceEpoch());
    return clock_settime(CLOCK_REALTIME, &ts) == 0;
}

ServerTime::ClockSetter &setter()
{
    static ServerTime::ClockSetter s = systemSetClock;
    return s;
}

ServerTime::LocalClock &localClock()
{
    static ServerTime::LocalClock c = [] { return QDateTime::currentDateTime(); };
    return c;
}

} // namespace

namespace ServerTime {

void setClockSetter(ClockSetter s)
{
    // Calling an empty std::function throws, so an empty one is swapped for the default here.
    setter() = s ? std::move(s) : ClockSetter(systemSetClock);
}

void setLocalClock(LocalClock c)
{
    localClock() = c ? std::move(c) : LocalClock([] { return QDateTime::currentDateTime(); });
}

QDateTime localNow()
{
    return localClock()();
}

bool needsSync(const QString &serverText, const QString &localText)
{
    const QDateTime s = QDateTime::fromString(serverText, kFormat);
    const QDateTime l = QDateTime::fromString(localText, kFormat);
    // An unreadable text counts as no difference, so the clock is left alone.
    if (!s.isValid() || !l.isValid())
        return false;
    return qAbs(l.secsTo(s)) >= 10;
}

} // namespace ServerTime

QString QueryServerTime()
{
    QString answer;
    try {
        // Opened inside the try, so a failed connection also ends at the local clock.
        Database &db = DBConn();
        const QVariant v = db.scalar(u"select "_s + db.dialect().now());
        if (v.typeId() == QMetaType::QDateTime)
            answer = v.toDateTime().toString(ServerTime::kFormat);
        else if (const auto t = TextUtil::parseDateTime(v.toString()))
            answer = t->toString(ServerTime::kFormat);
    } catch (...) {
        // no server time: the local clock answers below
    }
    // Also reached without an exception, when the answer is neither a date nor a text that parses.
    if (answer.isEmpty())
        answer = ServerTime::localNow().toString(ServerTime::kFormat);
    return answer;
}

QString GetServerTime()
{
    const QString s = QueryServerTime();
    try {
        const QString local = ServerTime::localNow().toString(ServerTime::kFormat);
        if (ServerTime::needsSync(s, local))
            setter()(QDateTime::fromString(s, ServerTime::kFormat));
    } catch (...) {
        // the clock cannot be set here: the server's time is still answered
    }
    return s;
}

void ServerTime::workDayRange(const QString &startSetting, const QString &endSetting, const QDateTime &now,
                              QString &start, QString &end)
{
    const QDateTime s = TextUtil::parseDateTime(startSetting).value_or(QDateTime(TextUtil::kBaseDay, QTime(8, 0, 0)));
    const QDateTime e = TextUtil::parseDateTime(endSetting).value_or(QDateTime(TextUtil::kBaseDay, QTime(7, 59, 59)));
    const QString hms = u"hh:mm:ss"_s;
    QDate day = now.date();
    QDate endDay = day;
    // With 08:00:00 to 07:59:59 and now at 03:00 on 2 May, the day runs from 1 May 08:00:00 to 2
    // May 07:59:59; at 10:00 it runs from 2 May to 3 May.
    if (e <= s) {
        // the business day crosses midnight; a start at or after the time of now began yesterday
        const QDateTime t(TextUtil::kBaseDay, QTime::fromString(now.time().toString(hms), hms));
        if (s >= t)
            day = day.addDays(-1);
        endDay = day.addDays(1);
    }
    start = day.toString(u"yyyy-MM-dd"_s) + u' ' + s.time().toString(hms);
    end = endDay.toString(u"yyyy-MM-dd"_s) + u' ' + e.time().toString(hms);
}

void GetWorkDayRange(QString &start, QString &end)
{
    const QString startText = GetSysSetup(u"WorkTime"_s, u"WorkStart"_s,
                                          u"08:00:00"_s).toString();
    const QString endText = GetSysSetup(u"WorkTime"_s, u"WorkEnd"_s,
                                        u"07:59:59"_s).toString();
    // Asking for the range can therefore move the workstation clock too.
    ServerTime::workDayRange(startText, endText, QDateTime::fromString(GetServerTime(), ServerTime::kFormat),
                             start, end);
}

// Changes the process environment, so call it before other threads start. A TZ already set wins.
void holdLocalZone()
{
#ifdef Q_OS_LINUX
    if (!qEnvironmentVariableIsSet("TZ") && QFile::exists(u"/etc/localtime"_s))
        qputenv("TZ", ":/etc/localtime");
#endif
}
