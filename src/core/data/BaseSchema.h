#pragma once
#include <QList>
#include <QString>
#include <QStringList>

class Database;
class Dialect;

// The shared schema the embedded database is created with. Tables are declared in the
// *.tables files of src/core/schema (one file per subsystem), in a small neutral form:
//
//   table Name
//     Column   type [default VALUE] [not null] [key] [collate]
//
// "collate" names the shared database's collation explicitly on SQL Server (on SQLite every text
// column takes the embedded collation anyway).
// types: id (identity key), int, smallint, tinyint, bigint, bit, float, real, money, datetime,
// varchar(n), nvarchar(n), char(n), text, ntext, image, decimal(p,s)
//
// A view is one line, created after every table:
//
//   view Name select ...
//
// A table may be declared in several files (each subsystem declares the columns it uses of a shared
// table); the declarations are merged, columns in the order first seen, the first declaration of a
// column winning. The tables and columns that the start-up upgrade creates and adds are merged in
// after the files, in their final shape.
namespace BaseSchema {

struct Column {
    QString name;
    QString type;          // as written in the file, lower case
    QString defaultValue;  // as written (a number or a quoted text), empty for none
    bool notNull = false;
    bool key = false;
    bool collate = false;
};

struct Table {
    QString name;
    QList<Column> columns;
    QString select;        // a view's query; empty for a table
    bool isView() const { return !select.isEmpty(); }
};

QList<Table> parse(const QString &text);
// merges the declarations of `more` into `into` (new tables appended, new columns appended)
void merge(QList<Table> &into, const QList<Table> &more);
const QList<Table> &tables();                 // every declared table and view
const Table *find(const QString &name);       // without regard to case
QString columnType(const Column &c, const Dialect &d);
// "Name type NULL" as a column definition of CREATE TABLE / ADD
QString columnDef(const Column &c, const Dialect &d);
QString createSql(const Table &t, const Dialect &d);
// creates every declared table, then every view, that does not exist yet
void create(Database &db);

}
