#pragma once
// The rows of a recordset in memory: typed columns in chunked arrays (whole chunks mapped from the
// system), shared by a recordset and its clones. Private to the data layer and its tests.
#include "core/data/Money.h"

#include <QByteArrayView>
#include <QHash>
#include <QSet>
#include <QString>
#include <QStringList>
#include <QVariant>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <optional>
#include <sys/mman.h>
#include <type_traits>
#include <unordered_map>
#include <vector>

class RecordSource;

// Whole chunks a released result leaves are kept, up to a bound, for the next result: a list loaded
// again takes chunks whose pages are in place rather than fresh ones the system must clear first.
namespace ChunkPool {
// a kept chunk of `bytes`, or null when none is kept
void *take(size_t bytes);
// keeps the chunk; false when the pool is full (the caller gives it back to the system)
bool keep(void *chunk, size_t bytes);
}

// A growable array of plain values kept in chunks of 2^Shift values: growing never copies what is
// stored, so loading a large result costs little more than reading it from the database. The first
// chunk grows from a small size, so that small results stay small.
template <class T, int Shift> class ChunkVector {
    static_assert(std::is_trivially_copyable_v<T>);
    static constexpr size_t kChunk = size_t(1) << Shift;
    struct Chunk {
        T *data = nullptr;
        size_t size = 0;
        size_t cap = 0;
        bool mapped = false;   // a whole chunk taken from the system with its pages in place
    };

public:
    ChunkVector() = default;
    ChunkVector(const ChunkVector &o) { copyFrom(o); }
    ChunkVector(ChunkVector &&o) noexcept : m_chunks(std::move(o.m_chunks)), m_size(o.m_size) { o.m_size = 0; }
    ChunkVector &operator=(const ChunkVector &o)
    {
        if (this != &o) {
            release();
            copyFrom(o);
        }
        return *this;
    }
    ChunkVector &operator=(ChunkVector &&o) noexcept
    {
        if (this != &o) {
            release();
            m_chunks = std::move(o.m_chunks);
            m_size = o.m_size;
            o.m_size = 0;
        }
        return *this;
    }
    ~ChunkVector() { release(); }

    size_t size() const { return m_size; }
    T &operator[](size_t i) { return m_chunks[i >> Shift].data[i & (kChunk - 1)]; }
    const T &operator[](size_t i) const { return m_chunks[i >> Shift].data[i & (kChunk - 1)]; }
    // by value: a small value goes from a register straight into its slot
    void push_back(T v)
    {
        if (!m_chunks.empty()) [[likely]] {
            Chunk &c = m_chunks.back();
            if (c.size < c.cap) [[likely]] {
                c.data[c.size++] = v;
                ++m_size;
                return;
            }
        }
        pushGrowing(v);
    }
    void assign(size_t n, const T &v)
    {
        release();
        for (size_t i = 0; i < n; ++i)
            push_back(v);
    }
    // appends n values kept side by side; answers where they start (chunk << Shift | position)
    size_t appendRun(const T *p, size_t n)
    {
        // the common case, room in the last chunk, without a call
        if (!m_chunks.empty()) [[likely]] {
            Chunk &c = m_chunks.back();
            if (c.size + n <= c.cap) [[likely]] {
                const size_t at = ((m_chunks.size() - 1) << Shift) | c.size;
                copy(c.data + c.size, p, n);
                c.size += n;
                m_size += n;
                return at;
            }
        }
        return appendRunGrowing(p, n);
    }
    const T *run(size_t at) const { return m_chunks[at >> Shift].data + (at & (kChunk - 1)); }

private:
    // a short run of bytes (a code, a date) copied in two overlapping moves rather than by a call
    static void copy(T *to, const T *from, size_t n)
    {
        if constexpr (sizeof(T) == 1) {
            const auto both = [&](auto word) {
                using W = decltype(word);
                W head, tail;
                std::memcpy(&head, from, sizeof(W));
                std::memcpy(&tail, from + n - sizeof(W), sizeof(W));
                std::memcpy(to, &head, sizeof(W));
                std::memcpy(to + n - sizeof(W), &tail, sizeof(W));
            };
            if (n >= 8 && n <= 16) {
                both(quint64());
                return;
            }
            if (n >= 4 && n < 8) {
                both(quint32());
                return;
            }
            if (n < 4) {
                for (size_t i = 0; i < n; ++i)
                    to[i] = from[i];
                return;
            }
            if (n <= 32) {
                struct W16 {
                    quint64 a, b;
                };
                both(W16());
                return;
            }
        }
        std::memcpy(static_cast<void *>(to), from, n * sizeof(T));
    }
    Q_NEVER_INLINE size_t appendRunGrowing(const T *p, size_t n)
    {
        if (m_chunks.empty() || (m_chunks.back().size > 0 && m_chunks.back().size + n > kChunk)) {
            if (n > kChunk)
                m_chunks.push_back(Chunk{});   // a run longer than a chunk gets a heap chunk of its own
            else
                addChunk();
        }
        Chunk &c = m_chunks.back();
        if (c.size + n > c.cap) {
            size_t cap = c.cap < 16 ? 16 : c.cap;
            while (cap < c.size + n && cap < kChunk)
                cap *= 2;
            enlarge(c, std::max(cap, c.size + n));
        }
        const size_t at = ((m_chunks.size() - 1) << Shift) | c.size;
        std::memcpy(static_cast<void *>(c.data + c.size), p, n * sizeof(T));
        c.size += n;
        m_size += n;
        return at;
    }
    Q_NEVER_INLINE void pushGrowing(T v)
    {
        if (m_chunks.empty() || m_chunks.back().size == kChunk)
            addChunk();
        Chunk &c = m_chunks.back();
        if (c.size == c.cap)
            enlarge(c, c.cap < 16 ? 16 : std::min(c.cap * 2, kChunk));
        c.data[c.size++] = v;
        ++m_size;
    }
    // A small first chunk grows in the heap; past kSmall values it becomes a whole chunk. Whole
    // chunks are taken from the system with their pages populated in one call rather than faulted
    // in one by one.
    static constexpr size_t kSmall = std::min<size_t>(kChunk, 4096);
    static Chunk mappedChunk()
    {
        if (void *kept = ChunkPool::take(kChunk * sizeof(T)))
            return Chunk{static_cast<T *>(kept), 0, kChunk, true};
        void *p = mmap(nullptr, kChunk * sizeof(T), PROT_READ | PROT_WRITE,
                       MAP_PRIVATE | MAP_ANONYMOUS | MAP_POPULATE, -1, 0);
        if (p == MAP_FAILED)
            throw std::bad_alloc();
        return Chunk{static_cast<T *>(p), 0, kChunk, true};
    }
    void addChunk() { m_chunks.push_back(m_chunks.empty() ? Chunk{} : mappedChunk()); }
    static void enlarge(Chunk &c, size_t cap)
    {
        if (c.mapped)
            return;   // whole chunks never need more room
        if (cap <= kSmall || cap > kChunk) {
            grow(c, cap);
            return;
        }
        Chunk m = mappedChunk();
        std::memcpy(static_cast<void *>(m.data), c.data, c.size * sizeof(T));
        m.size = c.size;
        std::free(c.data);
        c = m;
    }
    static void grow(Chunk &c, size_t cap)
    {
        T *p = static_cast<T *>(std::realloc(static_cast<void *>(c.data), cap * sizeof(T)));
        if (!p)
            throw std::bad_alloc();
        c.data = p;
        c.cap = cap;
    }
    void release()
    {
        for (Chunk &c : m_chunks) {
            if (c.mapped) {
                if (!ChunkPool::keep(c.data, kChunk * sizeof(T)))
                    munmap(c.data, kChunk * sizeof(T));
            } else {
                std::free(c.data);
            }
        }
        m_chunks.clear();
        m_size = 0;
    }
    void copyFrom(const ChunkVector &o)
    {
        for (const Chunk &c : o.m_chunks) {
            if (m_chunks.empty()) {
                Chunk n;
                grow(n, std::max<size_t>(c.cap, 1));
                m_chunks.push_back(n);
            } else {
                addChunk();
            }
            Chunk &n = m_chunks.back();
            std::memcpy(static_cast<void *>(n.data), c.data, c.size * sizeof(T));
            n.size = c.size;
        }
        m_size = o.m_size;
    }
    std::vector<Chunk> m_chunks;
    size_t m_size = 0;
};

