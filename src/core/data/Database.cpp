#include "core/data/Database.h"
#include "core/data/RecordsetStorage_p.h"

#include "core/data/Collation.h"
#include "core/data/DbError.h"
#include "core/data/BaseSchema.h"
#include "core/data/SqlGuard.h"

#include <QDateTime>
#include <QMutex>
#include <QFileInfo>
#include <QRegularExpression>
#include <QSqlDriver>
#include <QSqlField>
#include <QSqlError>
#include <QSqlQuery>
#include <QSqlRecord>
#include <QStringEncoder>
#include <algorithm>
#include <atomic>
#include <sqlite3.h>
#include <utility>

using namespace Qt::StringLiterals;

namespace {

std::atomic<bool> g_guard{false};
std::atomic<bool> g_log{false};
thread_local int t_unchecked = 0;

struct StatementLog {
    QMutex lock;
    QHash<QString, qsizetype> seen;
    QList<QPair<QString, QVariantList>> statements;
};
StatementLog &statementLog()
{
    static StatementLog l;
    return l;
}
Database::GuardReporter &guardReporter()
{
    static Database::GuardReporter r;
    return r;
}

// The base schema names each column check "Table.Column type": the refusal names the column
// as SQL Server's would.
QString sqliteError(sqlite3 *db)
{
    const QString text = QString::fromUtf8(sqlite3_errmsg(db));
    static const QRegularExpression check(u"^CHECK constraint failed: (\\w+)\\.(\\w+) (\\S+)$"_s);
    const auto m = check.match(text);
    if (!m.hasMatch())
        return text;
    const QString column = m.captured(1) + u'.' + m.captured(2);
    const QString type = m.captured(3);
    if (SqlGuard::isNumberType(type))
        return u"Conversion failed: the column %1 (%2) takes a number."_s.arg(column, type);
    if (SqlGuard::isDateTimeType(type))
        return u"Conversion failed: the column %1 (%2) takes a date and time."_s.arg(column, type);
    return u"String or binary data would be truncated in the column %1 (%2)."_s.arg(column, type);
}

// a text converted in one buffer kept for the thread (SQLite copies it): no allocation a value
void bindText(sqlite3_stmt *st, int i, QStringView text)
{
    static thread_local QStringEncoder encoder(QStringEncoder::Utf8, QStringConverter::Flag::Stateless);
    static thread_local QByteArray buffer;
    const qsizetype room = encoder.requiredSpace(text.size());
    if (buffer.size() < room)
        buffer.resize(std::max<qsizetype>(room, 256));
    const char *end = encoder.appendToBuffer(buffer.data(), text);
    sqlite3_bind_text(st, i, buffer.constData(), int(end - buffer.constData()), SQLITE_TRANSIENT);
}

void bindValue(sqlite3_stmt *st, int i, const QVariant &v)
{
    if (v.isNull()) {
        sqlite3_bind_null(st, i);
        return;
    }
    switch (v.typeId()) {
    case QMetaType::Bool:
        sqlite3_bind_int(st, i, v.toBool() ? 1 : 0);
        return;
    case QMetaType::Int:
    case QMetaType::LongLong:
    case QMetaType::UInt:
    case QMetaType::ULongLong:
    case QMetaType::Short:
    case QMetaType::UShort:
        sqlite3_bind_int64(st, i, v.toLongLong());
        return;
    case QMetaType::Double:
    case QMetaType::Float:
        sqlite3_bind_double(st, i, v.toDouble());
        return;
    case QMetaType::QByteArray: {
        const QByteArray b = v.toByteArray();
        sqlite3_bind_blob(st, i, b.constData(), int(b.size()), SQLITE_TRANSIENT);
        return;
    }
    case QMetaType::QDateTime: {
        const QByteArray t = v.toDateTime().toString(u"yyyy-MM-dd hh:mm:ss"_s).toUtf8();
        sqlite3_bind_text(st, i, t.constData(), int(t.size()), SQLITE_TRANSIENT);
        return;
    }
    case QMetaType::QTime: {
        // a time of day is stored as SQL Server reads a time-only text: on 1900-01-01
        const QByteArray t = (u"1900-01-01 "_s + v.toTime().toString(u"hh:mm:ss"_s)).toUtf8();
        sqlite3_bind_text(st, i, t.constData(), int(t.size()), SQLITE_TRANSIENT);
        return;
    }
    case QMetaType::QDate: {
        const QByteArray t = v.toDate().toString(u"yyyy-MM-dd"_s).toUtf8();
        sqlite3_bind_text(st, i, t.constData(), int(t.size()), SQLITE_TRANSIENT);
        return;
    }
    case QMetaType::QString:
        bindText(st, i, *static_cast<const QString *>(v.constData()));
        return;
    default:
        bindText(st, i, v.toString());
        return;
    }
}

// A prepared SQLite statement, finalized on scope exit.
struct Stmt {
    sqlite3_stmt *st = nullptr;
    ~Stmt() { if (st) sqlite3_finalize(st); }
};

void prepare(sqlite3 *db, const QString &sql, const QVariantList &params, Stmt &s)
{
    if (Database::isWaitingForLock())   // a timer that fires while a statement waits for the lock
        throw DbError(u"database is locked"_s, sql);
    const QByteArray u = sql.toUtf8();
    if (sqlite3_prepare_v2(db, u.constData(), int(u.size()), &s.st, nullptr) != SQLITE_OK)
        throw DbError(sqliteError(db), sql);
    const int n = sqlite3_bind_parameter_count(s.st);
    if (n != params.size())
        throw DbError(u"Parameter count mismatch: %1 expected, %2 given"_s.arg(n).arg(params.size()), sql);
    for (int k = 0; k < n; ++k)
        bindValue(s.st, k + 1, params.at(k));
}

bool isSchemaChange(const QString &sql)
{
    const QString head = sql.trimmed().left(6).toUpper();
    return head.startsWith(u"ALTER"_s) || head.startsWith(u"CREATE"_s)
        || head.startsWith(u"DROP"_s);
}

QSqlQuery odbcQuery(const QSqlDatabase &db, const QString &sql, const QVariantList &params)
{
    QSqlQuery q(db);
    q.setForwardOnly(true);
    if (!q.prepare(sql))
        throw DbError(q.lastError().text(), sql);
    for (const QVariant &v : params)
        q.addBindValue(v);
    if (!q.exec())
        throw DbError(q.lastError().text(), sql);
    return q;
}

// the ODBC SQL type code of a result column as a type name (money arrives as decimal)
QString odbcTypeName(int sqlType)
{
    switch (sqlType) {
    case 2: return u"numeric"_s;
    case 3: return u"decimal"_s;
    case 4: return u"int"_s;
    case 5: return u"smallint"_s;
    case 6: return u"float"_s;
    case 7: return u"real"_s;
    case 8: return u"float"_s;
    case -5: return u"bigint"_s;
    case -6: return u"tinyint"_s;
    case -7: return u"bit"_s;
    case 9: case 10: case 11: case 91: case 92: case 93: return u"datetime"_s;
    case -2: case -3: case -4: return u"image"_s;
    default: return u"varchar"_s;
    }
}

} // namespace

