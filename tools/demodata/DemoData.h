#pragma once
#include <QDate>
#include <QList>
#include <QPair>
#include <QString>
#include <QStringList>

#include <functional>
#include <optional>

class Database;

// One month of a busy centre, as the stations would have written it, for the demo, the tests and
// the benchmarks. Deterministic for a seed: the same seed, size and month give the same rows.
namespace DemoData {

enum class Size { Small, Mid, Busy };

struct Options {
    Size size = Size::Small;
    quint64 seed = 1;
    QDate month{2025, 3, 1};   // the first day of the month to fill
    // called as rows are written: the table (or group of tables) and its progress
    std::function<void(const QString &what, qint64 done, qint64 total)> progress;
    // the caller throws the file away when generate fails: written without a rollback journal
    bool disposable = false;
};

// row counts per table, in the order they were filled
using Counts = QList<QPair<QString, qint64>>;

std::optional<Size> sizeByName(const QString &name);
QString sizeName(Size s);

// The months a run can fill: its rows reach back to staff taken on five years and more before the
// month and forward to cards valid three years after it, all within the dates the database holds
// (1753-01-01 to 9999-12-31).
QDate firstMonth();
QDate lastMonth();
// why a run cannot fill the options' month, in the tool's words; empty when it can
QString monthRefusal(const Options &options);

// the password a demo operator logs in with
QString operatorPassword(const QString &code);

// Fills the open database (made by dbinit create, with or without its first operator). Throws
// DbError. Refuses a database that has checkouts already, and a month it cannot fill.
Counts generate(Database &db, const Options &options);

// Fills the database file made by dbinit create in one transaction, holding the file alone meanwhile:
// a file another process has open is refused and left as it is, and a failed or killed run leaves the
// file as it was. The connection is closed afterwards. Throws DbError.
Counts generateFile(const QString &path, const Options &options);

// A consistency rule and the number of rows that break it.
struct RuleResult {
    QString rule;
    qint64 broken = 0;
};
// Every rule, each checked by one set-based query, on any database of the suite.
QList<RuleResult> check(Database &db);

// Menu rights: one RolesControl row (operator, top menu, item) per pair not yet held.
int grant(Database &db, const QString &userCode, const QList<QPair<QString, QString>> &menuItems);

}
