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
    // the first ten characters of a date column ("yyyy-mm-dd")
    QString dateOf(const QString &expr) const;
    // "select <top> ... <limit>"
    QString topPrefix(int n) const;
    QString limitSuffix(int n) const;
    QString concat(const QStringList &parts) const;
    QString length(const QString &expr) const;
    QString toText(const QString &expr) const;
    QString moneyRound(const QString &expr) const;
    // DDL pieces
    QString identityColumn() const;
    QString moneyType() const;
    QString textType(int width) const;   // varchar(n) with the embedded collation where needed
    QString ntextType() const;           // long text
    QString dateTimeType() const;
    // identity of the row just inserted on this connection
    QString lastIdentity() const;
    // a table read (or updated) inside a write transaction so that the rows it looks at, and rows
    // that would match it, stay locked until the commit: "T WITH (UPDLOCK, HOLDLOCK)" on SQL Server;
    // on SQLite the transaction itself holds the write lock from its start
    QString lockedTable(const QString &table) const;

    // Schema statements of the start-up upgrade, in the shared database's own form ("dbo." owner,
    // primary filegroup). An empty result: the change has no meaning in this dialect and is skipped.
    // Column definitions come from BaseSchema::columnDef.
    QStringList addColumns(const QString &table, const QStringList &columnDefs) const;
    QString createTable(const QString &table, const QStringList &columnDefs, bool textImage) const;
    QString alterColumn(const QString &table, const QString &column, const QString &type) const;
    QString addDefault(const QString &table, const QString &constraint, const QString &column,
                       const QString &value) const;
    QString addForeignKey(const QString &table, const QString &constraint, const QString &column,
                          const QString &refTable, const QString &refColumn, bool withNoCheck) const;
    // Column probe over the catalogue, parameters (table, column) or (table) when allColumns.
    // SQL Server answers name and length; SQLite answers name and declared type (see probeLength).
    QString columnProbe(bool allColumns, bool withoutDefault) const;
    // declared width in bytes of a probed column, from the probe's row
    static int probeLength(const QString &declaredType);

    // Month boundaries of a date, as the "yyyy-mm-dd" texts conditions bind, and the days of its
    // month (empty and 0 for an invalid date)
    static QString monthFirstDay(const QDate &date);
    static QString monthLastDay(const QDate &date);
    static int daysInMonth(const QDate &date);
    // "the date column lies in the month of the bound date": one parameter, a "yyyy-mm-dd" text
    QString sameMonth(const QString &column) const;

private:
    Kind m_kind;
};