Database &Database::instance()
{
    static Database db;
    static const bool asSource = (RecordSource::setProgramSource(&db), true);
    Q_UNUSED(asSource);
    return db;
}

Database::Database(const QString &connectionName) : m_name(connectionName) {}

Database::~Database()
{
    if (m_name != u"DBConn"_s)
        close();
}

void Database::setGuard(bool on)
{
    g_guard = on;
    Dialect::setNoting(on);
}

bool Database::guardOn()
{
    return g_guard;
}

void Database::setGuardReporter(GuardReporter reporter)
{
    guardReporter() = std::move(reporter);
}

Database::EmbeddedOnly::EmbeddedOnly() { ++t_unchecked; }
Database::EmbeddedOnly::~EmbeddedOnly() { --t_unchecked; }

void Database::setStatementLog(bool on)
{
    StatementLog &l = statementLog();
    QMutexLocker lock(&l.lock);
    g_log = on;
    l.seen.clear();
    l.statements.clear();
}

QList<QPair<QString, QVariantList>> Database::loggedStatements()
{
    StatementLog &l = statementLog();
    QMutexLocker lock(&l.lock);
    return l.statements;
}

void Database::guard(const QString &sql, const QVariantList &params, const Where &at)
{
    if (g_log && t_unchecked == 0) {
        StatementLog &l = statementLog();
        QMutexLocker lock(&l.lock);
        if (!l.seen.contains(sql)) {
            l.seen.insert(sql, l.statements.size());
            l.statements.append({sql, params});
        }
    }
    // schema statements are the dialect's (BaseSchema, SchemaUpgrade) or a test's own fixture
    if (!g_guard || t_unchecked > 0 || isSchemaChange(sql))
        return;
    const QStringList found = SqlGuard::check(sql, params);
    if (found.isEmpty())
        return;
    const QString text = u"SQL Server would not take this statement: %1\n    statement: %2\n    at: %3:%4"_s
                             .arg(found.join(u"; "_s), sql, QString::fromUtf8(at.file_name()))
                             .arg(at.line());
    if (guardReporter())
        guardReporter()(text, at);
    else
        qCritical("%s", qPrintable(text));
}

