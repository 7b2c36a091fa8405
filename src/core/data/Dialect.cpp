#include "core/data/Dialect.h"

#include <QRegularExpression>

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

QString Dialect::topPrefix(int n) const
{
    return isSqlite() ? QString() : QStringLiteral("TOP %1 ").arg(n);
}

QString Dialect::limitSuffix(int n) const
{
    return isSqlite() ? QStringLiteral(" LIMIT %1").arg(n) : QString();
}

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

QString Dialect::moneyRound(const QString &expr) const
{
    return isSqlite() ? QStringLiteral("ROUND(%1,4)").arg(expr) : expr;
}

QString Dialect::identityColumn() const
{
    return isSqlite() ? QStringLiteral("INTEGER PRIMARY KEY AUTOINCREMENT")
                      : QStringLiteral("int NOT NULL IDENTITY (1, 1)");
}

QString Dialect::moneyType() const
{
    return isSqlite() ? QStringLiteral("REAL") : QStringLiteral("money");
}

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

QString Dialect::lastIdentity() const
{
    return isSqlite() ? QStringLiteral("select last_insert_rowid()") : QStringLiteral("select @@IDENTITY");
}

QStringList Dialect::addColumns(const QString &table, const QStringList &columnDefs) const
{
    if (isSqlServer())
        return {QStringLiteral("ALTER TABLE dbo.%1 ADD %2").arg(table, columnDefs.join(u','))};
    QStringList out;
    for (const QString &c : columnDefs)
        out << QStringLiteral("ALTER TABLE %1 ADD COLUMN %2").arg(table, c);
    return out;
}

QString Dialect::createTable(const QString &table, const QStringList &columnDefs, bool textImage) const
{
    if (isSqlite())
        return QStringLiteral("CREATE TABLE %1 (%2)").arg(table, columnDefs.join(QStringLiteral(", ")));
    return QStringLiteral("CREATE TABLE dbo.%1 (%2) ON [PRIMARY]%3")
        .arg(table, columnDefs.join(QStringLiteral(", ")),
             textImage ? QStringLiteral(" TEXTIMAGE_ON [PRIMARY]") : QString());
}

QString Dialect::alterColumn(const QString &table, const QString &column, const QString &type) const
{
    // SQLite keeps no widths: the base schema already has the final shape
    if (isSqlite())
        return QString();
    return QStringLiteral("ALTER TABLE dbo.%1 ALTER COLUMN %2 %3").arg(table, column, type);
}

QString Dialect::addDefault(const QString &table, const QString &constraint, const QString &column,
                            const QString &value) const
{
    if (isSqlite())
        return QString();
    return QStringLiteral("ALTER TABLE dbo.%1 ADD CONSTRAINT %2 DEFAULT (%3) FOR %4").arg(table, constraint, value, column);
}

QString Dialect::addForeignKey(const QString &table, const QString &constraint, const QString &column,
                               const QString &refTable, const QString &refColumn, bool withNoCheck) const
{
    if (isSqlite())
        return QString();
    return QStringLiteral("ALTER TABLE dbo.%1%2 ADD CONSTRAINT %3 FOREIGN KEY (%4) REFERENCES dbo.%5 (%6) ON UPDATE CASCADE")
        .arg(table, withNoCheck ? QStringLiteral(" WITH NOCHECK") : QString(), constraint, column, refTable, refColumn);
}

QString Dialect::columnProbe(bool allColumns, bool withoutDefault) const
{
    if (isSqlite()) {
        QString s = QStringLiteral("select name,type from pragma_table_info(?)");
        if (!allColumns)
            s += QStringLiteral(" where name=? collate nocase");
        if (withoutDefault)
            s += allColumns ? QStringLiteral(" where dflt_value is null") : QStringLiteral(" and dflt_value is null");
        return s;
    }
    QString s = QStringLiteral("select syscolumns.name,syscolumns.length from sysobjects inner join syscolumns "
                               "on sysobjects.id=syscolumns.id where sysobjects.name=?");
    if (!allColumns)
        s += QStringLiteral(" and syscolumns.name=?");
    if (withoutDefault)
        s += QStringLiteral(" and syscolumns.cdefault=0");
    return s;
}

int Dialect::probeLength(const QString &declaredType)
{
    static const QRegularExpression sized(QStringLiteral("^\\s*(n?)(?:var)?char\\s*\\(\\s*(\\d+)"),
                                          QRegularExpression::CaseInsensitiveOption);
    const auto m = sized.match(declaredType);
    if (m.hasMatch())
        return m.captured(2).toInt() * (m.captured(1).isEmpty() ? 1 : 2);
    const QString t = declaredType.trimmed().section(u' ', 0, 0).toLower();
    if (t == QLatin1String("int") || t == QLatin1String("integer"))
        return 4;
    if (t == QLatin1String("smallint"))
        return 2;
    if (t == QLatin1String("tinyint") || t == QLatin1String("bit"))
        return 1;
    if (t == QLatin1String("text") || t == QLatin1String("ntext") || t == QLatin1String("image") || t == QLatin1String("blob"))
        return 16;
    return 8;
}

QString Dialect::lockedTable(const QString &table) const
{
    return isSqlServer() ? table + QStringLiteral(" WITH (UPDLOCK, HOLDLOCK)") : table;
}

QString Dialect::monthFirstDay(const QDate &date)
{
    return QDate(date.year(), date.month(), 1).toString(QStringLiteral("yyyy-MM-dd"));
}

QString Dialect::monthLastDay(const QDate &date)
{
    return QDate(date.year(), date.month(), date.daysInMonth()).toString(QStringLiteral("yyyy-MM-dd"));
}

int Dialect::daysInMonth(const QDate &date)
{
    return date.daysInMonth();
}

QString Dialect::sameMonth(const QString &column) const
{
    return isSqlite() ? QStringLiteral("substr(%1,1,7)=substr(?,1,7)").arg(column)
                      : QStringLiteral("DATEDIFF(month,%1,?)=0").arg(column);
}