// One column of a result held in memory, stored by kind so that large results stay compact:
// numbers in plain arrays, texts as UTF-8 bytes in one buffer with an offset and length per row.
class ColumnData {
public:
    enum Kind : unsigned char { Empty, Int, Real, Text, Var };
    QVariant get(int row) const;
    // whether two rows hold the same value, compared as stored (both null is the same)
    bool same(int a, int b) const;
    void set(int row, const QVariant &v);
    void append(const QVariant &v);
    // the appends of a value of the column's kind are inline: a result is read cell by cell
    void appendInt(qint64 v)
    {
        if (m_kind != Int) [[unlikely]]
            return appendIntAs(v);
        m_null.push_back(false);
        m_i.push_back(v);
    }
    void appendReal(double v)
    {
        if (m_kind != Real) [[unlikely]]
            return appendRealAs(v);
        m_null.push_back(false);
        m_r.push_back(roundMoney(v));
    }
    void appendText(const QString &v);
    void appendUtf8(const char *bytes, int len)
    {
        if (m_kind != Text) [[unlikely]]
            return appendUtf8As(bytes, len);
        m_null.push_back(false);
        m_spans.push_back({len ? quint32(m_bytes.appendRun(bytes, size_t(len))) : 0u, quint32(len)});
    }
    void appendNull();
    // appends the value of an earlier row (a text shares its bytes)
    void appendSame(int row)
    {
        if (m_kind == Text && !m_null[size_t(row)]) {
            m_null.push_back(false);
            m_spans.push_back(m_spans[size_t(row)]);
        } else {
            append(get(row));
        }
        if (!m_msecs.empty()) [[unlikely]]
            if (const auto ms = m_msecs.find(row); ms != m_msecs.end()) {
                const quint16 kept = ms->second;
                m_msecs[size() - 1] = kept;
            }
    }
    // The value as it was read: a time read with milliseconds (SQL Server keeps a datetime to 1/300 s)
    // as the text "yyyy-mm-dd hh:mm:ss.zzz", which a statement binds as that time; any other value as
    // get() gives it. get() gives every time to the second, as the embedded database stores it.
    QVariant asRead(int row) const
    {
        if (m_msecs.empty()) [[likely]]
            return get(row);
        const auto ms = m_msecs.find(row);
        if (ms == m_msecs.end() || m_null[size_t(row)])
            return get(row);
        return QVariant(get(row).toString() + u'.' + QString::number(ms->second).rightJustified(3, u'0'));
    }
    // sets a value as read (asRead): a time with its milliseconds keeps them beside its text
    void setAsRead(int row, const QVariant &v);
    // a real as a recordset keeps it: to the ten-thousandth
    static double roundMoney(double v) { return Money::toTenThousandth(v); }
    bool isNull(int row) const { return m_null[size_t(row)]; }
    int size() const { return int(m_null.size()); }
    Kind kind() const { return m_kind; }
    void reserve(int n);
    // fast typed reads for sorting and filtering
    qint64 intAt(int row) const { return m_i[size_t(row)]; }
    double realAt(int row) const { return m_r[size_t(row)]; }
    QByteArrayView textAt(int row) const   // UTF-8
    {
        const Span &sp = m_spans[size_t(row)];
        return sp.len ? QByteArrayView(m_bytes.run(sp.off), sp.len) : QByteArrayView("", 0);
    }

private:
    void appendIntAs(qint64 v);
    void appendRealAs(double v);
    void appendUtf8As(const char *bytes, int len);
    void becomeVar();
    void promoteToReal();
    Kind m_kind = Empty;
    ChunkVector<qint64, 16> m_i;
    ChunkVector<double, 16> m_r;
    struct Span { quint32 off; quint32 len; };
    void setUtf8(int row, const QByteArray &bytes);
    ChunkVector<char, 20> m_bytes;
    ChunkVector<Span, 16> m_spans;
    std::vector<QVariant> m_v;
    std::vector<bool> m_null;
    // the milliseconds of the times read with them, by row (a value set anew has none)
    std::unordered_map<int, quint16> m_msecs;
};

