#pragma once
#include "core/data/Dialect.h"
#include "core/data/RecordSource.h"
#include "core/data/Recordset.h"

#include <QHash>
#include <QSqlDatabase>
#include <QString>
#include <QVariant>
#include <QByteArrayView>
#include <functional>
#include <initializer_list>
#include <vector>
#include <memory>
#include "core/data/Literals.h"

struct sqlite3;
struct sqlite3_stmt;
struct sqlite3_value;
class Money;
class QSqlDriver;
class QSqlQuery;
struct RowBatch;
struct StatementCache;
struct WriterChecks;
namespace SqlGuard {
struct Param;
}
namespace SafeFile {
class Held;
}

// A value bound as the caller holds it: a number, or a text already in UTF-8, with no QVariant or
// QString on the way. A text's bytes must stay valid until the run that takes them returns.
class SqlValue {
public:
    enum Kind : unsigned char { Null, Integer, Real, Utf8, Text, Variant };
    SqlValue() = default;
    SqlValue(int v) : m_kind(Integer), m_i(v) {}
    SqlValue(qint64 v) : m_kind(Integer), m_i(v) {}
    SqlValue(double v) : m_kind(Real), m_d(v) {}
    SqlValue(QByteArrayView utf8) : m_kind(Utf8), m_text(utf8) {}
    SqlValue(const QByteArray &utf8) : m_kind(Utf8), m_text(utf8) {}
    SqlValue(const QString &text) : m_kind(Text), m_string(text) {}
    SqlValue(const QVariant &v) : m_kind(Variant), m_v(&v) {}
    Kind kind() const { return m_kind; }
    qint64 integer() const { return m_i; }
    double real() const { return m_d; }
    QByteArrayView utf8() const { return m_text; }
    QStringView text() const { return m_string; }
    const QVariant &variant() const { return *m_v; }

private:
    Kind m_kind = Null;
    qint64 m_i = 0;
    double m_d = 0;
    QByteArrayView m_text;
    QStringView m_string;
    const QVariant *m_v = nullptr;
};

// One row of a selection being read, its values as the database hands them (valid until the next
// row): kind() is Null, Integer, Real or Utf8, or Variant for any other value.
class RowView {
public:
    SqlValue::Kind kind(int c) const;
    qint64 integer(int c) const;
    double real(int c) const;
    QByteArrayView utf8(int c) const;
    // the value as a recordset holds it
    QVariant value(int c) const;
    // the same taken as a number (toDouble) or as an amount (Money::fromVariant), without a value made
    // for a number
    double number(int c) const;
    Money money(int c) const;
    // the column of a name, without regard to case; -1 when none
    int column(QStringView name) const;

private:
    friend class Database;
    sqlite3_stmt *m_st = nullptr;
    const QSqlQuery *m_query = nullptr;
    mutable std::vector<QByteArray> m_texts;   // texts of the other database, as UTF-8
    // the embedded database's cells of the row, each taken once (null until asked for)
    mutable std::vector<sqlite3_value *> m_cells;
    sqlite3_value *cell(int c) const;
};

// What the connection server's reply names for SQL Server.
struct OdbcParams {
    QString host;            // host, or host\instance (the port is then asked from the server's browser)
    int port = 1433;         // 0: none sent
    QString database;
    QString user;
    QString password;
    QString driver = u"FreeTDS"_s;
    QString tdsVersion = u"7.4"_s;   // 7.3 for SQL Server 2008 / 2008 R2
    // host, "host,port" or "host\instance" as a data source names them
    static OdbcParams fromDataSource(const QString &dataSource);
};