// Values as SQL Server takes them: a date text written into or compared with a datetime column
// goes as a datetime (its reading would depend on the login's DATEFORMAT), a time of day as a
// datetime on 1900-01-01.
QVariantList Database::bindable(const QString &sql, const QVariantList &params) const
{
    QVariantList out = params;
    const SqlGuard::Shape *sh = nullptr;
    for (int i = 0; i < out.size(); ++i) {
        QVariant &v = out[i];
        if (v.typeId() == QMetaType::QTime) {
            v = QDateTime(QDate(1900, 1, 1), v.toTime());
        } else if (v.typeId() == QMetaType::QString && !m_sqlite && SqlGuard::isDateTimeText(v.toString())) {
            if (!sh)
                sh = &SqlGuard::shape(sql);
            const SqlGuard::Param p = sh->params.value(i);
            if (p.column && SqlGuard::isDateTimeType(p.column->type)) {
                const QString t = v.toString();
                v = t.size() == 10 ? QDateTime(QDate::fromString(t, u"yyyy-MM-dd"_s), QTime(0, 0))
                                   : QDateTime::fromString(t.left(19), t.size() >= 19 ? u"yyyy-MM-dd hh:mm:ss"_s
                                                                                    : u"yyyy-MM-dd hh:mm"_s);
            }
        }
    }
    return out;
}

bool Database::isEmbeddedSource(const QString &dataSource)
{
    const QString s = dataSource.trimmed();
    return s.startsWith(u"sqlite:"_s, Qt::CaseInsensitive)
        || s.endsWith(u".db"_s, Qt::CaseInsensitive)
        || s.endsWith(u".sqlite"_s, Qt::CaseInsensitive);
}

QString Database::embeddedPath(const QString &dataSource)
{
    QString s = dataSource.trimmed();
    if (s.startsWith(u"sqlite:"_s, Qt::CaseInsensitive))
        s = s.mid(7);
    return s;
}

QString Database::odbcConnectionString(const OdbcParams &p)
{
    // ODBC attribute values holding ';' or braces are wrapped in braces, '}' doubled
    auto val = [](const QString &v) {
        if (v.contains(u';') || v.contains(u'{') || v.contains(u'}') || v.contains(u'=') || v != v.trimmed())
            return u"{"_s + QString(v).replace(u"}"_s, u"}}"_s) + u"}"_s;
        return v;
    };
    // a named instance listens on a port its server's browser gives: FreeTDS asks when no PORT is sent
    const bool instance = p.host.contains(u'\\');
    const QString port = instance || p.port <= 0 ? QString() : u"PORT=%1;"_s.arg(p.port);
    return u"DRIVER={%1};SERVER=%2;%3DATABASE=%4;UID=%5;PWD=%6;TDS_Version=%7;ClientCharset=UTF-8"_s
        .arg(p.driver, val(p.host), port, val(p.database), val(p.user), val(p.password), val(p.tdsVersion));
}

OdbcParams OdbcParams::fromDataSource(const QString &dataSource)
{
    OdbcParams p;
    p.host = dataSource.trimmed();
    const qsizetype comma = p.host.lastIndexOf(u',');
    if (comma > 0) {
        bool ok = false;
        const int port = p.host.mid(comma + 1).trimmed().toInt(&ok);
        if (ok && port > 0) {
            p.port = port;
            p.host = p.host.left(comma).trimmed();
        }
    }
    return p;
}

