#include "core/data/RecordsetStorage_p.h"

#include "core/data/Collation.h"

#include <QDateTime>
#include <cmath>
#include <mutex>
#include <unordered_map>

using namespace Qt::StringLiterals;

namespace ChunkPool {
namespace {
// the chunks of one busy month's largest list (the checkout lines, 220k rows: 60 MB): a list queried
// again loads while the grid still holds the one it replaces, which comes here as it is released,
// for the next query or the next window
constexpr size_t kMostBytes = size_t(64) << 20;
struct Kept {
    std::mutex lock;
    std::unordered_map<size_t, std::vector<void *>> bySize;
    size_t bytes = 0;
};
// never destroyed: a result released as the program ends still finds it
Kept &kept()
{
    static Kept *const k = new Kept;
    return *k;
}
}

void *take(size_t bytes)
{
    Kept &k = kept();
    const std::lock_guard<std::mutex> hold(k.lock);
    const auto it = k.bySize.find(bytes);
    if (it == k.bySize.end() || it->second.empty())
        return nullptr;
    void *chunk = it->second.back();
    it->second.pop_back();
    k.bytes -= bytes;
    return chunk;
}

bool keep(void *chunk, size_t bytes)
{
    Kept &k = kept();
    const std::lock_guard<std::mutex> hold(k.lock);
    if (k.bytes + bytes > kMostBytes)
        return false;
    k.bySize[bytes].push_back(chunk);
    k.bytes += bytes;
    return true;
}
}

// ---------------------------------------------------------------- ColumnData

void ColumnData::reserve(int n)
{
    m_null.reserve(size_t(n));
}

QVariant ColumnData::get(int row) const
{
    const size_t r = size_t(row);
    if (m_null[r])
        return QVariant();
    switch (m_kind) {
    case Int: return QVariant(m_i[r]);
    case Real: return QVariant(m_r[r]);
    case Text: {
        const Span &sp = m_spans[r];
        return QVariant(sp.len ? QString::fromUtf8(m_bytes.run(sp.off), sp.len) : u""_s);
    }
    case Var: return m_v[r];
    case Empty: break;
    }
    return QVariant();
}

bool ColumnData::same(int a, int b) const
{
    const size_t x = size_t(a), y = size_t(b);
    if (m_null[x] || m_null[y])
        return m_null[x] == m_null[y];
    switch (m_kind) {
    case Int: return m_i[x] == m_i[y];
    case Real: return m_r[x] == m_r[y];
    case Text: return textAt(a) == textAt(b);
    case Var: return m_v[x] == m_v[y];
    case Empty: break;
    }
    return true;
}

void ColumnData::becomeVar()
{
    if (m_kind == Var)
        return;
    std::vector<QVariant> v;
    v.reserve(m_null.capacity());
    for (int r = 0; r < size(); ++r)
        v.push_back(get(r));
    m_v.swap(v);
    m_i = {};
    m_r = {};
    m_bytes = {};
    m_spans = {};
    m_kind = Var;
}

void ColumnData::promoteToReal()
{
    ChunkVector<double, 16> r;
    for (size_t k = 0; k < m_i.size(); ++k)
        r.push_back(double(m_i[k]));
    m_r = std::move(r);
    m_i = {};
    m_kind = Real;
}

void ColumnData::appendNull()
{
    m_null.push_back(true);
    switch (m_kind) {
    case Int: m_i.push_back(0); break;
    case Real: m_r.push_back(0); break;
    case Text: m_spans.push_back({0, 0}); break;
    case Var: m_v.emplace_back(); break;
    case Empty: break;
    }
}

void ColumnData::appendIntAs(qint64 v)
{
    if (m_kind == Empty) {
        m_kind = Int;
        m_i.assign(m_null.size(), 0);
    }
    if (m_kind == Real) {
        appendReal(double(v));
        return;
    }
    if (m_kind != Int)
        becomeVar();
    m_null.push_back(false);
    if (m_kind == Int)
        m_i.push_back(v);
    else
        m_v.emplace_back(v);
}

void ColumnData::appendRealAs(double v)
{
    v = roundMoney(v);
    if (m_kind == Empty) {
        m_kind = Real;
        m_r.assign(m_null.size(), 0);
    } else if (m_kind == Int) {
        promoteToReal();
    } else if (m_kind != Real) {
        becomeVar();
    }
    m_null.push_back(false);
    if (m_kind == Real)
        m_r.push_back(v);
    else
        m_v.emplace_back(v);
}

void ColumnData::appendUtf8As(const char *bytes, int len)
{
    if (m_kind != Text) {
        if (m_kind == Empty) {
            m_kind = Text;
            m_spans.assign(m_null.size(), Span{0, 0});
        } else {
            becomeVar();
            m_null.push_back(false);
            m_v.emplace_back(QString::fromUtf8(bytes, len));
            return;
        }
    }
    m_null.push_back(false);
    m_spans.push_back({len ? quint32(m_bytes.appendRun(bytes, size_t(len))) : 0u, quint32(len)});
}

