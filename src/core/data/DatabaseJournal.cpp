// The embedded file's journal: SQLite's WAL, in which other stations read while one writes. Its -wal and
// -shm are the program's own (SafeFile's register) from the moment they are there: a settings file named
// through a link to one of them must never be written, nor read.
#include "core/data/Database.h"

#include "core/data/SafeFile.h"

#include <QDebug>
#include <sqlite3.h>

using namespace Qt::StringLiterals;

namespace {

// what asking the connection for WAL came to
enum class WalAsked { Taken, Busy, Refused };

WalAsked askForWal(sqlite3 *db)
{
    sqlite3_stmt *st = nullptr;
    int rc = sqlite3_prepare_v2(db, "PRAGMA journal_mode=WAL", -1, &st, nullptr);
    QByteArray mode;
    if (rc == SQLITE_OK && (rc = sqlite3_step(st)) == SQLITE_ROW)
        mode = QByteArray(reinterpret_cast<const char *>(sqlite3_column_text(st, 0))).toLower();
    sqlite3_finalize(st);
    if (mode == "wal")
        return WalAsked::Taken;
    // a read of another program's on a file in a rollback journal keeps the switch from taking for now; a
    // file that can have no WAL (no shared memory beside it) answers its own journal instead
    return (rc & 0xff) == SQLITE_BUSY || (rc & 0xff) == SQLITE_LOCKED ? WalAsked::Busy : WalAsked::Refused;
}

} // namespace

void Database::useWal()
{
    // waits for the lock as any statement does
    const WalAsked asked = askForWal(m_sqlite);
    m_walPending = asked == WalAsked::Busy;
    if (asked == WalAsked::Taken)
        learnWal();
    else if (m_walPending)
        qWarning().noquote() << u"%1: another program holds a read on the database, which stays in its rollback "
                                "journal for now; WAL is asked for again before each later statement"_s.arg(m_connText);
    // (a file that can have no WAL, one in memory or one the program may only read, keeps its journal)
}

void Database::followWal()
{
    if (!m_walPending || !m_sqlite || !sqlite3_get_autocommit(m_sqlite))
        return;
    // without waiting: the statement goes on at once whether the switch takes or not. Another station may
    // have made it meanwhile: the connection then follows the file into WAL.
    sqlite3_busy_handler(m_sqlite, nullptr, nullptr);
    const WalAsked asked = askForWal(m_sqlite);
    installBusyHandler(m_sqlite);
    if (asked == WalAsked::Busy)
        return;
    m_walPending = false;
    if (asked == WalAsked::Taken)
        learnWal();
}

void Database::learnWal()
{
    // a first read opens the -wal and -shm, which stay open while the connection is: known from now on
    // wherever they are moved
    sqlite3_exec(m_sqlite, "PRAGMA schema_version", nullptr, nullptr, nullptr);
    m_held->learnJournals();
}
