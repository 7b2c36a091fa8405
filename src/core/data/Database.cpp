#include "core/data/Database.h"
#include "core/data/SafeFile.h"
#include "core/data/RecordsetStorage_p.h"

#include "core/data/Collation.h"
#include "core/data/DbError.h"
#include "core/data/DbWords.h"
#include "core/data/Money.h"
#include "core/data/MoneyRange.h"
#include "core/data/SqlArithmetic.h"
#include "core/data/BaseSchema.h"
#include "core/data/References.h"
#include "core/data/CodeKeys.h"
#include "core/data/SqlGuard.h"
#include "core/data/TextUtil.h"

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
#include <array>
#include <cmath>
#include <cstring>
#include <string>
#include <atomic>
#include <limits>
#include <optional>
#include <typeinfo>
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

// The base schema names each column check "Table.Column type": the refusal names the column, in the
// words the server's refusal of such a value gets.
QString sqliteError(sqlite3 *db)
{
    const QString text = QString::fromUtf8(sqlite3_errmsg(db));
    static const QRegularExpression check(u"^CHECK constraint failed: (\\w+)\\.(\\w+) (\\S+)$"_s);
    const auto m = check.match(text);
    if (!m.hasMatch())
        return text;
    const QString type = m.captured(3);
    const QString kind = SqlGuard::isNumberType(type) ? u"number"_s
        : SqlGuard::isDateTimeType(type)             ? u"datetime"_s
                                                      : u"text"_s;
    return DbWords::columnRefusal(m.captured(1), m.captured(2), kind);
}

// A failure of the database, thrown with its text: an amount past what money holds (the server's
// error 8115, and the embedded database's money arithmetic that says the same) as MoneyOverflow, whose
// text is the manager's and names the rows that hold such figures
[[noreturn]] void throwFailure(const QString &text, const QString &sql, const QString &codes = QString())
{
    // known by its number where the driver gives it, else by its words in either language
    static const QRegularExpression money(u"Arithmetic overflow error converting [^.]* to data type (small)?money|"
                                          "转换为数据类型\\s*(small)?money\\s*时出现算术溢出错误"_s,
                                          QRegularExpression::CaseInsensitiveOption);
    static const QRegularExpression moneyType(u"\\b(small)?money\\b"_s, QRegularExpression::CaseInsensitiveOption);
    const bool overflow = codes.split(u';').contains(u"8115"_s) && moneyType.match(text).hasMatch();
    if (overflow || money.match(text).hasMatch()) {
        // the embedded database's arithmetic knows the figure; the server's words never name it
        const std::optional<double> figure = SqlArithmetic::takeOverflowFigure();
        throw MoneyOverflow(figure ? MoneyRange::figureText(*figure) : QString(), sql);
    }
    throw DbError(text, sql, codes);
}

// The database's refusal of a row that leaves a column without the value it must hold: the embedded
// database's "NOT NULL constraint failed: T.C", the server's "Cannot insert the value NULL into column
// 'C', table 'D.dbo.T'" (in either language of its messages)
std::optional<ValueRequired> valueRequired(const QString &text, const QString &sql)
{
    static const QRegularExpression embedded(u"^NOT NULL constraint failed: (\\w+)\\.(\\w+)$"_s);
    static const QRegularExpression server(
        u"(?:Cannot insert the value NULL into column|不能将值 NULL 插入列) '([^']+)'[,，] *(?:table|表) '([^']+)'"_s,
        QRegularExpression::CaseInsensitiveOption);
    QString table, column;
    if (const auto m = embedded.match(text.trimmed()); m.hasMatch()) {
        table = m.captured(1);
        column = m.captured(2);
    } else if (const auto s = server.match(text); s.hasMatch()) {
        column = s.captured(1);
        table = s.captured(2).section(u'.', -1);
    } else {
        return std::nullopt;
    }
    // named as the schema spells them
    if (const BaseSchema::Table *t = BaseSchema::find(table)) {
        table = t->name;
        for (const BaseSchema::Column &c : t->columns)
            if (c.name.compare(column, Qt::CaseInsensitive) == 0)
                column = c.name;
    }
    return ValueRequired(table, column, sql);
}

// A row without a value its column must hold is told in the manager's words (ValueRequired); a delete
// or a change of a code that a reference the schema declares refuses, naming what holds the row
// (References); a second row of a code, naming its holder (CodeKeys); any other failure goes on as it is.
void throwIfHeld(Database &db, const DbError &e, const QString &sql, const QVariantList &params)
{
    if (typeid(e) != typeid(DbError))
        return;   // the program's own refusals, and a money overflow (whose text looks for its rows)
    if (std::optional<ValueRequired> required = valueRequired(e.said(), sql))
        throw *required;
    if (std::optional<ReferenceRefused> held = References::refusal(db, e.said(), e.codes(), sql, params))
        throw *held;
    if (std::optional<CodeTaken> taken = CodeKeys::refusal(db, e.said(), sql, params))
        throw *taken;
}

// runs a statement to its end; a failure is thrown with the database's text, the statement reset
void stepToEnd(sqlite3 *db, sqlite3_stmt *st, const QString &sql)
{
    int rc;
    while ((rc = sqlite3_step(st)) == SQLITE_ROW) {
    }
    if (rc != SQLITE_DONE) {
        const QString text = sqliteError(db);
        sqlite3_reset(st);
        throwFailure(text, sql);
    }
}

// One value as it is bound: a number, or a text or blob kept in the row's byte buffer.
struct Cell {
    int type = SQLITE_NULL;
    qint64 i = 0;      // the number, or where the bytes start
    double d = 0;
    int len = 0;       // the bytes' length
};

// Values converted once into cells, their texts side by side in one buffer (no allocation a value).
struct Cells {
    std::vector<Cell> cells;
    std::string bytes;

