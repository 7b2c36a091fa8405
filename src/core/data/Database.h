#pragma once
#include "core/data/Dialect.h"
#include "core/data/Recordset.h"

#include <QHash>
#include <QSqlDatabase>
#include <QString>
#include <QVariant>
#include <functional>

#include <memory>

struct sqlite3;
struct sqlite3_stmt;
class QSqlQuery;

// What the connection server's reply names for SQL Server.
struct OdbcParams {
    QString host;
    int port = 1433;
    QString database;
    QString user;
    QString password;
    QString driver = QStringLiteral("FreeTDS");
};

// The one connection to the shared database (DBConn). Values are always bound parameters ("?").
// Every failure throws DbError with the server's text.
class Database {
public:
    static Database &instance();

    // A "Data Source" naming a file opens the embedded database; see isEmbeddedSource.
    static bool isEmbeddedSource(const QString &dataSource);
    static QString embeddedPath(const QString &dataSource);
    static QString odbcConnectionString(const OdbcParams &p);

    void openSqlite(const QString &path);
    void openOdbc(const QString &connectionString);
    void close();
    bool isOpen() const;
    const Dialect &dialect() const { return m_dialect; }
    QString connectionText() const { return m_connText; }

    int exec(const QString &sql, const QVariantList &params = {});   // rows affected
    Recordset query(const QString &sql, const QVariantList &params = {});
    Recordset queryEditable(const QString &sql, const QString &table, const QString &key,
                            const QVariantList &params = {});
    QVariant scalar(const QString &sql, const QVariantList &params = {});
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
    void forgetSchemaCache() { m_columns.clear(); }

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

    QSqlDatabase handle() const;
    sqlite3 *sqliteHandle() const { return m_sqlite; }

    // guards names that come from data (templates, the parameter editor) before they enter SQL text
    static bool isPlainIdentifier(const QString &name);

private:
    Database() = default;
    static void installBusyHandler(sqlite3 *db);
    QString m_name = QStringLiteral("DBConn");
    Dialect m_dialect;
    sqlite3 *m_sqlite = nullptr;
    QString m_connText;
    int m_txDepth = 0;
    QHash<QString, QStringList> m_columns;
};

inline Database &DBConn() { return Database::instance(); }

// One statement prepared once and run for many rows (bulk loads): bind a row's values and run it.
// Run it inside a Transaction; every failure throws DbError.
class PreparedStatement {
public:
    PreparedStatement(Database &db, const QString &sql);
    ~PreparedStatement();
    PreparedStatement(const PreparedStatement &) = delete;
    PreparedStatement &operator=(const PreparedStatement &) = delete;
    void run(const QVariantList &params);
    qint64 rowsRun() const { return m_rows; }

private:
    QString m_sql;
    sqlite3_stmt *m_st = nullptr;
    sqlite3 *m_db = nullptr;
    std::unique_ptr<QSqlQuery> m_query;
    qint64 m_rows = 0;
};

// Begins a transaction; rolls it back unless commit() was called.
class Transaction {
public:
    Transaction() { Database::instance().begin(); }
    ~Transaction()
    {
        if (!m_done) {
            try {
                Database::instance().rollback();
            } catch (...) {
                // a destructor may not throw; the server rolls back a lost connection itself
            }
        }
    }
    void commit() { Database::instance().commit(); m_done = true; }
    Transaction(const Transaction &) = delete;
    Transaction &operator=(const Transaction &) = delete;

private:
    bool m_done = false;
};