void Database::openSqlite(const QString &path)
{
    close();
    // Each connection of the process is used by one thread (a second station opens its own): no
    // mutex per connection, and no allocation statistics, which take a process-wide mutex on every
    // allocation. Set before SQLite's first use; later calls change nothing.
    [[maybe_unused]] static const bool configured = [] {
        sqlite3_config(SQLITE_CONFIG_MULTITHREAD);
        sqlite3_config(SQLITE_CONFIG_MEMSTATUS, 0);
        return true;
    }();
    QSqlDatabase db = QSqlDatabase::addDatabase(u"QSQLITE"_s, m_name);
    db.setDatabaseName(path);
    db.setConnectOptions(u"QSQLITE_BUSY_TIMEOUT=10000"_s);
    if (!db.open()) {
        const QString err = db.lastError().text();
        db = QSqlDatabase();
        QSqlDatabase::removeDatabase(m_name);
        throw DbError(err);
    }
    const QVariant h = db.driver()->handle();
    m_sqlite = *static_cast<sqlite3 *const *>(h.data());
    Collation::registerOn(m_sqlite);
    installBusyHandler(m_sqlite);
    m_dialect = Dialect(Dialect::Sqlite);
    m_connText = u"sqlite:"_s + path;
    sqlite3_exec(m_sqlite, "PRAGMA journal_mode=WAL", nullptr, nullptr, nullptr);
    // a month's reports read a few hundred MB: pages mapped and cached rather than read a call each,
    // sorts of a report's rows kept in memory rather than in temporary files
    sqlite3_exec(m_sqlite, "PRAGMA mmap_size=268435456", nullptr, nullptr, nullptr);
    sqlite3_exec(m_sqlite, "PRAGMA cache_size=-65536", nullptr, nullptr, nullptr);
    sqlite3_exec(m_sqlite, "PRAGMA temp_store=MEMORY", nullptr, nullptr, nullptr);
    // keys are kept as on SQL Server: a code change cascades, an orphan is refused
    sqlite3_exec(m_sqlite, "PRAGMA foreign_keys=ON", nullptr, nullptr, nullptr);
    if (SqlGuard::wanted())
        setGuard(true);
}

void Database::openOdbc(const QString &connectionString)
{
    close();
    QSqlDatabase db = QSqlDatabase::addDatabase(u"QODBC"_s, m_name);
    db.setDatabaseName(connectionString);
    if (!db.open()) {
        const QString err = db.lastError().text();
        db = QSqlDatabase();
        QSqlDatabase::removeDatabase(m_name);
        throw DbError(err);
    }
    m_dialect = Dialect(Dialect::SqlServer);
    m_connText = connectionString;
    if (SqlGuard::wanted())
        setGuard(true);
}

void Database::close()
{
    m_batch.reset();
    m_columns.clear();
    m_txDepth = 0;
    m_sqlite = nullptr;
    m_connText.clear();
    if (QSqlDatabase::contains(m_name)) {
        {
            QSqlDatabase db = QSqlDatabase::database(m_name, false);
            db.close();
        }
        QSqlDatabase::removeDatabase(m_name);
    }
}

bool Database::isOpen() const
{
    return QSqlDatabase::contains(m_name) && QSqlDatabase::database(m_name, false).isOpen();
}

QSqlDatabase Database::handle() const
{
    return QSqlDatabase::database(m_name, false);
}

int Database::exec(const QString &sql, const QVariantList &params, Where at)
{
    if (!isOpen())
        throw DbError(u"The connection is not open."_s, sql);
    SqlGuard::refuseUnfitTexts(sql, params);
    guard(sql, params, at);
    if (isSchemaChange(sql))
        m_columns.clear();
    flushRows();
    if (m_sqlite) {
        Stmt s;
        prepare(m_sqlite, sql, bindable(sql, params), s);
        int rc;
        while ((rc = sqlite3_step(s.st)) == SQLITE_ROW) {
        }
        if (rc != SQLITE_DONE)
            throw DbError(sqliteError(m_sqlite), sql);
        return sqlite3_changes(m_sqlite);
    }
    QSqlQuery q = odbcQuery(handle(), sql, bindable(sql, params));
    return q.numRowsAffected();
}

