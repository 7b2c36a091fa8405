#pragma once
#include <QDateTime>
#include <QString>
#include <QStringList>
#include <QVariantList>
#include <QVector>

namespace BaseSchema {
struct Column;
}

// What a statement means for SQL Server, worked out once per statement text: the base-schema
// columns its parameters are written into or compared with, and the SQLite-only text in it.
// A parameter is tied to its column where it is compared with one (col op ?, col op CAST(? AS type),
// col IN (?, …), col BETWEEN ? AND ?), set (UPDATE … SET col=?), or written by its place (each row of
// INSERT … VALUES, each item of INSERT … SELECT ?, … and of a WITH query the insert reads).
// The data layer binds with it (a date text into a datetime column goes to SQL Server as a
// datetime); under ctest the guard checks every statement against it.
namespace SqlGuard {

struct Param {
    const BaseSchema::Column *column = nullptr;   // null: not known
    QString table;
    bool assigned = false;                        // written (INSERT / SET), not compared
    bool compared = false;                        // the right side of a comparison, LIKE, BETWEEN or IN
    bool textOperand = false;                     // compared with a text (a text column, the first
                                                  // characters of a date, a conversion to text)
    int check = 0;                                // textCheck(), worked out with the statement's shape
    bool number = false;                          // written into a number column: NumberRule checks it
};

struct Shape {
    QStringList findings;   // SQLite-only functions or syntax, text expressions without the collation
    QVector<Param> params;
};

// cached by the statement's text (per thread)
const Shape &shape(const QString &sql);
// what is wrong with the statement and its values on SQL Server; empty when nothing
QStringList check(const QString &sql, const QVariantList &params);
// the type of a base-schema column: number, date-time or text
bool isNumberType(const QString &type);
bool isDateTimeType(const QString &type);
// "yyyy-mm-dd" or "yyyy-mm-dd hh:mm[:ss[.zzz]]"
bool isDateTimeText(const QString &text);
// the date and time such a text names, its fraction of a second kept
QDateTime dateTimeOf(const QString &text);
// the width of a text column: GBK bytes for (var)char(n), characters for n(var)char(n); 0 for none
int textWidth(const QString &type, bool *characters = nullptr);
// the width in code-page 936 bytes of a column holding code-page text (0: unbounded); -1 for any
// other column (numbers, date-times, national characters)
int codePageWidth(const QString &type);
// How a text bound to the parameter is checked: -1 not at all (a comparison never stores its text;
// a national-character, number or date-time column), 0 for the characters code page 936 holds, n
// for those and at most n code-page bytes (a text column it is written into).
int textCheck(const Param &param);
// The program's one check of the texts a statement binds: throws TextRefused for the first that
// holds a character code page 936 lacks, wherever it may be stored, or is wider than the column it
// is written into.
void refuseUnfitTexts(const QString &sql, const QVariantList &params);
// the same for one text bound to a parameter of the statement's shape
void refuseUnfitText(const Param &param, const QString &text);

// The one check of the numbers a statement writes: throws NumberRefused for the first number (or text
// of one) written into a number column that the column cannot hold (NumberRule), on either database;
// a text that is no number is left to the database.
void refuseUnfitNumbers(const QString &sql, const QVariantList &params);
// the same for one value bound to a parameter of the statement's shape (one with `number` set)
void refuseUnfitNumber(const Param &param, const QVariant &value);

// on when the environment asks for it (the test registration sets BACKOFFICE_SQL_GUARD=1)
bool wanted();

// The record of what a test run sends, for the census of what SQL Server is sent: under ctest
// BACKOFFICE_BIND_RECORD names a file stem; the test's own process writes "<stem>.rec" (begun
// and ended by the test's main), any program or tool it starts "<stem>.<process id>.rec". Each
// holds every statement the process ran, once for each kind of its values (null, number, text,
// date text, date, date-time), with the values of that kind's first run. A test that is skipped
// before it sends anything leaves "<stem>.skipped" with the reason instead.
struct Recorded {
    QString sql;
    QVariantList values;
};
// the test's main: drops the records of the test's last run and begins its own
void beginRecord();
// the test's main, when the test has run: marks the record finished
void endRecord();
// a statement run (the guard calls it for every statement it sees)
void record(const QString &sql, const QVariantList &params);
// The statements of a record file; false when the file cannot be read whole. `finished` tells
// whether the test's main marked it.
bool readRecord(const QString &path, QList<Recorded> &out, bool *finished = nullptr);
// the kind of each value, as the record tells runs apart ("n" null, "i" number, "t" text, "d" date
// text, "D" date, "T" date-time, "h" time, "b" bytes, "o" other)
QByteArray valueKinds(const QVariantList &values);

}
