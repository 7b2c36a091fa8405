/*
 * Does the arithmetic of amounts in whole ten-thousandths and words the failure when one does not
 * fit. Products and quotients are worked out in 128 bits and come back to 64 through checked,
 * which throws MoneyOverflow past the range. Texts are read by parse, and so are doubles that are
 * not already a whole number of units. MoneyOverflow collects row, column, figure and total
 * through its setters; text() joins them when first asked and keeps the wording until a setter
 * clears it.
 */
#include "core/data/Money.h"

#include "core/data/DbError.h"
#include "core/data/MoneyRange.h"

#include <QLocale>

#include <algorithm>
#include <cmath>
#include <limits>

using namespace Qt::StringLiterals;

namespace {

using Wide = __int128;

// num / den rounded half away from zero; den > 0
Wide roundedDiv(Wide num, Wide den)
{
    // Division cuts toward zero and the remainder takes the sign of num, so the half is judged on
    // its absolute value: -25 / 10 gives q -2 and r -5, and the result is -3.
    const Wide q = num / den;
    const Wide r = num % den;
    const Wide twice = (r < 0 ? -r : r) * 2;
    if (twice >= den)
        return num < 0 ? q - 1 : q + 1;
    return q;
}

// Gives 1 for n of zero or less; 128 bits hold powers up to 10^38.
Wide power10(int n)
{
    Wide p = 1;
    while (n-- > 0)
        p *= 10;
    return p;
}

constexpr qint64 kHighest = std::numeric_limits<qint64>::max();
constexpr qint64 kLowest = std::numeric_limits<qint64>::min();

}

MoneyOverflow::MoneyOverflow(const QString &figure, const QString &sql) : DbError(rangeText(), sql), m_figure(figure) {}

namespace {
// The shared ending of the messages, put after whatever names the amount.
const QString kPast = u"超出金额能存放的范围（-922337203685477.5808 至 922337203685477.5807）"_s;
}

QString MoneyOverflow::rangeText()
{
    return u"金额"_s + kPast;
}

// The first row and the first column given stay; later calls only fill what is still empty.
MoneyOverflow &MoneyOverflow::named(const QString &row, const QString &column)
{
    if (m_row.isEmpty() && !row.isEmpty()) {
        m_row = row;
        m_told.clear();
    }
    if (m_column.isEmpty() && !column.trimmed().isEmpty()) {
        m_column = column.trimmed();
        m_told.clear();
        // Lets text() search again, since the rows it lists are worded with the column; after
        // writtenTo the search stays closed.
        m_looked = m_written;   // the rows behind it, named by the caption
    }
    return *this;
}

MoneyOverflow &MoneyOverflow::figured(const QString &figure)
{
    if (m_figure.isEmpty() && !figure.isEmpty()) {
        m_figure = figure;
        m_told.clear();
    }
    return *this;
}

MoneyOverflow &MoneyOverflow::writtenTo(const QString &table, const QString &field)
{
    m_table = table;
    m_field = field;
    m_looked = m_written = true;   // the figure is the statement's own, held by no row it reads
    m_told.clear();
    return *this;
}

// Replaces an earlier total and its rows; text() uses them only while no row is named.
MoneyOverflow &MoneyOverflow::totalOf(const QString &total, const QStringList &rows)
{
    m_total = total;
    m_rows = rows;
    m_told.clear();
    return *this;
}

const QString &MoneyOverflow::text() const
{
    if (!m_told.isEmpty())
        return m_told;
    const QString figure = m_figure.isEmpty() ? QString() : u' ' + m_figure + u' ';
    // A named row already tells where the amount stands, so no other rows are listed and a total
    // is left out.
    if (!m_row.isEmpty()) {
        m_told = m_row + u" 的"_s + (m_column.isEmpty() ? u"金额"_s : m_column) + figure + kPast;
    } else {
        m_told = (m_total.isEmpty() ? (m_column.isEmpty() ? u"金额"_s : m_column) + figure : m_total + u' ') + kPast;
        // the rows holding such figures in the tables the failing statement read, looked for once,
        // when the failure is first told
        if (m_rows.isEmpty() && !m_looked) {
            // Set before the search, so a search that finds nothing is not run again at the next
            // telling.
            m_looked = true;
            m_holding = MoneyRange::rowsHolding(sql(), 6, m_column);
        }
        if (const QStringList &rows = m_rows.isEmpty() ? m_holding : m_rows; !rows.isEmpty())
            m_told += u"，请修改：\n"_s + rows.join(u'\n');
    }
    return m_told;
}

void Money::overflowed(double figure)
{
    // NaN, the default argument, means that no figure is known, and the message then goes without
    // one.
    throw MoneyOverflow(std::isnan(figure) ? QString() : MoneyRange::figureText(figure));
}

Money Money::highest() { return Money(kHighest); }
Money Money::lowest() { return Money(kLowest); }