    void clear()
    {
        cells.clear();
        bytes.clear();
    }
    void null() { cells.push_back({}); }
    void integer(qint64 v) { cells.push_back({SQLITE_INTEGER, v, 0, 0}); }
    void real(double v) { cells.push_back({SQLITE_FLOAT, 0, v, 0}); }
    void run(int type, const char *p, qsizetype n)
    {
        cells.push_back({type, qint64(bytes.size()), 0, int(n)});
        if (n > 0)
            bytes.append(p, size_t(n));
    }
    void text(QStringView t)
    {
        static thread_local QStringEncoder encoder(QStringEncoder::Utf8, QStringConverter::Flag::Stateless);
        const size_t at = bytes.size();
        bytes.resize(at + size_t(encoder.requiredSpace(t.size())));
        char *end = encoder.appendToBuffer(bytes.data() + at, t);
        bytes.resize(size_t(end - bytes.data()));
        cells.push_back({SQLITE_TEXT, qint64(at), 0, int(bytes.size() - at)});
    }
    void value(const QVariant &v)
    {
        if (v.isNull()) {
            null();
            return;
        }
        switch (v.typeId()) {
        case QMetaType::Bool:
            integer(v.toBool() ? 1 : 0);
            return;
        case QMetaType::Int:
        case QMetaType::LongLong:
        case QMetaType::UInt:
        case QMetaType::ULongLong:
        case QMetaType::Short:
        case QMetaType::UShort:
            integer(v.toLongLong());
            return;
        case QMetaType::Double:
        case QMetaType::Float:
            real(v.toDouble());
            return;
        case QMetaType::QByteArray: {
            const QByteArray b = v.toByteArray();
            run(SQLITE_BLOB, b.constData(), b.size());
            return;
        }
        case QMetaType::QDateTime:
            text(v.toDateTime().toString(u"yyyy-MM-dd hh:mm:ss"_s));
            return;
        case QMetaType::QTime:
            // a time of day is stored as SQL Server reads a time-only text: on 1900-01-01
            text(QString(u"1900-01-01 "_s + v.toTime().toString(u"hh:mm:ss"_s)));
            return;
        case QMetaType::QDate:
            text(v.toDate().toString(u"yyyy-MM-dd"_s));
            return;
        case QMetaType::QString:
            text(*static_cast<const QString *>(v.constData()));
            return;
        default:
            text(v.toString());
            return;
        }
    }
    void value(const SqlValue &v)
    {
        switch (v.kind()) {
        case SqlValue::Null: null(); return;
        case SqlValue::Integer: integer(v.integer()); return;
        case SqlValue::Real: real(v.real()); return;
        case SqlValue::Utf8: run(SQLITE_TEXT, v.utf8().data(), v.utf8().size()); return;
        case SqlValue::Text: text(v.text()); return;
        case SqlValue::Variant: value(v.variant()); return;
        }
    }
    // binds the cells from `first` as parameters 1, 2, …; the texts are copied unless the buffer
    // stays as it is until the step (`copy` SQLITE_STATIC)
    // the values as they were given, each a number, a text or a byte array
    QVariantList variants() const
    {
        QVariantList out;
        out.reserve(qsizetype(cells.size()));
        for (const Cell &c : cells) {
            switch (c.type) {
            case SQLITE_INTEGER: out << QVariant(qlonglong(c.i)); break;
            case SQLITE_FLOAT: out << QVariant(c.d); break;
            case SQLITE_TEXT: out << QVariant(QString::fromUtf8(bytes.data() + c.i, c.len)); break;
            case SQLITE_BLOB: out << QVariant(QByteArray(bytes.data() + c.i, c.len)); break;
            default: out << QVariant(); break;
            }
        }
        return out;
    }
    void bind(sqlite3_stmt *st, size_t first, int count, sqlite3_destructor_type copy = SQLITE_TRANSIENT) const
    {
        for (int k = 0; k < count; ++k) {
            const Cell &c = cells[first + size_t(k)];
            switch (c.type) {
            case SQLITE_INTEGER: sqlite3_bind_int64(st, k + 1, c.i); break;
            case SQLITE_FLOAT: sqlite3_bind_double(st, k + 1, c.d); break;
            case SQLITE_TEXT: sqlite3_bind_text(st, k + 1, bytes.data() + c.i, c.len, copy); break;
            case SQLITE_BLOB: sqlite3_bind_blob(st, k + 1, bytes.data() + c.i, c.len, copy); break;
            default: sqlite3_bind_null(st, k + 1); break;
            }
        }
    }
};

// the first word of a statement: only statements that do their work when run are kept prepared (a
// pragma or a schema change does part of it as it is prepared)
bool keepsPrepared(const QString &sql)
{
    qsizetype i = 0;
    while (i < sql.size() && sql.at(i).isSpace())
        ++i;
    qsizetype j = i;
    while (j < sql.size() && sql.at(j).isLetter())
        ++j;
    const QStringView word = QStringView(sql).mid(i, j - i);
    for (const char *k : {"select", "insert", "update", "delete", "with", "begin", "commit", "rollback"})
        if (word.compare(QLatin1StringView(k), Qt::CaseInsensitive) == 0)
            return true;
    return false;
}

sqlite3_stmt *prepared(sqlite3 *db, const QString &sql);

// the version of the file's schema, which every station's schema change moves
int schemaVersion(sqlite3 *db)
{
    sqlite3_stmt *st = nullptr;
    int v = -1;
    if (sqlite3_prepare_v2(db, "PRAGMA schema_version", -1, &st, nullptr) == SQLITE_OK && sqlite3_step(st) == SQLITE_ROW)
        v = sqlite3_column_int(st, 0);
    sqlite3_finalize(st);
    return v;
}

} // namespace

// The statements of a connection, prepared once and kept by their text. One that is lent out (a
// query still running, a prepared statement alive) is not lent again: a second run of its text
// meanwhile gets a statement of its own, finalized when given back.
struct StatementCache {
    struct Entry {
        sqlite3_stmt *st = nullptr;
        bool lent = false;
        quint64 used = 0;
    };
    static constexpr qsizetype Capacity = 256;
    sqlite3 *db = nullptr;
    QHash<QString, Entry> entries;
    quint64 tick = 0;

    explicit StatementCache(sqlite3 *connection) : db(connection) {}
    ~StatementCache() { clear(); }
    sqlite3_stmt *take(const QString &sql)
    {
        if (Database::isWaitingForLock())   // a timer that fires while a statement waits for the lock
            throw DbError(u"database is locked"_s, sql);
        const auto it = entries.find(sql);
        if (it != entries.end() && !it->lent) {
            it->lent = true;
            it->used = ++tick;
            return it->st;
        }
        sqlite3_stmt *st = prepared(db, sql);
        if (it == entries.end() && keepsPrepared(sql)) {
            if (entries.size() >= Capacity)
                dropLeastUsed();
            entries.insert(sql, {st, true, ++tick});
        }
        return st;
    }
    void give(const QString &sql, sqlite3_stmt *st)
    {
        const auto it = entries.find(sql);
        if (it != entries.end() && it->st == st) {
            sqlite3_reset(st);
            sqlite3_clear_bindings(st);
            it->lent = false;
            return;
        }
        sqlite3_finalize(st);
    }
    void dropLeastUsed()
    {
        auto oldest = entries.end();
        for (auto it = entries.begin(); it != entries.end(); ++it)
            if (!it->lent && (oldest == entries.end() || it->used < oldest->used))
                oldest = it;
        if (oldest != entries.end()) {
            sqlite3_finalize(oldest->st);
            entries.erase(oldest);
        }
    }
    // statements lent out are finalized as they come back
    void clear()
    {
        for (const Entry &e : std::as_const(entries))
            if (!e.lent)
                sqlite3_finalize(e.st);
        entries.clear();
    }
};

// A statement of the cache for one run, given back (reset) when it goes out of scope.
class StatementLease {
public:
    StatementLease(const std::shared_ptr<StatementCache> &cache, const QString &sql)
        : m_cache(cache), m_sql(sql), st(cache->take(sql))
    {
    }
    ~StatementLease() { m_cache->give(m_sql, st); }
    StatementLease(const StatementLease &) = delete;
    StatementLease &operator=(const StatementLease &) = delete;

private:
    const std::shared_ptr<StatementCache> m_cache;   // a connection closed meanwhile keeps it until then
    const QString &m_sql;

public:
    sqlite3_stmt *const st;
};

// How the rows of one insert are checked by the program as it writes them: the check the embedded
// schema makes on each column the insert names, when the table holds no other check.
struct WriterChecks {
    enum Kind : unsigned char { Free, Number, DateTime, CodePageWidth, CharacterWidth };
    struct Column {
        Kind kind = Free;
        int width = 0;
    };
    std::vector<Column> columns;   // by parameter
    int schemaVersion = -1;        // of the schema the checks were read from
    mutable bool stale = false;    // the schema changed since

