#include "core/data/Database.h"

#include "core/data/Collation.h"
#include "core/data/DbError.h"

#include <QDateTime>
#include <QFileInfo>
#include <QRegularExpression>
#include <QSqlDriver>
#include <QSqlField>
#include <QSqlError>
#include <QSqlQuery>
#include <QSqlRecord>
#include <sqlite3.h>

namespace {

QString sqliteError(sqlite3 *db)
{
    return QString::fromUtf8(sqlite3_errmsg(db));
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
        const QByteArray t = v.toDateTime().toString(QStringLiteral("yyyy-MM-dd hh:mm:ss")).toUtf8();
        sqlite3_bind_text(st, i, t.constData(), int(t.size()), SQLITE_TRANSIENT);
        return;
    }
    case QMetaType::QDate: {
        const QByteArray t = v.toDate().toString(QStringLiteral("yyyy-MM-dd")).toUtf8();
        sqlite3_bind_text(st, i, t.constData(), int(t.size()), SQLITE_TRANSIENT);
        return;
    }
    default: {
        const QByteArray t = v.toString().toUtf8();
        sqlite3_bind_text(st, i, t.constData(), int(t.size()), SQLITE_TRANSIENT);
        return;
    }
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
        throw DbError(QStringLiteral("database is locked"), sql);
    const QByteArray u = sql.toUtf8();
    if (sqlite3_prepare_v2(db, u.constData(), int(u.size()), &s.st, nullptr) != SQLITE_OK)
        throw DbError(sqliteError(db), sql);
    const int n = sqlite3_bind_parameter_count(s.st);
    if (n != params.size())
        throw DbError(QStringLiteral("Parameter count mismatch: %1 expected, %2 given").arg(n).arg(params.size()), sql);
    for (int k = 0; k < n; ++k)
        bindValue(s.st, k + 1, params.at(k));
}

bool isSchemaChange(const QString &sql)
{
    const QString head = sql.trimmed().left(6).toUpper();
    return head.startsWith(QLatin1String("ALTER")) || head.startsWith(QLatin1String("CREATE"))
        || head.startsWith(QLatin1String("DROP"));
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
    case 2: return QStringLiteral("numeric");
    case 3: return QStringLiteral("decimal");
    case 4: return QStringLiteral("int");
    case 5: return QStringLiteral("smallint");
    case 6: return QStringLiteral("float");
    case 7: return QStringLiteral("real");
    case 8: return QStringLiteral("float");
    case -5: return QStringLiteral("bigint");
    case -6: return QStringLiteral("tinyint");
    case -7: return QStringLiteral("bit");
    case 9: case 10: case 11: case 91: case 92: case 93: return QStringLiteral("datetime");
    case -2: case -3: case -4: return QStringLiteral("image");
    default: return QStringLiteral("varchar");
    }
}

} // namespace

Database &Database::instance()
{
    static Database db;
    return db;
}

bool Database::isEmbeddedSource(const QString &dataSource)
{
    const QString s = dataSource.trimmed();
    return s.startsWith(QLatin1String("sqlite:"), Qt::CaseInsensitive)
        || s.endsWith(QLatin1String(".db"), Qt::CaseInsensitive)
        || s.endsWith(QLatin1String(".sqlite"), Qt::CaseInsensitive);
}

QString Database::embeddedPath(const QString &dataSource)
{
    QString s = dataSource.trimmed();
    if (s.startsWith(QLatin1String("sqlite:"), Qt::CaseInsensitive))
        s = s.mid(7);
    return s;
}

QString Database::odbcConnectionString(const OdbcParams &p)
{
    // ODBC attribute values holding ';' or braces are wrapped in braces, '}' doubled
    auto val = [](const QString &v) {
        if (v.contains(u';') || v.contains(u'{') || v.contains(u'}') || v.contains(u'=') || v != v.trimmed())
            return QStringLiteral("{") + QString(v).replace(QLatin1String("}"), QLatin1String("}}")) + QStringLiteral("}");
        return v;
    };
    return QStringLiteral("DRIVER={%1};SERVER=%2;PORT=%3;DATABASE=%4;UID=%5;PWD=%6;TDS_Version=7.4;ClientCharset=UTF-8")
        .arg(p.driver, val(p.host))
        .arg(p.port)
        .arg(val(p.database), val(p.user), val(p.password));
}

void Database::openSqlite(const QString &path)
{
    close();
    QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), m_name);
    db.setDatabaseName(path);
    db.setConnectOptions(QStringLiteral("QSQLITE_BUSY_TIMEOUT=10000"));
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
    m_connText = QStringLiteral("sqlite:") + path;
    sqlite3_exec(m_sqlite, "PRAGMA journal_mode=WAL", nullptr, nullptr, nullptr);
}

void Database::openOdbc(const QString &connectionString)
{
    close();
    QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QODBC"), m_name);
    db.setDatabaseName(connectionString);
    if (!db.open()) {
        const QString err = db.lastError().text();
        db = QSqlDatabase();
        QSqlDatabase::removeDatabase(m_name);
        throw DbError(err);
    }
    m_dialect = Dialect(Dialect::SqlServer);
    m_connText = connectionString;
}