Money Money::checked(Wide units)
{
    if (units > kHighest || units < kLowest)
        overflowed();
    return Money(qint64(units));
}

std::optional<Money> Money::fromText(QStringView text)
{
    return parse(text, 0);
}

// the decimal text times 10^extraExponent
std::optional<Money> Money::parse(QStringView text, int extraExponent)
{
    const QStringView s = text.trimmed();
    int i = 0;
    bool negative = false;
    // The sign is only noted here and applied after rounding, so both signs round alike.
    if (i < s.size() && (s[i] == u'-' || s[i] == u'+'))
        negative = s[i++] == u'-';
    QString digits;
    int decimals = 0;
    bool point = false;
    for (; i < s.size(); ++i) {
        const QChar c = s[i];
        // isDigit also accepts the digits of other scripts, which the subtraction of '0' below
        // would misread.
        if (c.isDigit() && c.unicode() < 128) {
            digits += c;
            if (point)
                ++decimals;
        } else if (c == u'.' && !point) {
            point = true;
        } else {
            break;
        }
    }
    if (digits.isEmpty())
        return std::nullopt;
    int exponent = 0;
    if (i < s.size() && (s[i] == u'e' || s[i] == u'E')) {
        bool ok = false;
        exponent = s.mid(i + 1).toInt(&ok);
        // Bounds the exponent before it enters the sums below; a text such as "0e99" is refused
        // too.
        if (!ok || std::abs(exponent) > 40)
            return std::nullopt;
        i = int(s.size());
    }
    // Whatever the loop stopped at must have been an exponent, so "1,200" gives nothing rather
    // than 1.
    if (i != s.size())
        return std::nullopt;
    exponent += extraExponent;
    // value = digits * 10^(exponent - decimals); units = value * 10^4
    while (digits.size() > 1 && digits.startsWith(u'0'))
        digits.remove(0, 1);
    // The number of places the digits move to become units: "12.5" has digits 125 and one decimal,
    // so shift is 3 and the units are 125000.
    const int shift = 4 + exponent - decimals;
    // The range ends at 19 digits, so a longer result is refused before it is computed and the
    // sums below stay within 128 bits; zero stays zero however large its exponent.
    if (digits.size() + shift > 20)
        return digits == u"0"_s ? std::optional<Money>(Money()) : std::nullopt;
    // digits past the 4th decimal only decide the rounding: the first dropped one is enough
    QString kept = shift >= 0 ? digits : digits.left(std::max<qsizetype>(0, digits.size() + shift));
    // "1.00005" has shift -1: 10000 is kept and the dropped 5 makes it 10001. With "0.00005"
    // nothing is kept and its only digit decides, giving 1 unit; with "0.000009" the deciding
    // place lies before the digits, so it is 0.
    const bool roundUp = shift < 0 && digits.size() + shift >= 0 && digits.at(digits.size() + shift) >= u'5';
    Wide units = 0;
    for (QChar c : kept)
        units = units * 10 + (c.unicode() - '0');
    if (shift > 0)
        units *= power10(shift);
    if (roundUp)
        ++units;
    if (negative)
        units = -units;
    // Tested with the sign applied, because the lowest amount lies one unit further from zero than
    // the highest.
    if (units > kHighest || units < kLowest)
        return std::nullopt;
    return Money(qint64(units));
}

QString Money::decimalOf(double value)
{
    return std::abs(value) < 1e11 ? QString::number(value, 'g', 15) : QString::number(value, 'g', QLocale::FloatingPointShortest);
}

Money Money::fromDouble(double value)
{
    if (const auto m = fromNumber(value))
        return *m;
    overflowed(value);
}

std::optional<Money> Money::fromNumber(double value)
{
    if (!std::isfinite(value))
        return std::nullopt;
    // a double that is the nearest one to a whole number of units (every amount read back from a
    // money column): those units, as the text below would give them, without making the text
    const double scaled = value * unitsPerYuan;
    // Below 1e15 the cast is exact, and dividing back rejects a product that only became whole by
    // rounding. 12.5 passes as 125000 units; 1.00005 is no whole number of units and goes on to
    // the text.
    if (std::abs(scaled) < 1e15 && scaled == std::trunc(scaled) && double(qint64(scaled)) / unitsPerYuan == value)
        return Money(qint64(scaled));
    return fromText(decimalOf(value));
}

Money Money::fromVariant(const QVariant &value)
{
    if (value.isNull())
        return Money();
    switch (value.typeId()) {
    case QMetaType::Int:
    case QMetaType::LongLong:
    case QMetaType::UInt:
    case QMetaType::Short:
        // Multiplied in 128 bits, so a large integer reaches the range check instead of wrapping
        // around.
        return checked(Wide(value.toLongLong()) * unitsPerYuan);
    case QMetaType::ULongLong:
        return checked(Wide(value.toULongLong()) * unitsPerYuan);
    case QMetaType::QString:
    case QMetaType::QByteArray:
        if (const auto m = fromText(value.toString()))
            return *m;
        break;
    default:
        if (value.canConvert<Money>())
            return value.value<Money>();
        break;
    }
    return fromDouble(value.toDouble());
}