    // whether the value passes its column's check for certain (false: the schema's check decides)
    bool fits(const Column &c, const Cell &v, const char *bytes) const
    {
        if (c.kind == Free || v.type == SQLITE_NULL)
            return true;
        if (c.kind == Number)
            return v.type == SQLITE_INTEGER || v.type == SQLITE_FLOAT;
        if (v.type != SQLITE_TEXT)
            return false;
        const auto *t = reinterpret_cast<const unsigned char *>(bytes + v.i);
        const int n = v.len;
        if (c.kind == DateTime)
            return TextUtil::isDateTimeText(reinterpret_cast<const char *>(t), n);
        if (std::memchr(t, 0, size_t(n)))   // SQLite measures such a text only up to its zero
            return false;
        if (c.kind == CharacterWidth) {   // length() as SQLite counts characters
            int chars = 0;
            for (int k = 0; k < n; ++chars)
                if (t[k++] >= 0xc0)
                    while (k < n && (t[k] & 0xc0) == 0x80)
                        ++k;
            return chars <= c.width;
        }
        bool ascii = true;
        for (int k = 0; k < n && ascii; ++k)
            ascii = t[k] < 0x80;
        if (ascii)
            return n <= c.width;
        const int len = TextUtil::codePageLength(bytes + v.i, n);
        return len >= 0 && len <= c.width;
    }
};

// the rows of one batched insert not yet written
struct RowBatch {
    static constexpr int Statements = 64;     // statements of many rows a write, where the program checks
    static constexpr int LeastUnchecked = 4;  // statements of rows worth writing past the schema's checks
    QString sql;                     // the one-row statement, as messages name it
    QString manySql;
    std::shared_ptr<StatementCache> cache;
    sqlite3 *db = nullptr;
    sqlite3_stmt *one = nullptr;
    sqlite3_stmt *many = nullptr;    // rowsPer rows a statement
    sqlite3_stmt *oneUnchecked = nullptr;    // the same, prepared without the schema's checks
    sqlite3_stmt *manyUnchecked = nullptr;
    std::shared_ptr<const WriterChecks> checks;
    int perRow = 0;
    int rowsPer = 1;
    int keep = 1;                    // rows kept before they are written
    Cells values;
    int rows = 0;
    bool fit = true;                 // every kept row passes the checks in the writer
    std::pair<int, int> stepping;    // the first row and the row count of the statement being run
    ~RowBatch()
    {
        if (one)
            cache->give(sql, one);
        if (many)
            cache->give(manySql, many);
        sqlite3_finalize(oneUnchecked);
        sqlite3_finalize(manyUnchecked);
    }
    void clear()
    {
        values.clear();
        rows = 0;
        fit = true;
    }
    // a row's values added (count checked by the caller)
    template <typename Values>
    void add(const Values &row)
    {
        const size_t first = values.cells.size();
        for (const auto &v : row)
            values.value(v);
        ++rows;
        if (checks && fit)
            for (int c = 0; c < perRow && fit; ++c)
                fit = checks->fits(checks->columns[size_t(c)], values.cells[first + size_t(c)], values.bytes.data());
    }
    void step(sqlite3_stmt *st)
    {
        stepToEnd(db, st, sql);
        sqlite3_reset(st);
    }
    void writeWith(sqlite3_stmt *several, sqlite3_stmt *single)
    {
        int r = 0;
        for (; several && r + rowsPer <= rows; r += rowsPer) {
            stepping = {r, rowsPer};
            values.bind(several, size_t(r) * size_t(perRow), rowsPer * perRow, SQLITE_STATIC);
            step(several);
        }
        for (; r < rows; ++r) {
            stepping = {r, 1};
            values.bind(single, size_t(r) * size_t(perRow), perRow, SQLITE_STATIC);
            step(single);
        }
    }
    // the values of the rows of the statement being run (the rows before it are written)
    QVariantList steppedValues() const
    {
        const QVariantList all = values.variants();
        return all.mid(qsizetype(stepping.first) * perRow, qsizetype(stepping.second) * perRow);
    }
    // Rows the writer has shown to fit go past the schema's checks: statements prepared while the
    // connection ignores them, and run only then (switching it expires every statement, so that each
    // is prepared again, with or without the checks, at its next run).
    void write()
    {
        if (!checks || checks->stale || !fit || rows < LeastUnchecked * rowsPer) {
            writeWith(many, one);
            return;
        }
        // past the checks only under the schema they were read from: its version is read under the
        // write lock the rows go in with (another station may have changed the table since)
        const bool own = sqlite3_get_autocommit(db) != 0;
        if (own && sqlite3_exec(db, "BEGIN IMMEDIATE", nullptr, nullptr, nullptr) != SQLITE_OK)
            throwFailure(sqliteError(db), sql);
        try {
            if (schemaVersion(db) != checks->schemaVersion)
                checks->stale = true;
            if (checks->stale || !ignoringChecks(true)) {
                writeWith(many, one);
            } else {
                struct Restore {
                    RowBatch *b;
                    ~Restore() { b->ignoringChecks(false); }
                } restore{this};
                if (!oneUnchecked)
                    oneUnchecked = prepared(db, sql);
                if (!manyUnchecked && many)
                    manyUnchecked = prepared(db, manySql);
                writeWith(manyUnchecked, oneUnchecked);
            }
            if (own && sqlite3_exec(db, "COMMIT", nullptr, nullptr, nullptr) != SQLITE_OK)
                throwFailure(sqliteError(db), sql);
        } catch (...) {
            if (own)
                sqlite3_exec(db, "ROLLBACK", nullptr, nullptr, nullptr);
            throw;
        }
    }
    // switches the connection's checks; false when they were off already (left as they are)
    bool ignoringChecks(bool on)
    {
        if (on) {
            sqlite3_stmt *st = nullptr;
            if (sqlite3_prepare_v2(db, "PRAGMA ignore_check_constraints", -1, &st, nullptr) != SQLITE_OK)
                return false;
            const bool already = sqlite3_step(st) == SQLITE_ROW && sqlite3_column_int(st, 0) != 0;
            sqlite3_finalize(st);
            if (already)
                return false;
        }
        return sqlite3_exec(db, on ? "PRAGMA ignore_check_constraints=ON" : "PRAGMA ignore_check_constraints=OFF",
                            nullptr, nullptr, nullptr)
            == SQLITE_OK;
    }
};

