#include "core/data/Collation.h"
#include "core/data/SqlArithmetic.h"

#include "core/data/TextUtil.h"

#include <QCollator>
#include <QLocale>
#include <QVarLengthArray>
#include <algorithm>
#include <array>
#include <limits>
#include <memory>
#include <optional>
#include <sqlite3.h>
#include <utility>

namespace {

// ASCII weights: blanks and punctuation first, then digits, then letters without regard to case.
struct AsciiWeights {
    unsigned short w[128];
    AsciiWeights()
    {
        for (int c = 0; c < 128; ++c) {
            if (c >= '0' && c <= '9')
                w[c] = 1000 + c;
            else if (c >= 'a' && c <= 'z')
                w[c] = 2000 + c;
            else if (c >= 'A' && c <= 'Z')
                w[c] = 2000 + (c - 'A' + 'a');
            else
                w[c] = c;
        }
    }
};
const AsciiWeights kWeights;

QCollator &collator()
{
    static thread_local QCollator c = [] {
        QCollator col(QLocale(QLocale::Chinese, QLocale::China));
        col.setCaseSensitivity(Qt::CaseInsensitive);
        col.setNumericMode(false);
        return col;
    }();
    return c;
}

// trailing blanks, the ideographic one (U+3000, E3 80 80) too, as the width-blind server pads both
int trimmedLen(const char *s, int n, bool widthBlind = true)
{
    for (;;) {
        if (n > 0 && s[n - 1] == ' ')
            --n;
        else if (widthBlind && n > 2 && s[n - 1] == '\x80' && s[n - 2] == '\x80' && s[n - 3] == '\xE3')
            n -= 3;
        else
            return n;
    }
}

bool isBlank(char16_t c)
{
    return c == u' ' || c == 0x3000;
}

// Width does not count: a full-width form (U+FF01..U+FF5E, the ideographic space) is its ASCII character.
char16_t narrow(char16_t c)
{
    if (c >= 0xFF01 && c <= 0xFF5E)
        return char16_t(c - 0xFEE0);
    return c == 0x3000 ? char16_t(u' ') : c;
}

bool isAscii(const char *s, int n)
{
    for (int i = 0; i < n; ++i)
        if (static_cast<unsigned char>(s[i]) >= 0x80)
            return false;
    return true;
}

int asciiCompare(const char *a, int an, const char *b, int bn)
{
    const int n = qMin(an, bn);
    for (int i = 0; i < n; ++i) {
        const int d = int(kWeights.w[static_cast<unsigned char>(a[i])]) - int(kWeights.w[static_cast<unsigned char>(b[i])]);
        if (d)
            return d < 0 ? -1 : 1;
    }
    return an == bn ? 0 : (an < bn ? -1 : 1);
}

int sqliteCompare(void *, int alen, const void *a, int blen, const void *b)
{
    return Collation::compareUtf8(static_cast<const char *>(a), alen, static_cast<const char *>(b), blen);
}

} // namespace

namespace {

// The collator's key of each non-ASCII character, made once per thread: one slot per UTF-16 unit,
// so the table is bounded and never moves, and a key read stays valid while another is made.
class WideKeys {
public:
    const QCollatorSortKey &of(char16_t c)
    {
        if (!m_slots)
            m_slots = std::make_unique<std::optional<QCollatorSortKey>[]>(0x10000);
        std::optional<QCollatorSortKey> &slot = m_slots[c];
        if (!slot)
            slot.emplace(collator().sortKey(QString(QChar(c))));
        return *slot;
    }

private:
    std::unique_ptr<std::optional<QCollatorSortKey>[]> m_slots;
};

// Order of one non-ASCII character against another: pinyin for Chinese, through the collator.
int wideCompare(char16_t a, char16_t b)
{
    if (a == b)
        return 0;
    static thread_local WideKeys keys;
    const int r = keys.of(a).compare(keys.of(b));
    return r < 0 ? -1 : (r > 0 ? 1 : 0);
}

// one UTF-16 unit against another: -1, 0 or 1
int unitCompare(char16_t x, char16_t y, bool widthBlind)
{
    if (x >= 0x3000 && widthBlind)
        x = narrow(x);
    if (y >= 0x3000 && widthBlind)
        y = narrow(y);
    int d;
    if (x < 0x80 && y < 0x80)
        d = int(kWeights.w[x]) - int(kWeights.w[y]);
    else if (x < 0x80)
        d = -1;     // Latin letters and digits come before Chinese
    else if (y < 0x80)
        d = 1;
    else
        d = wideCompare(x, y);
    return d < 0 ? -1 : (d > 0 ? 1 : 0);
}

int compareUnits(QStringView a, QStringView b, bool widthBlind = true)
{
    const qsizetype n = qMin(a.size(), b.size());
    for (qsizetype i = 0; i < n; ++i)
        if (const int d = unitCompare(a.at(i).unicode(), b.at(i).unicode(), widthBlind))
            return d;
    return a.size() == b.size() ? 0 : (a.size() < b.size() ? -1 : 1);
}

} // namespace