// The one connection to the shared database (DBConn). Values are always bound parameters ("?").
// Every failure throws DbError with the server's text and its error numbers, which word it for the
// manager (DbError::text).
// On the embedded database each statement text is prepared once and kept (reset and run again),
// until the connection closes or the schema changes; a text whose statement is still running gets
// one of its own.
//
// Under ctest a guard renders every statement for SQL Server and checks it (SqlGuard): a finding
// goes to the guard's reporter with the statement and the caller's source line.
// The caller's source line, taken where a default argument is evaluated (std::source_location is
// missing from clang 14 with libstdc++ 12).
struct SourceWhere {
    const char *file = "";
    int lineNo = 0;
    static constexpr SourceWhere current(const char *f = __builtin_FILE(), int l = __builtin_LINE()) { return {f, l}; }
    constexpr const char *file_name() const { return file; }
    constexpr int line() const { return lineNo; }
};

class Database : public RecordSource {
public:
    using Where = SourceWhere;
    static Database &instance();
    // another connection of this process (a second station in tests), by its Qt connection name
    explicit Database(const QString &connectionName);
    ~Database();
    Database(const Database &) = delete;
    Database &operator=(const Database &) = delete;

    // A "Data Source" naming a file opens the embedded database; see isEmbeddedSource.
    static bool isEmbeddedSource(const QString &dataSource);
    static QString embeddedPath(const QString &dataSource);
    static QString odbcConnectionString(const OdbcParams &p);

    void openSqlite(const QString &path);
    // the process's use of SQLite as the embedded connections want it (one thread to a connection, no
    // allocation statistics): before any other use of SQLite in the process, or it changes nothing
    static void configureEmbedded();
    void openOdbc(const QString &connectionString);
    // SQL Server through another Qt driver than QODBC (tests: one that records what it is sent)
    void openServerDriver(QSqlDriver *driver);
    void close();
    bool isOpen() const;
    const Dialect &dialect() const { return m_dialect; }
    QString connectionText() const { return m_connText; }

    int exec(const QString &sql, const QVariantList &params = {}, Where at = Where::current());   // rows affected
    Recordset query(const QString &sql, const QVariantList &params = {}, Where at = Where::current());
    // a field a query looks up by key among a small table's rows instead of joining it
    // (Recordset::addLookupField): its name, the query's key field, the table's key and value as a
    // selection, and the column it goes at (-1: after the others)
    struct LookupField {
        QString name, keyField, tableSql;
        int column = -1;
        Recordset::Unmatched unmatched = Recordset::Unmatched::Refuse;   // a row whose key the table lacks
    };
    // The rows of `sql` with the fields looked up; where a lookup would not keep every row once (a key
    // held twice, or one null or missing that its field refuses), the rows of `joinSql`, which joins
    // the tables instead.
    Recordset queryLookingUp(const QString &sql, const QVariantList &params, const QList<LookupField> &fields,
                             const QString &joinSql, const QVariantList &joinParams, Where at = Where::current());
    // Reads the rows of a selection one at a time into the caller's own structs, for a run that
    // needs neither a recordset nor a value made for each cell.
    void readRows(const QString &sql, const QVariantList &params, const std::function<void(const RowView &)> &row,
                  Where at = Where::current());
    // rows written back to `table` by `key` (several key fields joined with ",": "WKID,CardType")
    Recordset queryEditable(const QString &sql, const QString &table, const QString &key,
                            const QVariantList &params = {}, Where at = Where::current());
    QVariant scalar(const QString &sql, const QVariantList &params = {}, Where at = Where::current());
    // the embedded database: the key it gives the table's next row (past the greatest it holds and,
    // where the key counts up, the greatest it ever gave); 0 where it cannot tell (SQL Server, a table
    // holding the greatest key there is)
    qint64 nextRowKey(const QString &table);
    // the embedded database: whether a row written to the table is stored as its values come (no
    // trigger of the table's changes it or others)
    bool storesAsWritten(const QString &table);
    // runs one INSERT and answers the new row's identity, read in the insert's own batch
    qint64 insertIdentity(const QString &insertSql, const QVariantList &params = {}, Where at = Where::current());
    // runs several statements separated by ';' (schema scripts); no parameters
    void execScript(const QString &sql);
    // runs each statement on its own with its errors ignored (schema changes that may be in place
    // already); empty texts are skipped
    void execEach(const QStringList &statements);