void Database::close()
{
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

int Database::exec(const QString &sql, const QVariantList &params)
{
    if (!isOpen())
        throw DbError(QStringLiteral("The connection is not open."), sql);
    if (isSchemaChange(sql))
        m_columns.clear();
    if (m_sqlite) {
        Stmt s;
        prepare(m_sqlite, sql, params, s);
        int rc;
        while ((rc = sqlite3_step(s.st)) == SQLITE_ROW) {
        }
        if (rc != SQLITE_DONE)
            throw DbError(sqliteError(m_sqlite), sql);
        return sqlite3_changes(m_sqlite);
    }
    QSqlQuery q = odbcQuery(handle(), sql, params);
    return q.numRowsAffected();
}

void Database::execEach(const QStringList &statements)
{
    for (const QString &sql : statements) {
        if (sql.trimmed().isEmpty())
            continue;
        try {
            exec(sql);
        } catch (const DbError &) {
            // each statement is run with its errors ignored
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

Recordset Database::query(const QString &sql, const QVariantList &params)
{
    if (!isOpen())
        throw DbError(QStringLiteral("The connection is not open."), sql);
    if (m_sqlite) {
        Stmt s;
        prepare(m_sqlite, sql, params, s);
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
        return r;
    }
    QSqlQuery q = odbcQuery(handle(), sql, params);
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
    return r;
}

Recordset Database::queryEditable(const QString &sql, const QString &table, const QString &key,
                                  const QVariantList &params)
{
    Recordset r = query(sql, params);
    r.setEditable(table, key);
    return r;
}

QVariant Database::scalar(const QString &sql, const QVariantList &params)
{
    Recordset r = query(sql, params);
    if (r.isEmpty() || r.fieldCount() == 0)
        return QVariant();
    return r.value(0);
}

void Database::begin()
{
    if (m_txDepth++ > 0)
        return;
    if (m_sqlite)
        exec(QStringLiteral("BEGIN IMMEDIATE"));
    else if (!handle().transaction())
        throw DbError(handle().lastError().text());
}

void Database::commit()
{
    if (m_txDepth == 0)
        return;
    if (--m_txDepth > 0)
        return;
    if (m_sqlite)
        exec(QStringLiteral("COMMIT"));
    else if (!handle().commit())
        throw DbError(handle().lastError().text());
}

void Database::rollback()
{
    if (m_txDepth == 0)
        return;
    m_txDepth = 0;
    if (m_sqlite)
        exec(QStringLiteral("ROLLBACK"));
    else if (!handle().rollback())
        throw DbError(handle().lastError().text());
}

bool Database::isPlainIdentifier(const QString &name)
{
    static const QRegularExpression re(QStringLiteral("^[A-Za-z_][A-Za-z0-9_]{0,127}$"));
    return re.match(name).hasMatch();
}

QStringList Database::tableColumns(const QString &table)
{
    const QString k = table.toLower();
    auto it = m_columns.constFind(k);
    if (it != m_columns.constEnd())
        return *it;
    QStringList cols;
    if (!isPlainIdentifier(table))
        return cols;
    if (m_sqlite) {
        Recordset r = query(QStringLiteral("PRAGMA table_info(%1)").arg(table));
        for (r.moveFirst(); !r.eof(); r.moveNext())
            cols << r.text(QStringLiteral("name"));
    } else {
        Recordset r = query(QStringLiteral("select name from syscolumns where id=object_id(?) order by colid"), {table});
        for (r.moveFirst(); !r.eof(); r.moveNext())
            cols << r.text(QStringLiteral("name"));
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

PreparedStatement::PreparedStatement(Database &db, const QString &sql) : m_sql(sql), m_db(db.sqliteHandle())
{
    if (!db.isOpen())
        throw DbError(QStringLiteral("The connection is not open."), sql);
    if (m_db) {
        const QByteArray u = sql.toUtf8();
        if (sqlite3_prepare_v2(m_db, u.constData(), int(u.size()), &m_st, nullptr) != SQLITE_OK)
            throw DbError(sqliteError(m_db), sql);
        return;
    }
    m_query = std::make_unique<QSqlQuery>(db.handle());
    m_query->setForwardOnly(true);
    if (!m_query->prepare(sql))
        throw DbError(m_query->lastError().text(), sql);
}

PreparedStatement::~PreparedStatement()
{
    if (m_st)
        sqlite3_finalize(m_st);
}

void PreparedStatement::run(const QVariantList &params)
{
    if (m_st) {
        sqlite3_reset(m_st);
        const int n = sqlite3_bind_parameter_count(m_st);
        if (n != params.size())
            throw DbError(QStringLiteral("Parameter count mismatch: %1 expected, %2 given").arg(n).arg(params.size()), m_sql);
        for (int k = 0; k < n; ++k)
            bindValue(m_st, k + 1, params.at(k));
        int rc;
        while ((rc = sqlite3_step(m_st)) == SQLITE_ROW) {
        }
        if (rc != SQLITE_DONE)
            throw DbError(sqliteError(m_db), m_sql);
    } else {
        for (int k = 0; k < params.size(); ++k)
            m_query->bindValue(k, params.at(k));
        if (!m_query->exec())
            throw DbError(m_query->lastError().text(), m_sql);
    }
    ++m_rows;
}