namespace {

// The UTF-16 units of a UTF-8 text one at a time: a malformed sequence is U+FFFD, a character past
// U+FFFF its two surrogates
class Utf8Units {
public:
    Utf8Units(const char *s, int n) : m_p(reinterpret_cast<const unsigned char *>(s)), m_e(m_p + n) {}
    bool next(char16_t &u)
    {
        if (m_low) {
            u = std::exchange(m_low, char16_t(0));
            return true;
        }
        if (m_p >= m_e)
            return false;
        char32_t c = *m_p++;
        int more = 0;
        if (c >= 0xF0) { c &= 0x07; more = 3; }
        else if (c >= 0xE0) { c &= 0x0F; more = 2; }
        else if (c >= 0xC0) { c &= 0x1F; more = 1; }
        else if (c >= 0x80) { c = 0xFFFD; }
        for (; more > 0 && m_p < m_e && (*m_p & 0xC0) == 0x80; --more)
            c = (c << 6) | (*m_p++ & 0x3F);
        if (more > 0)
            c = 0xFFFD;
        if (c >= 0x10000) {
            c -= 0x10000;
            m_low = char16_t(0xDC00 + (c & 0x3FF));
            u = char16_t(0xD800 + (c >> 10));
        } else {
            u = char16_t(c);
        }
        return true;
    }

private:
    const unsigned char *m_p, *m_e;
    char16_t m_low = 0;
};

// UTF-8 to UTF-16 without a heap allocation for the usual short texts
using Units = QVarLengthArray<char16_t, 128>;
void decodeUtf8(const char *s, int n, Units &out)
{
    out.clear();
    Utf8Units units(s, n);
    for (char16_t u; units.next(u);)
        out.append(u);
}

} // namespace

namespace {
// two UTF-8 texts in the order; while width counted (the order of a file whose indexes were made
// before) only the ASCII blank trailed unseen
int compareUtf8As(const char *a, int alen, const char *b, int blen, bool widthBlind)
{
    alen = trimmedLen(a, alen, widthBlind);
    blen = trimmedLen(b, blen, widthBlind);
    if (isAscii(a, alen) && isAscii(b, blen))
        return asciiCompare(a, alen, b, blen);
    // the bytes both share, back to where a character starts, are equal units; the rest is read
    // only as far as the first unit that differs
    int same = 0;
    while (same < alen && same < blen && a[same] == b[same])
        ++same;
    const auto inside = [](const char *s, int n, int at) { return at < n && (static_cast<unsigned char>(s[at]) & 0xC0) == 0x80; };
    while (same > 0 && (inside(a, alen, same) || inside(b, blen, same)))
        --same;
    Utf8Units ua(a + same, alen - same), ub(b + same, blen - same);
    for (;;) {
        char16_t x, y;
        const bool hasX = ua.next(x), hasY = ub.next(y);
        if (!hasX || !hasY)
            return hasX == hasY ? 0 : (hasX ? 1 : -1);
        if (const int d = unitCompare(x, y, widthBlind))
            return d;
    }
}

int olderCompare(void *, int alen, const void *a, int blen, const void *b)
{
    return compareUtf8As(static_cast<const char *>(a), alen, static_cast<const char *>(b), blen, false);
}
}

