#include "core/data/Collation.h"

#include <QCollator>
#include <QHash>
#include <QLocale>
#include <QVarLengthArray>
#include <sqlite3.h>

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

int trimmedLen(const char *s, int n)
{
    while (n > 0 && s[n - 1] == ' ')
        --n;
    return n;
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

// Order of one non-ASCII character against another: pinyin for Chinese, through the collator,
// cached per character.
int wideCompare(char16_t a, char16_t b)
{
    if (a == b)
        return 0;
    static thread_local QHash<char16_t, QCollatorSortKey> keys;
    auto key = [](char16_t c) -> const QCollatorSortKey & {
        auto it = keys.find(c);
        if (it == keys.end())
            it = keys.insert(c, collator().sortKey(QString(QChar(c))));
        return *it;
    };
    const int r = key(a).compare(key(b));
    return r < 0 ? -1 : (r > 0 ? 1 : 0);
}

int compareUnits(QStringView a, QStringView b)
{
    const qsizetype n = qMin(a.size(), b.size());
    for (qsizetype i = 0; i < n; ++i) {
        const char16_t x = a.at(i).unicode(), y = b.at(i).unicode();
        int d;
        if (x < 0x80 && y < 0x80)
            d = int(kWeights.w[x]) - int(kWeights.w[y]);
        else if (x < 0x80)
            d = -1;     // Latin letters and digits come before Chinese
        else if (y < 0x80)
            d = 1;
        else
            d = wideCompare(x, y);
        if (d)
            return d < 0 ? -1 : 1;
    }
    return a.size() == b.size() ? 0 : (a.size() < b.size() ? -1 : 1);
}

} // namespace

namespace {

// UTF-8 to UTF-16 without a heap allocation for the usual short texts
using Units = QVarLengthArray<char16_t, 128>;
void decodeUtf8(const char *s, int n, Units &out)
{
    out.clear();
    const auto *p = reinterpret_cast<const unsigned char *>(s);
    const auto *e = p + n;
    while (p < e) {
        char32_t c = *p++;
        int more = 0;
        if (c >= 0xF0) { c &= 0x07; more = 3; }
        else if (c >= 0xE0) { c &= 0x0F; more = 2; }
        else if (c >= 0xC0) { c &= 0x1F; more = 1; }
        else if (c >= 0x80) { c = 0xFFFD; }
        for (; more > 0 && p < e && (*p & 0xC0) == 0x80; --more)
            c = (c << 6) | (*p++ & 0x3F);
        if (more > 0)
            c = 0xFFFD;
        if (c >= 0x10000) {
            c -= 0x10000;
            out.append(char16_t(0xD800 + (c >> 10)));
            out.append(char16_t(0xDC00 + (c & 0x3FF)));
        } else {
            out.append(char16_t(c));
        }
    }
}

} // namespace

int Collation::compareUtf8(const char *a, int alen, const char *b, int blen)
{
    alen = trimmedLen(a, alen);
    blen = trimmedLen(b, blen);
    if (isAscii(a, alen) && isAscii(b, blen))
        return asciiCompare(a, alen, b, blen);
    static thread_local Units ua, ub;
    decodeUtf8(a, alen, ua);
    decodeUtf8(b, blen, ub);
    return compareUnits(QStringView(ua.constData(), ua.size()), QStringView(ub.constData(), ub.size()));
}

int Collation::compare(const QString &a, const QString &b)
{
    qsizetype an = a.size(), bn = b.size();
    while (an > 0 && a.at(an - 1) == u' ')
        --an;
    while (bn > 0 && b.at(bn - 1) == u' ')
        --bn;
    return compareUnits(QStringView(a).left(an), QStringView(b).left(bn));
}

void Collation::registerOn(sqlite3 *db)
{
    sqlite3_create_collation_v2(db, "CNCI", SQLITE_UTF8, nullptr, sqliteCompare, nullptr);
}