void ColumnData::appendText(const QString &v)
{
    const QByteArray u = v.toUtf8();
    appendUtf8(u.constData(), int(u.size()));
}

void ColumnData::setUtf8(int row, const QByteArray &bytes)
{
    // the old bytes stay unused in the buffer; edits are few
    const size_t n = size_t(bytes.size());
    m_spans[size_t(row)] = {n ? quint32(m_bytes.appendRun(bytes.constData(), n)) : 0u, quint32(n)};
}

void ColumnData::append(const QVariant &v)
{
    if (v.isNull()) {
        appendNull();
        return;
    }
    switch (v.typeId()) {
    case QMetaType::Int:
    case QMetaType::LongLong:
    case QMetaType::UInt:
    case QMetaType::ULongLong:
    case QMetaType::Short:
    case QMetaType::UShort:
    case QMetaType::Bool:
        appendInt(v.toLongLong());
        return;
    case QMetaType::Double:
    case QMetaType::Float:
        appendReal(v.toDouble());
        return;
    case QMetaType::QString:
        appendText(v.toString());
        return;
    case QMetaType::QDateTime: {
        // shown and compared to the second; the milliseconds kept beside, to be sent back as read
        const QDateTime t = v.toDateTime();
        appendText(t.toString(u"yyyy-MM-dd hh:mm:ss"_s));
        if (const int ms = t.time().msec(); ms != 0)
            m_msecs[size() - 1] = quint16(ms);
        return;
    }
    case QMetaType::QDate:
        appendText(v.toDate().toString(u"yyyy-MM-dd"_s));
        return;
    default:
        break;
    }
    if (m_kind != Var) {
        if (m_kind == Empty) {
            m_kind = Var;
            m_v.resize(m_null.size());
        } else {
            becomeVar();
        }
    }
    m_null.push_back(false);
    m_v.push_back(v);
}

void ColumnData::setAsRead(int row, const QVariant &v)
{
    // "yyyy-mm-dd hh:mm:ss.zzz", as asRead() gives a time read with milliseconds
    const QString t = v.typeId() == QMetaType::QString ? v.toString() : QString();
    if (t.size() == 23 && t.at(19) == u'.' && t.at(10) == u' ') {
        bool ok = false;
        const int ms = t.mid(20).toInt(&ok);
        if (ok) {
            set(row, t.left(19));
            if (ms != 0)
                m_msecs[row] = quint16(ms);
            return;
        }
    }
    if (v.typeId() == QMetaType::QDateTime) {
        set(row, v);
        if (const int ms = v.toDateTime().time().msec(); ms != 0)
            m_msecs[row] = quint16(ms);
        return;
    }
    set(row, v);
}

void ColumnData::set(int row, const QVariant &v)
{
    const size_t r = size_t(row);
    if (!m_msecs.empty())
        m_msecs.erase(row);   // a value set anew is to the second
    if (v.isNull()) {
        m_null[r] = true;
        return;
    }
    QVariant val = v;
    if (val.typeId() == QMetaType::QDateTime)
        val = val.toDateTime().toString(u"yyyy-MM-dd hh:mm:ss"_s);
    const int t = val.typeId();
    const bool isInt = t == QMetaType::Int || t == QMetaType::LongLong || t == QMetaType::UInt
        || t == QMetaType::ULongLong || t == QMetaType::Short || t == QMetaType::Bool;
    const bool isReal = t == QMetaType::Double || t == QMetaType::Float;
    if (m_kind == Empty) {
        // a column of nulls takes the kind of its first value
        const int n = size();
        if (isInt) { m_kind = Int; m_i.assign(size_t(n), 0); }
        else if (isReal) { m_kind = Real; m_r.assign(size_t(n), 0); }
        else if (t == QMetaType::QString) { m_kind = Text; m_spans.assign(size_t(n), Span{0, 0}); }
        else { m_kind = Var; m_v.resize(size_t(n)); }
    }
    if (m_kind == Int && isReal)
        promoteToReal();
    if (m_kind == Int && isInt) {
        m_i[r] = val.toLongLong();
    } else if (m_kind == Real && (isInt || isReal)) {
        m_r[r] = roundMoney(val.toDouble());
    } else if (m_kind == Text && t == QMetaType::QString) {
        setUtf8(row, val.toString().toUtf8());
    } else {
        becomeVar();
        m_v[r] = isReal ? QVariant(roundMoney(val.toDouble())) : val;
    }
    m_null[r] = false;
}


int RecordsetData::fieldIndex(const QString &name) const
{
    const auto hit = found.constFind(name);
    if (hit != found.constEnd())
        return *hit;
    const QString n = name.trimmed();
    int at = -1;
    for (int c = 0; c < names.size() && at < 0; ++c)
        if (names.at(c).compare(n, Qt::CaseInsensitive) == 0)
            at = c;
    // kept: the fields' names as the code spells them, a few spellings each; not a name that is missing
    // (criteria an operator types could ask for any number of them)
    if (at >= 0 && found.size() < 4 * names.size() + 16)
        found.insert(name, at);
    return at;
}