int Collation::compareUtf8(const char *a, int alen, const char *b, int blen)
{
    return compareUtf8As(a, alen, b, blen, true);
}

std::vector<int> Collation::ranksUtf8(const std::vector<std::string_view> &texts)
{
    std::vector<int> order(texts.size()), rank(texts.size());
    for (size_t k = 0; k < order.size(); ++k)
        order[k] = int(k);
    const auto cmp = [&](int a, int b) {
        const std::string_view x = texts[size_t(a)], y = texts[size_t(b)];
        return compareUtf8(x.data(), int(x.size()), y.data(), int(y.size()));
    };
    std::sort(order.begin(), order.end(), [&](int a, int b) { return cmp(a, b) < 0; });
    for (size_t k = 0; k < order.size(); ++k)
        rank[size_t(order[k])] = k > 0 && cmp(order[k - 1], order[k]) == 0 ? rank[size_t(order[k - 1])] : int(k);
    return rank;
}

size_t Collation::hashUtf8(const char *s, int n)
{
    // what equal texts share: the length in UTF-16 units, and each ASCII unit (a full-width form's
    // too) without case; other characters may be equal to one another, so all count alike
    n = trimmedLen(s, n);
    size_t h = 14695981039346656037ull;
    const auto mix = [&h](char16_t u) { h = (h ^ u) * 1099511628211ull; };
    const auto lower = [](char16_t u) { return u >= u'A' && u <= u'Z' ? char16_t(u + 32) : u; };
    if (isAscii(s, n)) {
        for (int i = 0; i < n; ++i)
            mix(lower(char16_t(static_cast<unsigned char>(s[i]))));
        return h;
    }
    static thread_local Units units;
    decodeUtf8(s, n, units);
    for (char16_t u : units) {
        u = narrow(u);
        mix(u < 0x80 ? lower(u) : char16_t(0x80));
    }
    return h;
}

bool Collation::asciiSortKey(const char *s, int n, std::string &key)
{
    // each character's place in the weights' order, equal weights sharing it
    static const auto places = [] {
        std::array<unsigned char, 128> p{};
        for (int c = 0; c < 128; ++c)
            for (int o = 0; o < 128; ++o)
                p[size_t(c)] += kWeights.w[o] < kWeights.w[c] && (o < 'A' || o > 'Z');
        return p;
    }();
    n = trimmedLen(s, n);
    if (!isAscii(s, n))
        return false;
    key.resize(size_t(n));
    for (int i = 0; i < n; ++i)
        key[size_t(i)] = char(places[static_cast<unsigned char>(s[i])]);
    return true;
}

int Collation::compare(const QString &a, const QString &b)
{
    qsizetype an = a.size(), bn = b.size();
    while (an > 0 && isBlank(a.at(an - 1).unicode()))
        --an;
    while (bn > 0 && isBlank(b.at(bn - 1).unicode()))
        --bn;
    return compareUnits(QStringView(a).left(an), QStringView(b).left(bn));
}

