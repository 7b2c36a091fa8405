#include "core/data/RecordsetCriteria_p.h"

#include "core/data/Collation.h"
#include "core/data/DbError.h"
#include "core/data/RecordsetStorage_p.h"
#include "core/data/ValueCompare.h"

#include <QRegularExpression>
#include <QHash>
#include <algorithm>
#include <cstring>
#include <memory>
#include <numeric>
#include <optional>
#include <string>

using namespace Qt::StringLiterals;

namespace {

// criteria longer than this, or nested deeper, are refused before they can exhaust time or stack
constexpr qsizetype MaxCriteriaLength = 65536;
constexpr int MaxCriteriaDepth = 100;

struct Cond {
    enum Op { Eq, Ne, Lt, Le, Gt, Ge, Like, IsNull, NotNull, NullOrEmpty, And, Or, Not };
    Op op;
    int col = -1;
    bool dayOnly = false;                     // Convert(Varchar(10),[F],20): the date's first ten characters
    QVariant value;
    QRegularExpression re;
    std::optional<ValueCompare::CellTest> test;   // a comparison with the value, made once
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
    void expect(QChar ch)
    {
        skipWs();
        if (i >= s.size() || s.at(i) != ch)
            fail();
        ++i;
    }
    // the end of the text, a closing bracket, "and" or "or"
    bool atConditionEnd()
    {
        if (i >= s.size() || s.at(i) == u')')
            return true;
        const qsizetype at = i;
        const bool word = keyword("and") || keyword("or");
        i = at;
        return word;
    }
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
        if (keyword("true"))
            return true;
        if (keyword("false"))
            return false;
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
        auto c = std::make_unique<Cond>();
        QString field;
        if (keyword("convert")) {
            // Convert(Varchar(10),[F],20): a date compared on its "yyyy-mm-dd"
            expect(u'(');
            if (!keyword("varchar"))
                fail();
            expect(u'(');
            if (literal() != QVariant(10))
                fail();
            expect(u')');
            expect(u',');
            field = identifier();
            expect(u',');
            if (literal() != QVariant(20))
                fail();
            expect(u')');
            c->dayOnly = true;
        } else {
            field = identifier();
        }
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
            // the texts between wildcards are escaped whole, so a surrogate pair stays one character
            QString rx;
            qsizetype from = 0;
            for (qsizetype i = 0; i <= pat.size(); ++i) {
                if (i < pat.size() && pat.at(i) != u'*' && pat.at(i) != u'%')
                    continue;
                rx += QRegularExpression::escape(QStringView(pat).mid(from, i - from));
                from = i + 1;
                if (i < pat.size() && !rx.endsWith(u".*"_s))   // a run of wildcards would only add backtracking
                    rx += u".*"_s;
            }
            c->re = QRegularExpression(QRegularExpression::anchoredPattern(rx),
                                       QRegularExpression::CaseInsensitiveOption
                                           | QRegularExpression::DotMatchesEverythingOption);
            if (!c->re.isValid())   // a lone surrogate: no text holds it, no pattern can be made of it
                fail();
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
        skipWs();
        if (c->op == Cond::Eq && !c->dayOnly && atConditionEnd()) {
            // "[F]= ": no value given, the field null or empty
            c->op = Cond::NullOrEmpty;
            return c;
        }
        c->value = literal();
        if (c->value.isNull()) {
            if (c->op == Cond::Eq)
                c->op = Cond::IsNull;
            else if (c->op == Cond::Ne)
                c->op = Cond::NotNull;
        } else if (!c->dayOnly && c->value.typeId() != QMetaType::Bool) {
            c->test.emplace(data.cols[size_t(c->col)], c->value);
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
    case Cond::NullOrEmpty:
        return d.cols[size_t(c.col)].isNull(row) || d.cols[size_t(c.col)].get(row).toString().isEmpty();
    default: break;
    }
    const ColumnData &col = d.cols[size_t(c.col)];
    if (col.isNull(row))
        return false;
    const auto holds = [&c](int r) {
        switch (c.op) {
        case Cond::Eq: return r == 0;
        case Cond::Ne: return r != 0;
        case Cond::Lt: return r < 0;
        case Cond::Le: return r <= 0;
        case Cond::Gt: return r > 0;
        case Cond::Ge: return r >= 0;
        default: return false;
        }
    };
    if (c.test)
        return holds(c.test->compare(row));
    QVariant v = col.get(row);
    if (c.dayOnly) {
        const QVariant &x = v;
        v = x.typeId() == QMetaType::QDateTime ? x.toDateTime().toString(u"yyyy-MM-dd"_s)
            : x.typeId() == QMetaType::QDate   ? x.toDate().toString(u"yyyy-MM-dd"_s)
                                               : x.toString().left(10);
    }
    if (c.value.typeId() == QMetaType::Bool && (c.op == Cond::Eq || c.op == Cond::Ne))
        return (v.toDouble() != 0) == c.value.toBool() ? c.op == Cond::Eq : c.op == Cond::Ne;
    if (c.op == Cond::Like)
        return c.re.match(v.toString()).hasMatch();
    return holds(ValueCompare::compare(v, c.value));
}

bool anyWideText(const ColumnData &col, const std::vector<int> &rows)
{
    for (int r : rows) {
        if (col.isNull(r))
            continue;
        const QByteArrayView t = col.textAt(r);
        for (char c : t)
            if (static_cast<unsigned char>(c) >= 0x80)
                return true;
    }
    return false;
}

// Texts compared as the database compares: those of ASCII characters (codes, numbers) by keys compared
// byte by byte, the others by the collation
class TextOrder {
public:
    explicit TextOrder(const std::vector<QByteArrayView> &texts) : m_texts(texts), m_keys(texts.size())
    {
        for (size_t k = 0; m_ascii && k < texts.size(); ++k)
            m_ascii = Collation::asciiSortKey(texts[k].data(), int(texts[k].size()), m_keys[k]);
    }
    int operator()(quint32 a, quint32 b) const
    {
        if (m_ascii)
            return m_keys[a].compare(m_keys[b]);
        const QByteArrayView x = m_texts[a], y = m_texts[b];
        return Collation::compareUtf8(x.data(), int(x.size()), y.data(), int(y.size()));
    }
    // the texts' indexes in order; texts met in their order already (codes that grow with time) are
    // not sorted again
    std::vector<quint32> order() const
    {
        std::vector<quint32> order(m_texts.size());
        std::iota(order.begin(), order.end(), 0u);
        const auto less = [this](quint32 a, quint32 b) { return (*this)(a, b) < 0; };
        if (std::is_sorted(order.begin(), order.end(), less))
            return order;
        if (!m_ascii) {
            std::sort(order.begin(), order.end(), less);
            return order;
        }
        // keys by their first eight bytes as one number, the rest compared only where those are the same
        std::vector<std::pair<quint64, quint32>> byHead(m_keys.size());
        for (size_t k = 0; k < m_keys.size(); ++k) {
            quint64 head = 0;
            for (size_t i = 0; i < 8; ++i)
                head = head << 8 | (i < m_keys[k].size() ? static_cast<unsigned char>(m_keys[k][i]) : 0u);
            byHead[k] = {head, quint32(k)};
        }
        std::sort(byHead.begin(), byHead.end(), [this](const auto &x, const auto &y) {
            return x.first != y.first ? x.first < y.first : m_keys[x.second].compare(m_keys[y.second]) < 0;
        });
        for (size_t k = 0; k < byHead.size(); ++k)
            order[k] = byHead[k].second;
        return order;
    }

private:
    const std::vector<QByteArrayView> &m_texts;
    std::vector<std::string> m_keys;
    bool m_ascii = true;
};

// Each sorted row's rank in the collation's order of its text (equal texts share a rank, a null
// ranks first): the collation runs once per distinct text, not for every pair the sort compares.
// Null when every text is ASCII and `always` is not set: those compare fast enough pair by pair.
std::shared_ptr<const std::vector<quint32>> textRanks(const ColumnData &col, const std::vector<int> &rows,
                                                      bool always = false)
{
    if (!always && !anyWideText(col, rows))
        return nullptr;
    constexpr quint32 Null = ~quint32(0);
    QHash<QByteArrayView, quint32> index;
    std::vector<QByteArrayView> texts;
    std::vector<quint32> textOfRow;
    textOfRow.reserve(rows.size());
    QByteArrayView before;
    quint32 beforeId = Null;
    for (int r : rows) {
        if (col.isNull(r)) {
            textOfRow.push_back(Null);
            continue;
        }
        // a row holding the text of the row before it (its very bytes, or the same) takes its number
        // without hashing
        const QByteArrayView t = col.textAt(r);
        if (beforeId != Null && t.size() == before.size()
            && (t.data() == before.data() || std::memcmp(t.data(), before.data(), size_t(t.size())) == 0)) {
            textOfRow.push_back(beforeId);
            continue;
        }
        auto it = index.constFind(t);
        if (it == index.cend()) {
            it = index.insert(t, quint32(texts.size()));
            texts.push_back(t);
        }
        textOfRow.push_back(*it);
        before = t;
        beforeId = *it;
    }
    const TextOrder compare(texts);
    const std::vector<quint32> order = compare.order();
    std::vector<quint32> rankOfText(texts.size());
    quint32 rank = 0;
    for (size_t k = 0; k < order.size(); ++k) {
        if (k == 0 || compare(order[k - 1], order[k]) != 0)
            ++rank;
        rankOfText[order[k]] = rank;
    }
    auto ranks = std::make_shared<std::vector<quint32>>(size_t(col.size()), 0u);
    for (size_t k = 0; k < rows.size(); ++k)
        if (textOfRow[k] != Null)
            (*ranks)[size_t(rows[k])] = rankOfText[textOfRow[k]];
    return ranks;
}

// Each sorted row's rank in the order of its number (equal numbers share a rank, a null ranks first)
template <class T>
std::shared_ptr<const std::vector<quint32>> numberRanks(const ColumnData &col, const std::vector<int> &rows,
                                                        T (ColumnData::*at)(int) const)
{
    std::vector<T> values;
    values.reserve(rows.size());
    for (int r : rows)
        if (!col.isNull(r))
            values.push_back((col.*at)(r));
    std::sort(values.begin(), values.end());
    values.erase(std::unique(values.begin(), values.end(), [](T a, T b) { return !(a < b) && !(b < a); }), values.end());
    auto ranks = std::make_shared<std::vector<quint32>>(size_t(col.size()), 0u);
    for (int r : rows)
        if (!col.isNull(r))
            (*ranks)[size_t(r)] = quint32(std::lower_bound(values.begin(), values.end(), (col.*at)(r)) - values.begin()) + 1;
    return ranks;
}

// every row's rank in a column of one kind (none for a column of mixed values)
std::shared_ptr<const std::vector<quint32>> ranksOf(const ColumnData &col, const std::vector<int> &rows)
{
    switch (col.kind()) {
    case ColumnData::Text: return textRanks(col, rows, true);
    case ColumnData::Int: return numberRanks(col, rows, &ColumnData::intAt);
    case ColumnData::Real: return numberRanks(col, rows, &ColumnData::realAt);
    case ColumnData::Empty: return std::make_shared<std::vector<quint32>>(size_t(col.size()), 0u);   // all null
    default: return nullptr;
    }
}

} // namespace