qint64 Database::insertIdentity(const QString &insertSql, const QVariantList &params, Where at)
{
    if (m_sqlite) {
        exec(insertSql, params, at);
        return sqlite3_last_insert_rowid(m_sqlite);
    }
    SqlGuard::refuseUnfitTexts(insertSql, params);
    guard(insertSql, params, at);
    const QString batch = m_dialect.withIdentity(insertSql);
    QSqlQuery q = odbcQuery(handle(), batch, bindable(insertSql, params));
    do {
        if (q.isSelect() && q.next())
            return q.value(0).toLongLong();
    } while (q.nextResult());
    throw DbError(u"The new row's identity was not returned."_s, batch);
}

void Database::execEach(const QStringList &statements)
{
    for (const QString &sql : statements) {
        if (sql.trimmed().isEmpty())
            continue;
        try {
            exec(sql);
        } catch (const DbError &) {
            // the change may be in place already: that is what this call is for
        }
    }
}

void Database::execScript(const QString &sql)
{
    if (!m_sqlite) {
        for (const QString &part : sql.split(u';', Qt::SkipEmptyParts))
            if (!part.trimmed().isEmpty())
                exec(part);
        return;
    }
    m_columns.clear();
    char *err = nullptr;
    if (sqlite3_exec(m_sqlite, sql.toUtf8().constData(), nullptr, nullptr, &err) != SQLITE_OK) {
        const QString text = QString::fromUtf8(err ? err : "error");
        sqlite3_free(err);
        throw DbError(text, sql);
    }
}

Recordset Database::query(const QString &sql, const QVariantList &params, Where at)
{
    if (!isOpen())
        throw DbError(u"The connection is not open."_s, sql);
    guard(sql, params, at);
    flushRows();
    if (m_sqlite) {
        Stmt s;
        prepare(m_sqlite, sql, bindable(sql, params), s);
        const int n = sqlite3_column_count(s.st);
        QStringList names;
        QStringList types;
        for (int c = 0; c < n; ++c) {
            names << QString::fromUtf8(sqlite3_column_name(s.st, c));
            const char *t = sqlite3_column_decltype(s.st, c);
            types << (t ? QString::fromUtf8(t) : QString());
        }
        std::vector<ColumnData> cols(static_cast<size_t>(n));
        int rc;
        while ((rc = sqlite3_step(s.st)) == SQLITE_ROW) {
            for (int c = 0; c < n; ++c) {
                ColumnData &cd = cols[size_t(c)];
                switch (sqlite3_column_type(s.st, c)) {
                case SQLITE_INTEGER:
                    cd.appendInt(sqlite3_column_int64(s.st, c));
                    break;
                case SQLITE_FLOAT:
                    cd.appendReal(sqlite3_column_double(s.st, c));
                    break;
                case SQLITE_TEXT: {
                    const char *t = reinterpret_cast<const char *>(sqlite3_column_text(s.st, c));
                    cd.appendUtf8(t, sqlite3_column_bytes(s.st, c));
                    break;
                }
                case SQLITE_BLOB: {
                    const void *b = sqlite3_column_blob(s.st, c);
                    cd.append(QByteArray(static_cast<const char *>(b), sqlite3_column_bytes(s.st, c)));
                    break;
                }
                default:
                    cd.appendNull();
                }
            }
        }
        if (rc != SQLITE_DONE)
            throw DbError(sqliteError(m_sqlite), sql);
        Recordset r = Recordset::fromColumns(names, std::move(cols), sql, params);
        r.setFieldTypes(types);
        r.setSource(this);
        return r;
    }
    QSqlQuery q = odbcQuery(handle(), sql, bindable(sql, params));
    const QSqlRecord rec = q.record();
    QStringList names;
    QStringList types;
    for (int c = 0; c < rec.count(); ++c) {
        names << rec.fieldName(c);
        types << odbcTypeName(rec.field(c).typeID());
    }
    std::vector<ColumnData> cols(static_cast<size_t>(rec.count()));
    while (q.next())
        for (int c = 0; c < rec.count(); ++c)
            cols[size_t(c)].append(q.value(c));
    Recordset r = Recordset::fromColumns(names, std::move(cols), sql, params);
    r.setFieldTypes(types);
    r.setSource(this);
    return r;
}

