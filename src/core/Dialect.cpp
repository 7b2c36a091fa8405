/*
 * Builds the SQL fragments that SQLite and SQL Server write differently, choosing by the dialect's
 * kind. The methods return text and run nothing; expressions are pasted in as given, so callers
 * must pass valid SQL.
 */
#include "Dialect.h"

// Both forms give 19 characters, such as 2024-05-01 13:05:09, so their text order is also their
// time order.
QString Dialect::now() const
{
    return isSqlite() ? QStringLiteral("strftime('%Y-%m-%d %H:%M:%S','now','localtime')")
                      : QStringLiteral("CONVERT(char(19),GETDATE(),20)");
}

QString Dialect::dateOf(const QString &expr) const
{
    return isSqlite() ? QStringLiteral("substr(%1,1,10)").arg(expr)
                      : QStringLiteral("CONVERT(char(10),%1,20)").arg(expr);
}

// Used together with limitSuffix, as one of the two is always empty: for 5 rows SQL Server gets
// "TOP 5 " after select, SQLite gets " LIMIT 5" at the end.
QString Dialect::topPrefix(int n) const
{
    return isSqlite() ? QString() : QStringLiteral("TOP %1 ").arg(n);
}

QString Dialect::limitSuffix(int n) const
{
    return isSqlite() ? QStringLiteral(" LIMIT %1").arg(n) : QString();
}

// On SQL Server + adds numbers, so numeric parts should go through toText first.
QString Dialect::concat(const QStringList &parts) const
{
    return parts.join(isSqlite() ? QStringLiteral(" || ") : QStringLiteral(" + "));
}

QString Dialect::length(const QString &expr) const
{
    return isSqlite() ? QStringLiteral("length(%1)").arg(expr) : QStringLiteral("LEN(%1)").arg(expr);
}

QString Dialect::toText(const QString &expr) const
{
    return isSqlite() ? QStringLiteral("CAST(%1 AS TEXT)").arg(expr)
                      : QStringLiteral("CONVERT(varchar(50),%1)").arg(expr);
}

// SQLite keeps money as REAL, so it is rounded to the four decimals that SQL Server's money type
// has by itself.
QString Dialect::moneyRound(const QString &expr) const
{
    return isSqlite() ? QStringLiteral("ROUND(%1,4)").arg(expr) : expr;
}

// The SQLite form already declares the primary key; the SQL Server form does not.
QString Dialect::identityColumn() const
{
    return isSqlite() ? QStringLiteral("INTEGER PRIMARY KEY AUTOINCREMENT")
                      : QStringLiteral("int IDENTITY(1,1) NOT NULL");
}

QString Dialect::moneyType() const
{
    return isSqlite() ? QStringLiteral("REAL") : QStringLiteral("money");
}

// SQLite needs the CNCI collation registered on the connection before it can compare such a
// column.
QString Dialect::textType(int width) const
{
    return isSqlite() ? QStringLiteral("varchar(%1) COLLATE CNCI").arg(width)
                      : QStringLiteral("varchar(%1)").arg(width);
}

QString Dialect::ntextType() const
{
    return isSqlite() ? QStringLiteral("text COLLATE CNCI") : QStringLiteral("text");
}

QString Dialect::dateTimeType() const
{
    return isSqlite() ? QStringLiteral("datetime") : QStringLiteral("datetime");
}

// Must run before another insert on the same connection, which would replace the value.
QString Dialect::lastIdentity() const
{
    return isSqlite() ? QStringLiteral("select last_insert_rowid()") : QStringLiteral("select @@IDENTITY");
}
