#include "core/data/Recordset.h"

#include "core/data/Collation.h"
#include "core/data/Database.h"
#include "core/data/DbError.h"
#include "core/data/ValueCompare.h"
#include "core/data/BaseSchema.h"
#include "core/data/SqlGuard.h"

#include <QDateTime>
#include <QRegularExpression>
#include <algorithm>
#include <cmath>

using namespace Qt::StringLiterals;

// ---------------------------------------------------------------- ColumnData

namespace {
double roundMoney(double v)
{
    return std::round(v * 10000.0) / 10000.0;
}
}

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

void ColumnData::appendInt(qint64 v)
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

void ColumnData::appendReal(double v)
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

void ColumnData::appendUtf8(const char *bytes, int len)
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
    case QMetaType::QDateTime:
        appendText(v.toDateTime().toString(u"yyyy-MM-dd hh:mm:ss"_s));
        return;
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

void ColumnData::set(int row, const QVariant &v)
{
    const size_t r = size_t(row);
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

// ---------------------------------------------------------------- criteria

namespace {

// criteria longer than this, or nested deeper, are refused before they can exhaust time or stack
constexpr qsizetype MaxCriteriaLength = 65536;
constexpr int MaxCriteriaDepth = 100;

struct Cond {
    enum Op { Eq, Ne, Lt, Le, Gt, Ge, Like, IsNull, NotNull, And, Or, Not };
    Op op;
    int col = -1;
    QVariant value;
    QRegularExpression re;
    std::unique_ptr<Cond> a;                  // Not
    std::vector<std::unique_ptr<Cond>> all;   // And, Or: every operand of one chain, so chains stay flat
};

class CriteriaParser {
public:
    CriteriaParser(const QString &text, const RecordsetData &d) : s(text), data(d) {}

    std::unique_ptr<Cond> parse()
    {
        if (s.size() > MaxCriteriaLength)
            throw DbError(u"Invalid criteria: %1 characters, at most %2 are allowed"_s
                              .arg(s.size())
                              .arg(MaxCriteriaLength));
        auto c = parseOr();
        skipWs();
        if (i < s.size())
            fail();
        return c;
    }

private:
    const QString &s;
    const RecordsetData &data;
    qsizetype i = 0;
    int depth = 0;

    [[noreturn]] void fail() const
    {
        throw DbError(u"Invalid criteria: %1"_s.arg(s.size() > 200 ? s.left(200) + u"..."_s : s));
    }
    // one level of brackets or not while it lives
    struct Nest {
        CriteriaParser *p;
        explicit Nest(CriteriaParser *parser) : p(parser)
        {
            if (++p->depth > MaxCriteriaDepth)
                throw DbError(u"Invalid criteria: nested more than %1 levels deep"_s.arg(MaxCriteriaDepth));
        }
        ~Nest() { --p->depth; }
    };
    void skipWs()
    {
        while (i < s.size() && s.at(i).isSpace())
            ++i;
    }
    bool keyword(const char *kw)
    {
        skipWs();
        const QString k = QString::fromLatin1(kw);
        if (s.mid(i, k.size()).compare(k, Qt::CaseInsensitive) != 0)
            return false;
        const qsizetype e = i + k.size();
        if (e < s.size() && (s.at(e).isLetterOrNumber() || s.at(e) == u'_'))
            return false;
        i = e;
        return true;
    }
    template <class Next> std::unique_ptr<Cond> chain(Cond::Op op, const char *word, Next next)
    {
        auto first = next();
        if (!keyword(word))
            return first;
        auto c = std::make_unique<Cond>();
        c->op = op;
        c->all.push_back(std::move(first));
        do
            c->all.push_back(next());
        while (keyword(word));
        return c;
    }
    std::unique_ptr<Cond> parseOr()
    {
        return chain(Cond::Or, "or", [this] { return parseAnd(); });
    }
    std::unique_ptr<Cond> parseAnd()
    {
        return chain(Cond::And, "and", [this] { return parseFactor(); });
    }
    QString identifier()
    {
        skipWs();
        if (i < s.size() && s.at(i) == u'[') {
            const qsizetype e = s.indexOf(u']', i);
            if (e < 0)
                fail();
            QString id = s.mid(i + 1, e - i - 1);
            i = e + 1;
            return id;
        }
        const qsizetype b = i;
        while (i < s.size() && (s.at(i).isLetterOrNumber() || s.at(i) == u'_' || s.at(i) == u'.'))
            ++i;
        if (b == i)
            fail();
        return s.mid(b, i - b);
    }
    QVariant literal()
    {
        skipWs();
        if (i >= s.size())
            fail();
        const QChar q = s.at(i);
        if (q == u'\'' || q == u'#') {
            QString out;
            ++i;
            while (i < s.size()) {
                if (s.at(i) == q) {
                    if (q == u'\'' && i + 1 < s.size() && s.at(i + 1) == u'\'') {
                        out += q;
                        i += 2;
                        continue;
                    }
                    ++i;
                    return out;
                }
                out += s.at(i++);
            }
            fail();
        }
        if (keyword("null"))
            return QVariant();
        const qsizetype b = i;
        while (i < s.size() && (s.at(i).isDigit() || s.at(i) == u'.' || s.at(i) == u'-' || s.at(i) == u'+'))
            ++i;
        if (b == i)
            fail();
        const QString num = s.mid(b, i - b);
        bool ok = false;
        const qlonglong n = num.toLongLong(&ok);
        if (ok)
            return n;
        const double dv = num.toDouble(&ok);
        if (!ok)
            fail();
        return dv;
    }
    std::unique_ptr<Cond> parseFactor()
    {
        skipWs();
        if (keyword("not")) {
            const Nest nest(this);
            auto c = std::make_unique<Cond>();
            c->op = Cond::Not;
            c->a = parseFactor();
            return c;
        }
        if (i < s.size() && s.at(i) == u'(') {
            const Nest nest(this);
            ++i;
            auto c = parseOr();
            skipWs();
            if (i >= s.size() || s.at(i) != u')')
                fail();
            ++i;
            return c;
        }
        const QString field = identifier();
        auto c = std::make_unique<Cond>();
        c->col = data.fieldIndex(field);
        if (c->col < 0)
            throw DbError(u"Item cannot be found in the collection: %1"_s.arg(field));
        skipWs();
        if (keyword("is")) {
            const bool neg = keyword("not");
            if (!keyword("null"))
                fail();
            c->op = neg ? Cond::NotNull : Cond::IsNull;
            return c;
        }
        if (keyword("like")) {
            c->op = Cond::Like;
            const QString pat = literal().toString();
            QString rx;
            for (QChar ch : pat) {
                if (ch != u'*' && ch != u'%')
                    rx += QRegularExpression::escape(QString(ch));
                else if (!rx.endsWith(u".*"_s))   // a run of wildcards would only add backtracking
                    rx += u".*"_s;
            }
            c->re = QRegularExpression(QRegularExpression::anchoredPattern(rx),
                                       QRegularExpression::CaseInsensitiveOption
                                           | QRegularExpression::DotMatchesEverythingOption);
            return c;
        }
        static const struct { const char *t; Cond::Op op; } ops[] = {
            {"<>", Cond::Ne}, {"!=", Cond::Ne}, {"<=", Cond::Le}, {">=", Cond::Ge},
            {"=", Cond::Eq}, {"<", Cond::Lt}, {">", Cond::Gt},
        };
        bool found = false;
        for (const auto &o : ops) {
            const QString t = QString::fromLatin1(o.t);
            if (s.mid(i, t.size()) == t) {
                c->op = o.op;
                i += t.size();
                found = true;
                break;
            }
        }
        if (!found)
            fail();
        c->value = literal();
        if (c->value.isNull()) {
            if (c->op == Cond::Eq)
                c->op = Cond::IsNull;
            else if (c->op == Cond::Ne)
                c->op = Cond::NotNull;
        }
        return c;
    }
};

bool eval(const Cond &c, const RecordsetData &d, int row)
{
    switch (c.op) {
    case Cond::And:
        for (const auto &x : c.all)
            if (!eval(*x, d, row))
                return false;
        return true;
    case Cond::Or:
        for (const auto &x : c.all)
            if (eval(*x, d, row))
                return true;
        return false;
    case Cond::Not: return !eval(*c.a, d, row);
    case Cond::IsNull: return d.cols[size_t(c.col)].isNull(row);
    case Cond::NotNull: return !d.cols[size_t(c.col)].isNull(row);
    default: break;
    }
    const ColumnData &col = d.cols[size_t(c.col)];
    if (col.isNull(row))
        return false;
    const QVariant v = col.get(row);
    if (c.op == Cond::Like)
        return c.re.match(v.toString()).hasMatch();
    const int r = ValueCompare::compare(v, c.value);
    switch (c.op) {
    case Cond::Eq: return r == 0;
    case Cond::Ne: return r != 0;
    case Cond::Lt: return r < 0;
    case Cond::Le: return r <= 0;
    case Cond::Gt: return r > 0;
    case Cond::Ge: return r >= 0;
    default: return false;
    }
}

} // namespace

// ---------------------------------------------------------------- Recordset

namespace {

const BaseSchema::Column *schemaColumn(const QString &table, const QString &field)
{
    const BaseSchema::Table *t = BaseSchema::find(table);
    if (!t)
        return nullptr;
    for (const BaseSchema::Column &c : t->columns)
        if (c.name.compare(field, Qt::CaseInsensitive) == 0)
            return &c;
    return nullptr;
}

// A value as its column takes it: a number column a number (an empty text is NULL), a datetime
// column a date text or NULL. A text that is no number stays text, for the database to refuse.
QVariant asColumnType(const BaseSchema::Column *c, const QVariant &v)
{
    if (!c || v.typeId() != QMetaType::QString)
        return v;
    const QString t = v.toString().trimmed();
    if (SqlGuard::isNumberType(c->type)) {
        if (t.isEmpty())
            return QVariant();
        bool ok = false;
        const qlonglong n = t.toLongLong(&ok);
        if (ok)
            return n;
        const double x = t.toDouble(&ok);
        const bool whole = c->type != u"money"_s && c->type != u"float"_s
            && c->type != u"real"_s && !c->type.startsWith(u"decimal"_s)
            && !c->type.startsWith(u"numeric"_s);
        if (ok && !whole)
            return x;
        return v;
    }
    if (SqlGuard::isDateTimeType(c->type) && t.isEmpty())
        return QVariant();
    return v;
}

bool isInexact(const QString &type)
{
    return type == u"money"_s || type == u"float"_s || type == u"real"_s;
}

} // namespace

int RecordsetData::fieldIndex(const QString &name) const
{
    const QString n = name.trimmed();
    for (int c = 0; c < names.size(); ++c)
        if (names.at(c).compare(n, Qt::CaseInsensitive) == 0)
            return c;
    return -1;
}

Recordset::Recordset() = default;

bool Recordset::isOpen() const { return bool(d); }
int Recordset::fieldCount() const { return d ? int(d->names.size()) : 0; }
QStringList Recordset::fieldNames() const { return d ? d->names : QStringList(); }
QString Recordset::fieldName(int col) const { return d ? d->names.value(col) : QString(); }
int Recordset::fieldIndex(const QString &name) const { return d ? d->fieldIndex(name) : -1; }
int Recordset::recordCount() const { return int(m_view.size()); }
bool Recordset::bof() const { return m_view.empty() || m_pos < 0; }
bool Recordset::eof() const { return m_view.empty() || m_pos >= int(m_view.size()); }
int Recordset::absolutePosition() const { return (bof() || eof()) ? 0 : m_pos + 1; }

void Recordset::setAbsolutePosition(int pos)
{
    if (m_view.empty())
        m_pos = -1;
    else
        m_pos = qBound(-1, pos - 1, int(m_view.size()));
}

void Recordset::moveFirst() { m_pos = m_view.empty() ? -1 : 0; }
void Recordset::moveLast() { m_pos = m_view.empty() ? -1 : int(m_view.size()) - 1; }
void Recordset::moveNext() { if (m_pos < int(m_view.size())) ++m_pos; }
void Recordset::movePrevious() { if (m_pos >= 0) --m_pos; }

int Recordset::currentRow() const
{
    if (bof() || eof())
        throw DbError(u"Either BOF or EOF is True, or the current record has been deleted."_s);
    return m_view[size_t(m_pos)];
}

int Recordset::sourceRow(int viewRow) const { return m_view[size_t(viewRow)]; }

QVariant Recordset::value(const QString &field) const
{
    const int c = fieldIndex(field);
    if (c < 0)
        throw DbError(u"Item cannot be found in the collection: %1"_s.arg(field));
    return value(c);
}

QVariant Recordset::value(int col) const
{
    return d->cols[size_t(col)].get(currentRow());
}

QVariant Recordset::valueAt(int viewRow, int col) const
{
    return d->cols[size_t(col)].get(m_view[size_t(viewRow)]);
}

void Recordset::setValue(const QString &field, const QVariant &v)
{
    const int c = fieldIndex(field);
    if (c < 0)
        throw DbError(u"Item cannot be found in the collection: %1"_s.arg(field));
    setValue(c, v);
}

void Recordset::setValue(int col, const QVariant &v)
{
    setValueAt(m_pos, col, v);
}

void Recordset::setValueAt(int viewRow, int col, const QVariant &v)
{
    if (viewRow < 0 || viewRow >= int(m_view.size()))
        throw DbError(u"Either BOF or EOF is True, or the current record has been deleted."_s);
    const int row = m_view[size_t(viewRow)];
    ColumnData &cd = d->cols[size_t(col)];
    if (!d->key.isEmpty() && col == d->fieldIndex(d->key) && !d->isNew[size_t(row)]
        && !d->originalKey.contains(row))
        d->originalKey.insert(row, cd.get(row));
    if (!d->isNew[size_t(row)] && !d->original[row].contains(col))
        d->original[row].insert(col, cd.get(row));
    cd.set(row, d->table.isEmpty() ? v : asColumnType(schemaColumn(d->table, d->names.at(col)), v));
    d->dirty[row].insert(col);
}

void Recordset::addNew()
{
    if (!d)
        return;
    for (auto &c : d->cols)
        c.appendNull();
    d->deleted.push_back(0);
    d->isNew.push_back(1);
    const int row = d->rowCount() - 1;
    d->dirty[row];
    m_view.push_back(row);
    m_pos = int(m_view.size()) - 1;
}

void Recordset::appendRow(const QVariantList &values)
{
    for (int c = 0; c < int(d->cols.size()); ++c)
        d->cols[size_t(c)].append(values.value(c));
    d->deleted.push_back(0);
    d->isNew.push_back(0);
    m_view.push_back(d->rowCount() - 1);
    if (m_pos < 0)
        m_pos = 0;
}

bool Recordset::isNewRow() const
{
    return !bof() && !eof() && d->isNew[size_t(currentRow())];
}

bool Recordset::isDirty() const
{
    return !bof() && !eof() && d->dirty.contains(currentRow());
}

bool Recordset::isRowDirty(int viewRow) const
{
    return viewRow >= 0 && viewRow < int(m_view.size()) && d->dirty.contains(m_view[size_t(viewRow)]);
}

void Recordset::update()
{
    writeRow(currentRow());
}

QVariant Recordset::storedKeyAt(int viewRow) const
{
    if (!d || viewRow < 0 || viewRow >= int(m_view.size()))
        return {};
    const int row = m_view[size_t(viewRow)];
    const int keyCol = d->fieldIndex(d->key);
    if (d->isNew[size_t(row)] || keyCol < 0)
        return {};
    return d->originalKey.contains(row) ? d->originalKey.value(row) : d->cols[size_t(keyCol)].get(row);
}

void Recordset::updateAt(int viewRow)
{
    writeRow(m_view[size_t(viewRow)]);
}

void Recordset::writeRow(int row)
{
    if (!d->dirty.contains(row))
        return;
    if (d->table.isEmpty()) {
        d->dirty.remove(row);
        d->original.remove(row);
        d->isNew[size_t(row)] = 0;
        return;
    }
    Database &db = d->db ? *d->db : Database::instance();
    const QStringList tableCols = db.tableColumns(d->table);
    auto inTable = [&](int c) {
        for (const QString &t : tableCols)
            if (t.compare(d->names.at(c), Qt::CaseInsensitive) == 0)
                return true;
        return false;
    };
    auto typed = [&](int c, const QVariant &v) { return asColumnType(schemaColumn(d->table, d->names.at(c)), v); };
    const int keyCol = d->fieldIndex(d->key);
    QStringList cols;
    QVariantList vals;
    if (d->isNew[size_t(row)]) {
        for (int c = 0; c < int(d->names.size()); ++c) {
            if (d->cols[size_t(c)].isNull(row) || !inTable(c))
                continue;
            cols << d->names.at(c);
            vals << typed(c, d->cols[size_t(c)].get(row));
        }
        QStringList marks;
        for (int k = 0; k < cols.size(); ++k)
            marks << u"?"_s;
        const QString sql = cols.isEmpty()
            ? u"INSERT INTO %1 DEFAULT VALUES"_s.arg(d->table)
            : u"INSERT INTO %1 (%2) VALUES (%3)"_s.arg(d->table, cols.join(u','), marks.join(u','));
        if (keyCol >= 0 && d->cols[size_t(keyCol)].isNull(row))
            d->cols[size_t(keyCol)].set(row, db.insertIdentity(sql, vals));
        else
            db.exec(sql, vals);
        d->isNew[size_t(row)] = 0;
    } else {
        // Optimistic write: the row is changed only while the changed columns still hold what was
        // read, so an edit of another station in between is never overwritten.
        const QSet<int> changed = d->dirty.value(row);
        const QHash<int, QVariant> was = d->original.value(row);
        QStringList sets;
        QStringList same;
        QVariantList sameVals;
        for (int c = 0; c < int(d->names.size()); ++c) {
            if (!changed.contains(c) || !inTable(c))
                continue;
            sets << d->names.at(c) + u"=?"_s;
            vals << typed(c, d->cols[size_t(c)].get(row));
            if (c == keyCol || !was.contains(c))
                continue;
            const QVariant old = was.value(c);
            const BaseSchema::Column *sc = schemaColumn(d->table, d->names.at(c));
            if (old.isNull()) {
                same << d->names.at(c) + u" IS NULL"_s;
            } else if (sc && isInexact(sc->type)) {
                same << db.dialect().moneyRound(d->names.at(c)) + u"=?"_s;
                sameVals << std::round(old.toDouble() * 10000.0) / 10000.0;
            } else {
                same << d->names.at(c) + u"=?"_s;
                sameVals << old;
            }
        }
        if (!sets.isEmpty()) {
            if (keyCol < 0)
                throw DbError(u"The recordset has no key field %1"_s.arg(d->key));
            const QVariant key = d->originalKey.contains(row) ? d->originalKey.value(row) : d->cols[size_t(keyCol)].get(row);
            vals << key;
            vals += sameVals;
            same.prepend(d->key + u"=?"_s);
            const QString sql = u"UPDATE %1 SET %2 WHERE %3"_s.arg(d->table, sets.join(u','), same.join(u" AND "_s));
            if (db.exec(sql, vals) == 0) {
                reloadRow(row, db, key);
                throw DbConflict(conflictText(), sql);
            }
        }
    }
    d->dirty.remove(row);
    d->original.remove(row);
    d->originalKey.remove(row);
}

QString Recordset::conflictText()
{
    return u"这一行已被其他工作站修改或删除，您的修改没有保存。\n已重新读取这一行，请重新修改。"_s;
}

// Reads the row again after a refused write; its changes are dropped.
void Recordset::reloadRow(int row, Database &db, const QVariant &key)
{
    const QStringList tableCols = db.tableColumns(d->table);
    QList<int> mine;
    QStringList names;
    for (int c = 0; c < int(d->names.size()); ++c)
        for (const QString &t : tableCols)
            if (t.compare(d->names.at(c), Qt::CaseInsensitive) == 0) {
                mine << c;
                names << t;
                break;
            }
    d->dirty.remove(row);
    d->original.remove(row);
    d->originalKey.remove(row);
    if (names.isEmpty())
        return;
    const Recordset now = db.query(u"SELECT %1 FROM %2 WHERE %3=?"_s.arg(names.join(u','), d->table, d->key), {key});
    if (now.isEmpty())
        return;   // deleted meanwhile: the row shows what was read
    for (int k = 0; k < mine.size(); ++k)
        d->cols[size_t(mine.at(k))].set(row, now.value(k));
}

void Recordset::cancelUpdate()
{
    if (bof() || eof())
        return;
    const int row = currentRow();
    if (d->isNew[size_t(row)]) {
        d->deleted[size_t(row)] = 1;
        d->dirty.remove(row);
        m_view.erase(m_view.begin() + m_pos);
        if (m_pos >= int(m_view.size()))
            m_pos = int(m_view.size()) - 1;
    }
    // changes of an existing row are not kept apart; a requery restores them
    d->dirty.remove(row);
    d->original.remove(row);
}

void Recordset::discardChanges()
{
    if (!d)
        return;
    d->dirty.clear();
    d->original.clear();
    d->originalKey.clear();
}

void Recordset::deleteCurrent()
{
    deleteAt(m_pos);
}

void Recordset::deleteAt(int viewRow)
{
    if (viewRow < 0 || viewRow >= int(m_view.size()))
        throw DbError(u"Either BOF or EOF is True, or the current record has been deleted."_s);
    const int row = m_view[size_t(viewRow)];
    if (!d->table.isEmpty() && !d->isNew[size_t(row)]) {
        const int keyCol = d->fieldIndex(d->key);
        if (keyCol < 0)
            throw DbError(u"The recordset has no key field %1"_s.arg(d->key));
        const QVariant key = d->originalKey.contains(row) ? d->originalKey.value(row) : d->cols[size_t(keyCol)].get(row);
        (d->db ? *d->db : Database::instance()).exec(u"DELETE FROM %1 WHERE %2=?"_s.arg(d->table, d->key), {key});
    }
    d->deleted[size_t(row)] = 1;
    d->dirty.remove(row);
    m_view.erase(m_view.begin() + viewRow);
    if (m_pos >= int(m_view.size()))
        m_pos = int(m_view.size()) - 1;
}

void Recordset::setEditable(const QString &table, const QString &keyField)
{
    if (!d)
        return;
    d->table = table;
    d->key = keyField;
}

bool Recordset::isEditable() const { return d && !d->table.isEmpty(); }
QString Recordset::baseTable() const { return d ? d->table : QString(); }
QString Recordset::keyField() const { return d ? d->key : QString(); }

bool Recordset::find(const QString &criteria, bool fromStart)
{
    if (!d)
        return false;
    const auto cond = CriteriaParser(criteria, *d).parse();
    const int start = fromStart ? 0 : qMax(0, m_pos);
    for (int v = start; v < int(m_view.size()); ++v) {
        if (eval(*cond, *d, m_view[size_t(v)])) {
            m_pos = v;
            return true;
        }
    }
    m_pos = int(m_view.size());
    return false;
}

void Recordset::setFilter(const QString &criteria)
{
    m_filter = criteria.trimmed();
    applyFilterAndSort();
}

QString Recordset::filter() const { return m_filter; }

void Recordset::setSort(const QString &sort)
{
    m_sort = sort.trimmed();
    applyFilterAndSort();
}

QString Recordset::sort() const { return m_sort; }

void Recordset::rebuildView()
{
    m_view.clear();
    if (!d)
        return;
    const int n = d->rowCount();
    m_view.reserve(size_t(n));
    for (int r = 0; r < n; ++r)
        if (!d->deleted[size_t(r)])
            m_view.push_back(r);
}

void Recordset::applyFilterAndSort()
{
    if (!d)
        return;
    rebuildView();
    if (!m_filter.isEmpty() && m_filter != u"<fn>"_s) {
        const auto cond = CriteriaParser(m_filter, *d).parse();
        std::vector<int> kept;
        kept.reserve(m_view.size());
        for (int r : m_view)
            if (eval(*cond, *d, r))
                kept.push_back(r);
        m_view.swap(kept);
    }
    if (!m_sort.isEmpty()) {
        struct Key { int col; bool desc; };
        std::vector<Key> keys;
        for (const QString &part : m_sort.split(u',', Qt::SkipEmptyParts)) {
            const QStringList w = part.simplified().split(u' ');
            Key k{fieldIndex(QString(w.first()).remove(u'[').remove(u']')), false};
            if (k.col < 0)
                throw DbError(u"Item cannot be found in the collection: %1"_s.arg(w.first()));
            if (w.size() > 1 && w.at(1).compare(u"desc"_s, Qt::CaseInsensitive) == 0)
                k.desc = true;
            keys.push_back(k);
        }
        std::stable_sort(m_view.begin(), m_view.end(), [&](int a, int b) {
            for (const Key &k : keys) {
                const int r = ValueCompare::compareCells(d->cols[size_t(k.col)], a, b);
                if (r)
                    return k.desc ? r > 0 : r < 0;
            }
            return false;
        });
    }
    m_pos = m_view.empty() ? -1 : 0;
}

Recordset Recordset::clone() const
{
    Recordset r;
    r.d = d;
    r.rebuildView();
    r.m_pos = r.m_view.empty() ? -1 : 0;
    return r;
}

void Recordset::requery()
{
    if (!d)
        return;
    Recordset fresh = (d->db ? *d->db : Database::instance()).query(d->sql, d->params);
    const QString table = d->table, key = d->key;
    d = fresh.d;
    d->table = table;
    d->key = key;
    applyFilterAndSort();
    m_pos = m_view.empty() ? -1 : 0;
}

void Recordset::setDatabase(Database *db)
{
    if (d)
        d->db = db;
}

void Recordset::setFieldTypes(const QStringList &types)
{
    if (d)
        d->types = types;
}

QString Recordset::fieldType(int col) const
{
    if (!d || col < 0 || col >= d->names.size())
        return QString();
    QString t = col < d->types.size() ? d->types.at(col).trimmed().toLower() : QString();
    const int paren = t.indexOf(u'(');
    if (paren >= 0)
        t = t.left(paren).trimmed();
    if (!t.isEmpty())
        return t;
    switch (d->cols[size_t(col)].kind()) {
    case ColumnData::Int: return u"integer"_s;
    case ColumnData::Real: return u"real"_s;
    default: return u"text"_s;
    }
}

QString Recordset::source() const { return d ? d->sql : QString(); }

Recordset Recordset::fromColumns(const QStringList &names, std::vector<ColumnData> &&columns, const QString &sql,
                                 const QVariantList &params)
{
    Recordset r;
    r.d = std::make_shared<RecordsetData>();
    r.d->names = names;
    r.d->cols = std::move(columns);
    const int n = r.d->cols.empty() ? 0 : r.d->cols[0].size();
    r.d->deleted.assign(size_t(n), 0);
    r.d->isNew.assign(size_t(n), 0);
    r.d->sql = sql;
    r.d->params = params;
    r.rebuildView();
    r.m_pos = r.m_view.empty() ? -1 : 0;
    return r;
}
