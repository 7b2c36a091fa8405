// Sharing the database with other stations: writes whose check and change must not be split, the
// wait for another station's write lock, the text order another station's start-up changed, and files
// the embedded database cannot write.
#include "core/data/Database.h"

#include "core/data/Collation.h"
#include "core/data/DbError.h"
#include "core/data/SafeFile.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QThread>
#include <sqlite3.h>
#include <sys/stat.h>
#include <unistd.h>

using namespace Qt::StringLiterals;

namespace {

void checkNames(const QString &table, const QStringList &columns)
{
    if (!Database::isPlainIdentifier(table))
        throw DbError(u"Invalid table name: %1"_s.arg(table));
    for (const QString &c : columns)
        if (!Database::isPlainIdentifier(c))
            throw DbError(u"Invalid column name: %1"_s.arg(c));
}

QString keyCondition(const QStringList &keys)
{
    QStringList parts;
    for (const QString &k : keys)
        parts << k + u"=?"_s;
    return parts.join(u" AND "_s);
}

} // namespace

int Database::insertIfMissing(const QString &table, const QStringList &columns, const QVariantList &values,
                              int keyColumns)
{
    checkNames(table, columns);
    if (columns.size() != values.size() || keyColumns < 1 || keyColumns > columns.size())
        throw DbError(u"insertIfMissing: %1 columns, %2 values, %3 key columns"_s
                          .arg(columns.size())
                          .arg(values.size())
                          .arg(keyColumns));
    const QStringList keys = columns.mid(0, keyColumns);
    QStringList marks;
    for (qsizetype k = 0; k < columns.size(); ++k)
        marks << u"?"_s;
    const QString sql = u"INSERT INTO %1 (%2) SELECT %3 WHERE NOT EXISTS (SELECT 1 FROM %4 WHERE %5)"_s
                            .arg(table, columns.join(u','), marks.join(u','), m_dialect.lockedTable(table),
                                 keyCondition(keys));
    return exec(sql, values + values.mid(0, keyColumns));
}

int Database::updateOrInsert(const QString &table, const QStringList &keyColumns, const QVariantList &keyValues,
                             const QStringList &columns, const QVariantList &values)
{
    checkNames(table, keyColumns + columns);
    if (keyColumns.isEmpty() || keyColumns.size() != keyValues.size() || columns.size() != values.size()
        || columns.isEmpty())
        throw DbError(u"updateOrInsert: key or columns do not match their values"_s);
    QStringList sets;
    for (const QString &c : columns)
        sets << c + u"=?"_s;
    Transaction tx;
    int changed = exec(u"UPDATE %1 SET %2 WHERE %3"_s
                           .arg(m_dialect.lockedTable(table), sets.join(u','), keyCondition(keyColumns)),
                       values + keyValues);
    if (changed == 0)
        changed = insertIfMissing(table, keyColumns + columns, keyValues + values, int(keyColumns.size()));
    tx.commit();
    return changed;
}

// ---------------------------------------------------------------- waiting for another station

namespace {

Database::BusyWait &busyWait()
{
    static Database::BusyWait w;
    return w;
}

bool &waiting()
{
    static bool w = false;
    return w;
}

struct Episode {
    QElapsedTimer since;
    qint64 deadline = 0;
};

int onBusy(void *data, int count)
{
    auto *e = static_cast<Episode *>(data);
    const Database::BusyWait &w = busyWait();
    if (count == 0) {
        e->since.start();
        e->deadline = w.timeoutMs;
    }
    if (e->since.elapsed() >= e->deadline) {
        bool again = false;
        if (w.askRetry) {
            waiting() = true;
            again = w.askRetry(int(e->since.elapsed()));
            waiting() = false;
        }
        if (!again)
            return 0;   // SQLite answers "database is locked"
        e->deadline = e->since.elapsed() + w.timeoutMs;
    }
    if (w.tick) {
        waiting() = true;
        w.tick();
        waiting() = false;
    }
    QThread::msleep(10);
    return 1;
}

} // namespace

void Database::setBusyWait(BusyWait wait)
{
    busyWait() = std::move(wait);
}

bool Database::isWaitingForLock()
{
    return waiting();
}

void Database::installBusyHandler(sqlite3 *db)
{
    static Episode episode;
    sqlite3_busy_handler(db, &onBusy, &episode);
}

// ---------------------------------------------------------------- the file's text order

