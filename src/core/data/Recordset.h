#pragma once
#include <QString>
#include <QByteArrayView>
#include <QStringList>
#include <QVariant>
#include <QVector>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <sys/mman.h>
#include <type_traits>
#include <vector>
#include "core/data/Literals.h"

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
    void push_back(const T &v)
    {
        if (m_chunks.empty() || m_chunks.back().size == kChunk)
            addChunk();
        Chunk &c = m_chunks.back();
        if (c.size == c.cap)
            enlarge(c, c.cap < 16 ? 16 : std::min(c.cap * 2, kChunk));
        c.data[c.size++] = v;
        ++m_size;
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
    const T *run(size_t at) const { return m_chunks[at >> Shift].data + (at & (kChunk - 1)); }

private:
    // A small first chunk grows in the heap; past kSmall values it becomes a whole chunk. Whole
    // chunks are taken from the system with their pages populated in one call rather than faulted
    // in one by one.
    static constexpr size_t kSmall = std::min<size_t>(kChunk, 4096);
    static Chunk mappedChunk()
    {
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
            if (c.mapped)
                munmap(c.data, kChunk * sizeof(T));
            else
                std::free(c.data);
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
    void set(int row, const QVariant &v);
    void append(const QVariant &v);
    void appendInt(qint64 v);
    void appendReal(double v);
    void appendText(const QString &v);
    void appendUtf8(const char *bytes, int len);
    void appendNull();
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
};

struct RecordsetData;
class Database;

// The client cursor of the windows: rows held in memory, fields by name without regard to case,
// a current position, find / filter / sort, clones sharing the rows with their own position, and,
// when opened editable on a base table and key, rows written back to the database.
class Recordset {
public:
    Recordset();
    bool isOpen() const;

    // fields
    int fieldCount() const;
    QStringList fieldNames() const;
    QString fieldName(int col) const;
    int fieldIndex(const QString &name) const;   // -1 when missing
    bool hasField(const QString &name) const { return fieldIndex(name) >= 0; }
    // the field's type in lower case: the declared column type without its size ("int", "money",
    // "varchar", "numeric", "datetime"), else "integer", "real" or "text" after the values held
    QString fieldType(int col) const;

    // position (1-based absolute position, 0 when there is no current row)
    int recordCount() const;
    bool isEmpty() const { return recordCount() == 0; }
    bool bof() const;
    bool eof() const;
    int absolutePosition() const;
    void setAbsolutePosition(int pos);
    void moveFirst();
    void moveLast();
    void moveNext();
    void movePrevious();

    // values of the current row
    QVariant value(const QString &field) const;
    QVariant value(int col) const;
    QString text(const QString &field) const { return value(field).toString(); }
    bool isNull(const QString &field) const { return value(field).isNull(); }
    // values by view row (0-based), for models
    QVariant valueAt(int viewRow, int col) const;
    int sourceRow(int viewRow) const;   // storage row behind a view row

    // editing
    void setValue(const QString &field, const QVariant &v);
    void setValue(int col, const QVariant &v);
    void setValueAt(int viewRow, int col, const QVariant &v);
    void addNew();
    bool isNewRow() const;
    bool isDirty() const;               // the current row has unwritten changes
    bool isRowDirty(int viewRow) const;
    // the row's key as the database holds it (before an unwritten change of the key); Null for a
    // row not yet written
    QVariant storedKeyAt(int viewRow) const;
    void update();                      // writes the current row (throws DbError); the row stays as it was
    void updateAt(int viewRow);
    void cancelUpdate();
    void discardChanges();              // forgets every unwritten change (a requery then shows what is stored)
    void deleteCurrent();               // deletes in the database when editable, then from the rows
    void deleteAt(int viewRow);

    // editable set-up
    void setEditable(const QString &table, const QString &keyField);
    bool isEditable() const;
    QString baseTable() const;
    QString keyField() const;

    // find / filter / sort
    bool find(const QString &criteria, bool fromStart = true);
    void setFilter(const QString &criteria);   // "" removes the filter
    QString filter() const;
    void setSort(const QString &sort);         // "A Desc, B"
    QString sort() const;
    // filter by a predicate on storage rows
    template <class Pred> void setFilterFn(Pred pred);

    Recordset clone() const;
    void requery();
    QString source() const;

    // building (used by the database layer and tests)
    static Recordset fromColumns(const QStringList &names, std::vector<ColumnData> &&columns,
                                 const QString &sql = QString(), const QVariantList &params = {});
    void appendRow(const QVariantList &values);
    void setFieldTypes(const QStringList &types);
    // the connection the rows came from and are written back to (DBConn when not set)
    void setDatabase(Database *db);
    // the text the operator reads when another station changed the row meanwhile
    static QString conflictText();

private:
    std::shared_ptr<RecordsetData> d;
    std::vector<int> m_view;
    int m_pos = -1;     // index into m_view; -1 before the first, size() after the last
    QString m_filter;
    QString m_sort;
    void rebuildView();
    void applyFilterAndSort();
    int currentRow() const;
    void writeRow(int row);
    void reloadRow(int row, Database &db, const QVariant &key);
    friend class RecordsetModel;
};

struct RecordsetData {
    QStringList names;
    QStringList types;   // declared types, "" where unknown
    std::vector<ColumnData> cols;
    std::vector<char> deleted;
    std::vector<char> isNew;
    // changed cells of rows not yet written: row -> columns
    QHash<int, QSet<int>> dirty;
    // original key values of rows whose key changed
    QHash<int, QVariant> originalKey;
    // values as read of the changed cells of rows not yet written: row -> column -> value
    QHash<int, QHash<int, QVariant>> original;
    Database *db = nullptr;
    QString sql;
    QVariantList params;
    QString table;
    QString key;
    int rowCount() const { return cols.empty() ? int(deleted.size()) : cols[0].size(); }
    int fieldIndex(const QString &name) const;
};

template <class Pred> void Recordset::setFilterFn(Pred pred)
{
    m_filter = u"<fn>"_s;
    m_view.clear();
    for (int r = 0, n = d ? d->rowCount() : 0; r < n; ++r)
        if (!d->deleted[size_t(r)] && pred(r))
            m_view.push_back(r);
    m_pos = m_view.empty() ? -1 : 0;
}