namespace {

QString argText(sqlite3_value *v)
{
    const char *t = reinterpret_cast<const char *>(sqlite3_value_text(v));
    return t ? QString::fromUtf8(t, sqlite3_value_bytes(v)) : QString();
}

// gbklen(x): the bytes a text takes in code page 936, as varchar widths count; a text holding a
// character the code page lacks is longer than any width, so no varchar column takes it
void gbkLength(sqlite3_context *ctx, int, sqlite3_value **argv)
{
    if (sqlite3_value_type(argv[0]) == SQLITE_NULL) {
        sqlite3_result_null(ctx);
        return;
    }
    const char *t = reinterpret_cast<const char *>(sqlite3_value_text(argv[0]));
    const int bytes = TextUtil::codePageLength(t, sqlite3_value_bytes(argv[0]));
    sqlite3_result_int(ctx, bytes < 0 ? std::numeric_limits<int>::max() : bytes);
}

// isdatetime(x): 1 when the text is a real calendar day and time as the shared database stores it (the
// date-time columns' check), else 0
void isDateTime(sqlite3_context *ctx, int, sqlite3_value **argv)
{
    const char *t = reinterpret_cast<const char *>(sqlite3_value_text(argv[0]));
    sqlite3_result_int(ctx, t && TextUtil::isDateTimeText(t, sqlite3_value_bytes(argv[0])) ? 1 : 0);
}

bool sameFolded(QChar a, QChar b)
{
    if (a == b)
        return true;
    const QChar x(narrow(a.unicode())), y(narrow(b.unicode()));
    return x == y || x.toCaseFolded() == y.toCaseFolded();
}

// LIKE as the shared database matches it: without regard to case, for every script
bool likeMatch(QStringView p, QStringView s, QChar escape)
{
    qsizetype i = 0, j = 0, star = -1, mark = 0;
    while (j < s.size()) {
        if (i < p.size() && p.at(i) == u'%') {
            star = ++i;
            mark = j;
            continue;
        }
        if (i < p.size()) {
            QChar pc = p.at(i);
            qsizetype step = 1;
            const bool escaped = !escape.isNull() && pc == escape && i + 1 < p.size();
            if (escaped) {
                pc = p.at(i + 1);
                step = 2;
            }
            if ((!escaped && pc == u'_') || sameFolded(pc, s.at(j))) {
                i += step;
                ++j;
                continue;
            }
        }
        if (star < 0)
            return false;
        i = star;
        j = ++mark;
    }
    while (i < p.size() && p.at(i) == u'%')
        ++i;
    return i == p.size();
}

void likeFunction(sqlite3_context *ctx, int argc, sqlite3_value **argv)
{
    if (sqlite3_value_type(argv[0]) == SQLITE_NULL || sqlite3_value_type(argv[1]) == SQLITE_NULL) {
        sqlite3_result_null(ctx);
        return;
    }
    const QString pattern = argText(argv[0]);
    const QString text = argText(argv[1]);
    QChar escape;
    if (argc == 3) {
        const QString e = argText(argv[2]);
        if (e.size() != 1) {
            sqlite3_result_error(ctx, "ESCAPE expression must be a single character", -1);
            return;
        }
        escape = e.at(0);
    }
    sqlite3_result_int(ctx, likeMatch(pattern, text, escape) ? 1 : 0);
}

} // namespace

bool Collation::like(const QString &text, const QString &pattern)
{
    return likeMatch(pattern, text, QChar());
}

bool Collation::useOrder(sqlite3 *db, bool widthBlind)
{
    return sqlite3_create_collation_v2(db, "CNCI", SQLITE_UTF8, nullptr, widthBlind ? sqliteCompare : olderCompare, nullptr)
        == SQLITE_OK;
}

bool Collation::registerOn(sqlite3 *db)
{
    // a file keeps the order its indexes were made in until the start-up makes them again
    int version = OrderVersion;
    sqlite3_stmt *st = nullptr;
    if (sqlite3_prepare_v2(db, "select (select count(*) from sqlite_master where type='index'), "
                               "(select user_version from pragma_user_version)", -1, &st, nullptr) == SQLITE_OK
        && sqlite3_step(st) == SQLITE_ROW && sqlite3_column_int(st, 0) > 0)
        version = sqlite3_column_int(st, 1);
    sqlite3_finalize(st);
    useOrder(db, version >= OrderVersion);   // a connection just opened runs no statement
    const int pure = SQLITE_UTF8 | SQLITE_DETERMINISTIC | SQLITE_INNOCUOUS;
    sqlite3_create_function_v2(db, "gbklen", 1, pure, nullptr, gbkLength, nullptr, nullptr, nullptr);
    sqlite3_create_function_v2(db, "isdatetime", 1, pure, nullptr, isDateTime, nullptr, nullptr, nullptr);
    sqlite3_create_function_v2(db, "like", 2, pure, nullptr, likeFunction, nullptr, nullptr, nullptr);
    sqlite3_create_function_v2(db, "like", 3, pure, nullptr, likeFunction, nullptr, nullptr, nullptr);
    SqlArithmetic::registerOn(db);
    return version >= OrderVersion;
}
