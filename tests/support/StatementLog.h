#pragma once
#include "core/data/Database.h"

#include <QStringList>
#include <sqlite3.h>

// Every statement the embedded database runs while the log lives, as SQLite traced it.
class StatementLog {
public:
    explicit StatementLog(Database &db = DBConn()) : m_db(db.sqliteHandle())
    {
        sqlite3_trace_v2(m_db, SQLITE_TRACE_STMT, &StatementLog::traced, this);
    }
    ~StatementLog() { sqlite3_trace_v2(m_db, 0, nullptr, nullptr); }
    StatementLog(const StatementLog &) = delete;
    StatementLog &operator=(const StatementLog &) = delete;

    const QStringList &statements() const { return m_statements; }

private:
    static int traced(unsigned, void *self, void *, void *text)
    {
        static_cast<StatementLog *>(self)->m_statements << QString::fromUtf8(static_cast<const char *>(text));
        return 0;
    }
    sqlite3 *m_db;
    QStringList m_statements;
};
