/*
 * Supplies the machine's host name, cleaned of NULs and outer blanks, and empties a tree widget
 * without repeated repainting.
 */
#include "Workstation.h"

#include <QSysInfo>
#include <QTreeWidget>

QString CleanPCName(const QString &raw)
{
    return QString(raw).remove(QChar(0)).trimmed();
}

QString GetPCName()
{
    return CleanPCName(QSysInfo::machineHostName());
}

void ClearTreeView(QTreeWidget *tree)
{
    if (!tree)
        return;
    tree->setUpdatesEnabled(false);
    tree->clear();
    tree->setUpdatesEnabled(true);
}
