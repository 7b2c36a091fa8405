/*
 * Splits card numbers into a prefix and trailing digits, and checks, counts and walks the range
 * between two of them. CheckCardRange tests the rules in a fixed order, because later tests rely
 * on earlier ones. WalkRange takes prefix and width from the start number alone, so it needs a
 * range that passed that check. CountRangeCards compares no prefixes and visits no number: at each
 * width it counts the texts up to the end and subtracts those below the start.
 */
#include "core/data/CardRange.h"

#include <array>

using namespace Qt::StringLiterals;

namespace CardRange {

namespace {
// ASCII digits only: QChar::isDigit also takes digits of other scripts, and subtracting u'0' from
// those gives no valid array index.
bool isDigit(QChar c) { return c >= u'0' && c <= u'9'; }

bool allDigits(const QString &s)
{
    for (QChar c : s)
        if (!isDigit(c))
            return false;
    return true;
}

// value of a tail of at most MaxTailDigits digits
qint64 tailValue(const QString &tail) { return tail.isEmpty() ? 0 : tail.toLongLong(); }

QString padded(qint64 v, int width) { return u"%1"_s.arg(v, width, 10, QLatin1Char('0')); }

qint64 pow10(int n)
{
    qint64 p = 1;
    for (int k = 0; k < n; ++k)
        p *= 10;
    return p;
}

// The skip texts that can match a tail: digits only, one or two of them.
struct Skips {
    std::array<bool, 10> digit{};                  // a one-digit text
    std::array<std::array<bool, 10>, 10> pair{};   // a two-digit text, first then second
};

Skips digitSkips(const QStringList &skips)
{
    Skips s;
    for (const QString &t : skips) {
        if (t.isEmpty() || !allDigits(t))
            continue;
        if (t.size() == 1)
            s.digit[size_t(t.at(0).unicode() - u'0')] = true;
        else if (t.size() == 2)
            s.pair[size_t(t.at(0).unicode() - u'0')][size_t(t.at(1).unicode() - u'0')] = true;
    }
    return s;
}

// texts of `width` digits from "0…0" up to `upper` (same width) that hold no skip text; the state
// of a count is the last digit placed (10: none yet)
qint64 countUpTo(const QString &upper, const Skips &s)
{
    std::array<qint64, 11> free{};   // prefixes already below `upper`, by last digit
    int tightLast = 10;
    bool tightAlive = true;
    // Each digit extends the prefixes already below `upper` by the allowed digits, while the one
    // prefix equal to `upper` branches off below it or stays equal. With "12" and skip text "1",
    // the first digit leaves only "0" and ends the equal prefix; the second adds nine digits after
    // it, so 9 texts count: 00 and 02 to 09.
    for (QChar ch : upper) {
        const int limit = ch.unicode() - u'0';
        std::array<qint64, 11> next{};
        for (int last = 0; last <= 10; ++last) {
            if (free[size_t(last)] == 0)
                continue;
            for (int d = 0; d < 10; ++d)
                if (!s.digit[size_t(d)] && (last == 10 || !s.pair[size_t(last)][size_t(d)]))
                    next[size_t(d)] += free[size_t(last)];
        }
        if (tightAlive) {
            for (int d = 0; d < limit; ++d)
                if (!s.digit[size_t(d)] && (tightLast == 10 || !s.pair[size_t(tightLast)][size_t(d)]))
                    next[size_t(d)] += 1;
            if (s.digit[size_t(limit)] || (tightLast != 10 && s.pair[size_t(tightLast)][size_t(limit)]))
                tightAlive = false;
            tightLast = limit;
        }
        free = next;
    }
    // `upper` itself counts when no skip text turned up in it.
    qint64 n = tightAlive ? 1 : 0;
    for (qint64 c : free)
        n += c;
    return n;
}

// values from..to (from <= to) written at `width` digits that hold no skip text
qint64 countBetween(qint64 from, qint64 to, int width, const Skips &s)
{
    const qint64 upTo = countUpTo(padded(to, width), s);
    // From 0 there is nothing below to subtract, and from - 1 would be negative.
    return from == 0 ? upTo : upTo - countUpTo(padded(from - 1, width), s);
}
}

// Only the last run of digits is the tail: "A1B23" splits into "A1B" and "23", and a number ending
// in a letter has an empty tail.
Split SplitCardNo(const QString &cardNo)
{
    int k = int(cardNo.size());
    while (k > 0 && isDigit(cardNo.at(k - 1)))
        --k;
    return {cardNo.left(k), cardNo.mid(k)};
}

QString NextCardTail(const QString &tail)
{
    // decimal increment of the text: exact at any width
    QString t = tail;
    int k = int(t.size()) - 1;
    // Trailing nines become zeros and carry to the left: "0199" gives "0200". With nothing left to
    // carry into, the text grows, "99" to "100", and an empty tail gives "1".
    while (k >= 0 && t.at(k) == u'9') {
        t[k] = u'0';
        --k;
    }
    if (k < 0)
        return u"1"_s + t;
    t[k] = QChar(t.at(k).unicode() + 1);
    return t;
}

bool IsSkippedTail(const QString &tail, const QStringList &skips)
{
    // An empty skip text is passed over, since contains() finds it in every tail.
    for (const QString &s : skips)
        if (!s.isEmpty() && tail.contains(s))
            return true;
    return false;
}

qint64 CountRangeCards(const QString &startNo, const QString &endNo, const QStringList &skips)
{
    const QString a = SplitCardNo(startNo).tail, b = SplitCardNo(endNo).tail;
    if (a.isEmpty() || b.isEmpty() || a.size() > MaxTailDigits || b.size() > MaxTailDigits)
        return 0;
    const qint64 from = tailValue(a), to = tailValue(b);
    if (to < from)
        return 0;
    const Skips s = digitSkips(skips);
    // the walk keeps the start's width until a value needs more digits
    qint64 n = 0;
    // From "8" to "12", width 1 counts 8 and 9 and width 2 counts 10 to 12, 5 in all without
    // skips. At the widest tail pow10 gives 10^18, which still fits 64 bits.
    for (int width = int(a.size()); width <= MaxTailDigits; ++width) {
        const qint64 low = width == a.size() ? from : std::max(from, pow10(width - 1));
        const qint64 high = std::min(to, pow10(width) - 1);
        if (low <= high)
            n += countBetween(low, high, width, s);
        if (high == to)
            break;
    }
    return n;
}

std::optional<QString> CheckCardRange(const QString &startNo, const QString &endNo)
{
    // Comes first because the loop below indexes both numbers with the same k.
    if (startNo.size() != endNo.size())
        return u"起始卡号与结束卡号的位数必须相同"_s;
    auto ok = [](QChar c) { return isDigit(c) || (c >= u'A' && c <= u'Z'); };
    for (int k = 0; k < startNo.size(); ++k) {
        if (!ok(startNo.at(k)))
            return u"起始卡号包含有非法字符，必须为数字或大写英文字母!"_s;
        if (!ok(endNo.at(k)))
            return u"结束卡号包含有非法字符，必须为数字或英文!"_s;
    }
    const Split a = SplitCardNo(startNo), b = SplitCardNo(endNo);
    if (a.tail.isEmpty() || b.tail.isEmpty())
        return u"卡号的尾部必须为数字格式!"_s;
    // Equal total length does not make the tails equal: "A12" and "123" are both three long, with
    // tails of two and three digits.
    if (a.tail.size() != b.tail.size())
        return u"起始卡号与结束卡号的尾部数字长度必须要相同!"_s;
    // Must stand before tailValue, because toLongLong answers 0 for a number too large for 64 bits
    // and the comparison would then mean nothing.
    if (a.tail.size() > MaxTailDigits)
        return u"卡号的尾部数字不能超过%1位!"_s.arg(MaxTailDigits);
    if (a.prefix != b.prefix)
        return u"起始卡号与结束卡号的前面的非数字字符必须要相同!"_s;
    if (tailValue(b.tail) < tailValue(a.tail))
        return u"起始卡号不能大于结束卡号!"_s;
    return std::nullopt;
}

void WalkRange(const QString &startNo, const QString &endNo, const QStringList &skips,
               const std::function<bool(const QString &)> &visit)
{
    const Split a = SplitCardNo(startNo), b = SplitCardNo(endNo);
    if (a.tail.isEmpty() || b.tail.isEmpty() || a.tail.size() > MaxTailDigits || b.tail.size() > MaxTailDigits)
        return;
    const int width = int(a.tail.size());
    const qint64 to = tailValue(b.tail);
    for (qint64 v = tailValue(a.tail); v <= to; ++v) {
        const QString tail = padded(v, width);
        if (!IsSkippedTail(tail, skips) && !visit(a.prefix + tail))
            return;
    }
}

}
