#include "core/data/Dialect.h"

#include <QMutex>
#include <QRegularExpression>
#include <QVariant>
#include <QSet>
#include <algorithm>
#include <atomic>

using namespace Qt::StringLiterals;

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
    return isSqlite() ? sqlite(u"strftime('%Y-%m-%d %H:%M:%S','now','localtime')"_s)
                      : u"CONVERT(char(19),GETDATE(),20)"_s;
}

QString Dialect::nowDateTime() const
{
    return isSqlite() ? now() : u"GETDATE()"_s;
}

QString Dialect::hoursFromNow(int hours) const
{
    return isSqlite() ? sqlite(u"strftime('%Y-%m-%d %H:%M:%S','now','localtime','%1 hours')"_s
                                   .arg(QString::asprintf("%+d", hours)))
                      : u"DATEADD(hour,%1,GETDATE())"_s.arg(hours);
}

QString Dialect::dateOf(const QString &expr) const
{
    return isSqlite() ? sqlite(u"substr(%1,1,10)"_s.arg(expr))
                      : u"CONVERT(char(10),%1,20)"_s.arg(expr);
}

QString Dialect::dateOfEarlier(const QString &expr, int seconds) const
{
    return isSqlite() ? sqlite(u"date(%1,'-%2 seconds')"_s.arg(expr).arg(seconds))
                      : u"CONVERT(char(10),DATEADD(second,-%2,%1),20)"_s.arg(expr).arg(seconds);
}

QString Dialect::yearsBetween(const QString &fromExpr, const QString &toExpr) const
{
    return isSqlite() ? sqlite(u"(CAST(substr(%2,1,4) AS INTEGER)-CAST(substr(%1,1,4) AS INTEGER))"_s.arg(fromExpr, toExpr))
                      : u"DATEDIFF(year,%1,%2)"_s.arg(fromExpr, toExpr);
}

QString Dialect::monthsBetween(const QString &fromExpr, const QString &toExpr) const
{
    return isSqlite() ? sqlite(u"((CAST(substr(%2,1,4) AS INTEGER)*12+CAST(substr(%2,6,2) AS INTEGER))"
                               "-(CAST(substr(%1,1,4) AS INTEGER)*12+CAST(substr(%1,6,2) AS INTEGER)))"_s.arg(fromExpr, toExpr))
                      : u"DATEDIFF(Month, %1, %2)"_s.arg(fromExpr, toExpr);
}

QString Dialect::yearOf(const QString &expr) const
{
    return isSqlite() ? sqlite(u"CAST(substr(%1,1,4) AS INTEGER)"_s.arg(expr)) : u"YEAR(%1)"_s.arg(expr);
}

QString Dialect::monthOf(const QString &expr) const
{
    return isSqlite() ? sqlite(u"CAST(substr(%1,6,2) AS INTEGER)"_s.arg(expr)) : u"MONTH(%1)"_s.arg(expr);
}

QString Dialect::monthDay(const QString &expr) const
{
    return isSqlite() ? sqlite(u"substr(%1,6,5)"_s.arg(expr)) : u"CONVERT(char(5),%1,10)"_s.arg(expr);
}

QString Dialect::dayOf(const QString &expr) const
{
    return isSqlite() ? sqlite(u"CAST(substr(%1,9,2) AS INTEGER)"_s.arg(expr)) : u"DAY(%1)"_s.arg(expr);
}

QString Dialect::topPrefix(int n) const
{
    return isSqlite() ? QString() : u"TOP %1 "_s.arg(n);
}

QString Dialect::limitSuffix(int n) const
{
    return isSqlite() ? sqlite(u" LIMIT %1"_s.arg(n)) : QString();
}

QString Dialect::distinctValues(const QString &table, const QString &column) const
{
    if (!isSqlite())
        return u"SELECT DISTINCT %2 AS k FROM %1 WHERE %2 IS NOT NULL"_s.arg(table, column);
    return sqlite(u"WITH RECURSIVE v(k) AS (SELECT MIN(%2) FROM %1 UNION ALL SELECT (SELECT MIN(%2) FROM %1 WHERE %2>v.k)"
                  " FROM v WHERE v.k IS NOT NULL) SELECT k FROM v WHERE k IS NOT NULL"_s.arg(table, column));
}

