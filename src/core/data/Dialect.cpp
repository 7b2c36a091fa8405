#include "core/data/Dialect.h"

#include <QMutex>
#include <QRegularExpression>
#include <QVariant>
#include <QSet>
#include <algorithm>
#include <atomic>

namespace {
std::atomic<bool> g_noting{false};
QMutex g_notedLock;
QSet<QString> &noted()
{
    static QSet<QString> s;
    return s;
}
}

void Dialect::setNoting(bool on)
{
    g_noting = on;
}

bool Dialect::noting()
{
    return g_noting;
}

QStringList Dialect::notedPieces()
{
    QMutexLocker lock(&g_notedLock);
    QStringList out(noted().begin(), noted().end());
    std::sort(out.begin(), out.end(), [](const QString &a, const QString &b) { return a.size() > b.size(); });
    return out;
}

QString Dialect::sqlite(const QString &piece) const
{
    if (g_noting && !piece.isEmpty()) {
        QMutexLocker lock(&g_notedLock);
        noted().insert(piece);
    }
    return piece;
}

QString Dialect::now() const
{
    return isSqlite() ? sqlite(QStringLiteral("strftime('%Y-%m-%d %H:%M:%S','now','localtime')"))
                      : QStringLiteral("CONVERT(char(19),GETDATE(),20)");
}

QString Dialect::nowDateTime() const
{
    return isSqlite() ? now() : QStringLiteral("GETDATE()");
}

QString Dialect::dateOf(const QString &expr) const
{
    return isSqlite() ? sqlite(QStringLiteral("substr(%1,1,10)").arg(expr))
                      : QStringLiteral("CONVERT(char(10),%1,20)").arg(expr);
}

QString Dialect::topPrefix(int n) const
{
    return isSqlite() ? QString() : QStringLiteral("TOP %1 ").arg(n);
}

QString Dialect::limitSuffix(int n) const
{
    return isSqlite() ? sqlite(QStringLiteral(" LIMIT %1").arg(n)) : QString();
}

QString Dialect::concat(const QStringList &parts) const
{
    QStringList texts;
    for (const QString &p : parts)
        texts << toText(p);
    return isSqlite() ? sqlite(texts.join(QStringLiteral(" || "))) : texts.join(QStringLiteral(" + "));
}

QString Dialect::concatOperator() const
{
    return isSqlite() ? sqlite(QStringLiteral(" || ")) : QStringLiteral(" + ");
}

QString Dialect::length(const QString &expr) const
{
    return isSqlite() ? sqlite(QStringLiteral("length(%1)").arg(expr)) : QStringLiteral("LEN(%1)").arg(expr);
}

QString Dialect::toText(const QString &expr) const
{
    return isSqlite() ? sqlite(QStringLiteral("CAST(%1 AS TEXT)").arg(expr))
                      : QStringLiteral("CONVERT(varchar(8000),%1)").arg(expr);
}

QString Dialect::moneyRound(const QString &expr) const
{
    return isSqlite() ? sqlite(QStringLiteral("ROUND(%1,4)").arg(expr)) : expr;
}

QString Dialect::blank(const QString &expr) const
{
    const QString b = QStringLiteral("COALESCE(%1,'')").arg(expr);
    return isSqlite() ? sqlite(b + QStringLiteral(" COLLATE CNCI")) : b;
}

QString Dialect::blanks(const QString &sql) const
{
    // a form that already carries the collation is kept as it is, so the helper may run twice
    static const QRegularExpression re(
        QStringLiteral("COALESCE\\(\\s*([\\w.\\[\\]]+)\\s*,\\s*''\\s*\\)(?!\\s+COLLATE\\b)"),
        QRegularExpression::CaseInsensitiveOption);
    QString out;
    qsizetype at = 0;
    for (auto it = re.globalMatch(sql); it.hasNext();) {
        const auto m = it.next();
        out += QStringView(sql).mid(at, m.capturedStart() - at);
        out += blank(m.captured(1));
        at = m.capturedEnd();
    }
    out += QStringView(sql).mid(at);
    return out;
}

QString Dialect::collated(const QString &expr) const
{
    return isSqlite() ? sqlite(expr + QStringLiteral(" COLLATE CNCI")) : expr;
}

QString Dialect::dateTimeText(const QString &expr) const
{
    return isSqlite() ? expr : QStringLiteral("CONVERT(char(19),%1,120)").arg(expr);
}

QString Dialect::lockHint() const
{
    return isSqlite() ? QString() : QStringLiteral(" WITH (UPDLOCK, HOLDLOCK)");
}

QString Dialect::identityColumn() const
{
    return isSqlite() ? sqlite(QStringLiteral("INTEGER PRIMARY KEY AUTOINCREMENT"))
                      : QStringLiteral("int NOT NULL IDENTITY (1, 1)");
}

QString Dialect::moneyType() const
{
    return isSqlite() ? QStringLiteral("REAL") : QStringLiteral("money");
}

QString Dialect::withIdentity(const QString &insertSql) const
{
    return isSqlite() ? insertSql
                      : QStringLiteral("SET NOCOUNT ON;%1;SELECT CAST(SCOPE_IDENTITY() AS int)").arg(insertSql);
}

QStringList Dialect::addColumns(const QString &table, const QStringList &columnDefs) const
{
    if (isSqlServer())
        return {QStringLiteral("ALTER TABLE dbo.%1 ADD %2").arg(table, columnDefs.join(u','))};
    QStringList out;
    for (const QString &c : columnDefs)
        out << sqlite(QStringLiteral("ALTER TABLE %1 ADD COLUMN %2").arg(table, c));
    return out;
}

QString Dialect::createTable(const QString &table, const QStringList &columnDefs, bool textImage) const
{
    if (isSqlite())
        return sqlite(QStringLiteral("CREATE TABLE %1 (%2)").arg(table, columnDefs.join(QStringLiteral(", "))));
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

QStringList Dialect::addIdentityColumn(const QString &table, const QString &column, const QStringList &otherDefs) const
{
    if (isSqlite())
        return {};
    return {QStringLiteral("ALTER TABLE dbo.%1 ADD %2 int NOT NULL IDENTITY (1, 1)%3")
                .arg(table, column, otherDefs.isEmpty() ? QString() : u',' + otherDefs.join(u','))};
}

QString Dialect::addPrimaryKey(const QString &table, const QString &constraint, const QString &column) const
{
    if (isSqlite())
        return QString();
    return QStringLiteral("ALTER TABLE [dbo].[%1] WITH NOCHECK ADD CONSTRAINT [%2] PRIMARY KEY  CLUSTERED ([%3])  ON [PRIMARY]")
        .arg(table, constraint, column);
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
        return sqlite(s);
    }
    QString s = QStringLiteral("select syscolumns.name,syscolumns.length from sysobjects inner join syscolumns "
                               "on sysobjects.id=syscolumns.id where sysobjects.name=?");
    if (!allColumns)
        s += QStringLiteral(" and syscolumns.name=?");
    if (withoutDefault)
        s += QStringLiteral(" and syscolumns.cdefault=0");
    return s;
}

int Dialect::probedLength(const QVariant &probed) const
{
    return isSqlite() ? probeLength(probed.toString()) : probed.toInt();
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
