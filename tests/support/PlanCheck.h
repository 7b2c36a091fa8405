#pragma once
#include <QList>
#include <QPair>
#include <QString>
#include <QStringList>
#include <QVariantList>

class Database;

// The plan check: EXPLAIN QUERY PLAN over statements the windows and runs sent (Database's
// statement log), listing each full scan of a busy table that the allow-list does not excuse.
namespace PlanCheck {

using Statements = QList<QPair<QString, QVariantList>>;

// the busy tables: a full scan of one of these in a month's query is a missing index
const QStringList &busyTables();

// one line per full scan of a busy table ("SCAN Orders: <statement>"), allowed ones left out
QStringList fullScans(Database &db, const Statements &statements);

// the statements with a select that reads one of `tables` and sorts every row it reads to group
// them (a temporary B-tree for GROUP BY), one line each: a report that groups a period's busy rows
// this way pays a sort of them all where an index would hand them over grouped
QStringList groupingSorts(Database &db, const Statements &statements, const QStringList &tables);

}