QString Dialect::distinctValuesOf(const QString &table, const QString &column, const QString &key, const QString &keys) const
{
    if (!isSqlite())
        return u"SELECT DISTINCT t.%2 AS k FROM %1 t WHERE t.%3 IN (%4) AND t.%2 IS NOT NULL"_s.arg(table, column, key, keys);
    return sqlite(u"WITH RECURSIVE d(c, k) AS (SELECT g.k, (SELECT MIN(t.%2) FROM %1 t WHERE t.%3=g.k) FROM (%4) g"
                  " UNION ALL SELECT d.c, (SELECT MIN(t.%2) FROM %1 t WHERE t.%3=d.c AND t.%2>d.k) FROM d WHERE d.k IS NOT NULL)"
                  " SELECT DISTINCT k FROM d WHERE k IS NOT NULL"_s.arg(table, column, key, keys));
}

QString Dialect::concat(const QStringList &parts) const
{
    QStringList texts;
    for (const QString &p : parts)
        texts << toText(p);
    return isSqlite() ? sqlite(texts.join(u" || "_s)) : texts.join(u" + "_s);
}

QString Dialect::concatOperator() const
{
    return isSqlite() ? sqlite(u" || "_s) : u" + "_s;
}

QString Dialect::length(const QString &expr) const
{
    return isSqlite() ? sqlite(u"length(%1)"_s.arg(expr)) : u"LEN(%1)"_s.arg(expr);
}

QString Dialect::toText(const QString &expr) const
{
    return isSqlite() ? sqlite(u"CAST(%1 AS TEXT)"_s.arg(expr))
                      : u"CONVERT(varchar(8000),%1)"_s.arg(expr);
}

QString Dialect::moneyRound(const QString &expr) const
{
    return isSqlite() ? sqlite(u"ROUND(%1,4)"_s.arg(expr)) : expr;
}

QString Dialect::timeAsRead(const QString &column, const QString &type) const
{
    if (isSqlite())
        return column + u"=?"_s;
    const QString t = type.trimmed().toLower() == u"smalldatetime"_s ? u"smalldatetime"_s : u"datetime"_s;
    return u"%1=CAST(? AS %2)"_s.arg(column, t);
}

QString Dialect::moneyWritten(const QString &expr) const
{
    return isSqlite() ? sqlite(u"moneyfit(%1)"_s.arg(expr)) : expr;
}

QString Dialect::moneyProduct(const QString &a, const QString &b) const
{
    return isSqlite() ? sqlite(u"moneyprod(%1,%2)"_s.arg(a, b)) : u"(%1 * %2)"_s.arg(a, b);
}

QString Dialect::moneyQuotient(const QString &a, const QString &b) const
{
    return isSqlite() ? sqlite(u"moneyquot(%1,%2)"_s.arg(a, b)) : u"(%1 / %2)"_s.arg(a, b);
}

QString Dialect::remainder(const QString &a, const QString &b) const
{
    return isSqlite() ? sqlite(u"decmod(%1,%2)"_s.arg(a, b)) : u'(' + a + u" % "_s + b + u')';
}

QString Dialect::floatRemainder(const QString &a, const QString &b) const
{
    return isSqlite() ? sqlite(u"decmod(%1,%2)"_s.arg(a, b)) : u"((%1)-(%2)*ROUND((%1)/(%2),0,1))"_s.arg(a, b);
}

QString Dialect::asMoney(const QString &expr) const
{
    return isSqlite() ? sqlite(u"CAST(%1 AS REAL)"_s.arg(expr)) : expr;
}

QString Dialect::whole(const QString &expr) const
{
    return isSqlite() ? sqlite(u"CAST(%1 AS INTEGER)"_s.arg(expr)) : expr;
}

QString Dialect::roundPlaces(const QString &expr, int places) const
{
    return roundBy(expr, QString::number(places));
}

QString Dialect::roundBy(const QString &expr, const QString &places) const
{
    return isSqlServer() ? u"ROUND(%1,%2)"_s.arg(expr, places) : sqlite(u"decround(%1,%2)"_s.arg(expr, places));
}

QString Dialect::blank(const QString &expr) const
{
    const QString b = u"COALESCE(%1,'')"_s.arg(expr);
    return isSqlite() ? sqlite(b + u" COLLATE CNCI"_s) : b;
}