struct RecordsetData {
    QStringList names;
    QStringList types;   // declared types, "" where unknown
    std::vector<char> affinities;   // of the declared types, as the embedded database takes them (made on use)
    std::vector<ColumnData> cols;
    std::vector<char> deleted;
    std::vector<char> isNew;
    // changed cells of rows not yet written: row -> columns
    QHash<int, QSet<int>> dirty;
    // original key values of rows whose key changed
    QHash<int, QVariant> originalKey;
    // fields a written row must hold a value in: column -> what the manager calls it
    QHash<int, QString> required;
    // values as read of the changed cells of rows not yet written: row -> column -> value
    QHash<int, QHash<int, QVariant>> original;
    // unchanged cells a write of the row still checks (what its values were worked out from), as read
    QHash<int, QHash<int, QVariant>> checked;
    RecordSource *db = nullptr;   // where the rows came from and are written back to
    QString sql;
    QVariantList params;
    QString table;
    QString key;
    // counts the changes of values and rows: what a kept sort order was made from
    quint64 version = 0;
    // the rows in the order of a sort, kept while no value or row changes: a filter changed under the
    // same sort takes its rows from it instead of sorting again
    struct Sorted {
        QString sort;
        quint64 version = 0;
        std::vector<int> rows;
    };
    mutable std::optional<Sorted> sorted;
    int rowCount() const { return cols.empty() ? int(deleted.size()) : cols[0].size(); }
    int fieldIndex(const QString &name) const;
    mutable QHash<QString, int> found;   // names found and their columns (names are set once)
};
