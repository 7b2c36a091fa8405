#pragma once
#include "core/data/BaseSchema.h"

#include <QList>
#include <QString>
#include <QStringList>
#include <functional>

#include "core/data/Recordset.h"

class Database;
class Dialect;

// The start-up upgrade of the shared database: an ordered list of schema steps rendered by the
// dialect. No version is stored; every step is looked at at every start, and each sends only what
// the catalogue shows is not yet in place (a table, a column, a default, a key; a width change only
// where a catalogue probe shows a column narrower than declared), so that a start on an up-to-date
// database sends nothing that fails. A step that fails while its change is not in place (its table
// there) was refused:
// a unit of several statements is rolled back whole, and the refusals of a run are told once (the
// start-up log, and the operator the start-up names).
namespace SchemaUpgrade {

// A catalogue probe: one column of a table, or every column (column empty); withoutDefault asks
// only for a column that has no default bound.
struct Probe {
    QString table;
    QString column;
    bool withoutDefault = false;
    bool shape = false;   // every column with its nullability and type (Dialect::columnShapeProbe)
};

// WidenColumns: every change of a column's width. Each char/varchar column of the step shorter than
// declared is altered in one transaction, keeping whether it takes null; a column as wide or wider is
// left as it is, so a column only ever widens. An index over the columns that this program made (its
// declared name and definition) is dropped before and made again after, any other is left alone.
// A column of another type shorter than declared is not changed but told as refused; without the
// table's shape (a probe that cannot be read) nothing is changed.
enum class Kind { AddColumns, CreateTable, AddDefault, AddForeignKey, MigratePriceType, VersionGuard, WidenColumns };

// When a probed step runs (a probe that cannot be run counts as asking for the change).
// AnyRow: the probe answers a row; ColumnsShorter: any column of the step is shorter than it
// declares (a missing one is not changed)
enum class When { Always, AnyRow, ColumnsShorter };

struct Step {
    int number = 0;                          // 0 for the unnumbered steps (migration, guard)
    Kind kind = Kind::AddColumns;
    QString table;
    QList<BaseSchema::Column> columns;       // added / created / changed (one) columns
    QString constraint;                      // AddDefault, AddForeignKey
    QString value;                           // AddDefault
    QString refTable, refColumn;             // AddForeignKey
    bool withNoCheck = false;
    int probe = -1;                          // index into probes(), -1 for none
    When when = When::Always;
};

const QList<Probe> &probes();
const QList<Step> &steps();
// the statements of one step in the dialect (empty: nothing to run there)
QStringList render(const Step &step, const Dialect &d);
QString probeSql(const Probe &p, const Dialect &d);
QVariantList probeParams(const Probe &p);

// the guard's message and title
QString guardText();
QString guardTitle();

// What the upgrade runs on: the database (DBConn), or a recorder in tests. Both throw DbError.
class Target {
public:
    virtual ~Target() = default;
    bool migrationPending = false;   // the item-type migration failed in this run
    QStringList refused;             // the steps refused in this run: which, the statement and why
    virtual const Dialect &dialect() const = 0;
    virtual void exec(const QString &sql, const QVariantList &params = {}) = 0;
    virtual Recordset query(const QString &sql, const QVariantList &params = {}) = 0;
    // a unit of work that is written whole or not at all (a recorder need not do anything)
    virtual void begin() {}
    virtual void commit() {}
    virtual void rollback() {}
    // one INSERT; answers the new identity, read in the insert's own batch
    virtual qint64 insertIdentity(const QString &sql, const QVariantList &params = {});
};

enum class Result { Completed, Stopped };
// Runs every step in order. Returns Stopped when the version guard ended the program (the end
// action was called; when it returns, as in tests, nothing after the guard runs).
Result UpgradeSchema(Database &db);
Result UpgradeSchema(Target &t);
// on DBConn, as the start-up calls it. On the embedded database the indexes ordered by an older text
// order are made again (BaseSchema::reorder) and the tables made by an older program are brought to
// the checked form (BaseSchema::conform); rows that no longer fit are kept and listed in one message.
Result UpgradeSchema();
// The text that tells the refused steps of a run (empty when none).
QString refusalText(const QStringList &refused);
// Who besides the log is told of refused steps: the start-up answers whether the operator holds the
// right to act on them; without it they go to the log only.
void setRefusalReader(std::function<bool()> operatorIsTold);
// Creates each declared index (BaseSchema::indexes) whose name the database does not hold, on the
// tables it has, and makes again as declared one whose shape an older program declared (its
// "earlier" lines); an index of the name in another shape is the site's own and is never dropped or
// changed. Answers one line per index that could not be made.
QStringList createIndexes(Target &t);
// Turns Prices.PriceType from text codes into PricesType ids (part of UpgradeSchema), in one
// transaction with the column's change to int (keeping whether it takes null): when any of it fails
// or is refused nothing of it stays (the refusal goes to t.refused), and the next start migrates
// again; so it does past 999 codes, after its message. Only a text column holds codes (on the server a
// text or ntext one is first made varchar(max) or nvarchar(max) in the unit: the server compares
// neither, nor makes either distinct or a number): a column of any
// number type holds the ids already and is left as it is, its values that are no whole number told
// item by item (t.refused); a column of another type is told and left alone. Answers false when the
// migration is left for the next start.
bool MigratePriceType(Target &t);

// How the program ends "at once" (default: std::exit(0)); tests observe it.
void setEndProgram(std::function<void()> end);

// the tables and columns the steps create and add, in their final shape (merged into BaseSchema)
QList<BaseSchema::Table> finalShape();

}
