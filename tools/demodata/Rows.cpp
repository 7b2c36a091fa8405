/*
 * Gathers the rows of one table and writes them through two prepared INSERTs, one for a full batch
 * and one for a single row. add() copies each cell into a fixed slot and its text into one shared
 * byte buffer, then flush() binds from both and steps a statement. Texts are referred to by
 * offset, and the buffer is emptied once a flush ends. A failed prepare or step becomes a DbError
 * carrying SQLite's message and the one-row statement or the statement being prepared.
 */
#include "Rows.h"

#include "core/data/Database.h"
#include "core/data/DbError.h"

#include <QStringEncoder>

#include <algorithm>
#include <sqlite3.h>

using namespace Qt::StringLiterals;

namespace DemoData {

namespace {

sqlite3_stmt *prepared(sqlite3 *db, const QString &sql)
{
    sqlite3_stmt *st = nullptr;
    const QByteArray u = sql.toUtf8();
    if (sqlite3_prepare_v2(db, u.constData(), int(u.size()), &st, nullptr) != SQLITE_OK)
        throw DbError(QString::fromUtf8(sqlite3_errmsg(db)), sql);
    return st;
}

// codes, numbers and times are plain ASCII: copied a byte a character, the rest through the encoder
void appendUtf8(QByteArray &out, QStringView text)
{
    const qsizetype at = out.size();
    const char16_t *u = text.utf16();
    const qsizetype n = text.size();
    out.resize(at + n);
    char *to = out.data() + at;
    qsizetype k = 0;
    for (; k < n && u[k] < 0x80; ++k)
        to[k] = char(u[k]);
    if (k == n)
        return;
    static thread_local QStringEncoder encoder(QStringEncoder::Utf8, QStringConverter::Flag::Stateless);
    // Room for the encoder's worst case, cut back to the bytes really written once it is done. The
    // ASCII start already copied stays in place.
    out.resize(at + k + encoder.requiredSpace(n - k));
    const char *end = encoder.appendToBuffer(out.data() + at + k, text.sliced(k));
    out.resize(end - out.constData());
}

}

Rows::Rows(Database &db, const QString &table, const QStringList &columns)
    : m_db(db.sqliteHandle()), m_perRow(int(columns.size()))
{
    const QString row = u"("_s + QStringList(columns.size(), u"?"_s).join(u',') + u')';
    const QString head = u"insert into %1 (%2) values "_s.arg(table, columns.join(u','));
    m_sql = head + row;
    if (!m_db)
        throw DbError(u"Demo data is written to the embedded database only."_s, m_sql);
    m_one = prepared(m_db, m_sql);
    // as many rows a statement as the parameters this SQLite takes allow, at most 64
    const int params = sqlite3_limit(m_db, SQLITE_LIMIT_VARIABLE_NUMBER, -1);
    // With a limit of 999 parameters and 20 columns this gives 49 rows; with 32766 it would be
    // 1638, so 64 holds.
    m_rowsPer = std::clamp(params / std::max(m_perRow, 1), 1, 64);
    if (m_rowsPer > 1)
        m_many = prepared(m_db, head + QStringList(m_rowsPer, row).join(u','));
    m_values.resize(size_t(m_rowsPer) * size_t(m_perRow));
}

Rows::~Rows()
{
    // Rows still kept are dropped here, so the last flush() must come before destruction.
    // Finalizing a null m_many does nothing.
    sqlite3_finalize(m_one);
    sqlite3_finalize(m_many);
}

void Rows::add(std::initializer_list<Cell> row)
{
    // Checked before anything is stored, so a refused row leaves the kept ones as they were.
    if (int(row.size()) != m_perRow)
        throw DbError(u"Parameter count mismatch: %1 expected, %2 given"_s.arg(m_perRow).arg(row.size()), m_sql);
    Value *v = m_values.data() + size_t(m_kept) * size_t(m_perRow);
    for (const Cell &c : row) {
        switch (c.m_type) {
        case Cell::Null: *v = Value{}; break;
        case Cell::Integer: *v = Value{Integer, 0, c.m_i, 0}; break;
        case Cell::Real: *v = Value{Real, 0, 0, c.m_d}; break;
        case Cell::Utf8:
            *v = Value{Text, int(c.m_utf8.size()), m_text.size(), 0};
            m_text.append(c.m_utf8.data(), qsizetype(c.m_utf8.size()));
            break;
        case Cell::Utf16: {
            const qsizetype at = m_text.size();
            appendUtf8(m_text, c.m_utf16);
            *v = Value{Text, int(m_text.size() - at), at, 0};
            break;
        }
        }
        ++v;
    }
    // a table's first row goes in at once: its identity counter is kept in the order tables were begun
    if (++m_kept == m_rowsPer || !m_begun)
        flush();
}

// SQLITE_STATIC makes SQLite read the text straight from m_text, so the buffer must not grow or
// move between binding and the end of the step.
void Rows::bindRow(sqlite3_stmt *st, int row, int first)
{
    const Value *v = m_values.data() + size_t(row) * size_t(m_perRow);
    for (int c = 0; c < m_perRow; ++c, ++v) {
        const int i = first + c;
        switch (v->type) {
        case Null: sqlite3_bind_null(st, i); break;
        case Integer: sqlite3_bind_int64(st, i, v->i); break;
        case Real: sqlite3_bind_double(st, i, v->d); break;
        // an empty text is bound as one, not as NULL: the pointer is never null
        case Text: sqlite3_bind_text(st, i, m_text.constData() + v->i, v->size, SQLITE_STATIC); break;
        }
    }
}

void Rows::step(sqlite3_stmt *st)
{
    int rc;
    while ((rc = sqlite3_step(st)) == SQLITE_ROW) {
    }
    // Reset before the result is judged, so the statement can be bound again even after a refusal.
    sqlite3_reset(st);
    if (rc != SQLITE_DONE)
        throw DbError(QString::fromUtf8(sqlite3_errmsg(m_db)), m_sql);
}

void Rows::flush()
{
    const int kept = m_kept;
    m_begun = m_begun || kept > 0;
    // taken first: a refusal leaves nothing kept
    m_kept = 0;
    // A destructor does the clearing so that it also happens when step() throws.
    struct Clear {
        QByteArray &text;
        ~Clear() { text.resize(0); }
    } clear{m_text};
    int r = 0;
    if (m_many && kept == m_rowsPer) {
        // SQLite numbers parameters from 1: with 5 columns, row 2 starts at parameter 11.
        for (int k = 0; k < kept; ++k)
            bindRow(m_many, k, k * m_perRow + 1);
        step(m_many);
        r = kept;
    }
    // Takes a part batch row by row, such as the table's first row or the remainder at the end.
    for (; r < kept; ++r) {
        bindRow(m_one, r, 1);
        step(m_one);
    }
}

}
