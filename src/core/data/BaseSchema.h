#pragma once
#include <QList>
#include <QString>
#include <QStringList>

#include "core/data/NumberRule.h"

class Database;
class Dialect;

// The shared schema the embedded database is created with. Tables are declared in the
// *.tables files of src/core/schema (one file per subsystem), in a small neutral form:
//
//   table Name
//     Column   type [default VALUE] [not null] [key] [unique] [collate] [references Table.Column]
//              [>=0 | >0] [whole] [scale N]
//
// "unique" keeps a column's values apart where the primary key is another column (an id).
// "collate" names the shared database's collation explicitly on SQL Server (on SQLite every text
// column takes the embedded collation anyway). "references" is a foreign key that follows a change
// of the referenced code (ON UPDATE CASCADE) and refuses an orphan; on SQL Server the Parts add it
// themselves, on SQLite it is declared in the table.
//
// On SQLite every column also refuses what SQL Server refuses: a number column anything but a
// number, a datetime column anything but a "yyyy-mm-dd[ hh:mm:ss]" text, a (var)char(n) column a
// text over n code-page bytes, an n(var)char(n) column one over n characters. Each check is named
// "Table.Column type", so the refusal names the column.
// types: id (identity key), int, smallint, tinyint, bigint, bit, float, real, money, datetime,
// varchar(n), nvarchar(n), char(n), text, ntext, image, decimal(p,s)
//
// The last words are the domain of a number a manager types into the column (NumberRule::Domain): ">=0"
// not below zero, ">0" above zero (">0 while A,B": above zero while column A or B of its row is, else
// zero too), "whole" no fraction, "scale N" at most N decimals, "<=N" at most N. A column without
// them takes any number it holds. A column whose type the start-up upgrade declares gets its domain
// from a line of its own:
//
//   domain Table.Column >=0
//
// A view is one line, created after every table:
//
//   view Name select ...
//
// An index is one line; it is created with the tables (and at start-up where the database lacks one
// of that name). Columns that only cover a read follow "include": SQL Server keeps them beside the key
// (its key takes at most 16 columns and 900 bytes), SQLite as the key's last columns. An "earlier" line
// gives a shape an older program declared under the name: an index of that shape is the program's
// and is made again as declared now; an index of the name in any other shape is the site's own and
// is never dropped or changed:
//
//   index Name on Table(Column, ...) [include (Column, ...)]
//   unique index Name on Table(Column, ...)
//   earlier index Name on Table(Column, ...) [include (Column, ...)]
//
// A table may be declared in several files (each subsystem declares the columns it uses of a shared
// table); the declarations are merged, columns in the order first seen. A column declared in several
// files is declared alike in each (type, default, null rule, key, reference and domain): two that
// differ stop the program at its start. The tables and columns that the start-up upgrade creates and
// adds are merged in after the files, in their final shape.
namespace BaseSchema {

struct Column {
    QString name;
    QString type;          // as written in the file, lower case
    QString defaultValue;  // as written (a number or a quoted text), empty for none
    bool notNull = false;
    bool key = false;
    bool unique = false;   // no two rows share a value (a key of its own beside the primary one)
    bool collate = false;
    QString refTable;      // foreign key, empty for none
    QString refColumn;
    NumberRule::Domain domain;   // what a typed number may be
};

struct Table {
    QString name;
    QList<Column> columns;
    QString select;        // a view's query; empty for a table
    bool isView() const { return !select.isEmpty(); }
};

struct Index {
    QString name;
    QString table;
    QStringList columns;   // the key
    bool unique = false;
    QStringList include;   // covering columns
    struct Shape {
        QStringList columns;
        QStringList include;
        bool unique = false;
    };
    QList<Shape> earlier;   // shapes older programs declared under the name
    QStringList allColumns() const { return columns + include; }
};

// the domain a "domain Table.Column ..." line gives a column declared elsewhere
struct DomainOf {
    QString table;
    QString column;
    NumberRule::Domain domain;
};

// the tables and views of a file; its indexes and domain lines go to `indexes` and `domains` (ignored
// when null)
QList<Table> parse(const QString &text, QList<Index> *indexes = nullptr, QList<DomainOf> *domains = nullptr);
// merges the declarations of `more` into `into` (new tables appended, new columns appended); answers
// "Table.Column: first / second" for each column `more` declares otherwise than `into` does (the
// first declaration kept)
QStringList merge(QList<Table> &into, const QList<Table> &more);
// a column's declaration in the files' words ("varchar(8) not null key")
QString declaration(const Column &c);
const QList<Table> &tables();                 // every declared table and view
const QList<Index> &indexes();                // every declared index
// what is wrong with the declared indexes (a table or column not declared); empty when nothing
QString indexProblem(const QList<Table> &tables, const QList<Index> &indexes);
QString indexSql(const Index &i, const Dialect &d);
const Table *find(const QString &name);       // without regard to case
QString columnType(const Column &c, const Dialect &d);
// "Name type NULL" as a column definition of CREATE TABLE / ADD; with the table named, the
// embedded database's checks and foreign key come with it
QString columnDef(const Column &c, const Dialect &d, const QString &table = QString());
// the embedded check of a column (empty for none), true for a value that fits
QString checkExpr(const Column &c);
QString createSql(const Table &t, const Dialect &d);
// creates every declared table, then every view, then every index, that does not exist yet;
// throws DbError naming the table and column when an index names one not declared
void create(Database &db);
// Embedded database: rebuilds each table made before its columns were checked or its foreign
// keys declared, keeping every row. Answers one line per column holding rows that do not fit
// (kept as they are) and per table holding orphans.
QStringList conform(Database &db);
// Embedded database: makes again each index ordered by an older version of the text order (the file
// keeps the version it was ordered by). Answers one line per unique key whose values the order now
// takes for equal: those rows are kept as they are and the key keeps its old order (the next start
// tries again).
QStringList reorder(Database &db);

}