namespace {

void bindAll(sqlite3_stmt *st, const QString &sql, const QVariantList &params)
{
    const int n = sqlite3_bind_parameter_count(st);
    if (n != params.size())
        throw DbError(u"Parameter count mismatch: %1 expected, %2 given"_s.arg(n).arg(params.size()), sql);
    static thread_local Cells values;   // copied as bound: another connection may bind while this one waits
    values.clear();
    for (const QVariant &v : params)
        values.value(v);
    values.bind(st, 0, n);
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
        throwFailure(q.lastError().text(), sql, q.lastError().nativeErrorCode());
    for (const QVariant &v : params)
        q.addBindValue(v);
    if (!q.exec())
        throwFailure(q.lastError().text(), sql, q.lastError().nativeErrorCode());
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

namespace {
Database::StatementWatch &statementWatch()
{
    static Database::StatementWatch w;
    return w;
}
}

void Database::setStatementWatch(StatementWatch watch)
{
    statementWatch() = std::move(watch);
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

namespace {
// the latest distinct statements of this thread, kept as sent (the texts are shared, not copied): a
// statement run row by row takes one place
struct Latest {
    std::array<QString, 32> sql;
    size_t next = 0;
    QString newest;   // the one sent last
    void add(const QString &text)
    {
        newest = text;
        // a statement run again holds the same text, shared: found at once
        const QString &last = sql[(next + sql.size() - 1) % sql.size()];
        if (last.constData() == text.constData() && last.size() == text.size())
            return;
        for (const QString &s : sql)
            if (s.size() == text.size() && s == text)
                return;
        sql[next] = text;
        next = (next + 1) % sql.size();
    }
};
thread_local Latest t_latest;
}

QStringList Database::latestStatements()
{
    QStringList out;
    for (size_t i = 0; i < t_latest.sql.size(); ++i)
        if (const QString &s = t_latest.sql[(t_latest.next + i) % t_latest.sql.size()]; !s.isEmpty())
            out << s;
    return out;
}

QString Database::lastStatement()
{
    return t_latest.newest;
}

void Database::guard(const QString &sql, const QVariantList &params, const Where &at)
{
    t_latest.add(sql);
    if (t_unchecked == 0)
        SqlGuard::record(sql, params);
    if (t_unchecked == 0 && statementWatch())
        statementWatch()(sql, params);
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
// goes as a datetime (its reading would depend on the login's DATEFORMAT), and so does a date bound
// as a date; a time of day as a datetime on 1900-01-01. Fractions of a second go with the value:
// the server keeps them as its datetime does.
QVariantList Database::bindable(const QString &sql, const QVariantList &params) const
{
    QVariantList out = params;
    const SqlGuard::Shape *sh = nullptr;
    for (int i = 0; i < out.size(); ++i) {
        QVariant &v = out[i];
        if (v.typeId() == QMetaType::QTime) {
            v = QDateTime(QDate(1900, 1, 1), v.toTime());
        } else if (v.typeId() == QMetaType::QDate) {
            v = QDateTime(v.toDate(), QTime(0, 0));
        } else if (v.typeId() == QMetaType::QString && !m_sqlite && SqlGuard::isDateTimeText(v.toString())) {
            if (!sh)
                sh = &SqlGuard::shape(sql);
            const SqlGuard::Param p = sh->params.value(i);
            if (p.column && SqlGuard::isDateTimeType(p.column->type))
                v = SqlGuard::dateTimeOf(v.toString());
        }
    }
    return out;
}

QVariantList Database::sent(const QString &sql, const QVariantList &params, const Where &at)
{
    followWal();
    SqlGuard::refuseUnfitTexts(sql, params);
    SqlGuard::refuseUnfitNumbers(sql, params);
    guard(sql, params, at);
    return m_sqlite ? params : bindable(sql, params);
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

void Database::configureEmbedded()
{
    // Each connection of the process is used by one thread (a second station opens its own): no
    // mutex per connection, and no allocation statistics, which take a process-wide mutex on every
    // allocation. Set before SQLite's first use; later calls change nothing.
    [[maybe_unused]] static const bool configured = [] {
        sqlite3_config(SQLITE_CONFIG_MULTITHREAD);
        sqlite3_config(SQLITE_CONFIG_MEMSTATUS, 0);
        return true;
    }();
}

void Database::openSqlite(const QString &path)
{
    close();
    configureEmbedded();
    QSqlDatabase db = QSqlDatabase::addDatabase(u"QSQLITE"_s, m_name);
    db.setDatabaseName(path);
    db.setConnectOptions(u"QSQLITE_BUSY_TIMEOUT=10000"_s);
    if (!db.open()) {
        const QString err = db.lastError().text();
        db = QSqlDatabase();
        QSqlDatabase::removeDatabase(m_name);
        throw DbError(err);   // SQLite's numbers are no server's: its words tell
    }
    m_held = std::make_unique<SafeFile::Held>(path);
    const QVariant h = db.driver()->handle();
    m_sqlite = *static_cast<sqlite3 *const *>(h.data());
    m_cache = std::make_shared<StatementCache>(m_sqlite);
    installBusyHandler(m_sqlite);
    m_olderOrder = !Collation::registerOn(m_sqlite);   // reads the file's order: waits as any statement does
    m_dialect = Dialect(Dialect::Sqlite);
    m_connText = u"sqlite:"_s + path;
    useWal();
    // a month's reports read a few hundred MB: pages mapped and cached rather than read a call each,
    // sorts of a report's rows kept in memory rather than in temporary files. The newest rows lie at
    // the file's end: the map reaches as far as SQLite maps (2 GB), not only the first months
    sqlite3_exec(m_sqlite, "PRAGMA mmap_size=2147418112", nullptr, nullptr, nullptr);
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
    openServer(db, connectionString);
}

void Database::openServerDriver(QSqlDriver *driver)
{
    close();
    openServer(QSqlDatabase::addDatabase(driver, m_name), driver->objectName());
}

void Database::openServer(QSqlDatabase db, const QString &connText)
{
    if (!db.open()) {
        const QString err = db.lastError().text();
        const QString codes = db.lastError().nativeErrorCode();
        db = QSqlDatabase();
        QSqlDatabase::removeDatabase(m_name);
        throw DbError(err, QString(), codes);
    }
    m_dialect = Dialect(Dialect::SqlServer);
    m_connText = connText;
    if (SqlGuard::wanted())
        setGuard(true);
}

void Database::close()
{
    if (m_batch)
        m_batch->clear();
    m_batch.reset();
    if (m_cache)
        m_cache->clear();   // before the connection closes: it does not close with statements alive
    m_cache.reset();
    m_writerChecks.clear();
    m_columns.clear();
    if (m_txDepth > 0)
        undoWrites();   // the open transaction ends with the connection
    m_txDepth = 0;
    m_readDepth = 0;
    m_readOpen = false;
    m_olderOrder = false;
    m_walPending = false;
    m_sqlite = nullptr;
    m_connText.clear();
    if (QSqlDatabase::contains(m_name)) {
        {
            QSqlDatabase db = QSqlDatabase::database(m_name, false);
            db.close();
        }
        QSqlDatabase::removeDatabase(m_name);
    }
    m_held.reset();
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
    const QVariantList values = sent(sql, params, at);
    flushRows();
    if (isSchemaChange(sql))
        schemaChanged();
    try {
        if (m_sqlite) {
            const StatementLease s(m_cache, sql);
            bindAll(s.st, sql, values);
            const auto run = [&] { stepToEnd(m_sqlite, s.st, sql); };
            if (m_olderOrder && writesInOlderOrder(s.st, sql))
                writeInFileOrder(run);
            else
                run();
            return sqlite3_changes(m_sqlite);
        }
        QSqlQuery q = odbcQuery(handle(), sql, values);
        return q.numRowsAffected();
    } catch (const DbError &e) {
        throwIfHeld(*this, e, sql, params);
        throw;
    }
}

namespace {
// one number read from the embedded database's own tables, without the statement log or its check;
// `name` bound where given; nothing where the read fails
std::optional<qint64> embeddedNumber(sqlite3 *db, const QByteArray &sql, const QByteArray &name = {})
{
    sqlite3_stmt *st = nullptr;
    std::optional<qint64> out;
    if (sqlite3_prepare_v2(db, sql.constData(), int(sql.size()), &st, nullptr) == SQLITE_OK
        && (name.isNull() || sqlite3_bind_text(st, 1, name.constData(), int(name.size()), SQLITE_TRANSIENT) == SQLITE_OK)) {
        const int rc = sqlite3_step(st);
        if (rc == SQLITE_ROW)
            out = sqlite3_column_type(st, 0) == SQLITE_NULL ? 0 : sqlite3_column_int64(st, 0);
        else if (rc == SQLITE_DONE)
            out = 0;
    }
    sqlite3_finalize(st);
    return out;
}

}

bool Database::storesAsWritten(const QString &table)
{
    if (!m_sqlite || !isOpen() || !isPlainIdentifier(table))
        return false;
    const std::optional<qint64> triggers =
        embeddedNumber(m_sqlite, "select count(*) from sqlite_master where type='trigger' and tbl_name=? collate nocase",
                       table.toUtf8());
    return triggers && *triggers == 0;
}

qint64 Database::nextRowKey(const QString &table)
{
    if (!m_sqlite || !isOpen() || !isPlainIdentifier(table))
        return 0;
    flushRows();
    const QByteArray t = table.toUtf8();
    const auto number = [&](const QByteArray &sql, bool named) { return embeddedNumber(m_sqlite, sql, named ? t : QByteArray()); };
    const std::optional<qint64> most = number("select max(rowid) from \"" + t + "\"", false);
    const std::optional<qint64> sequences =
        number("select count(*) from sqlite_master where type='table' and name='sqlite_sequence'", false);
    if (!most || !sequences)
        return 0;
    qint64 key = *most;
    if (*sequences > 0) {
        const std::optional<qint64> given = number("select seq from sqlite_sequence where name=?", true);
        if (!given)
            return 0;
        key = std::max(key, *given);
    }
    return key < std::numeric_limits<qint64>::max() && key >= 0 ? key + 1 : 0;
}

qint64 Database::insertIdentity(const QString &insertSql, const QVariantList &params, Where at)
{
    if (m_sqlite) {
        exec(insertSql, params, at);
        return sqlite3_last_insert_rowid(m_sqlite);
    }
    const QVariantList values = sent(insertSql, params, at);
    const QString batch = m_dialect.withIdentity(insertSql);
    QSqlQuery q;
    try {
        q = odbcQuery(handle(), batch, values);
    } catch (const DbError &e) {
        throwIfHeld(*this, e, insertSql, params);
        throw;
    }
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
    flushRows();
    schemaChanged();
    char *err = nullptr;
    if (sqlite3_exec(m_sqlite, sql.toUtf8().constData(), nullptr, nullptr, &err) != SQLITE_OK) {
        const QString text = QString::fromUtf8(err ? err : "error");
        sqlite3_free(err);
        throwFailure(text, sql);
    }
}

Recordset Database::queryLookingUp(const QString &sql, const QVariantList &params, const QList<LookupField> &fields,
                                   const QString &joinSql, const QVariantList &joinParams, Where at)
{
    Recordset rows = query(sql, params, at);
    for (const LookupField &f : fields)
        if (!rows.addLookupField(f.name, f.keyField, query(f.tableSql, {}, at), joinSql, f.column, f.unmatched))
            return query(joinSql, joinParams, at);
    return rows;
}

Recordset Database::query(const QString &sql, const QVariantList &params, Where at)
{
    if (!isOpen())
        throw DbError(u"The connection is not open."_s, sql);
    const QVariantList values = sent(sql, params, at);
    flushRows();
    if (m_sqlite) {
        followTextOrderToRead();
        const StatementLease s(m_cache, sql);
        bindAll(s.st, sql, values);
        // the columns are named after the first step: SQLite prepares the statement again inside it
        // when another connection changed the schema meanwhile
        int rc = sqlite3_step(s.st);
        const int n = sqlite3_column_count(s.st);
        QStringList names;
        QStringList types;
        for (int c = 0; c < n; ++c) {
            names << QString::fromUtf8(sqlite3_column_name(s.st, c));
            const char *t = sqlite3_column_decltype(s.st, c);
            types << (t ? QString::fromUtf8(t) : QString());
        }
        std::vector<ColumnData> cols(static_cast<size_t>(n));
        for (; rc == SQLITE_ROW; rc = sqlite3_step(s.st)) {
            for (int c = 0; c < n; ++c) {
                ColumnData &cd = cols[size_t(c)];
                // the cell as SQLite holds it, read once (the connection is this thread's alone)
                sqlite3_value *v = sqlite3_column_value(s.st, c);
                switch (sqlite3_value_type(v)) {
                case SQLITE_INTEGER:
                    cd.appendInt(sqlite3_value_int64(v));
                    break;
                case SQLITE_FLOAT:
                    cd.appendReal(sqlite3_value_double(v));
                    break;
                case SQLITE_TEXT: {
                    const char *t = reinterpret_cast<const char *>(sqlite3_value_text(v));
                    cd.appendUtf8(t, sqlite3_value_bytes(v));
                    break;
                }
                case SQLITE_BLOB: {
                    const void *b = sqlite3_value_blob(v);
                    cd.append(QByteArray(static_cast<const char *>(b), sqlite3_value_bytes(v)));
                    break;
                }
                default:
                    cd.appendNull();
                }
            }
        }
        if (rc != SQLITE_DONE)
            throwFailure(sqliteError(m_sqlite), sql);
        Recordset r = Recordset::fromColumns(names, std::move(cols), sql, params);
        r.setFieldTypes(types);
        r.setSource(this);
        return r;
    }
    QSqlQuery q = odbcQuery(handle(), sql, values);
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

void Database::readRows(const QString &sql, const QVariantList &params, const std::function<void(const RowView &)> &row,
                        Where at)
{
    if (!isOpen())
        throw DbError(u"The connection is not open."_s, sql);
    const QVariantList values = sent(sql, params, at);
    flushRows();
    RowView view;
    if (m_sqlite) {
        const StatementLease s(m_cache, sql);
        bindAll(s.st, sql, values);
        view.m_st = s.st;
        view.m_cells.assign(size_t(sqlite3_column_count(s.st)), nullptr);
        int rc;
        while ((rc = sqlite3_step(s.st)) == SQLITE_ROW) {
            std::fill(view.m_cells.begin(), view.m_cells.end(), nullptr);
            row(view);
        }
        if (rc != SQLITE_DONE)
            throwFailure(sqliteError(m_sqlite), sql);
        return;
    }
    QSqlQuery q = odbcQuery(handle(), sql, values);
    view.m_query = &q;
    view.m_texts.resize(size_t(q.record().count()));
    while (q.next())
        row(view);
}

// a cell as SQLite holds it, taken once a row (the connection is this thread's alone)
sqlite3_value *RowView::cell(int c) const
{
    sqlite3_value *&v = m_cells[size_t(c)];
    if (!v)
        v = sqlite3_column_value(m_st, c);
    return v;
}

SqlValue::Kind RowView::kind(int c) const
{
    if (m_st) {
        switch (sqlite3_value_type(cell(c))) {
        case SQLITE_NULL: return SqlValue::Null;
        case SQLITE_INTEGER: return SqlValue::Integer;
        case SQLITE_FLOAT: return SqlValue::Real;
        case SQLITE_TEXT: return SqlValue::Utf8;
        default: return SqlValue::Variant;
        }
    }
    const QVariant v = m_query->value(c);
    if (v.isNull())
        return SqlValue::Null;
    switch (v.typeId()) {
    case QMetaType::Int:
    case QMetaType::LongLong:
    case QMetaType::Short:
        return SqlValue::Integer;
    case QMetaType::Double:
        return SqlValue::Real;
    case QMetaType::QString:
        return SqlValue::Utf8;
    default:
        return SqlValue::Variant;
    }
}

qint64 RowView::integer(int c) const
{
    return m_st ? sqlite3_value_int64(cell(c)) : m_query->value(c).toLongLong();
}

double RowView::real(int c) const
{
    return m_st ? sqlite3_value_double(cell(c)) : m_query->value(c).toDouble();
}

QByteArrayView RowView::utf8(int c) const
{
    if (m_st) {
        sqlite3_value *v = cell(c);
        const char *t = reinterpret_cast<const char *>(sqlite3_value_text(v));
        return QByteArrayView(t, sqlite3_value_bytes(v));
    }
    return m_texts[size_t(c)] = m_query->value(c).toString().toUtf8();
}

QVariant RowView::value(int c) const
{
    if (!m_st)
        return m_query->value(c);
    // one cell read as query() reads it
    ColumnData one;
    sqlite3_value *v = cell(c);
    switch (sqlite3_value_type(v)) {
    case SQLITE_INTEGER: one.appendInt(sqlite3_value_int64(v)); break;
    case SQLITE_FLOAT: one.appendReal(sqlite3_value_double(v)); break;
    case SQLITE_TEXT: {
        const QByteArrayView t = utf8(c);
        one.appendUtf8(t.data(), int(t.size()));
        break;
    }
    case SQLITE_BLOB: {
        const void *b = sqlite3_value_blob(v);
        one.append(QByteArray(static_cast<const char *>(b), sqlite3_value_bytes(v)));
        break;
    }
    default: one.appendNull();
    }
    return one.get(0);
}

// a real as a recordset keeps it: to the ten-thousandth
static double asRead(double v)
{
    return Money::toTenThousandth(v);
}

double RowView::number(int c) const
{
    switch (kind(c)) {
    case SqlValue::Null: return 0;
    case SqlValue::Integer: return double(integer(c));
    case SqlValue::Real: return asRead(real(c));
    default: return value(c).toDouble();
    }
}

Money RowView::money(int c) const
{
    switch (kind(c)) {
    case SqlValue::Null: return Money();
    case SqlValue::Integer: return Money::fromUnits(integer(c) * Money::unitsPerYuan);
    case SqlValue::Real: return Money::fromDouble(asRead(real(c)));
    default: return Money::fromVariant(value(c));
    }
}

int RowView::column(QStringView name) const
{
    const int n = m_st ? sqlite3_column_count(m_st) : m_query->record().count();
    for (int c = 0; c < n; ++c) {
        const QString own = m_st ? QString::fromUtf8(sqlite3_column_name(m_st, c)) : m_query->record().fieldName(c);
        if (name.compare(own, Qt::CaseInsensitive) == 0)
            return c;
    }
    return -1;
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

void Database::beginRead()
{
    if (m_readDepth++ > 0 || m_txDepth > 0 || !m_sqlite || !isOpen())
        return;
    EmbeddedOnly own;
    exec(u"BEGIN"_s);
    m_readOpen = true;
}

void Database::endRead()
{
    if (m_readDepth == 0 || --m_readDepth > 0 || !m_readOpen)
        return;
    m_readOpen = false;
    try {
        EmbeddedOnly own;
        exec(u"COMMIT"_s);
    } catch (const DbError &) {
        // nothing was written: a read transaction that cannot end has ended with its connection
    }
}

void Database::begin()
{
    if (m_txDepth++ > 0)
        return;
    EmbeddedOnly own;
    try {
        if (m_readOpen) {
            // a write inside reads that belong together: the reads end, the write takes its lock as always
            m_readOpen = false;
            exec(u"COMMIT"_s);
        }
        if (m_sqlite)
            exec(u"BEGIN IMMEDIATE"_s);
        else if (!handle().transaction())
            throw DbError(handle().lastError().text(), QString(), handle().lastError().nativeErrorCode());
    } catch (const DbError &) {
        m_txDepth = 0;   // not begun (the write lock not had): no transaction to commit or roll back
        throw;
    }
}

void Database::commit()
{
    if (m_txDepth == 0)
        return;
    flushRows();   // a refusal of a kept row leaves the transaction open for its rollback
    if (--m_txDepth > 0)
        return;
    EmbeddedOnly own;
    try {
        if (m_sqlite)
            exec(u"COMMIT"_s);
        else if (!handle().commit())
            throw DbError(handle().lastError().text(), QString(), handle().lastError().nativeErrorCode());
    } catch (const DbError &) {
        // not committed: the transaction stays open for its rollback, which puts the recordsets back
        m_txDepth = 1;
        throw;
    }
    m_undo.clear();
}

void Database::afterWrite(std::function<void()> undo)
{
    if (m_txDepth > 0)
        m_undo.push_back(std::move(undo));
}

void Database::inTransaction(const std::function<void()> &work)
{
    Transaction t(*this);
    work();
    t.commit();
}

void Database::undoWrites()
{
    std::vector<std::function<void()>> undo;
    undo.swap(m_undo);
    for (auto it = undo.rbegin(); it != undo.rend(); ++it)
        (*it)();
}

void Database::rollback()
{
    if (m_txDepth == 0)
        return;
    m_txDepth = 0;
    undoWrites();
    if (m_batch)
        m_batch->clear();   // kept rows are never written
    m_batch.reset();
    EmbeddedOnly own;
    if (m_sqlite)
        exec(u"ROLLBACK"_s);
    else if (!handle().rollback())
        throw DbError(handle().lastError().text(), QString(), handle().lastError().nativeErrorCode());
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

namespace {
sqlite3_stmt *prepared(sqlite3 *db, const QString &sql)
{
    sqlite3_stmt *st = nullptr;
    const QByteArray u = sql.toUtf8();
    if (sqlite3_prepare_v2(db, u.constData(), int(u.size()), &st, nullptr) != SQLITE_OK)
        throwFailure(sqliteError(db), sql);
    return st;
}
}

int Database::cachedStatements() const
{
    return m_cache ? int(m_cache->entries.size()) : 0;
}

void Database::schemaChanged()
{
    m_columns.clear();
    for (const auto &c : std::as_const(m_writerChecks))
        if (c)
            c->stale = true;
    m_writerChecks.clear();
    if (m_cache)
        m_cache->clear();
}

// An insert of `?` into named columns of a base-schema table whose stored checks are exactly the
// ones the schema declares (and no trigger that could write elsewhere): the writer can check its
// rows itself. Null for any other statement.
std::shared_ptr<const WriterChecks> Database::writerChecks(const QString &insertSql)
{
    const auto found = m_writerChecks.constFind(insertSql);
    if (found != m_writerChecks.constEnd() && !(*found && (*found)->stale))
        return *found;
    std::shared_ptr<WriterChecks> checks;
    static const QRegularExpression plain(u"^\\s*insert\\s+into\\s+(\\w+)\\s*\\(([\\w\\s,]*)\\)\\s*values\\s*\\(([\\s?,]*)\\)\\s*$"_s,
                                          QRegularExpression::CaseInsensitiveOption);
    const auto m = plain.match(insertSql);
    const BaseSchema::Table *table = m.hasMatch() ? BaseSchema::find(m.captured(1)) : nullptr;
    if (table && !table->isView() && m_sqlite) {
        const EmbeddedOnly own;
        const int version = schemaVersion(m_sqlite);
        QStringList names = m.captured(2).split(u',');
        for (QString &n : names)
            n = n.trimmed();
        const QStringList marks = m.captured(3).split(u',');
        bool ok = names.size() == marks.size();
        for (const QString &mark : marks)
            ok = ok && mark.trimmed() == u"?"_s;
        const QString stored = query(u"select sql from sqlite_master where type='table' and name=?"_s, {table->name})
                                   .value(0)
                                   .toString();
        ok = ok && !stored.isEmpty()
            && query(u"select count(*) from sqlite_master where type='trigger' and tbl_name=?"_s, {table->name})
                       .value(0)
                       .toInt()
                == 0;
        static const QRegularExpression checkWord(u"\\bcheck\\s*\\("_s, QRegularExpression::CaseInsensitiveOption);
        qsizetype declared = 0;
        if (ok) {
            auto live = query(u"select name, dflt_value from pragma_table_info(?)"_s, {table->name});
            for (; ok && !live.eof(); live.moveNext()) {
                const QString name = live.text(u"name"_s);
                const auto c = std::find_if(table->columns.cbegin(), table->columns.cend(),
                                            [&](const BaseSchema::Column &x) { return x.name.compare(name, Qt::CaseInsensitive) == 0; });
                if (c == table->columns.cend())
                    continue;   // a column of no declared check: counted below if it has one
                const QString expr = BaseSchema::checkExpr(*c);
                if (expr.isEmpty())
                    continue;
                ++declared;
                ok = stored.contains(u"CONSTRAINT \"%1.%2 %3\" CHECK (%4)"_s.arg(table->name, c->name, c->type, expr));
                // a column the insert leaves to its default must hold none that its check could refuse: a
                // number column's default of a plain number passes its check
                static const QRegularExpression number(u"^\\(?-?[0-9]+(\\.[0-9]+)?\\)?$"_s);
                ok = ok
                    && (names.contains(name, Qt::CaseInsensitive) || live.isNull(u"dflt_value"_s)
                        || (SqlGuard::isNumberType(c->type) && number.match(live.text(u"dflt_value"_s).trimmed()).hasMatch()));
            }
        }
        ok = ok && stored.count(checkWord) == declared;
        if (ok) {
            checks = std::make_shared<WriterChecks>();
            for (const QString &n : std::as_const(names)) {
                const auto c = std::find_if(table->columns.cbegin(), table->columns.cend(),
                                            [&](const BaseSchema::Column &x) { return x.name.compare(n, Qt::CaseInsensitive) == 0; });
                if (c == table->columns.cend()) {
                    ok = false;
                    break;
                }
                WriterChecks::Column col;
                bool characters = false;
                const int width = SqlGuard::textWidth(c->type, &characters);
                if (BaseSchema::checkExpr(*c).isEmpty())
                    col.kind = WriterChecks::Free;
                else if (SqlGuard::isNumberType(c->type))
                    col.kind = WriterChecks::Number;
                else if (SqlGuard::isDateTimeType(c->type))
                    col.kind = WriterChecks::DateTime;
                else if (width > 0)
                    col = {characters ? WriterChecks::CharacterWidth : WriterChecks::CodePageWidth, width};
                else
                    ok = false;   // a check of a kind the writer does not know
                checks->columns.push_back(col);
            }
            // read from one state of the schema, or not at all
            checks->schemaVersion = version;
            if (!ok || schemaVersion(m_sqlite) != version)
                checks.reset();
        }
    }
    m_writerChecks.insert(insertSql, checks);
    return checks;
}

PreparedStatement::PreparedStatement(Database &db, const QString &sql, Mode mode, Database::Where at)
    : m_sql(sql), m_at(at), m_owner(&db), m_db(db.sqliteHandle())
{
    if (!db.isOpen())
        throw DbError(u"The connection is not open."_s, sql);
    const SqlGuard::Shape &shape = SqlGuard::shape(sql);
    for (int i = 0; i < shape.params.size(); ++i) {
        const SqlGuard::Param &p = shape.params.at(i);
        const int width = p.check;
        if (width >= 0) {
            m_textParams.push_back({i, width});
            m_textColumns.push_back(p);
        }
        if (p.number) {
            m_numberParams.push_back(i);
            m_numberColumns.push_back(p);
            m_moneyParams.push_back(p.column && p.column->type == u"money"_s);
            m_wholeTaken.emplace_back(1, 0);   // none yet
        }
    }
    if (m_db) {
        m_cache = db.m_cache;
        m_st = m_cache->take(sql);
        // an insert of one row of values: its row repeated makes the statement of many
        static const QRegularExpression oneRow(u"^(\\s*insert\\s.*\\svalues\\s*)(\\([^()]*\\))\\s*$"_s,
                                               QRegularExpression::CaseInsensitiveOption
                                                   | QRegularExpression::DotMatchesEverythingOption);
        const auto m = oneRow.match(sql);
        const int perRow = sqlite3_bind_parameter_count(m_st);
        if (mode == Batched && m.hasMatch() && perRow > 0) {
            auto batch = std::make_shared<RowBatch>();
            batch->sql = sql;
            batch->cache = m_cache;
            batch->db = m_db;
            batch->one = std::exchange(m_st, nullptr);
            batch->perRow = perRow;
            // within the 999 parameters any SQLite takes
            batch->rowsPer = std::clamp(999 / perRow, 1, 64);
            if (batch->rowsPer > 1) {
                QStringList rows(batch->rowsPer, m.captured(2));
                batch->manySql = m.captured(1) + rows.join(u',');
                batch->many = m_cache->take(batch->manySql);
            }
            batch->checks = db.writerChecks(sql);
            batch->keep = batch->checks ? RowBatch::Statements * batch->rowsPer : batch->rowsPer;
            m_batch = std::move(batch);
        }
        return;
    }
    m_query = std::make_unique<QSqlQuery>(db.handle());
    m_query->setForwardOnly(true);
    if (!m_query->prepare(sql))
        throwFailure(m_query->lastError().text(), sql, m_query->lastError().nativeErrorCode());
}

void Database::keepRow(const std::shared_ptr<RowBatch> &batch)
{
    if (m_batch != batch)
        flushRows();   // rows of another statement are written first, in the order they came
    m_batch = batch;
}

void Database::flushRows()
{
    if (!m_batch)
        return;
    const std::shared_ptr<RowBatch> b = std::move(m_batch);   // taken first: a refusal leaves nothing kept
    try {
        if (m_olderOrder)
            writeInFileOrder([&] { b->write(); });
        else
            b->write();
    } catch (const DbError &e) {
        // told as the statement of the refused rows' values alone would be
        const QVariantList values = b->steppedValues();
        b->clear();
        throwIfHeld(*this, e, b->sql, values);
        throw;
    } catch (...) {
        b->clear();
        throw;
    }
    b->clear();
}

PreparedStatement::~PreparedStatement()
{
    if (m_st)
        m_cache->give(m_sql, m_st);
}

template <typename Values>
void PreparedStatement::runEmbedded(const Values &values, qsizetype count)
{
    if (Database::isWaitingForLock())   // a timer that fires while a statement waits for the lock
        throw DbError(u"database is locked"_s, m_sql);
    if (m_batch) {
        if (count != m_batch->perRow)
            throw DbError(u"Parameter count mismatch: %1 expected, %2 given"_s.arg(m_batch->perRow).arg(count), m_sql);
        m_owner->keepRow(m_batch);
        m_batch->add(values);
        if (m_batch->rows >= m_batch->keep)
            m_owner->flushRows();
        m_lastChanged = 0;
    } else {
        m_owner->flushRows();
        sqlite3_reset(m_st);
        const int n = sqlite3_bind_parameter_count(m_st);
        if (n != count)
            throw DbError(u"Parameter count mismatch: %1 expected, %2 given"_s.arg(n).arg(count), m_sql);
        static thread_local Cells cells;
        cells.clear();
        for (const auto &v : values)
            cells.value(v);
        cells.bind(m_st, 0, n);
        const auto run = [&] { stepToEnd(m_db, m_st, m_sql); };
        if (m_owner->m_olderOrder && m_owner->writesInOlderOrder(m_st, m_sql))
            m_owner->writeInFileOrder(run);
        else
            run();
        sqlite3_reset(m_st);   // a finished statement holds no read of the database
        m_lastChanged = sqlite3_changes(m_db);
    }
    ++m_rows;
}

void PreparedStatement::run(const QVariantList &params)
{
    if (m_db) {   // as sent() does, without finding the statement's shape again for every row
        refuseUnfitTexts(params);
        for (size_t k = 0; k < m_numberParams.size(); ++k)
            if (m_numberParams[k] < params.size())
                SqlGuard::refuseUnfitNumber(m_numberColumns[k], params.at(m_numberParams[k]));
        if (g_guard || (g_log && !std::exchange(m_logged, true)))
            m_owner->guard(m_sql, params, m_at);
        try {
            runEmbedded(params, params.size());
        } catch (const DbError &e) {
            throwIfHeld(*m_owner, e, m_sql, params);
            throw;
        }
        return;
    }
    const QVariantList values = m_owner->sent(m_sql, params, m_at);
    for (int k = 0; k < values.size(); ++k)
        m_query->bindValue(k, values.at(k));
    if (!m_query->exec()) {
        const QString text = m_query->lastError().text();
        const QString codes = m_query->lastError().nativeErrorCode();
        throwIfHeld(*m_owner, DbError(text, m_sql, codes), m_sql, params);
        throwFailure(text, m_sql, codes);
    }
    m_lastChanged = m_query->numRowsAffected();
    ++m_rows;
}

namespace {
QVariant asVariant(const SqlValue &v)
{
    switch (v.kind()) {
    case SqlValue::Null: return QVariant();
    case SqlValue::Integer: return v.integer();
    case SqlValue::Real: return v.real();
    case SqlValue::Utf8: return QString::fromUtf8(v.utf8());
    case SqlValue::Text: return v.text().toString();
    case SqlValue::Variant: return v.variant();
    }
    return QVariant();
}
}

void PreparedStatement::refuseUnfitTexts(const QVariantList &values) const
{
    for (size_t k = 0; k < m_textParams.size(); ++k) {
        const TextParam &p = m_textParams[k];
        if (p.index >= values.size())
            break;
        const QVariant &v = values.at(p.index);
        if (v.typeId() != QMetaType::QString)
            continue;
        const QString &s = *static_cast<const QString *>(v.constData());
        bool ascii = p.width == 0 || s.size() <= p.width;
        for (qsizetype c = 0; c < s.size() && ascii; ++c)
            ascii = s.at(c).unicode() < 0x80;
        if (!ascii)
            SqlGuard::refuseUnfitText(m_textColumns[k], s);
    }
}

// the texts checked as Database::exec checks them, without a QString made for a text that plainly fits
void PreparedStatement::refuseUnfitTexts(std::initializer_list<SqlValue> values) const
{
    for (size_t k = 0; k < m_textParams.size(); ++k) {
        const TextParam &p = m_textParams[k];
        if (p.index >= qsizetype(values.size()))
            break;
        const SqlValue &v = values.begin()[p.index];
        if (v.kind() == SqlValue::Utf8) {
            const auto *t = reinterpret_cast<const unsigned char *>(v.utf8().data());
            const qsizetype n = v.utf8().size();
            bool ascii = true;
            for (qsizetype k = 0; k < n && ascii; ++k)
                ascii = t[k] < 0x80;
            if (ascii && (p.width == 0 || n <= p.width))
                continue;
            const int len = ascii ? int(n) : TextUtil::codePageLength(v.utf8().data(), n);
            if (len >= 0 && (p.width == 0 || len <= p.width))
                continue;
            SqlGuard::refuseUnfitText(m_textColumns[k], QString::fromUtf8(v.utf8()));
        } else if (v.kind() == SqlValue::Text) {
            const int len = TextUtil::codePageLength(v.text());
            if (len >= 0 && (p.width == 0 || len <= p.width))
                continue;
            SqlGuard::refuseUnfitText(m_textColumns[k], v.text().toString());
        } else if (v.kind() == SqlValue::Variant && v.variant().typeId() == QMetaType::QString) {
            SqlGuard::refuseUnfitText(m_textColumns[k], v.variant().toString());
        }
    }
}

// the numbers checked as Database::exec checks them; a plain integer or a money amount well inside its
// column is passed without a QVariant made for it
void PreparedStatement::refuseUnfitNumbers(std::initializer_list<SqlValue> values) const
{
    for (size_t k = 0; k < m_numberParams.size(); ++k) {
        if (m_numberParams[k] >= qsizetype(values.size()))
            break;
        const SqlValue &v = values.begin()[m_numberParams[k]];
        const SqlGuard::Param &param = m_numberColumns[k];
        switch (v.kind()) {
        case SqlValue::Null:
            break;
        case SqlValue::Integer: {
            auto &[least, most] = m_wholeTaken[k];
            const qint64 n = v.integer();
            if (least <= n && n <= most)
                break;
            SqlGuard::refuseUnfitNumber(param, QVariant(qlonglong(n)));
            if (least > most)
                least = most = n;
            least = std::min(least, n);
            most = std::max(most, n);
            break;
        }
        case SqlValue::Real:
            if (!(std::abs(v.real()) < 1e9 && m_moneyParams[k]))
                SqlGuard::refuseUnfitNumber(param, QVariant(v.real()));
            break;
        default:
            SqlGuard::refuseUnfitNumber(param, asVariant(v));
            break;
        }
    }
}

void PreparedStatement::guard(std::initializer_list<SqlValue> values) const
{
    // the log takes a statement once: without the check, a second run has nothing to add
    if (!g_guard && (!g_log || std::exchange(m_logged, true)))
        return;
    QVariantList params;
    for (const SqlValue &v : values)
        params << asVariant(v);
    m_owner->guard(m_sql, params, m_at);
}

void PreparedStatement::runValues(std::initializer_list<SqlValue> values)
{
    if (m_db) {
        refuseUnfitTexts(values);
        refuseUnfitNumbers(values);
        guard(values);
        runEmbedded(values, qsizetype(values.size()));
        return;
    }
    QVariantList params;
    for (const SqlValue &v : values)
        params << asVariant(v);
    run(params);
}
