/*
 * Keeps the sources of server time and computer name as replaceable functions, and calls through
 * whichever is set at that moment.
 */
#include "Framework.h"

#include "Database.h"

#include <QDateTime>
#include <QSysInfo>

namespace Framework {

// Returned by reference so that start-up code can assign another function; the default reaches the
// database only when called.
std::function<QString()> &serverTimeSource()
{
    static std::function<QString()> f = [] {
        Database &db = Database::instance();
        return db.scalar(QStringLiteral("SELECT ") + db.dialect().now()).toString();
    };
    return f;
}

std::function<QString()> &computerNameSource()
{
    static std::function<QString()> f = [] { return QSysInfo::machineHostName().trimmed(); };
    return f;
}

QString serverTime() { return serverTimeSource()(); }
QString computerName() { return computerNameSource()(); }

QString localTime()
{
    return QDateTime::currentDateTime().toString(QStringLiteral("yyyy-MM-dd hh:mm:ss"));
}

}
