#pragma once
#include <QList>
#include <QString>
#include <QVariantList>

class Database;
class Dialect;

// The catalogue tables the history names by code: an order line's item, a payment's method and
// currency, a card's type, a room's type, a line's technician and operator, a salary's staff member,
// a department, a technician's job kind. A centre deletes catalogue rows its history still names (the
// catalogue windows ask no other table), so every read of history keeps the rows whose code has no
// catalogue row: the catalogue is joined left, a name it would give shows the code instead and a
// grouping by it puts those rows in a group of their own; a condition on the catalogue's columns
// leaves them out only where the manager asked for it. A run that needs the row to compute a figure
// computes what it can and tells the manager once which codes had no row (notice, tell).
namespace CatalogueCodes {

enum Kind { Item, CardType, PayMent, Currency, RoomType, Technician, Staff, Operator, Department, JobKind };

struct Table {
    Kind kind;
    QString word;     // how the manager names a row: 项目
    QString table;    // Prices
    QString key;      // PriceID
    QString name;     // PriceName
    bool numberKey;   // the code is a number (a currency)
};
const Table &table(Kind kind);
// the catalogue a table name names (the table of a template's join); null for any other table
const Table *find(const QString &tableName);

// " LEFT JOIN Prices p ON p.PriceID=o.PriceID": the catalogue row of the code, where it has one
QString join(Kind kind, const QString &alias, const QString &code);
// the name the catalogue gives the code after join(), or the code itself where its row is gone, as
// a text compared with the shared database's collation
QString nameOf(const Dialect &d, Kind kind, const QString &alias, const QString &code);

// The codes a history column holds (in any of its rows) that have no catalogue row, in code order:
// found through an index that leads with the column, a step a code (Dialect::distinctValues)
QStringList goneCodes(Database &db, Kind kind, const QString &history, const QString &codeColumn);

// How a read of a history table joins the catalogue row of its code, in parts, each read by a statement
// written once for each part, the same but for the part's pieces (joined by UNION ALL, or summed):
// - the catalogue drives the read of the codes it holds, through the history's code index
//   (" FROM Prices p CROSS JOIN Orders o", the condition "o.PriceID=p.PriceID", grouped by "p.PriceID"):
//   each code's rows come together and are never sorted;
// - where the history holds codes gone from the catalogue, their rows through the same index by their
//   codes (" FROM Orders o LEFT JOIN Prices p ON p.PriceID=o.PriceID", "o.PriceID IN (?,?)", grouped by
//   "o.PriceID"): the catalogue's columns are null there, a name shows the code (nameOf the key).
// The condition's values (params) come before the statement's own after it.
struct Part {
    QString from;
    QString condition;
    QVariantList params;
    QString key;
};
QList<Part> drive(Database &db, Kind kind, const QString &alias, const QString &history, const QString &historyAlias,
                  const QString &codeColumn);
// The statement once for each part, joined by UNION ALL: "{from}", "{on}" and "{key}" in `pattern` take
// the part's pieces; its values are each part's and then `params`, the statement's own, which stand
// after "{on}" in the text
struct Statement {
    QString sql;
    QVariantList params;
};
Statement unionOf(const QList<Part> &parts, const QString &pattern, const QVariantList &params);

struct Missing {
    QString code;
    qint64 rows = 0;
};
// The codes among the rows a selection reads that have no catalogue row, each with its rows, in
// code order: `fromWhere` is the selection after its SELECT (" FROM Orders o WHERE o.RecvTime>=?")
QList<Missing> missing(Database &db, Kind kind, const QString &code, const QString &fromWhere,
                       const QVariantList &params = {});
// "项目 060 已被删除，其 1008 条记录按<how>计算", a line a code; empty without codes
QString notice(Kind kind, const QList<Missing> &codes, const QString &how);
// shows the notice once to the manager (Notify), where there are codes
void tell(Kind kind, const QList<Missing> &codes, const QString &how, const QString &title = QString());

}