QString Dialect::blanks(const QString &sql) const
{
    // a form that already carries the collation is kept as it is, so the helper may run twice
    static const QRegularExpression re(
        u"COALESCE\\(\\s*([\\w.\\[\\]]+)\\s*,\\s*''\\s*\\)(?!\\s+COLLATE\\b)"_s,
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
    return isSqlite() ? sqlite(expr + u" COLLATE CNCI"_s) : expr;
}

QString Dialect::asStored(const QString &column) const
{
    return isSqlite() ? sqlite(u"+"_s + column) : column;
}

QString Dialect::bytewise(const QString &expr) const
{
    return isSqlite() ? sqlite(expr + u" COLLATE BINARY"_s) : expr;
}

QString Dialect::dateTimeText(const QString &expr) const
{
    return isSqlite() ? expr : u"CONVERT(char(19),%1,120)"_s.arg(expr);
}

QString Dialect::dateTimeKey(const QString &expr) const
{
    return isSqlite() ? sqlite(u"strftime('%Y-%m-%d %H:%M:%S',%1)"_s.arg(expr)) : expr;
}

QString Dialect::secondsText(const QString &expr) const
{
    return isSqlite() ? sqlite(u"substr(%1,1,19)"_s.arg(expr)) : u"CONVERT(char(19),%1,20)"_s.arg(expr);
}

QString Dialect::timeOfDay(const QString &expr) const
{
    return isSqlite() ? sqlite(u"substr(%1,12,8)"_s.arg(expr)) : u"CONVERT(char(8),%1,108)"_s.arg(expr);
}

QString Dialect::dateBefore(const QString &expr) const
{
    return isSqlite() ? sqlite(u"date(%1,'-'||?||' seconds')"_s.arg(expr)) : u"CONVERT(char(10),DATEADD(second,-?,%1),120)"_s.arg(expr);
}

QString Dialect::indexedBy(const QString &index) const
{
    return isSqlite() && !index.isEmpty() ? sqlite(u" INDEXED BY "_s + index) : QString();
}

QString Dialect::lockHint() const
{
    return isSqlite() ? QString() : u" WITH (UPDLOCK, HOLDLOCK)"_s;
}

QString Dialect::identityColumn() const
{
    return isSqlite() ? sqlite(u"INTEGER PRIMARY KEY AUTOINCREMENT"_s)
                      : u"int NOT NULL IDENTITY (1, 1)"_s;
}

QString Dialect::moneyType() const
{
    return isSqlite() ? u"REAL"_s : u"money"_s;
}

QString Dialect::withIdentity(const QString &insertSql) const
{
    return isSqlite() ? insertSql
                      : u"SET NOCOUNT ON;%1;SELECT CAST(SCOPE_IDENTITY() AS int)"_s.arg(insertSql);
}

QStringList Dialect::addColumns(const QString &table, const QStringList &columnDefs) const
{
    if (isSqlServer())
        return {u"ALTER TABLE dbo.%1 ADD %2"_s.arg(table, columnDefs.join(u','))};
    QStringList out;
    for (const QString &c : columnDefs)
        out << sqlite(u"ALTER TABLE %1 ADD COLUMN %2"_s.arg(table, c));
    return out;
}

QString Dialect::createTable(const QString &table, const QStringList &columnDefs, bool textImage) const
{
    if (isSqlite())
        return sqlite(u"CREATE TABLE %1 (%2)"_s.arg(table, columnDefs.join(u", "_s)));
    return u"CREATE TABLE dbo.%1 (%2) ON [PRIMARY]%3"_s
        .arg(table, columnDefs.join(u", "_s),
             textImage ? u" TEXTIMAGE_ON [PRIMARY]"_s : QString());
}

QString Dialect::alterColumn(const QString &table, const QString &column, const QString &type) const
{
    // SQLite keeps no widths: the base schema already has the final shape
    if (isSqlite())
        return QString();
    return u"ALTER TABLE dbo.%1 ALTER COLUMN %2 %3"_s.arg(table, column, type);
}

QString Dialect::createIndex(const QString &table, const QString &index, const QStringList &key,
                             const QStringList &include, bool unique) const
{
    const QString head = u"CREATE %1INDEX %2 ON %3 "_s.arg(unique ? u"UNIQUE "_s : QString(), index, table);
    if (isSqlite() || include.isEmpty())
        return head + u'(' + (key + include).join(u',') + u')';
    return head + u'(' + key.join(u',') + u") INCLUDE ("_s + include.join(u',') + u')';
}

QString Dialect::dropIndexIfExists(const QString &table, const QString &index) const
{
    if (isSqlite())
        return u"DROP INDEX IF EXISTS %1"_s.arg(index);
    return u"IF EXISTS (SELECT name FROM sysindexes WHERE name='%2' AND id=OBJECT_ID('dbo.%1')) "
           "DROP INDEX %2 ON dbo.%1"_s.arg(table, index);
}

QString Dialect::addDefault(const QString &table, const QString &constraint, const QString &column,
                            const QString &value) const
{
    if (isSqlite())
        return QString();
    return u"ALTER TABLE dbo.%1 ADD CONSTRAINT %2 DEFAULT (%3) FOR %4"_s.arg(table, constraint, value, column);
}

QStringList Dialect::addIdentityColumn(const QString &table, const QString &column, const QStringList &otherDefs) const
{
    if (isSqlite())
        return {};
    return {u"ALTER TABLE dbo.%1 ADD %2 int NOT NULL IDENTITY (1, 1)%3"_s
                .arg(table, column, otherDefs.isEmpty() ? QString() : u',' + otherDefs.join(u','))};
}

QString Dialect::addPrimaryKey(const QString &table, const QString &constraint, const QString &column) const
{
    if (isSqlite())
        return QString();
    return u"ALTER TABLE [dbo].[%1] WITH NOCHECK ADD CONSTRAINT [%2] PRIMARY KEY  CLUSTERED ([%3])  ON [PRIMARY]"_s
        .arg(table, constraint, column);
}

QString Dialect::addForeignKey(const QString &table, const QString &constraint, const QString &column,
                               const QString &refTable, const QString &refColumn, bool withNoCheck) const
{
    if (isSqlite())
        return QString();
    return u"ALTER TABLE dbo.%1%2 ADD CONSTRAINT %3 FOREIGN KEY (%4) REFERENCES dbo.%5 (%6) ON UPDATE CASCADE"_s
        .arg(table, withNoCheck ? u" WITH NOCHECK"_s : QString(), constraint, column, refTable, refColumn);
}

QString Dialect::indexNames() const
{
    if (isSqlite())
        return sqlite(u"select name from sqlite_master where type='index'"_s);
    return u"select name from sysindexes where name is not null"_s;
}

QString Dialect::columnProbe(bool allColumns, bool withoutDefault) const
{
    if (isSqlite()) {
        QString s = u"select name,type from pragma_table_info(?)"_s;
        if (!allColumns)
            s += u" where name=? collate nocase"_s;
        if (withoutDefault)
            s += allColumns ? u" where dflt_value is null"_s : u" and dflt_value is null"_s;
        return sqlite(s);
    }
    QString s = u"select syscolumns.name,syscolumns.length from sysobjects inner join syscolumns "
                               "on sysobjects.id=syscolumns.id where sysobjects.name=?"_s;
    if (!allColumns)
        s += u" and syscolumns.name=?"_s;
    if (withoutDefault)
        s += u" and syscolumns.cdefault=0"_s;
    return s;
}

QString Dialect::columnShapeProbe() const
{
    if (isSqlite())
        return sqlite(u"select name,type,1-\"notnull\",type from pragma_table_info(?)"_s);
    return u"select syscolumns.name,syscolumns.length,syscolumns.isnullable,type_name(syscolumns.xtype),syscolumns.xscale "
           "from sysobjects inner join syscolumns on sysobjects.id=syscolumns.id where sysobjects.name=?"_s;
}

QString Dialect::indexColumnsProbe() const
{
    if (isSqlite())
        return sqlite(u"select il.name,il.\"unique\",2,il.origin='pk',il.origin='u',il.partial,ix.name,ix.key=0 "
                      "from pragma_index_list(substr(?,5)) il join pragma_index_xinfo(il.name) ix "
                      "where ix.cid>=0 order by il.name,ix.key=0,ix.seqno"_s);
    return u"select i.name,i.is_unique,i.type,i.is_primary_key,i.is_unique_constraint,i.has_filter,c.name,"
           "ic.is_included_column from sys.indexes i inner join sys.index_columns ic on ic.object_id=i.object_id "
           "and ic.index_id=i.index_id inner join sys.columns c on c.object_id=ic.object_id and c.column_id=ic.column_id "
           "where i.object_id=OBJECT_ID(?) order by i.name,ic.is_included_column,ic.key_ordinal,ic.index_column_id"_s;
}

QString Dialect::objectProbe() const
{
    if (isSqlite())
        return sqlite(u"select name from sqlite_master where name=?"_s);
    return u"select name from sysobjects where name=?"_s;
}

QString Dialect::referencesProbe() const
{
    if (isSqlite())
        return QString();
    return u"select fk.name,OBJECT_NAME(fk.parent_object_id) as tablename,"
           "COL_NAME(fc.parent_object_id,fc.parent_column_id) as columnname,"
           "COL_NAME(fc.referenced_object_id,fc.referenced_column_id) as refcolumnname from sys.foreign_keys fk "
           "inner join sys.foreign_key_columns fc on fc.constraint_object_id=fk.object_id "
           "where fk.referenced_object_id=OBJECT_ID(?)"_s;
}

Dialect::Affinity Dialect::affinityOf(const QString &declaredType)
{
    const auto has = [&declaredType](QStringView part) { return declaredType.contains(part, Qt::CaseInsensitive); };
    if (has(u"INT"))
        return IntegerAffinity;
    if (has(u"CHAR") || has(u"CLOB") || has(u"TEXT"))
        return TextAffinity;
    if (declaredType.isEmpty() || has(u"BLOB"))
        return NoAffinity;
    if (has(u"REAL") || has(u"FLOA") || has(u"DOUB"))
        return RealAffinity;
    return NumericAffinity;
}

int Dialect::probedLength(const QVariant &probed) const
{
    return isSqlite() ? probeLength(probed.toString()) : probed.toInt();
}

int Dialect::probeLength(const QString &declaredType)
{
    static const QRegularExpression sized(u"^\\s*(n?)(?:var)?char\\s*\\(\\s*(\\d+)"_s,
                                          QRegularExpression::CaseInsensitiveOption);
    const auto m = sized.match(declaredType);
    if (m.hasMatch())
        return m.captured(2).toInt() * (m.captured(1).isEmpty() ? 1 : 2);
    const QString t = declaredType.trimmed().section(u' ', 0, 0).toLower();
    if (t == u"int"_s || t == u"integer"_s)
        return 4;
    if (t == u"smallint"_s)
        return 2;
    if (t == u"tinyint"_s || t == u"bit"_s)
        return 1;
    if (t == u"text"_s || t == u"ntext"_s || t == u"image"_s || t == u"blob"_s)
        return 16;
    return 8;
}

QString Dialect::lockedTable(const QString &table) const
{
    return isSqlServer() ? table + u" WITH (UPDLOCK, HOLDLOCK)"_s : table;
}

QString Dialect::updateFromLeftJoin(const QString &table, const QString &column, const QString &expr,
                                    const QString &joinTable, const QString &joinOn, const QString &where) const
{
    if (isSqlServer())
        return u"Update %1 Set %2=%3 FROM %1 LEFT OUTER JOIN %4 ON %5 Where %6"_s.arg(table, column, expr, joinTable, joinOn, where);
    return u"Update %1 Set %2=(SELECT %3 FROM (SELECT 1) AS o LEFT JOIN %4 ON %5) Where %6"_s.arg(table, column, expr,
                                                                                            joinTable, joinOn, where);
}

QString Dialect::monthFirstDay(const QDate &date)
{
    return QDate(date.year(), date.month(), 1).toString(u"yyyy-MM-dd"_s);
}

QString Dialect::monthLastDay(const QDate &date)
{
    return QDate(date.year(), date.month(), date.daysInMonth()).toString(u"yyyy-MM-dd"_s);
}

int Dialect::daysInMonth(const QDate &date)
{
    return date.daysInMonth();
}

QString Dialect::sameMonth(const QString &column) const
{
    return isSqlite() ? u"substr(%1,1,7)=substr(?,1,7)"_s.arg(column)
                      : u"DATEDIFF(month,%1,?)=0"_s.arg(column);
}
