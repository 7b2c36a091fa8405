#pragma once
#include <QString>
#include <QVariant>

class QTreeWidget;

// The tree of a commission sheet's sub-tables: a root node (its key `rootKey` in Qt::UserRole), then
// each sub-table by name with its ID. The root stands even when reading the sub-tables throws DbError.
void fillSubTableTree(QTreeWidget *tree, const QString &rootText, const QVariant &rootKey, int sheetId);