    // begin() takes the write lock at once on SQLite (BEGIN IMMEDIATE): a check and the write that
    // depends on it, run in one transaction, cannot be split by another station. On SQL Server the
    // check's reads take the lock through dialect().lockedTable().
    void begin();
    void commit();
    void rollback();
    // reads that belong together (ReadSnapshot): on SQLite one deferred transaction, so they see one
    // state of the file and take its read lock once; nothing inside a transaction or on SQL Server
    void beginRead();
    void endRead();
    // writes the rows a batched PreparedStatement keeps (done before any other statement runs)
    void flushRows();
    bool inTransaction() const { return m_txDepth > 0; }

    // Inserts the row unless one with the same key (the first keyColumns columns) exists, in one
    // statement that cannot add a second row when two stations run it at once; answers 1 when it
    // inserted, 0 when the row was there. Names must be plain identifiers.
    int insertIfMissing(const QString &table, const QStringList &columns, const QVariantList &values,
                        int keyColumns = 1);
    // Sets the columns of the row with the key, or inserts it when there is none, in one transaction
    // that holds the write lock; answers the rows changed.
    int updateOrInsert(const QString &table, const QStringList &keyColumns, const QVariantList &keyValues,
                       const QStringList &columns, const QVariantList &values);

    bool tableExists(const QString &table);
    QStringList tableColumns(const QString &table);
    bool columnExists(const QString &table, const QString &column);
    void forgetSchemaCache() { schemaChanged(); }

    // How a statement waits while another station holds the embedded database's write lock: tick
    // runs every few milliseconds (to keep windows painted); when timeoutMs have passed, askRetry
    // decides whether to wait that long again (without it, or when it answers false, the statement
    // fails with "database is locked"). While either runs, statements on this connection fail at once.
    struct BusyWait {
        std::function<void()> tick;
        std::function<bool(int waitedMs)> askRetry;
        int timeoutMs = 10000;
    };
    static void setBusyWait(BusyWait wait);
    static bool isWaitingForLock();
    // what stops the program from writing an embedded database file, in plain words; empty when
    // nothing does
    static QString embeddedAccessProblem(const QString &path);
    // whether the path names an embedded database file the program holds or its journal, log or shared
    // memory (by name, by link or by identity, also after their folder was renamed: SafeFile's register):
    // nothing but SQLite may open those
    bool isEmbeddedFile(const QString &path) const;
    // The text order of the embedded file (Collation): a connection that opened a file whose indexes
    // were of the older order learns before each write, under the write lock, whether another
    // station's start-up has made them again since, and takes the new order; while it cannot (a
    // statement of its own still running) the write is refused. followTextOrder() does so now;
    // setTextOrder() is for the start-up that makes the indexes again.
    void followTextOrder();
    void setTextOrder(bool widthBlind);

    QSqlDatabase handle() const;
    sqlite3 *sqliteHandle() const { return m_sqlite; }
    // statements kept prepared on this connection (embedded database)
    int cachedStatements() const;

    // guards names that come from data (templates, the parameter editor) before they enter SQL text
    static bool isPlainIdentifier(const QString &name);
    // the same with any letters (a column as C_Mon_Report's 累计); for names also found in the schema
    static bool isWordIdentifier(const QString &name);

