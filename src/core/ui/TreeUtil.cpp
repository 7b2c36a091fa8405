#include "core/ui/TreeUtil.h"

#include <QTreeWidget>

void ClearTreeView(QTreeWidget *tree)
{
    if (!tree)
        return;
    tree->setUpdatesEnabled(false);
    tree->clear();
    tree->setUpdatesEnabled(true);
}
