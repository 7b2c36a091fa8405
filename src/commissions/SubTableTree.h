#pragma once
#include <QString>
#include <QVariant>

class QTreeWidget;

// The tree of a commission sheet's sub-tables: a root node (its key `rootKey` in Qt::UserRole), then
// each sub-table by name with its ID. The root stands even when reading the sub-tables throws DbError.
// Each sub-table node names its part of the sheet's period for a print (PrintSubject::PartRole).
void fillSubTableTree(QTreeWidget *tree, const QString &rootText, const QVariant &rootKey, int sheetId);
// a sub-table as a print names it: its name and its period whole ("上半月 2025-11-01 08:00:00至2025-11-16 07:59:59")
QString subTablePart(const QString &name, const QVariant &start, const QVariant &end);
