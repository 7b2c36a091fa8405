/*
 * Does money and decimal arithmetic on 128-bit integers scaled by powers of ten, so that decimal
 * fractions stay exact. One half is SQL functions that registerOn adds to a SQLite connection:
 * they turn their arguments into units, compute, and set a number, null or an error as the result.
 * The other half, written and combine with their companions, works on numbers held as text and
 * adds the precision and scale rules that decide overflow. Both rest on parse, power10 and
 * divided. A money overflow leaves its figure in a per-thread slot, which takeOverflowFigure must
 * empty on the thread that ran the statement.
 */
#include "core/data/SqlArithmetic.h"

#include "core/data/Money.h"

#include <sqlite3.h>

#include <QString>
#include <algorithm>
#include <cmath>
#include <optional>
#include <utility>

using namespace Qt::StringLiterals;

namespace SqlArithmetic {

namespace {

using Wide = __int128;

const char *const kMoneyOverflow = "Arithmetic overflow error converting expression to data type money.";

// One slot per thread, because SQLite calls the functions on the thread that steps the statement.
// A later overflow replaces an earlier one.
std::optional<double> &overflowFigure()
{
    thread_local std::optional<double> figure;
    return figure;
}

// fails the statement as the server does, the figure kept for its refusal
void overflowed(sqlite3_context *ctx, double figure)
{
    overflowFigure() = figure;
    sqlite3_result_error(ctx, kMoneyOverflow, -1);
}

// a decimal: units * 10^-scale (scale may be negative)
struct Decimal {
    Wide units = 0;
    int scale = 0;
};

// False once the power leaves 128 bits: 10^38 still fits, 10^39 does not. An n of 0 or less gives
// 1.
bool power10(int n, Wide &out)
{
    out = 1;
    for (int k = 0; k < n; ++k)
        if (__builtin_mul_overflow(out, Wide(10), &out))
            return false;
    return true;
}

// "12", "-0.5", "1.25e-05": the decimal the text writes
std::optional<Decimal> parse(const QString &text)
{
    Decimal d;
    bool negative = false, point = false, any = false;
    qsizetype i = 0;
    if (i < text.size() && (text[i] == u'-' || text[i] == u'+'))
        negative = text[i++] == u'-';
    for (; i < text.size(); ++i) {
        const QChar c = text[i];
        if (c >= u'0' && c <= u'9') {
            // More digits than 128 bits hold give no decimal at all rather than a wrapped one.
            if (__builtin_mul_overflow(d.units, Wide(10), &d.units))
                return std::nullopt;
            d.units += c.unicode() - '0';
            any = true;
            if (point)
                ++d.scale;
        } else if (c == u'.' && !point) {
            point = true;
        } else {
            // Only an exponent may follow the digits; the check after the loop refuses anything
            // else.
            break;
        }
    }
    if (!any)
        return std::nullopt;
    if (i < text.size() && (text[i] == u'e' || text[i] == u'E')) {
        bool ok = false;
        const int exponent = text.mid(i + 1).toInt(&ok);
        if (!ok)
            return std::nullopt;
        // For "1.25e-05" the units are 125 and the scale goes from 2 to 7. A positive exponent can
        // take the scale below zero: "3e5" is 3 at scale -5.
        d.scale -= exponent;
    } else if (i != text.size()) {
        return std::nullopt;
    }
    if (negative)
        d.units = -d.units;
    return d;
}

// the operand as a decimal; none for null (or anything no number)
std::optional<Decimal> operand(sqlite3_value *v)
{
    // SQLite also reports text that looks like a number as numeric here, so such text takes part
    // in the arithmetic.
    switch (sqlite3_value_numeric_type(v)) {
    case SQLITE_INTEGER:
        return Decimal{sqlite3_value_int64(v), 0};
    case SQLITE_FLOAT: {
        const double d = sqlite3_value_double(v);
        if (!std::isfinite(d))
            return std::nullopt;
        return parse(Money::decimalOf(d));
    }
    default:
        return std::nullopt;
    }
}

// the operand as a money amount, in ten-thousandths; false for null, an error for past the range
bool moneyOperand(sqlite3_context *ctx, sqlite3_value *v, Wide &units)
{
    // On false the result, null or error, is already set and the caller must simply return.
    // Callers join two calls with || so that the second cannot replace what the first one set.
    if (sqlite3_value_numeric_type(v) == SQLITE_INTEGER) {
        // Widened before the multiplication, so a large whole number reaches the range check below
        // unwrapped.
        units = Wide(sqlite3_value_int64(v)) * Money::unitsPerYuan;
    } else if (sqlite3_value_numeric_type(v) == SQLITE_FLOAT) {
        const auto m = Money::fromNumber(sqlite3_value_double(v));
        if (!m) {
            overflowed(ctx, sqlite3_value_double(v));
            return false;
        }
        units = m->units();
    } else {
        sqlite3_result_null(ctx);
        return false;
    }
    if (units > Money::highest().units() || units < Money::lowest().units()) {
        overflowed(ctx, double(units) / Money::unitsPerYuan);
        return false;
    }
    return true;
}

// the digits of the units without their sign
QString digitsOf(Wide units)
{
    // The loop runs at least once, so zero gives "0" and not an empty text.
    Wide m = units < 0 ? -units : units;
    QString digits;
    do {
        digits.prepend(QChar(u'0' + int(m % 10)));
        m /= 10;
    } while (m > 0);
    return digits;
}

// the decimal as the nearest double: where the units and the power of ten are both exact doubles, their
// one quotient or product (rounded to the nearest as the text's reading is), else read from its text
double toDouble(const Decimal &d)
{
    static constexpr double tens[] = {1e0,  1e1,  1e2,  1e3,  1e4,  1e5,  1e6,  1e7,  1e8,  1e9,  1e10, 1e11,
                                      1e12, 1e13, 1e14, 1e15, 1e16, 1e17, 1e18, 1e19, 1e20, 1e21, 1e22};
    // Doubles hold whole numbers exactly up to 2^53 and powers of ten up to 10^22. 12345 at scale
    // 4 becomes 12345 / 1e4, rounded once; multiplying by 1e-4, itself inexact, would round twice.
    constexpr Wide exact = Wide(1) << 53;
    if (d.units <= exact && d.units >= -exact && d.scale >= -22 && d.scale <= 22)
        return d.scale >= 0 ? double(d.units) / tens[d.scale] : double(d.units) * tens[-d.scale];
    return (d.units < 0 ? -1 : 1) * (digitsOf(d.units) + u'e' + QString::number(-d.scale)).toDouble();
}

void moneyResult(sqlite3_context *ctx, Wide units)
{
    if (units > Money::highest().units() || units < Money::lowest().units()) {
        overflowed(ctx, double(units) / Money::unitsPerYuan);
        return;
    }
    sqlite3_result_double(ctx, toDouble(Decimal{units, 4}));
}

// num / den rounded half away from zero (round) or cut toward zero; den != 0
Wide divided(Wide num, Wide den, bool round)
{
    // With the divisor positive, the signs of the quotient and the remainder follow num alone. -7
    // / 2 gives -3 with remainder -1: cut it stays -3, rounded it becomes -4, since twice the
    // remainder reaches the divisor.
    if (den < 0) {
        num = -num;
        den = -den;
    }
    Wide q = num / den;
    const Wide r = num % den;
    if (round && (r < 0 ? -r : r) * 2 >= den)
        q += num < 0 ? -1 : 1;
    return q;
}

void moneyQuotient(sqlite3_context *ctx, int, sqlite3_value **argv)
{
    Wide a = 0, b = 0;
    if (!moneyOperand(ctx, argv[0], a) || !moneyOperand(ctx, argv[1], b))
        return;
    if (b == 0) {
        sqlite3_result_null(ctx);
        return;
    }
    // The ratio of two amounts has lost their scale, so the dividend is scaled up first: 1 / 3 is
    // 10000 * 10000 / 30000 = 3333, that is 0.3333.
    moneyResult(ctx, divided(a * Money::unitsPerYuan, b, false));
}

// the value written into a money column: as it is where the column holds it, else the server's refusal
void moneyFit(sqlite3_context *ctx, int, sqlite3_value **argv)
{
    const int type = sqlite3_value_numeric_type(argv[0]);
    Wide units = 0;
    // The type test comes first because moneyOperand would turn null or plain text into a null
    // result, while here they pass unchanged. The units serve only the range check, so decimals
    // past the 4th stay in the value.
    if ((type == SQLITE_INTEGER || type == SQLITE_FLOAT) && !moneyOperand(ctx, argv[0], units))
        return;
    sqlite3_result_value(ctx, argv[0]);
}

void moneyProduct(sqlite3_context *ctx, int, sqlite3_value **argv)
{
    Wide a = 0, b = 0;
    if (!moneyOperand(ctx, argv[0], a) || !moneyOperand(ctx, argv[1], b))
        return;
    // The raw product has 8 decimals, and one division brings it back to 4: 0.015 * 0.005 is 150 *
    // 50 = 7500, rounded to 1, that is 0.0001.
    moneyResult(ctx, divided(a * b, Money::unitsPerYuan, true));
}

void remainder(sqlite3_context *ctx, int, sqlite3_value **argv)
{
    const bool whole = sqlite3_value_numeric_type(argv[0]) == SQLITE_INTEGER
        && sqlite3_value_numeric_type(argv[1]) == SQLITE_INTEGER;
    const auto a = operand(argv[0]), b = operand(argv[1]);
    if (!a || !b || b->units == 0) {
        sqlite3_result_null(ctx);
        return;
    }
    if (whole) {
        // Taken in 128 bits, so even the smallest int64 with -1 gives 0 instead of overflowing.
        sqlite3_result_int64(ctx, sqlite3_int64(a->units % b->units));
        return;
    }
    // Both operands go to the larger scale, where the integer remainder is exact: 7.5 and 0.04
    // become 750 and 4, remainder 2, that is 0.02.
    const int scale = std::max(a->scale, b->scale);
    Wide pa = 0, pb = 0, x = 0, y = 0;
    if (power10(scale - a->scale, pa) && power10(scale - b->scale, pb) && !__builtin_mul_overflow(a->units, pa, &x)
        && !__builtin_mul_overflow(b->units, pb, &y)) {
        sqlite3_result_double(ctx, toDouble(Decimal{x % y, scale}));
        return;
    }
    // digits far apart in size: no decimal of the two fits, the double's remainder is as near
    sqlite3_result_double(ctx, std::fmod(sqlite3_value_double(argv[0]), sqlite3_value_double(argv[1])));
}

void rounded(sqlite3_context *ctx, int, sqlite3_value **argv)
{
    const auto x = operand(argv[0]);
    if (!x || sqlite3_value_type(argv[1]) == SQLITE_NULL) {
        sqlite3_result_null(ctx);
        return;
    }
    // The limits keep the narrowing to int and the scale differences below within range.
    const int places = int(std::clamp<sqlite3_int64>(sqlite3_value_int64(argv[1]), -60, 60));
    // There is no digit to drop, so the argument goes back as it came, its type included.
    if (places >= x->scale) {
        sqlite3_result_value(ctx, argv[0]);
        return;
    }
    Wide p = 0;
    // Stays 0 when the power does not fit: 10^39 is more than twice any 128-bit value, so the
    // rounded result is zero.
    Wide units = 0;
    if (power10(x->scale - places, p))
        units = divided(x->units, p, true);
    if (sqlite3_value_numeric_type(argv[0]) == SQLITE_INTEGER) {
        // A whole number gets its dropped zeros back and stays whole: 1250 to -2 places is 13
        // hundreds, then 1300.
        Wide back = 0;
        if (power10(-places, back) && !__builtin_mul_overflow(units, back, &back) && back <= INT64_MAX && back >= INT64_MIN) {
            sqlite3_result_int64(ctx, sqlite3_int64(back));
            return;
        }
        sqlite3_result_error(ctx, "Arithmetic overflow error converting expression to data type int.", -1);
        return;
    }
    sqlite3_result_double(ctx, toDouble(Decimal{units, places}));
}

// the decimal's text at its scale: "0.666666", "-3"
QString text(const Decimal &d)
{
    QString digits = digitsOf(d.units);
    if (d.scale > 0) {
        // Padding leaves at least one digit before the point: 5 at scale 3 becomes "0005", then
        // "0.005".
        while (digits.size() <= d.scale)
            digits.prepend(u'0');
        digits.insert(digits.size() - d.scale, u'.');
    }
    return d.units < 0 ? u'-' + digits : digits;
}

// units at scale `from` taken to scale `to`, rounded half away from zero or cut
std::optional<Wide> rescaled(Wide units, int from, int to, bool round)
{
    Wide p = 0;
    if (to >= from) {
        Wide out = 0;
        if (!power10(to - from, p) || __builtin_mul_overflow(units, p, &out))
            return std::nullopt;
        return out;
    }
    // A divisor past 128 bits exceeds twice any units, so both rounding and cutting give zero.
    // Only scaling up can end without a value.
    if (!power10(from - to, p))
        return Wide(0);
    return divided(units, p, round);
}

// the number's units at its own scale
Wide unitsOf(const Written &x)
{
    // The value text keeps its trailing zeros, so the units match x.scale: "7.50" gives 750. A
    // text that does not parse counts as zero.
    return parse(x.value).value_or(Decimal{}).units;
}

// a decimal's precision cut to 38 as the server cuts it (a sum keeps its whole digits; a product or
// quotient keeps 6 decimals where its whole digits leave fewer)
void capped(int &p, int &s, bool sum)
{
    // A product or quotient of precision 50 and scale 30 has 20 whole digits and ends at scale 18;
    // with 40 whole digits and scale 10 it ends at scale 6.
    if (p <= 38)
        return;
    const int integral = p - s;
    if (sum)
        s = std::max(0, 38 - integral);
    else if (integral < 32)
        s = std::min(s, 38 - integral);
    else if (s > 6)
        s = 6;
    p = 38;
}

bool fits(Wide units, int precision)
{
    // Precision 3 admits 999 but not 1000, whatever the scale.
    Wide limit = 0;
    return !power10(precision, limit) || (units < limit && units > -limit);
}

// the precision and scale of a decimal step (+ - * /), as the server documents them
void stepType(const Written &a, char op, const Written &b, int &p, int &s)
{
    if (op == '+' || op == '-') {
        s = std::max(a.scale, b.scale);
        p = s + std::max(a.precision - a.scale, b.precision - b.scale) + 1;
        capped(p, s, true);
        return;
    }
    if (op == '*') {
        p = a.precision + b.precision + 1;
        s = a.scale + b.scale;
    } else {
        // For 1 / 3.0 the precisions are 1 and 2 and the scales 0 and 1, so the quotient gets
        // scale 6 and precision 8.
        s = std::max(6, a.scale + b.precision + 1);
        p = a.precision - a.scale + b.scale + s;
    }
    capped(p, s, false);
}

// the exact quotient x / y (at scales sx, sy) at scale s, cut toward zero; none past 128 bits
std::optional<Wide> quotientAt(Wide x, int sx, Wide y, int sy, int s)
{
    // The power of ten goes to whichever side needs it, so nothing is lost before the one
    // division. For 1 / 3.0 at scale 6 the shift is 7: 10000000 / 30 = 333333, that is 0.333333.
    const int shift = s - sx + sy;
    const auto n = rescaled(x, 0, std::max(0, shift), false), d = rescaled(y, 0, std::max(0, -shift), false);
    if (!n || !d || *d == 0)
        return std::nullopt;
    return divided(*n, *d, false);
}

}

std::optional<Written> written(const QString &digits)
{
    const auto d = parse(digits);
    // A negative scale means an exponent such as "1e5", which is refused. Signs are refused too;
    // negated adds them.
    if (!d || d->scale < 0 || digits.startsWith(u'-') || digits.startsWith(u'+'))
        return std::nullopt;
    const qsizetype point = digits.indexOf(u'.');
    QString whole = point < 0 ? digits : digits.left(point);
    // Leading zeros do not count towards the precision: "007.50" has precision 3 and scale 2, and
    // ".5" has precision 1 and scale 1.
    while (whole.startsWith(u'0'))
        whole.remove(0, 1);
    Written w;
    w.value = text(*d);
    w.scale = d->scale;
    w.precision = std::max(1, int(whole.size()) + d->scale);
    w.integer = point < 0 && d->units <= 2147483647;
    if (w.precision > 38)
        return std::nullopt;
    return w;
}

Combined combine(const Written &a, char op, const Written &b)
{
    const Wide x = unitsOf(a), y = unitsOf(b);
    Combined out;
    // No value and no overflow flag: that pair is how a caller tells division by zero from a
    // result that is too large.
    if (op == '/' && y == 0)
        return out;
    Written r;
    if (a.integer && b.integer) {
        // int with int: int, a quotient without its remainder
        Wide v = 0;
        if (op == '+')
            v = x + y;
        else if (op == '-')
            v = x - y;
        else if (op == '*')
            v = x * y;
        else
            v = x / y;
        r.integer = true;
        // Ten digits even for a small result, which widens the type of a later step with a
        // decimal.
        r.precision = 10;
        r.value = text(Decimal{v, 0});
        out.overflow = v > 2147483647 || v < -2147483648LL;
        if (!out.overflow)
            out.value = r;
        return out;
    }
    int p = 0, s = 0;
    stepType(a, op, b, p, s);
    std::optional<Wide> v;
    if (op == '+' || op == '-') {
        // Rounding matters only when the cut to 38 digits left s below an operand's own scale;
        // otherwise this just appends zeros.
        const auto u = rescaled(x, a.scale, s, true), w = rescaled(y, b.scale, s, true);
        if (u && w)
            v = op == '+' ? *u + *w : *u - *w;
    } else if (op == '*') {
        Wide m = 0;
        if (!__builtin_mul_overflow(x, y, &m))
            v = rescaled(m, a.scale + b.scale, s, true);
    } else {
        v = quotientAt(x, a.scale, y, b.scale, s);
    }
    out.overflow = !v || !fits(*v, p);
    if (out.overflow)
        return out;
    r.precision = p;
    r.scale = s;
    r.value = text(Decimal{*v, s});
    out.value = r;
    return out;
}

Written negated(const Written &x)
{
    // Precision, scale and the integer mark are kept, and zero never gets a minus sign.
    Written n = x;
    n.value = x.value.startsWith(u'-') ? x.value.mid(1) : isZero(x) ? x.value : u'-' + x.value;
    return n;
}

bool isZero(const Written &x)
{
    return unitsOf(x) == 0;
}

bool roundOverflows(const Written &x, int places)
{
    if (places >= x.scale)
        return false;
    // The rounded number is taken back to x's own scale and must still fit its type: 9.9 to 0
    // places is 10, or 100 tenths, too many for precision 2.
    const auto r = rescaled(unitsOf(x), x.scale, places, true);
    const auto back = r ? rescaled(*r, places, x.scale, false) : std::nullopt;
    if (!back)
        return true;
    if (x.integer)
        return *back > 2147483647 || *back < -2147483648LL;
    return !fits(*back, x.precision);
}

std::optional<double> takeOverflowFigure()
{
    // Emptied as it is read, so an old figure is not taken for that of a later failure.
    return std::exchange(overflowFigure(), std::nullopt);
}

void registerOn(sqlite3 *db)
{
    // Deterministic lets SQLite reuse a result for equal arguments; innocuous permits use in views
    // and triggers even where the schema is not trusted.
    const int pure = SQLITE_UTF8 | SQLITE_DETERMINISTIC | SQLITE_INNOCUOUS;
    sqlite3_create_function_v2(db, "moneyquot", 2, pure, nullptr, moneyQuotient, nullptr, nullptr, nullptr);
    sqlite3_create_function_v2(db, "moneyprod", 2, pure, nullptr, moneyProduct, nullptr, nullptr, nullptr);
    sqlite3_create_function_v2(db, "decmod", 2, pure, nullptr, remainder, nullptr, nullptr, nullptr);
    sqlite3_create_function_v2(db, "decround", 2, pure, nullptr, rounded, nullptr, nullptr, nullptr);
    sqlite3_create_function_v2(db, "moneyfit", 1, pure, nullptr, moneyFit, nullptr, nullptr, nullptr);
}

}