namespace RecordsetCriteria {

RowTest compile(const QString &criteria, const RecordsetData &d)
{
    std::shared_ptr<const Cond> cond = CriteriaParser(criteria, d).parse();
    return [cond, &d](int row) { return eval(*cond, d, row); };
}

namespace {

struct SortKey {
    int col;
    bool desc;
    std::shared_ptr<const std::vector<quint32>> ranks;   // texts: each row's rank
};

std::vector<SortKey> sortKeys(const QString &sort, const RecordsetData &d, const std::vector<int> &rows)
{
    std::vector<SortKey> keys;
    for (const QString &part : sort.split(u',', Qt::SkipEmptyParts)) {
        const QStringList w = part.simplified().split(u' ');
        SortKey k{d.fieldIndex(QString(w.first()).remove(u'[').remove(u']')), false, nullptr};
        if (k.col < 0)
            throw DbError(u"Item cannot be found in the collection: %1"_s.arg(w.first()));
        if (w.size() > 1 && w.at(1).compare(u"desc"_s, Qt::CaseInsensitive) == 0)
            k.desc = true;
        if (d.cols[size_t(k.col)].kind() == ColumnData::Text)
            k.ranks = textRanks(d.cols[size_t(k.col)], rows);
        keys.push_back(std::move(k));
    }
    return keys;
}

RowOrder orderOf(std::vector<SortKey> keys, const RecordsetData &d)
{
    return [keys = std::move(keys), &d](int a, int b) {
        for (const SortKey &k : keys) {
            int r;
            if (k.ranks) {
                const quint32 x = (*k.ranks)[size_t(a)], y = (*k.ranks)[size_t(b)];
                r = x < y ? -1 : (x > y ? 1 : 0);
            } else {
                r = ValueCompare::compareCells(d.cols[size_t(k.col)], a, b);
            }
            if (r)
                return k.desc ? r > 0 : r < 0;
        }
        return false;
    };
}

}

RowOrder sortOrder(const QString &sort, const RecordsetData &d, const std::vector<int> &rows)
{
    return orderOf(sortKeys(sort, d, rows), d);
}

namespace {
// Several fields: each row's rank in every field, beside the row, compared without a call per pair.
// False (nothing sorted) when a field holds values of mixed kinds.
bool sortByRanks(std::vector<SortKey> &keys, const RecordsetData &d, std::vector<int> &rows)
{
    const size_t k = keys.size();
    std::vector<std::shared_ptr<const std::vector<quint32>>> ranks(k);
    for (size_t i = 0; i < k; ++i) {
        const ColumnData &c = d.cols[size_t(keys[i].col)];
        ranks[i] = c.kind() == ColumnData::Text && keys[i].ranks ? keys[i].ranks : ranksOf(c, rows);
        if (!ranks[i])
            return false;
    }
    // a descending field's ranks turned round, so that one comparison serves every field
    std::vector<quint32> flat(rows.size() * k);
    for (size_t n = 0; n < rows.size(); ++n)
        for (size_t i = 0; i < k; ++i) {
            const quint32 r = (*ranks[i])[size_t(rows[n])];
            flat[n * k + i] = keys[i].desc ? ~r : r;
        }
    std::vector<quint32> order(rows.size());
    std::iota(order.begin(), order.end(), 0u);
    std::stable_sort(order.begin(), order.end(), [&](quint32 a, quint32 b) {
        const quint32 *x = flat.data() + size_t(a) * k, *y = flat.data() + size_t(b) * k;
        for (size_t i = 0; i < k; ++i)
            if (x[i] != y[i])
                return x[i] < y[i];
        return false;
    });
    std::vector<int> sorted(rows.size());
    for (size_t n = 0; n < order.size(); ++n)
        sorted[n] = rows[order[n]];
    rows.swap(sorted);
    return true;
}
}

void sortDistinctTexts(const ColumnData &col, std::vector<int> &rows)
{
    const auto text = std::stable_partition(rows.begin(), rows.end(), [&](int r) { return col.isNull(r); });
    std::vector<QByteArrayView> texts;
    texts.reserve(size_t(rows.end() - text));
    for (auto r = text; r != rows.end(); ++r)
        texts.push_back(col.textAt(*r));
    const std::vector<int> held(text, rows.end());
    const std::vector<quint32> order = TextOrder(texts).order();
    for (size_t k = 0; k < order.size(); ++k)
        text[qsizetype(k)] = held[order[k]];
}

void sortRows(const QString &sort, const RecordsetData &d, std::vector<int> &rows)
{
    std::vector<SortKey> keys = sortKeys(sort, d, rows);
    // one column of texts: ranked once even where every text is ASCII (a list of codes sorted by one)
    if (keys.size() == 1 && !keys[0].ranks && d.cols[size_t(keys[0].col)].kind() == ColumnData::Text)
        keys[0].ranks = textRanks(d.cols[size_t(keys[0].col)], rows, true);
    if (keys.size() > 1 && sortByRanks(keys, d, rows))
        return;
    const ColumnData::Kind kind = keys.size() == 1 ? d.cols[size_t(keys[0].col)].kind() : ColumnData::Var;
    if (kind != ColumnData::Int && kind != ColumnData::Real && !(keys.size() == 1 && keys[0].ranks)) {
        std::stable_sort(rows.begin(), rows.end(), orderOf(std::move(keys), d));
        return;
    }
    // one column of numbers, or of texts some of which are not ASCII: its values (a text's rank)
    // beside the rows, compared without a call per pair
    const SortKey &k = keys[0];
    const ColumnData &c = d.cols[size_t(k.col)];
    struct Keyed {
        bool held;   // nulls come first
        double value;
        qint64 whole;
        int row;
    };
    const bool whole = kind != ColumnData::Real;
    std::vector<Keyed> keyed;
    keyed.reserve(rows.size());
    for (int r : rows) {
        const bool held = !c.isNull(r);
        const qint64 n = !held ? 0 : k.ranks ? qint64((*k.ranks)[size_t(r)]) : whole ? c.intAt(r) : 0;
        keyed.push_back({held, held && !whole ? c.realAt(r) : 0.0, n, r});
    }
    const auto before = [whole](const Keyed &a, const Keyed &b) {
        if (a.held != b.held)
            return !a.held;
        return whole ? a.whole < b.whole : a.value < b.value;
    };
    // rows read in the order asked for (a statement's own order) are kept as they are
    if (k.desc) {
        const auto after = [&](const Keyed &a, const Keyed &b) { return before(b, a); };
        if (!std::is_sorted(keyed.begin(), keyed.end(), after))
            std::stable_sort(keyed.begin(), keyed.end(), after);
    } else if (!std::is_sorted(keyed.begin(), keyed.end(), before)) {
        std::stable_sort(keyed.begin(), keyed.end(), before);
    }
    for (size_t i = 0; i < keyed.size(); ++i)
        rows[i] = keyed[i].row;
}

}