    // the guard: on under ctest (SqlGuard::wanted) or when set; the reporter gets each finding
    using GuardReporter = std::function<void(const QString &finding, const Where &at)>;
    static void setGuard(bool on);
    static bool guardOn();
    static void setGuardReporter(GuardReporter reporter);
    // a test's watch on every statement sent (checked ones, with their values); none when empty
    using StatementWatch = std::function<void(const QString &sql, const QVariantList &params)>;
    static void setStatementWatch(StatementWatch watch);
    // The statement log (the plan check): every distinct statement sent while it is on, with the
    // values of its first run, in the order first sent; the upkeep below is not logged.
    static void setStatementLog(bool on);
    static QList<QPair<QString, QVariantList>> loggedStatements();
    // the texts of the latest statements sent on this thread, the newest last: what a failure that
    // names no row of its own was reading (MoneyRange::rowsHolding)
    static QStringList latestStatements();
    // the text of the statement sent last on this thread (what a total just shown added up)
    static QString lastStatement();
    // statements of the embedded database's own upkeep (table rebuilds) are not checked
    class EmbeddedOnly {
    public:
        EmbeddedOnly();
        ~EmbeddedOnly();
        EmbeddedOnly(const EmbeddedOnly &) = delete;
        EmbeddedOnly &operator=(const EmbeddedOnly &) = delete;
    };

private:
    friend class PreparedStatement;
    void keepRow(const std::shared_ptr<RowBatch> &batch);
    std::shared_ptr<const WriterChecks> writerChecks(const QString &insertSql);
    void schemaChanged();
    // what its recordsets read again and write back through
    Recordset reread(const QString &sql, const QVariantList &params) override { return query(sql, params); }
    int write(const QString &sql, const QVariantList &params) override { return exec(sql, params); }
    qint64 writeIdentity(const QString &insertSql, const QVariantList &params) override
    {
        return insertIdentity(insertSql, params);
    }
    QStringList columnsOf(const QString &table) override { return tableColumns(table); }
    QString moneyRound(const QString &expr) const override { return dialect().moneyRound(expr); }
    QString timeAsRead(const QString &column, const QString &type) const override
    {
        return dialect().timeAsRead(column, type);
    }
    void afterWrite(std::function<void()> undo) override;
    void inTransaction(const std::function<void()> &work) override;
    QString lockedTable(const QString &table) const override { return dialect().lockedTable(table); }
    // puts back the recordsets written inside the transaction, the last write first
    void undoWrites();
    Database() = default;
    static void installBusyHandler(sqlite3 *db);
    // a write of a connection still in the file's older text order, after it has followed the order;
    // outside a transaction in one of its own, that holds the write lock
    void writeInFileOrder(const std::function<void()> &write);
    bool writesInOlderOrder(sqlite3_stmt *st, const QString &sql) const;
    // before a read: a check that a write depends on reads in the order the write will use
    void followTextOrderToRead();
    void openServer(QSqlDatabase db, const QString &connText);
    // the embedded file's journal (DatabaseJournal.cpp): WAL asked for as the file opens; where another
    // program's read keeps the switch from taking, asked for again without waiting before each later
    // statement outside a transaction, until it takes or another station has made it; the -wal and -shm
    // learnt as the program's own as soon as the connection is in WAL
    void useWal();
    void followWal();
    void learnWal();
    void guard(const QString &sql, const QVariantList &params, const Where &at);
    QVariantList bindable(const QString &sql, const QVariantList &params) const;
    // what every call sends: texts checked, the guard, values converted for the database at hand
    QVariantList sent(const QString &sql, const QVariantList &params, const Where &at);
    QString m_name = u"DBConn"_s;
    Dialect m_dialect;
    sqlite3 *m_sqlite = nullptr;
    QString m_connText;
    int m_txDepth = 0;
    int m_readDepth = 0;
    bool m_readOpen = false;   // a deferred transaction of beginRead() is open
    bool m_olderOrder = false; // the file's indexes were of the older text order when last looked at
    bool m_walPending = false; // the file stayed in its rollback journal as it opened: WAL asked for again
    QHash<QString, QStringList> m_columns;
    std::vector<std::function<void()>> m_undo;   // the recordsets' writes inside the open transaction
    std::shared_ptr<RowBatch> m_batch;   // the rows kept, of one statement
    std::shared_ptr<StatementCache> m_cache;
    QHash<QString, std::shared_ptr<const WriterChecks>> m_writerChecks;   // by insert text
    std::unique_ptr<SafeFile::Held> m_held;   // the embedded file and its journals, known as the program's own
};

inline Database &DBConn() { return Database::instance(); }

