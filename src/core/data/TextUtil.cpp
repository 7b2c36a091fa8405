/*
 * Measures and converts text against the GBK code page, and reads and writes numbers and
 * date-times. Single characters are converted by ansiCode() and ansiChar(), while the counting and
 * checking functions look characters up in one table that codePage() builds on first use. The
 * pinyin, length and cutting functions outside the namespace rest on these. The date-time
 * functions differ in strictness: isDateTimeText() only checks, readStamp() reads fixed positions,
 * and parseDateTime() takes looser forms. Bad input is mostly answered with -1, false or an empty
 * result.
 */
#include "core/data/TextUtil.h"

#include <QHash>
#include <QRegularExpression>
#include <QStringEncoder>
#include <bitset>
#include <cmath>

using namespace Qt::StringLiterals;

namespace TextUtil {

// A two-byte character gives a negative number, its 16-bit code less 65536: 啊 is B0 A1, so 176 *
// 256 + 161 = 45217 and the answer is -20319. Callers tell two-byte characters by the sign.
int ansiCode(QChar c)
{
    const char16_t u = c.unicode();
    if (u < 0x80)
        return u;
    // Half of a surrogate pair cannot be encoded by itself, so it counts as a question mark.
    if (c.isSurrogate())
        return '?';
    // One cache per thread needs no lock. Characters that cannot be encoded are cached too, as
    // '?'.
    static thread_local QHash<char16_t, int> cache;
    auto it = cache.constFind(u);
    if (it != cache.constEnd())
        return *it;
    QStringEncoder enc("GBK");
    const QByteArray b = enc.encode(QString(c));
    int code = '?';
    if (!enc.hasError()) {
        if (b.size() == 2)
            code = int(quint8(b[0])) * 256 + int(quint8(b[1])) - 65536;
        else if (b.size() == 1)
            code = quint8(b[0]);
    }
    cache.insert(u, code);
    return code;
}

namespace {

// which characters of the basic plane the code page carries, and which of them take two bytes;
// read off the converter once, so a count never converts
struct CodePage {
    // Whether the character survives the way to GBK and back.
    std::bitset<0x10000> carried;
    // Whether its encoding takes two bytes. This is set before the way back is tested, so a
    // character may be wide and yet not carried; callers that need both must test carried first.
    std::bitset<0x10000> wide;
    CodePage()
    {
        for (char32_t u = 0; u < 0x80; ++u)
            carried.set(u);
        QStringDecoder dec("GBK", QStringConverter::Flag::Stateless);
        for (char32_t u = 0x80; u < 0x10000; ++u) {
            const QChar c{char16_t(u)};
            if (c.isSurrogate())
                continue;
            QStringEncoder enc("GBK");   // an encoder keeps its error once it had one
            const QByteArray b = enc.encode(QStringView(&c, 1));
            if (enc.hasError())
                continue;
            wide.set(u, b.size() == 2);
            // An encoding of some other length, or a single byte in the ASCII range standing for a
            // character outside it, does not count as carried.
            if (b.size() != 2 && (b.size() != 1 || quint8(b[0]) < 0x80))
                continue;
            // a best-fit mapping (another character back) is not carrying it
            const QString back = dec.decode(b);
            carried.set(u, back.size() == 1 && back.at(0) == c);
        }
    }
};

const CodePage &codePage()
{
    // Built by the first caller, which pays for converting the whole plane; the language lets just
    // one thread build it while others wait.
    static const CodePage table;
    return table;
}

} // namespace

// Answers the first character GBK cannot carry, or an empty string when all fit. A full surrogate
// pair comes back as both its units, so that the caller can show a whole character.
QString unencodable(const QString &text)
{
    const CodePage &cp = codePage();
    for (qsizetype i = 0; i < text.size(); ++i) {
        const QChar c = text.at(i);
        if (c.isSurrogate())
            return text.mid(i, c.isHighSurrogate() && i + 1 < text.size() && text.at(i + 1).isLowSurrogate() ? 2 : 1);
        if (!cp.carried.test(c.unicode()))
            return QString(c);
    }
    return QString();
}

// A character the table does not carry still gets a width. Each half of a surrogate pair counts
// one byte, so a pair counts two.
int codePageBytes(QChar c)
{
    return codePage().wide.test(c.unicode()) ? 2 : 1;
}

// Works on char and char16_t alike, so neither caller has to convert its text. Nothing is trimmed,
// and only a space may part date and time.
template <typename Char>
static bool dateTimeText(const Char *t, qsizetype n)
{
    // The lengths are those of a date, a time to the minute, a time to the second, and one to
    // three decimals after that. Twenty is left out because it would end in a bare point. Fixing
    // the length first keeps the indexes below within the text.
    if (n != 10 && n != 16 && n != 19 && (n < 21 || n > 23))
        return false;
    auto digits = [&](int at, int count, int &v) {
        v = 0;
        for (int k = at; k < at + count; ++k) {
            if (t[k] < '0' || t[k] > '9')
                return false;
            v = v * 10 + int(t[k] - '0');
        }
        return true;
    };
    int y, mo, d, h, mi, s, f;
    if (!digits(0, 4, y) || t[4] != '-' || !digits(5, 2, mo) || t[7] != '-' || !digits(8, 2, d))
        return false;
    // the Gregorian month's days worked out here: a QDate for every bound time is most of a write's check
    static constexpr int days[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    if (y < 1753 || mo < 1 || mo > 12 || d < 1)
        return false;
    // So 2000 and 2024 have a 29 February while 1900 does not.
    const bool leap = (y % 4 == 0 && y % 100 != 0) || y % 400 == 0;
    if (d > days[mo - 1] + (mo == 2 && leap ? 1 : 0))
        return false;
    if (n == 10)
        return true;
    if (t[10] != ' ' || !digits(11, 2, h) || t[13] != ':' || !digits(14, 2, mi) || h > 23 || mi > 59)
        return false;
    if (n == 16)
        return true;
    if (t[16] != ':' || !digits(17, 2, s) || s > 59)
        return false;
    // With 22 characters this checks two decimals, at positions 20 and 21.
    return n == 19 || (t[19] == '.' && digits(20, int(n - 20), f));
}

bool isDateTimeText(const char *text, qsizetype n)
{
    return dateTimeText(text, n);
}

bool isDateTimeText(QStringView text)
{
    return dateTimeText(text.utf16(), text.size());
}

// Counts the GBK bytes of UTF-8 text without converting it, or answers -1 once a character is not
// carried. For 中, E4 B8 AD, the three parts 4, 38 and 2D (hex) join to 4E2D, which adds two bytes.
int codePageLength(const char *utf8, qsizetype n)
{
    const CodePage &cp = codePage();
    const auto *s = reinterpret_cast<const unsigned char *>(utf8);
    int bytes = 0;
    for (qsizetype i = 0; i < n;) {
        const unsigned char b = s[i];
        char32_t u;
        if (b < 0x80) {
            ++bytes;
            ++i;
            continue;
        }
        if ((b & 0xE0) == 0xC0 && i + 1 < n && (s[i + 1] & 0xC0) == 0x80) {
            u = char32_t(b & 0x1F) << 6 | (s[i + 1] & 0x3F);
            i += 2;
        } else if ((b & 0xF0) == 0xE0 && i + 2 < n && (s[i + 1] & 0xC0) == 0x80 && (s[i + 2] & 0xC0) == 0x80) {
            u = char32_t(b & 0x0F) << 12 | char32_t(s[i + 1] & 0x3F) << 6 | (s[i + 2] & 0x3F);
            i += 3;
        } else {
            return -1;   // beyond the basic plane, or not UTF-8
        }
        // An ASCII character written in more than one byte, such as C1 81 for 'A', is not valid
        // UTF-8 and is refused here.
        if (u < 0x80 || !cp.carried.test(u))
            return -1;
        bytes += cp.wide.test(u) ? 2 : 1;
    }
    return bytes;
}

int codePageLength(QStringView text)
{
    const CodePage &cp = codePage();
    int bytes = 0;
    for (const QChar c : text) {
        const char16_t u = c.unicode();
        if (!cp.carried.test(u))   // a surrogate is never carried
            return -1;
        bytes += cp.wide.test(u) ? 2 : 1;
    }
    return bytes;
}

// Undoes ansiCode(): -20319 + 65536 is 45217, or B0A1 in hex, which splits into the bytes B0 and
// A1 for the decoder.
QString ansiChar(int code)
{
    QByteArray b;
    if (code < 0) {
        const int u = code + 65536;
        b.append(char(u >> 8)).append(char(u & 0xFF));
    } else if (code < 0x80) {
        return QString(QChar(code));
    } else {
        b.append(char(code & 0xFF));
    }
    QStringDecoder dec("GBK");
    return dec.decode(b);
}

// Blanks are dropped wherever they stand, so "1 2.5kg" gives "12.5". Text that does not begin with
// a number gives "0", which keeps the result convertible.
QString leadingNumberText(const QString &text)
{
    QString s;
    for (QChar c : text)
        if (c != u' ' && c != u'\t' && c != u'\n' && c != u'\r')
            s += c;
    static const QRegularExpression re(u"^[+-]?(\\d+\\.?\\d*|\\.\\d+)([eE][+-]?\\d+)?"_s);
    const auto m = re.match(s);
    return m.hasMatch() ? m.captured(0) : u"0"_s;
}

double leadingNumber(const QString &text)
{
    return leadingNumberText(text).toDouble();
}

// The whole text must be a number, with blanks allowed only around it. An exponent is refused, so
// "1e3" is not numeric here although leadingNumber() reads it as 1000.
bool isNumeric(const QString &text)
{
    static const QRegularExpression re(u"^\\s*[+-]?(\\d+\\.?\\d*|\\.\\d+)\\s*$"_s);
    return re.match(text).hasMatch();
}

QString numberText(double v)
{
    // Whole numbers are written without point or exponent; the limit keeps the cast within qint64.
    // Others get 15 significant digits, which hides binary remainders: 0.1 + 0.2 shows as 0.3.
    if (v == std::floor(v) && std::fabs(v) < 1e15)
        return QString::number(qint64(v));
    return QString::number(v, 'g', 15);
}

QString numberBoxText(const QVariant &v)
{
    return v.isNull() ? QString() : numberText(v.toDouble());
}

std::optional<QDateTime> parseDateTime(const QString &text)
{
    static const QRegularExpression re(u"^\\s*(?:(\\d{4})[-/.](\\d{1,2})[-/.](\\d{1,2}))?\\s*"
        "(?:(\\d{1,2}):(\\d{1,2})(?::(\\d{1,2}))?\\s*([AaPp][Mm])?)?\\s*$"_s);
    const auto m = re.match(text);
    // Both halves of the pattern are optional, so blank text matches as well and has to be turned
    // away here.
    if (!m.hasMatch() || (m.captured(1).isEmpty() && m.captured(4).isEmpty()))
        return std::nullopt;
    // A time given alone falls on the base day.
    QDate d = kBaseDay;
    if (!m.captured(1).isEmpty()) {
        d = QDate(m.captured(1).toInt(), m.captured(2).toInt(), m.captured(3).toInt());
        if (!d.isValid())
            return std::nullopt;
    }
    QTime t(0, 0, 0);
    if (!m.captured(4).isEmpty()) {
        int h = m.captured(4).toInt();
        const QString ampm = m.captured(7).toUpper();
        if (!ampm.isEmpty()) {
            if (h < 1 || h > 12)
                return std::nullopt;
            // The remainder makes 12 count as 0 before the afternoon is added: 12 AM is 0, 12 PM
            // is 12 and 3 PM is 15.
            h = (h % 12) + (ampm == u"PM"_s ? 12 : 0);
        }
        // The pattern checks only the number of digits; QTime refuses values such as 25:00.
        t = QTime(h, m.captured(5).toInt(), m.captured(6).isEmpty() ? 0 : m.captured(6).toInt());
        if (!t.isValid())
            return std::nullopt;
    }
    return QDateTime(d, t);
}

} // namespace TextUtil

using TextUtil::ansiCode;

QString GetPinyinInitials(const QString &text)
{
    // first GB2312 code of each initial; GB2312 sorts its first level by pinyin
    static const struct { int code; char letter; } bounds[] = {
        {0xB0A1, 'A'}, {0xB0C5, 'B'}, {0xB2C1, 'C'}, {0xB4EE, 'D'}, {0xB6EA, 'E'}, {0xB7A2, 'F'},
        {0xB8C1, 'G'}, {0xB9FE, 'H'}, {0xBBF7, 'J'}, {0xBFA6, 'K'}, {0xC0AC, 'L'}, {0xC2E8, 'M'},
        {0xC4C3, 'N'}, {0xC5B6, 'O'}, {0xC5BE, 'P'}, {0xC6DA, 'Q'}, {0xC8BB, 'R'}, {0xC8F6, 'S'},
        {0xCBFA, 'T'}, {0xCDDA, 'W'}, {0xCEF4, 'X'}, {0xD1B9, 'Y'}, {0xD4D1, 'Z'},
    };
    QString out;
    out.reserve(text.size());
    for (QChar c : text) {
        if (c == QChar(0x7096)) {   // 炖 is second level, out of pinyin order
            out += u'D';
            continue;
        }
        const int code = ansiCode(c);
        // ASCII is copied as it is, and so is a character GBK cannot encode, because ansiCode()
        // answers '?' for it, which is not negative.
        if (code >= 0) {
            out += c;
            continue;
        }
        const int u = code + 65536;
        // Two-byte codes before the first bound, such as full-width punctuation, have no initial
        // and become a star.
        if (u < bounds[0].code) {
            out += u'*';
            continue;
        }
        // The last bound has no upper end, so any code from there on keeps 'Z'. In 中国, D6D0 lies
        // past the last bound and gives Z, and B9FA lies between B8C1 and B9FE and gives G.
        char letter = 'Z';
        for (size_t k = 0; k + 1 < std::size(bounds); ++k)
            if (u >= bounds[k].code && u < bounds[k + 1].code) {
                letter = bounds[k].letter;
                break;
            }
        out += QLatin1Char(letter);
    }
    return out;
}

int ByteLen(const QString &text)
{
    int n = 0;
    for (QChar c : text)
        n += TextUtil::codePageBytes(c);
    return n;
}

// Stops before a character that would pass the limit, so a two-byte character is never halved:
// "a中b" cut to 2 bytes gives "a", and cut to 3 gives "a中".
QString CutByteLen(const QString &text, int bytes)
{
    int n = 0;
    qsizetype i = 0;
    for (; i < text.size(); ++i) {
        const int w = TextUtil::codePageBytes(text.at(i));
        if (n + w > bytes)
            break;
        n += w;
    }
    return text.left(i);
}

QString ExpandTemplateFields(const QString &formula)
{
    static const struct { const char *field; const char *sql; } fields[] = {
        {"[工号]", "Employee.EmpCode"},
        {"[性别]", " Case When IsNull(Employee.Sex,0)=0 Then '女' Else '男' End "},
        {"[工种代码]", "Employee.JobCode"},
        {"[部门]", "Employee.Depart_Name"},
        {"[奖励金额]", "0"},
        {"[罚款金额]", "0"},
        {"[消费项目推销提成]", "0"},
        {"[贵宾卡推销提成]", "0"},
    };
    // no replacement holds a bracket, so replacing every occurrence once is final
    QString s = formula;
    // Bracketed names the table does not list stay in the formula unchanged.
    for (const auto &f : fields)
        s.replace(QString::fromUtf8(f.field), QString::fromUtf8(f.sql));
    return s;
}

QString TrimNullStr(const QString &text)
{
    // The length is given outright because a view built from the literal alone would end at the
    // first null. A single null does not cut the text.
    const qsizetype p = text.indexOf(QStringView(u"\0\0", 2));
    return p > 0 ? text.left(p) : text;
}

namespace TextUtil {

namespace {
// n digits at s[at]; -1 when one is not a digit
int digitsAt(QStringView s, qsizetype at, int n)
{
    // Checking the end first lets callers ask for positions past the end of a shorter text.
    if (at + n > s.size())
        return -1;
    int v = 0;
    for (int i = 0; i < n; ++i) {
        const char16_t c = s[at + i].unicode();
        if (c < u'0' || c > u'9')
            return -1;
        v = v * 10 + (c - u'0');
    }
    return v;
}
}   // namespace

// Reads a stamp by fixed positions after trimming. date and time may already be changed when the
// answer is false, so use them only after true.
bool readStamp(QStringView text, QDate &date, QTime &time)
{
    const QStringView s = text.trimmed();
    if (s.size() != 10 && s.size() != 16 && s.size() != 19 && s.size() != 23)
        return false;
    const int y = digitsAt(s, 0, 4), mo = digitsAt(s, 5, 2), d = digitsAt(s, 8, 2);
    if (y < 0 || mo < 0 || d < 0 || s[4] != u'-' || s[7] != u'-')
        return false;
    date = QDate(y, mo, d);
    if (!date.isValid())
        return false;
    if (s.size() == 10) {
        time = QTime(0, 0);
        return true;
    }
    const int h = digitsAt(s, 11, 2), mi = digitsAt(s, 14, 2);
    if ((s[10] != u' ' && s[10] != u'T') || h < 0 || mi < 0 || s[13] != u':')
        return false;
    // the 'T' form and milliseconds come with seconds only
    if (s.size() == 16 && s[10] == u'T')
        return false;
    int sec = 0, ms = 0;
    if (s.size() >= 19) {
        sec = digitsAt(s, 17, 2);
        if (sec < 0 || s[16] != u':')
            return false;
    }
    if (s.size() == 23) {
        ms = digitsAt(s, 20, 3);
        // Milliseconds go only with the space form: "2024-03-05 08:30:00.250" is read, but with a
        // T in place of the space it is refused.
        if (ms < 0 || s[19] != u'.' || s[10] == u'T')
            return false;
    }
    time = QTime(h, mi, sec, ms);
    // The digits may still spell an hour of 24 or a minute of 60, which QTime turns down.
    return time.isValid();
}

// Writes the common numeric patterns directly. At the first letter run it does not handle, such as
// MMM, or at a quote, it drops what it has and hands the whole pattern to QDateTime, so one result
// never mixes the two ways.
QString formatStamp(QDate date, QTime time, QStringView pattern)
{
    QString out;
    out.reserve(pattern.size() + 4);
    const auto put = [&out](int v, int width) {
        char buf[8];
        int n = 0;
        // Digits are gathered from the last to the first, padded with zeros and then written
        // backwards: 5 at width 2 is held as '5', '0' and comes out as "05". The loop runs at
        // least once so that 0 gives a digit.
        do {
            buf[n++] = char('0' + v % 10);
            v /= 10;
        } while (v && n < 8);
        while (n < width)
            buf[n++] = '0';
        while (n)
            out.append(QLatin1Char(buf[--n]));
    };
    for (qsizetype i = 0; i < pattern.size();) {
        const QChar c = pattern[i];
        qsizetype run = 1;
        // Takes a run of equal characters as one field, since its length chooses the form: yyyy
        // for 2024, yy for 24.
        while (i + run < pattern.size() && pattern[i + run] == c)
            ++run;
        const char16_t u = c.unicode();
        const bool letter = (u >= u'a' && u <= u'z') || (u >= u'A' && u <= u'Z');
        if (!letter && u != u'\'') {
            out.append(pattern.mid(i, run));
            i += run;
            continue;
        }
        if (u == u'y' && (run == 4 || run == 2) && date.year() > 0)
            put(run == 4 ? date.year() : date.year() % 100, run);
        else if (u == u'M' && run <= 2)
            put(date.month(), int(run));
        else if (u == u'd' && run <= 2)
            put(date.day(), int(run));
        else if ((u == u'H' || u == u'h') && run <= 2)
            put(time.hour(), int(run));
        else if (u == u'm' && run <= 2)
            put(time.minute(), int(run));
        else if (u == u's' && run <= 2)
            put(time.second(), int(run));
        else if (u == u'z' && run == 3)
            put(time.msec(), 3);
        else
            return QDateTime(date, time).toString(pattern.toString());
        i += run;
    }
    // 'h' counts twelve hours when the pattern shows AM/PM: that pattern went through QDateTime above
    return out;
}

}   // namespace TextUtil

