#include "support/OtherStation.h"

#include "core/data/Collation.h"

#include <QFile>
#include <sqlite3.h>

OtherStation::OtherStation(const QString &path)
{
    if (sqlite3_open_v2(QFile::encodeName(path).constData(), &m_db, SQLITE_OPEN_READWRITE, nullptr) != SQLITE_OK)
        m_error = QString::fromUtf8(sqlite3_errmsg(m_db));
    else
        Collation::registerOn(m_db);
    sqlite3_busy_timeout(m_db, 5000);
}

void OtherStation::setBusyTimeout(int ms)
{
    sqlite3_busy_timeout(m_db, ms);
}

OtherStation::~OtherStation()
{
    sqlite3_close(m_db);
}

int OtherStation::exec(const QString &sql, const QVariantList &params)
{
    sqlite3_stmt *st = nullptr;
    const QByteArray text = sql.toUtf8();
    if (sqlite3_prepare_v2(m_db, text.constData(), int(text.size()), &st, nullptr) != SQLITE_OK) {
        m_error = QString::fromUtf8(sqlite3_errmsg(m_db));
        return -1;
    }
    for (int k = 0; k < params.size(); ++k) {
        const QVariant &v = params.at(k);
        if (v.isNull()) {
            sqlite3_bind_null(st, k + 1);
        } else if (v.typeId() == QMetaType::Int || v.typeId() == QMetaType::LongLong) {
            sqlite3_bind_int64(st, k + 1, v.toLongLong());
        } else if (v.typeId() == QMetaType::Double) {
            sqlite3_bind_double(st, k + 1, v.toDouble());
        } else {
            const QByteArray s = v.toString().toUtf8();
            sqlite3_bind_text(st, k + 1, s.constData(), int(s.size()), SQLITE_TRANSIENT);
        }
    }
    const int rc = sqlite3_step(st);
    sqlite3_finalize(st);
    if (rc != SQLITE_DONE && rc != SQLITE_ROW) {
        m_error = QString::fromUtf8(sqlite3_errmsg(m_db));
        return -1;
    }
    return sqlite3_changes(m_db);
}