Recordset Database::queryEditable(const QString &sql, const QString &table, const QString &key,
                                  const QVariantList &params, Where at)
{
    Recordset r = query(sql, params, at);
    r.setEditable(table, key);
    return r;
}

QVariant Database::scalar(const QString &sql, const QVariantList &params, Where at)
{
    Recordset r = query(sql, params, at);
    if (r.isEmpty() || r.fieldCount() == 0)
        return QVariant();
    return r.value(0);
}

void Database::begin()
{
    if (m_txDepth++ > 0)
        return;
    EmbeddedOnly own;
    if (m_sqlite)
        exec(u"BEGIN IMMEDIATE"_s);
    else if (!handle().transaction())
        throw DbError(handle().lastError().text());
}

void Database::commit()
{
    if (m_txDepth == 0)
        return;
    flushRows();   // a refusal of a kept row leaves the transaction open for its rollback
    if (--m_txDepth > 0)
        return;
    EmbeddedOnly own;
    if (m_sqlite)
        exec(u"COMMIT"_s);
    else if (!handle().commit())
        throw DbError(handle().lastError().text());
}

void Database::rollback()
{
    if (m_txDepth == 0)
        return;
    m_txDepth = 0;
    m_batch.reset();   // kept rows are never written
    EmbeddedOnly own;
    if (m_sqlite)
        exec(u"ROLLBACK"_s);
    else if (!handle().rollback())
        throw DbError(handle().lastError().text());
}

bool Database::isPlainIdentifier(const QString &name)
{
    static const QRegularExpression re(u"^[A-Za-z_][A-Za-z0-9_]{0,127}$"_s);
    return re.match(name).hasMatch();
}

bool Database::isWordIdentifier(const QString &name)
{
    if (name.isEmpty() || name.size() > 128 || name.at(0).isDigit())
        return false;
    for (const QChar c : name)
        if (!c.isLetterOrNumber() && c != u'_')
            return false;
    return true;
}

QStringList Database::tableColumns(const QString &table)
{
    const QString k = table.toLower();
    auto it = m_columns.constFind(k);
    if (it != m_columns.constEnd())
        return *it;
    QStringList cols;
    if (!isWordIdentifier(table))   // letters of any script: the bank tables' names are Chinese
        return cols;
    if (m_sqlite) {
        EmbeddedOnly own;
        Recordset r = query(u"PRAGMA table_info(%1)"_s.arg(table));
        for (r.moveFirst(); !r.eof(); r.moveNext())
            cols << r.text(u"name"_s);
    } else {
        Recordset r = query(u"select name from syscolumns where id=object_id(?) order by colid"_s, {table});
        for (r.moveFirst(); !r.eof(); r.moveNext())
            cols << r.text(u"name"_s);
    }
    if (!cols.isEmpty())
        m_columns.insert(k, cols);
    return cols;
}

bool Database::tableExists(const QString &table)
{
    return !tableColumns(table).isEmpty();
}

bool Database::columnExists(const QString &table, const QString &column)
{
    for (const QString &c : tableColumns(table))
        if (c.compare(column, Qt::CaseInsensitive) == 0)
            return true;
    return false;
}

// the rows of one batched insert not yet written
struct RowBatch {
    QString sql;                     // the one-row statement, as messages name it
    sqlite3 *db = nullptr;
    sqlite3_stmt *one = nullptr;
    sqlite3_stmt *many = nullptr;    // rowsPer rows a statement
    int perRow = 0;
    int rowsPer = 1;
    std::vector<QVariantList> rows;
    ~RowBatch()
    {
        sqlite3_finalize(one);
        sqlite3_finalize(many);
    }
    void step(sqlite3_stmt *st)
    {
        int rc;
        while ((rc = sqlite3_step(st)) == SQLITE_ROW) {
        }
        sqlite3_reset(st);
        if (rc != SQLITE_DONE)
            throw DbError(sqliteError(db), sql);
    }
    void write()
    {
        size_t r = 0;
        for (; many && r + size_t(rowsPer) <= rows.size(); r += size_t(rowsPer)) {
            for (int k = 0; k < rowsPer; ++k)
                for (int c = 0; c < perRow; ++c)
                    bindValue(many, k * perRow + c + 1, rows[r + size_t(k)].at(c));
            step(many);
        }
        for (; r < rows.size(); ++r) {
            for (int c = 0; c < perRow; ++c)
                bindValue(one, c + 1, rows[r].at(c));
            step(one);
        }
        rows.clear();
    }
};