// One statement prepared once and run for many rows (bulk loads): bind a row's values and run it.
// Run it inside a Transaction; every failure throws DbError. Its values go out as Database::exec's
// do: texts checked against their columns (TextRefused), the guard, dates as SQL Server takes them.
//
// Batched, an INSERT … VALUES (…) of one row keeps its rows and writes them many to a statement on
// the embedded database (its identity and statement set-up then cost once a statement, not once a
// row): they are written before any other statement of the connection runs, at the latest at the
// commit, or by Database::flushRows(); a refusal is thrown there. A rollback drops what is kept.
// Where the insert names the columns of a base-schema table, the writer checks each kept value as
// the schema would (number, date-time, width); many rows that all pass are written past the
// schema's own checks, any other through them.
class PreparedStatement {
public:
    enum Mode { Immediate, Batched };
    PreparedStatement(Database &db, const QString &sql, Mode mode = Immediate, Database::Where at = Database::Where::current());
    ~PreparedStatement();
    PreparedStatement(const PreparedStatement &) = delete;
    PreparedStatement &operator=(const PreparedStatement &) = delete;
    void run(const QVariantList &params);
    // the same with values bound as they are held (numbers, UTF-8 texts)
    void runValues(std::initializer_list<SqlValue> values);
    qint64 rowsRun() const { return m_rows; }
    // rows the last run inserted, changed or deleted (of an immediate statement)
    int lastChanged() const { return m_lastChanged; }

private:
    template <typename Values>
    void runEmbedded(const Values &values, qsizetype count);
    void refuseUnfitTexts(std::initializer_list<SqlValue> values) const;
    void refuseUnfitTexts(const QVariantList &values) const;
    void refuseUnfitNumbers(std::initializer_list<SqlValue> values) const;
    void guard(std::initializer_list<SqlValue> values) const;
    QString m_sql;
    Database::Where m_at;
    // the parameters whose texts are checked as the statement runs (SqlGuard::textCheck)
    struct TextParam {
        int index = 0;
        int width = 0;   // code-page bytes; 0: unbounded
    };
    std::vector<TextParam> m_textParams;
    std::vector<SqlGuard::Param> m_textColumns;   // the same parameters' columns
    // the parameters written into number columns (SqlGuard::refuseUnfitNumber)
    std::vector<int> m_numberParams;
    std::vector<SqlGuard::Param> m_numberColumns;   // the same parameters' columns
    std::vector<char> m_moneyParams;                // each of them written into a money column
    // the whole numbers each of them has taken, from the least to the most: a column takes one span of
    // them, so that a number between two it took fits as well
    mutable std::vector<std::pair<qint64, qint64>> m_wholeTaken;
    Database *m_owner = nullptr;
    mutable bool m_logged = false;   // handed to the statement log (benchmarks' plan check)
    std::shared_ptr<RowBatch> m_batch;
    std::shared_ptr<StatementCache> m_cache;
    sqlite3_stmt *m_st = nullptr;
    sqlite3 *m_db = nullptr;
    std::unique_ptr<QSqlQuery> m_query;
    qint64 m_rows = 0;
    int m_lastChanged = 0;
};

// Begins a transaction; rolls it back unless commit() was called.
// Reads that belong together: one state of the embedded database, its read lock taken once.
class ReadSnapshot {
public:
    ReadSnapshot() { Database::instance().beginRead(); }
    ~ReadSnapshot() { Database::instance().endRead(); }
    ReadSnapshot(const ReadSnapshot &) = delete;
    ReadSnapshot &operator=(const ReadSnapshot &) = delete;
};

class Transaction {
public:
    explicit Transaction(Database &db = Database::instance()) : m_db(db) { m_db.begin(); }
    ~Transaction()
    {
        if (!m_done) {
            try {
                m_db.rollback();
            } catch (...) {
                // a destructor may not throw; a lost connection has rolled the work back itself
            }
        }
    }
    void commit() { m_db.commit(); m_done = true; }
    Transaction(const Transaction &) = delete;
    Transaction &operator=(const Transaction &) = delete;

private:
    Database &m_db;
    bool m_done = false;
};