bool Database::writesInOlderOrder(sqlite3_stmt *st, const QString &sql) const
{
    if (!m_olderOrder || sqlite3_stmt_readonly(st))
        return false;
    // a transaction's own statements, and pragmas, which set the connection (most of them only outside
    // a transaction), write no rows
    const QStringView text = QStringView(sql).trimmed();
    for (const char16_t *word : {u"pragma", u"begin", u"commit", u"end", u"rollback", u"savepoint", u"release"})
        if (text.startsWith(QStringView(word), Qt::CaseInsensitive))
            return false;
    return true;
}

void Database::followTextOrder()
{
    if (!m_olderOrder || !m_sqlite)
        return;
    sqlite3_stmt *st = nullptr;
    int version = -1;
    if (sqlite3_prepare_v2(m_sqlite, "PRAGMA user_version", -1, &st, nullptr) == SQLITE_OK && sqlite3_step(st) == SQLITE_ROW)
        version = sqlite3_column_int(st, 0);
    const QString why = QString::fromUtf8(sqlite3_errmsg(m_sqlite));
    sqlite3_finalize(st);
    if (version < 0)
        throw DbError(why);
    if (version < Collation::OrderVersion)
        return;
    // written in the older order, a row would go into the new indexes at the wrong place
    if (!Collation::useOrder(m_sqlite, true))
        throw DbError(u"另一工作站已按新的文字比较规则重建了数据库的索引，本工作站须重新登录后才能保存。"_s);
    m_olderOrder = false;
}

void Database::followTextOrderToRead()
{
    if (!m_olderOrder || !m_sqlite)
        return;
    try {
        followTextOrder();
    } catch (const DbError &) {
        // a statement of its own still runs: this read stays in the older order, the write is refused
    }
}

void Database::setTextOrder(bool widthBlind)
{
    if (!m_sqlite)
        return;
    if (!Collation::useOrder(m_sqlite, widthBlind))
        throw DbError(u"The text order cannot change while a statement of the connection runs."_s);
    m_olderOrder = !widthBlind;
}

void Database::writeInFileOrder(const std::function<void()> &write)
{
    if (!sqlite3_get_autocommit(m_sqlite)) {
        followTextOrder();
        write();
        return;
    }
    // the order read under the write lock the write takes: another station cannot change it between
    if (sqlite3_exec(m_sqlite, "BEGIN IMMEDIATE", nullptr, nullptr, nullptr) != SQLITE_OK)
        throw DbError(QString::fromUtf8(sqlite3_errmsg(m_sqlite)));
    try {
        followTextOrder();
        write();
        if (sqlite3_exec(m_sqlite, "COMMIT", nullptr, nullptr, nullptr) != SQLITE_OK)
            throw DbError(QString::fromUtf8(sqlite3_errmsg(m_sqlite)));
    } catch (...) {
        sqlite3_exec(m_sqlite, "ROLLBACK", nullptr, nullptr, nullptr);
        throw;
    }
}

// ---------------------------------------------------------------- read-only files

QString Database::embeddedAccessProblem(const QString &path)
{
    const QFileInfo file(path);
    const QString folder = file.absolutePath();
    const QByteArray f = QFile::encodeName(file.absoluteFilePath());
    const QByteArray d = QFile::encodeName(folder);
    if (::access(f.constData(), W_OK) != 0 && ::access(d.constData(), W_OK) != 0)
        return u"数据库文件和它所在的文件夹都只能读，不能写入：%1"_s.arg(QDir::toNativeSeparators(path));
    if (::access(f.constData(), W_OK) != 0)
        return u"数据库文件只能读，不能写入：%1"_s.arg(QDir::toNativeSeparators(path));
    if (::access(d.constData(), W_OK) != 0)
        return u"数据库文件所在的文件夹只能读，不能写入（数据库要在文件旁边写它的日志）：%1"_s.arg(
            QDir::toNativeSeparators(folder));
    return QString();
}

bool Database::isEmbeddedFile(const QString &path) const
{
    if (!m_sqlite || path.isEmpty())
        return false;
    // the program's register knows them wherever their folder went; stat tells a file without opening it
    const QFileInfo chosen(path);
    if (SafeFile::holds(chosen.absoluteFilePath()))
        return true;
    const QString real = chosen.canonicalFilePath();   // a link to one of them
    return !real.isEmpty() && SafeFile::holds(real);
}