QString Money::toText(int decimals) const
{
    decimals = std::clamp(decimals, 0, 4);
    // Rounded once on the units before the text is made: 12.3456 at two decimals is 123456 / 100,
    // so 1235 and "12.35".
    const Wide cut = roundedDiv(m_units, power10(4 - decimals));
    const Wide mag = cut < 0 ? -cut : cut;
    const qint64 scale = qint64(power10(decimals));
    QString s = QString::number(qint64(mag / scale));
    // The padding keeps the zeros after the point: 1.05 leaves 5, written "05".
    if (decimals > 0)
        s += u'.' + QString::number(qint64(mag % scale)).rightJustified(decimals, u'0');
    // The sign comes from the rounded value, so -0.004 at two decimals is "0.00".
    return cut < 0 ? u'-' + s : s;
}

Money Money::times(Money quantity) const
{
    const Wide num = Wide(m_units) * quantity.m_units;
    Wide q = num / unitsPerYuan;
    const Wide r = num % unitsPerYuan;
    const Wide twice = (r < 0 ? -r : r) * 2;
    // An exact half goes to the even neighbour: 0.0003 times 0.5 is 1.5 units and gives 2, 0.0001
    // times 0.5 is half a unit and gives 0. The sign is taken from num, as q may be 0 for a
    // negative product.
    if (twice > unitsPerYuan || (twice == unitsPerYuan && q % 2 != 0))
        q += num < 0 ? -1 : 1;
    return checked(q);
}

Money Money::over(Money divisor) const
{
    if (divisor.m_units == 0)
        return Money();
    // The quotient of two unit counts has lost its scale, so it is put back first: 2 over 3 is
    // 20000 * 10000 / 30000, rounded to 6667 units.
    Wide num = Wide(m_units) * unitsPerYuan;
    Wide den = divisor.m_units;
    // The comparison with twice needs a positive divisor, so a negative sign moves to num.
    if (den < 0) {
        num = -num;
        den = -den;
    }
    Wide q = num / den;
    const Wide r = num % den;
    const Wide twice = (r < 0 ? -r : r) * 2;
    if (twice > den || (twice == den && q % 2 != 0))
        q += num < 0 ? -1 : 1;
    return checked(q);
}

QString Money::plainText() const
{
    QString s = toText(4);
    // With four decimals there is a point to stop at, so the zeros of "300.0000" go only as far as
    // "300.".
    while (s.endsWith(u'0'))
        s.chop(1);
    if (s.endsWith(u'.'))
        s.chop(1);
    return s == u"-0"_s ? u"0"_s : s;
}

Money Money::scaled(double factor) const
{
    // A factor that is not finite gives zero, not a failure.
    if (!std::isfinite(factor))
        return Money();
    // the factor to 12 decimals, as a count of 1e-12
    const auto f = parse(QString::number(factor, 'g', 15), 8);
    // The factor must fit 64 bits as a count of 1e-12, so one past about 9.2 million throws even
    // for a small amount.
    if (!f)
        overflowed();
    // 10.00 times 0.85 is 100000 * 850000000000 / 10^12, which is 85000 units or 8.50.
    return checked(roundedDiv(Wide(m_units) * f->m_units, Wide(unitsPerYuan) * 100000000));
}

QList<Money> Money::split(int parts) const
{
    QList<Money> out;
    if (parts < 1)
        return out;
    const Money share(m_units / parts);
    for (int k = 0; k < parts - 1; ++k)
        out.append(share);
    // 10.00 in three parts gives 3.3333, 3.3333 and 3.3334.
    out.append(Money(m_units - share.m_units * (parts - 1)));
    return out;
}

QList<Money> Money::split(const QList<Money> &weights) const
{
    Wide total = 0;
    for (Money w : weights)
        total += w.m_units;
    // Holds also for weights that cancel out; an empty list of weights gives an empty list.
    if (total == 0)
        return split(int(weights.size()));
    // roundedDiv needs a positive divisor, so for a negative total both sides change sign.
    const bool flip = total < 0;
    QList<Money> out;
    Wide cumulative = 0;
    qint64 before = 0;
    for (Money w : weights) {
        cumulative += w.m_units;
        // Each part is the step between two rounded running totals, and the last total is the
        // whole amount, so no remainder is left. 1.0000 over weights 1, 1, 1 has boundaries 3333,
        // 6667 and 10000 and parts of 3333, 3334 and 3333 units; a zero weight gets 0.
        const qint64 upTo = qint64(roundedDiv(Wide(m_units) * (flip ? -cumulative : cumulative), flip ? -total : total));
        out.append(Money(upTo - before));
        before = upTo;
    }
    return out;
}
