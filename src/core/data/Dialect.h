#pragma once
#include <QDate>
#include <QString>
#include <QStringList>

// The few SQL pieces that differ between the shared SQL Server database and the embedded SQLite one.
class Dialect {
public:
    enum Kind { Sqlite, SqlServer };
    explicit Dialect(Kind kind = Sqlite) : m_kind(kind) {}
    Kind kind() const { return m_kind; }
    bool isSqlite() const { return m_kind == Sqlite; }
    bool isSqlServer() const { return m_kind == SqlServer; }

    // current server time as a "yyyy-mm-dd hh:mm:ss" text
    QString now() const;
    // current server time for a datetime column (a datetime, not a text SQL Server would read
    // after the login's DATEFORMAT)
    QString nowDateTime() const;
    // the server's current time moved by whole hours (negative: earlier), compared with a datetime column
    QString hoursFromNow(int hours) const;
    // the first ten characters of a date column ("yyyy-mm-dd")
    QString dateOf(const QString &expr) const;
    // the "yyyy-mm-dd" day of a datetime expression taken `seconds` earlier: the business day of a time
    // when the day starts that long after midnight
    QString dateOfEarlier(const QString &expr, int seconds) const;
    // calendar-year boundaries between two date expressions (the later year less the earlier)
    QString yearsBetween(const QString &fromExpr, const QString &toExpr) const;
    // calendar-month boundaries between two date expressions (null when either is null)
    QString monthsBetween(const QString &fromExpr, const QString &toExpr) const;
    // the year, the month (1 to 12) and the day of a date as numbers (null for null)
    QString yearOf(const QString &expr) const;
    QString monthOf(const QString &expr) const;
    QString dayOf(const QString &expr) const;
    // month and day of a date as "mm-dd"
    QString monthDay(const QString &expr) const;
    // "select <top> ... <limit>"
    QString topPrefix(int n) const;
    QString limitSuffix(int n) const;
    // a statement answering each value of the column the table holds once (one column k, no null), where
    // an index leads with the column: on the embedded database one step through the index a value
    // (a table of lines holds few codes), on the server a DISTINCT
    QString distinctValues(const QString &table, const QString &column) const;
    // the values a column holds in the rows of each key a selection of one column k gives, as one
    // column k (no null): on the embedded database a step a value of each key, through an index that
    // leads with the key and the column
    QString distinctValuesOf(const QString &table, const QString &column, const QString &key, const QString &keys) const;
    // text concatenation; every part is converted to text first, so a number never adds
    QString concat(const QStringList &parts) const;
    // the infix operator of concat, for text built piece by piece (each operand through toText)
    QString concatOperator() const;
    QString length(const QString &expr) const;
    QString toText(const QString &expr) const;
    QString moneyRound(const QString &expr) const;
    // The condition that a time column still holds the time bound to it, as it was read: on the server
    // compared as the column's own type (`type`: datetime, smalldatetime), so that a time read to its
    // milliseconds equals itself (from SQL Server 2016 a datetime compared with the datetime2 the
    // driver binds is taken exactly, ….0033333); on the embedded database as the text it stores.
    QString timeAsRead(const QString &column, const QString &type) const;
    // a figure written into a money column: the statement fails where the column cannot hold it, as the
    // server's does (error 8115), also on the embedded database, whose columns would keep any figure
    QString moneyWritten(const QString &expr) const;
    // The steps of the server's money arithmetic, which every formula language keeps on both databases
    // (the server computes them itself; the embedded database is told to). Money with money or with a
    // whole number is money, as the server's type precedence documents; a sum or a difference is exact.
    // How the server ends a quotient or a product of money at its 4 decimals it does not document:
    // these are the rules measured on it, a quotient cut toward zero (4500/26 is 173.0769, 2/3 is
    // 0.6666) and a product rounded half away from zero (a product by a whole number is exact either
    // way). The embedded database computes both on the decimals its doubles stand for (SqlArithmetic),
    // exact at every size a money column holds. A quotient by zero is null here, as divisions are.
    QString moneyProduct(const QString &a, const QString &b) const;
    QString moneyQuotient(const QString &a, const QString &b) const;
    // a MOD b: the remainder of the exact operands, its sign a's (the server's %, which takes no float)
    QString remainder(const QString &a, const QString &b) const;
    // the same of two floats (a run's check of its figures), as the server computes one: each operand
    // stands twice
    QString floatRemainder(const QString &a, const QString &b) const;
    // a whole number taken as money, as the server converts one beside money (a Case's or Coalesce's
    // results): here a REAL, so that a later quotient is not a whole division
    QString asMoney(const QString &expr) const;
    // a whole number the server keeps whole (the Round of an int) as a whole number here
    QString whole(const QString &expr) const;
    // ROUND(expr, places) as the server rounds the decimal the value is: half away from zero, a
    // negative number of places to tens, hundreds ... SQLite rounds the binary double (557.95 to
    // 557.9) and takes negative places as 0, so it rounds the decimal its double stands for
    QString roundPlaces(const QString &expr, int places) const;
    // the same for places that are not a number written in the statement
    QString roundBy(const QString &expr, const QString &places) const;
    // a text expression null-to-blank, compared and sorted with the shared database's collation
    QString blank(const QString &expr) const;
    // the statement with each "COALESCE(col,'')" in the form above
    QString blanks(const QString &sql) const;
    // a text expression or an alias (ORDER BY, GROUP BY, DISTINCT) with the collation
    QString collated(const QString &expr) const;
    // a column compared as its value is stored, with nothing of its declared type applied to what it
    // meets: on the embedded database a bound time compared with a datetime column would be tried as a
    // number again at every row; as it is on the server
    QString asStored(const QString &column) const;
    // a text expression grouped by its own bytes, where the groups only gather rows that a later step
    // compares with the collation (so that the grouping pays no collation): as it is on the server
    QString bytewise(const QString &expr) const;
    // a datetime expression as "yyyy-mm-dd hh:mm:ss" text
    QString dateTimeText(const QString &expr) const;
    // a datetime expression (a column, a bound value) in the one spelling the embedded file compares
    // by, to the second ("yyyy-mm-dd hh:mm:ss"; it keeps a date as "yyyy-mm-dd", a time with or
    // without seconds as written), as the server compares datetimes; the server's own expression
    // unchanged
    QString dateTimeKey(const QString &expr) const;
    // the first 19 characters of a datetime's text, "yyyy-mm-dd hh:mm:ss": compared as text to the second
    QString secondsText(const QString &expr) const;
    // the time of day of a datetime as the 8-character text "hh:mm:ss"
    QString timeOfDay(const QString &expr) const;
    // the "yyyy-mm-dd" date of a datetime moved back by a bound number of seconds (one parameter, an
    // integer): the business day a time belongs to when the day starts that long after midnight
    QString dateBefore(const QString &expr) const;
    // a read that holds its rows until the transaction ends (after the table name)
    QString lockHint() const;
    // " INDEXED BY <index>" after a table of a FROM on the embedded database, whose planner knows no
    // statistics of the busy tables and may take another index a condition names; nothing on the
    // server, whose statistics choose
    QString indexedBy(const QString &index) const;
    // DDL pieces
    QString identityColumn() const;
    QString moneyType() const;
    // a table read (or updated) inside a write transaction so that the rows it looks at, and rows
    // that would match it, stay locked until the commit: "T WITH (UPDLOCK, HOLDLOCK)" on SQL Server;
    // on SQLite the transaction itself holds the write lock from its start
    QString lockedTable(const QString &table) const;
    // "Update table Set column=expr" over table LEFT JOIN joinTable ON joinOn, where: SQL Server's
    // UPDATE ... FROM; on SQLite a correlated subquery that keeps the LEFT JOIN meaning
    QString updateFromLeftJoin(const QString &table, const QString &column, const QString &expr,
                               const QString &joinTable, const QString &joinOn, const QString &where) const;
    // An INSERT whose batch answers the new identity (one row, one value) in the server's own
    // scope, never a trigger's identity (OUTPUT would fail on tables with triggers). The embedded
    // database answers the insert unchanged and reads the id from the connection.
    QString withIdentity(const QString &insertSql) const;

