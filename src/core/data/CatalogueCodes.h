#pragma once
#include <QList>
#include <QString>
#include <QStringList>
#include <QVariant>
#include <QVariantList>

#include <functional>
#include <optional>

class Database;
class Dialect;
class Recordset;

// The catalogue tables the history names by code: an order line's item, a payment's method and
// currency, a card's type, a room's type, a line's technician and operator, a salary's staff member,
// a department, a technician's job kind. A centre deletes catalogue rows its history still names (the
// catalogue windows ask no other table), so every read of history keeps the rows whose code has no
// catalogue row: the catalogue is joined left, a name it would give shows the code instead (unless the
// window names its own label for a missing row: shown), no name is left blank, a column the line
// records itself (its department) is read from the line, and a grouping by the code puts those rows
// in a group of their own; a condition on the catalogue's columns leaves them out only where the
// manager asked for it. A run that needs the row to compute a figure computes what it can and tells
// the manager once which codes had no row (notice, tell).
namespace CatalogueCodes {

enum Kind { Item, CardType, PayMent, Currency, RoomType, Technician, Staff, Operator, Department, JobKind };

struct Table {
    Kind kind;
    QString word;     // how the manager names a row: 项目
    QString table;    // Prices
    QString key;      // PriceID
    QString name;     // PriceName
    bool numberKey;   // the code is a number (a currency)
    QStringList recorded;   // columns a history line records itself under the same name (recorded)
};
const Table &table(Kind kind);
// the catalogue a table name names (the table of a template's join); null for any other table
const Table *find(const QString &tableName);

// " LEFT JOIN Prices p ON p.PriceID=o.PriceID": the catalogue row of the code, where it has one
QString join(Kind kind, const QString &alias, const QString &code);
// the name the catalogue gives the code after join(), or the code itself where its row is gone or
// has no name, as a text compared with the shared database's collation
QString nameOf(const Dialect &d, Kind kind, const QString &alias, const QString &code);
// a column the history line records itself beside its catalogue row (an order line's department
// beside its item's): the catalogue's after join(), the line's own where the row is gone
QString recorded(Kind kind, const QString &alias, const QString &column, const QString &lineColumn);

// The name a code shows where the catalogue is read apart: the row's name where the row was found,
// else the code itself (a row without a name too); a window that names its own label for a missing
// row (a room type without a row shows "未定义房间") gives it as `label`, which then stands for the
// code of a row gone (and for no code)
QString shown(const QString &code, const std::optional<QString> &name, const QString &label = QString());
// "104(王五)", a code with its name; the code alone where the name is gone (empty, or only the code
// again, as LookupUserName answers for an operator without a row)
QString codeWithName(const QString &code, const QString &name);

// A selection of one column, k: the codes a history column holds (in any of its rows) that have no
// catalogue row, found through an index that leads with the column, a step a code
// (Dialect::distinctValues). Written into a read's own statement, the codes and the lines are read
// from one state of the database whatever another station deletes meanwhile, and no code is bound as
// a value, however many are gone.
QString goneSelect(const Dialect &d, Kind kind, const QString &history, const QString &codeColumn);
// The department a gone item's checkout lines are booked to (each records its own), for an item's code
// (an expression); and the items a history table holds that are gone from the catalogue (k), each with
// that department (D): a selection to read in the same statement as the lines
QString bookedDepartment(const QString &code);
QString goneItems(const Dialect &d, const QString &history);
// The condition that a line of a history table recording no department of its own is of a
// department (bound twice): its item's (the catalogue row after join()) where the item has a row, else
// the one the item's checkout lines are booked to; the gone items read once, not row by row
QString bookedTo(const Dialect &d, const QString &alias, const QString &code, const QString &history);
// the same codes read now, in code order (to tell the manager, never to read lines by)
QStringList goneCodes(Database &db, Kind kind, const QString &history, const QString &codeColumn);

// How a read of a history table joins the catalogue row of its code, in two parts, each read by the
// same statement but for the part's pieces, joined by UNION ALL in one statement (unionOf), so that a
// row another station deletes meanwhile is read once, through one part or the other:
// - the catalogue drives the read of the codes it holds, through the history's code index
//   (" FROM Prices p CROSS JOIN Orders o", the condition "o.PriceID=p.PriceID", grouped by
//   "p.PriceID"): each code's rows come together and are never sorted;
// - the rows of the codes gone from the catalogue through the same index by their codes, found in the
//   statement itself (" FROM Orders o LEFT JOIN Prices p ON p.PriceID=o.PriceID",
//   "o.PriceID IN (<goneSelect>)", grouped by "o.PriceID"): the catalogue's columns are null there, a
//   name shows the code (nameOf the key).
// On SQL Server the catalogue is read with its locks held (to the statement's end, or the run's
// transaction's), so that a deletion waits for the read rather than falling between its parts.
struct Part {
    QString from;
    QString condition;
    QString key;
};
QList<Part> drive(const Dialect &d, Kind kind, const QString &alias, const QString &history, const QString &historyAlias,
                  const QString &codeColumn);
// The statement once for each part, joined by UNION ALL: "{from}", "{on}" and "{key}" in `pattern` take
// the part's pieces; its values are `params` once for each part
struct Statement {
    QString sql;
    QVariantList params;
};
Statement unionOf(const QList<Part> &parts, const QString &pattern, const QVariantList &params);

// A condition list of a window that reads history: the catalogue's entries and, beside them in code
// order, each value the history holds that the catalogue's rows the list offers do not have (a row
// gone, or no longer of those offered), shown by itself (a department as the lines record it, a code
// by its code), so that the manager can still pick those lines. Read in one statement (offered): two
// columns, the entry's code c and what it shows n, null for a value only the history holds; values
// the window has already read are set beside its rows after the read (offeredRows), whatever their
// number, never written into the statement.
struct Offer {
    QString table = {};   // the catalogue: "Users"
    QString code = {};    // its column (or an expression of its columns) whose values the entries keep: "UserCode"
    QString shown = {};   // its column the entries show; none: they show the code
    QString where = {};   // the catalogue's rows the list offers (no WHERE); none: all
    QVariantList params = {};   // the values `where` binds
    QStringList held = {};   // selections of one column k, each the values a history holds (heldIn, ...)
    bool number = false;    // the codes are numbers (no blank code to leave out)
    QVariantList heldParams = {};   // the values `held` binds
    // a text each entry's code is led by, the catalogue's and the history's alike (a list of two
    // catalogues: "S0101" an item, "C12" a category); a value only the history holds shows without it
    QString lead = {};
    // values the history holds already read (holdValues), any number of them: not written into the
    // statement, but compared with what it reads (offeredRows)
    QStringList values = {};
};
// the catalogue of a kind as a list: its code, and its name where `named`; the history's values `held`
Offer offer(Kind kind, bool named, const QStringList &held = {});
// the values a history column holds, through an index that leads with the column
QString heldIn(const Dialect &d, const QString &history, const QString &column);
// the texts a column of rows already read holds, each once (of the rows `counted` takes; all without it)
QStringList heldValues(const Recordset &rows, const QString &column, const std::function<bool(int)> &counted = {});
// a list's history given by values already read: each once as the database takes texts, blanks aside
// (in place of the list's history selections)
void holdValues(Offer &offer, const QStringList &values);
// the departments the checkout lines of items gone from the catalogue record, each line its own
QString goneItemsRecorded(const Dialect &d);
// the departments the items a history table holds that are gone from the catalogue are booked to
// (bookedDepartment)
QString goneItemsBooked(const Dialect &d, const QString &history);
Statement offered(const Dialect &d, const Offer &o);
// The list read: the rows of its statement (offered), and beside them each value already read
// (Offer::values) that no row read has, as the database compares codes, with no name; in the list's
// order. Throws DbError.
struct OfferedRow {
    QVariant code;   // c
    QVariant name;   // n: null for a value only the history holds
};
QList<OfferedRow> offeredRows(Database &db, const Offer &o);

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
