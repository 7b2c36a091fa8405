/*
 * Gives the machine's host name without NULs or surrounding blanks.
 */
#include "core/data/Workstation.h"

#include <QSysInfo>

QString CleanPCName(const QString &raw)
{
    return QString(raw).remove(QChar(0)).trimmed();
}

QString GetPCName()
{
    return CleanPCName(QSysInfo::machineHostName());
}
