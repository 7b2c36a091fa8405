#pragma once
#include <QDateTime>
#include <QString>
#include <functional>
#include "core/data/Literals.h"

// Server time and the business day. Time texts are "yyyy-mm-dd hh:mm:ss".
namespace ServerTime {
// Sets the workstation clock; answers false when it could not. Replaceable so that tests never
// touch the machine's clock.
using ClockSetter = std::function<bool(const QDateTime &)>;
void setClockSetter(ClockSetter setter);   // an empty setter restores the operating system's
// Reads the workstation clock; replaceable for tests.
using LocalClock = std::function<QDateTime()>;
void setLocalClock(LocalClock clock);      // an empty clock restores the real one
QDateTime localNow();
// whether two time texts differ by 10 seconds or more
bool needsSync(const QString &serverText, const QString &localText);
// the business day that holds `now` for the two settings (texts as stored; unreadable ones take
// their defaults)
void workDayRange(const QString &startSetting, const QString &endSetting, const QDateTime &now,
                  QString &start, QString &end);
inline const QString kFormat = u"yyyy-MM-dd hh:mm:ss"_s;
}

// Local time conversions read the zone file once for the process: without TZ the C library looks at
// /etc/localtime again at every conversion, a file system call per date of a report
void holdLocalZone();

// the database server's time, or the workstation clock's when the server cannot be asked
QString QueryServerTime();
// the server's time; sets the workstation clock to it when the two differ by 10 seconds or more
QString GetServerTime();
// the current business day from the "WorkTime" settings, as two time texts
void GetWorkDayRange(QString &start, QString &end);