    // Schema statements of the start-up upgrade, in the shared database's own form ("dbo." owner,
    // primary filegroup). An empty result: the change has no meaning in this dialect and is skipped.
    // Column definitions come from BaseSchema::columnDef.
    QStringList addColumns(const QString &table, const QStringList &columnDefs) const;
    QString createTable(const QString &table, const QStringList &columnDefs, bool textImage) const;
    QString alterColumn(const QString &table, const QString &column, const QString &type) const;
    // CREATE INDEX of the key and the covering columns: included beside the key on the server (whose
    // key takes at most 16 columns and 900 bytes), the key's last columns on the embedded database
    QString createIndex(const QString &table, const QString &index, const QStringList &key, const QStringList &include,
                        bool unique) const;
    // drops the index of the table when it exists (a statement that cannot fail for its absence)
    QString dropIndexIfExists(const QString &table, const QString &index) const;
    QString addDefault(const QString &table, const QString &constraint, const QString &column,
                       const QString &value) const;
    // adds an identity column and others to a table of the shared database; nothing on the
    // embedded one, whose tables are declared with them
    QStringList addIdentityColumn(const QString &table, const QString &column, const QStringList &otherDefs) const;
    QString addPrimaryKey(const QString &table, const QString &constraint, const QString &column) const;
    // empty on the embedded database: its keys are declared in the table's CREATE
    QString addForeignKey(const QString &table, const QString &constraint, const QString &column,
                          const QString &refTable, const QString &refColumn, bool withNoCheck) const;
    // Column probe over the catalogue, parameters (table, column) or (table) when allColumns.
    // SQL Server answers name and length; SQLite answers name and declared type (see probeLength).
    QString columnProbe(bool allColumns, bool withoutDefault) const;
    // The same for every column of a table (parameter: the table) with two more values: whether the
    // column takes null (1 or 0) and its type's name (varchar, text, ...; SQLite: the declared type).
    QString columnShapeProbe() const;
    // the indexes of a table (parameter "dbo.Table") with their key and included columns, one row
    // per column: name, is_unique, type (2: nonclustered), is_primary_key, is_unique_constraint,
    // has_filter, column, is_included_column; ordered by name, then the keys in order
    QString indexColumnsProbe() const;
    // a row when the database holds an object (table, constraint, index) of the name (parameter)
    QString objectProbe() const;
    // the server's references to a table (parameter "dbo.Table"), whatever their names: one row per
    // reference with its name, the holding table and column, and the referenced column. The server's
    // only: the embedded database names none of its keys (empty)
    QString referencesProbe() const;
    // the names of every index of the database, one a row
    QString indexNames() const;
    // declared width in bytes of a probed column, from the probe's row
    static int probeLength(const QString &declaredType);
    // the affinity the embedded database gives a column of the declared type (its rules, in their order)
    enum Affinity : char { IntegerAffinity, TextAffinity, NoAffinity, RealAffinity, NumericAffinity };
    static Affinity affinityOf(const QString &declaredType);
    // the width the probe's second value gives in this dialect
    int probedLength(const QVariant &probed) const;

    // Under the test guard the embedded dialect's own pieces are noted, so that the guard tells
    // them from SQLite-only text written elsewhere.
    static void setNoting(bool on);
    static bool noting();
    // the pieces noted so far, longest first
    static QStringList notedPieces();

    // Month boundaries of a date, as the "yyyy-mm-dd" texts conditions bind, and the days of its
    // month (empty and 0 for an invalid date)
    static QString monthFirstDay(const QDate &date);
    static QString monthLastDay(const QDate &date);
    static int daysInMonth(const QDate &date);
    // "the date column lies in the month of the bound date": one parameter, a "yyyy-mm-dd" text
    QString sameMonth(const QString &column) const;

private:
    QString sqlite(const QString &piece) const;
    Kind m_kind;
};