namespace {
sqlite3_stmt *prepared(sqlite3 *db, const QString &sql)
{
    sqlite3_stmt *st = nullptr;
    const QByteArray u = sql.toUtf8();
    if (sqlite3_prepare_v2(db, u.constData(), int(u.size()), &st, nullptr) != SQLITE_OK)
        throw DbError(sqliteError(db), sql);
    return st;
}
}

PreparedStatement::PreparedStatement(Database &db, const QString &sql, Mode mode)
    : m_sql(sql), m_owner(&db), m_db(db.sqliteHandle())
{
    if (!db.isOpen())
        throw DbError(u"The connection is not open."_s, sql);
    if (m_db) {
        m_st = prepared(m_db, sql);
        // an insert of one row of values: its row repeated makes the statement of many
        static const QRegularExpression oneRow(u"^(\\s*insert\\s.*\\svalues\\s*)(\\([^()]*\\))\\s*$"_s,
                                               QRegularExpression::CaseInsensitiveOption
                                                   | QRegularExpression::DotMatchesEverythingOption);
        const auto m = oneRow.match(sql);
        const int perRow = sqlite3_bind_parameter_count(m_st);
        if (mode == Batched && m.hasMatch() && perRow > 0) {
            m_batch = std::make_shared<RowBatch>();
            m_batch->sql = sql;
            m_batch->db = m_db;
            m_batch->one = std::exchange(m_st, nullptr);
            m_batch->perRow = perRow;
            // within the 999 parameters any SQLite takes
            m_batch->rowsPer = std::clamp(999 / perRow, 1, 64);
            if (m_batch->rowsPer > 1) {
                QStringList rows(m_batch->rowsPer, m.captured(2));
                m_batch->many = prepared(m_db, m.captured(1) + rows.join(u','));
            }
        }
        return;
    }
    m_query = std::make_unique<QSqlQuery>(db.handle());
    m_query->setForwardOnly(true);
    if (!m_query->prepare(sql))
        throw DbError(m_query->lastError().text(), sql);
}

void Database::keepRow(const std::shared_ptr<RowBatch> &batch, const QVariantList &row)
{
    if (m_batch != batch)
        flushRows();   // rows of another statement are written first, in the order they came
    m_batch = batch;
    batch->rows.push_back(row);
    if (int(batch->rows.size()) >= batch->rowsPer)
        flushRows();
}

void Database::flushRows()
{
    if (!m_batch)
        return;
    const std::shared_ptr<RowBatch> b = std::move(m_batch);   // taken first: a refusal leaves nothing kept
    try {
        b->write();
    } catch (...) {
        b->rows.clear();
        throw;
    }
}

PreparedStatement::~PreparedStatement()
{
    if (m_st)
        sqlite3_finalize(m_st);
}

void PreparedStatement::run(const QVariantList &params)
{
    if (m_batch) {
        if (params.size() != m_batch->perRow)
            throw DbError(u"Parameter count mismatch: %1 expected, %2 given"_s.arg(m_batch->perRow).arg(params.size()),
                          m_sql);
        m_owner->keepRow(m_batch, params);
        m_lastChanged = 0;
    } else if (m_st) {
        m_owner->flushRows();
        sqlite3_reset(m_st);
        const int n = sqlite3_bind_parameter_count(m_st);
        if (n != params.size())
            throw DbError(u"Parameter count mismatch: %1 expected, %2 given"_s.arg(n).arg(params.size()), m_sql);
        for (int k = 0; k < n; ++k)
            bindValue(m_st, k + 1, params.at(k));
        int rc;
        while ((rc = sqlite3_step(m_st)) == SQLITE_ROW) {
        }
        if (rc != SQLITE_DONE)
            throw DbError(sqliteError(m_db), m_sql);
        m_lastChanged = sqlite3_changes(m_db);
    } else {
        for (int k = 0; k < params.size(); ++k)
            m_query->bindValue(k, params.at(k));
        if (!m_query->exec())
            throw DbError(m_query->lastError().text(), m_sql);
        m_lastChanged = m_query->numRowsAffected();
    }
    ++m_rows;
}
