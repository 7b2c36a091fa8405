#include "ServerArithmetic.h"

#include "core/data/SqlGuard.h"

#include <QRegularExpression>
#include <algorithm>
#include <cmath>

using namespace Qt::StringLiterals;

namespace ServerArithmetic {

namespace {

using Wide = __int128;
using K = Type::Kind;

Wide pow10(int n)
{
    Wide p = 1;
    for (int k = 0; k < n; ++k)
        p *= 10;
    return p;
}

QString typeName(const Type &t)
{
    switch (t.kind) {
    case K::Bit: return u"bit"_s;
    case K::TinyInt: return u"tinyint"_s;
    case K::SmallInt: return u"smallint"_s;
    case K::Int: return u"int"_s;
    case K::BigInt: return u"bigint"_s;
    case K::SmallMoney: return u"smallmoney"_s;
    case K::Money: return u"money"_s;
    case K::Decimal: return u"numeric"_s;
    case K::Real: return u"real"_s;
    case K::Float: return u"float"_s;
    case K::Text: return u"varchar"_s;
    case K::DateTime: return u"datetime"_s;
    case K::Bool: return u"a truth value"_s;
    }
    return QString();
}

[[noreturn]] void overflow(const Type &t)
{
    throw Refused(u"Arithmetic overflow error converting expression to data type %1."_s.arg(typeName(t)), 8115);
}

[[noreturn]] void divideByZero()
{
    throw Refused(u"Divide by zero error encountered."_s, 8134);
}

Wide mul(Wide a, Wide b)
{
    Wide r = 0;
    if (__builtin_mul_overflow(a, b, &r))
        throw Refused(u"Arithmetic overflow error converting expression to data type numeric."_s, 8115);
    return r;
}

// a / b rounded half away from zero, or cut toward zero
Wide divide(Wide a, Wide b, bool round)
{
    if (b == 0)
        divideByZero();
    Wide q = a / b;
    const Wide r = a % b;
    if (round && r != 0 && (r < 0 ? -r : r) * 2 >= (b < 0 ? -b : b))
        q += (a < 0) != (b < 0) ? -1 : 1;
    return q;
}

// units at scale `from` taken to scale `to` (rounded half away from zero, or cut)
Wide rescale(Wide units, int from, int to, bool round = true)
{
    if (to >= from)
        return mul(units, pow10(to - from));
    if (from - to > 38)
        return 0;
    return divide(units, pow10(from - to), round);
}

QString decimalText(Wide units, int scale)
{
    const bool negative = units < 0;
    Wide m = negative ? -units : units;
    QString digits;
    do {
        digits.prepend(QChar(u'0' + int(m % 10)));
        m /= 10;
    } while (m > 0);
    while (digits.size() <= scale)
        digits.prepend(u'0');
    if (scale > 0)
        digits.insert(digits.size() - scale, u'.');
    return negative ? u'-' + digits : digits;
}

// the order of data type precedence, lowest first
int rank(K k)
{
    switch (k) {
    case K::Bool: return 0;
    case K::Text: return 1;
    case K::Bit: return 2;
    case K::TinyInt: return 3;
    case K::SmallInt: return 4;
    case K::Int: return 5;
    case K::BigInt: return 6;
    case K::SmallMoney: return 7;
    case K::Money: return 8;
    case K::Decimal: return 9;
    case K::Real: return 10;
    case K::Float: return 11;
    case K::DateTime: return 12;
    }
    return 0;
}

K higher(K a, K b)
{
    return rank(a) >= rank(b) ? a : b;
}

bool isWhole(K k)
{
    return k == K::Bit || k == K::TinyInt || k == K::SmallInt || k == K::Int || k == K::BigInt;
}

bool isExact(K k)
{
    return isWhole(k) || k == K::SmallMoney || k == K::Money || k == K::Decimal;
}

bool isApproximate(K k)
{
    return k == K::Real || k == K::Float;
}

bool isNumber(K k)
{
    return isExact(k) || isApproximate(k);
}

// the precision and scale a type always has
Type fixed(K k)
{
    switch (k) {
    case K::Bit: return {k, 1, 0};
    case K::TinyInt: return {k, 3, 0};
    case K::SmallInt: return {k, 5, 0};
    case K::Int: return {k, 10, 0};
    case K::BigInt: return {k, 19, 0};
    case K::SmallMoney: return {k, 10, 4};
    case K::Money: return {k, 19, 4};
    case K::Decimal: return {k, 18, 0};
    case K::Real: return {k, 24, 0};
    case K::Float: return {k, 53, 0};
    case K::DateTime: return {k, 23, 3};
    case K::Text: return {k, 0, 0};
    case K::Bool: return {k, 1, 0};
    }
    return {};
}

// an expression's type that is no longer a constant: an int of ten digits
Type computed(Type t)
{
    return t.kind == K::Int ? fixed(K::Int) : t;
}

// precision and scale of an exact type beside a decimal (an int constant: its digits)
Type asDecimal(const Type &t)
{
    return isExact(t.kind) ? Type{K::Decimal, t.precision, t.scale} : t;
}

bool fits(const Type &t, Wide u)
{
    constexpr Wide i32 = Wide(1) << 31, i64 = Wide(1) << 63;
    switch (t.kind) {
    case K::Bit: return u == 0 || u == 1;
    case K::TinyInt: return u >= 0 && u <= 255;
    case K::SmallInt: return u >= -32768 && u <= 32767;
    case K::Int:
    case K::SmallMoney: return u >= -i32 && u < i32;
    case K::BigInt:
    case K::Money: return u >= -i64 && u < i64;
    case K::Decimal: return u < pow10(t.precision) && u > -pow10(t.precision);
    default: return true;
    }
}

Value nullOf(const Type &t)
{
    Value v;
    v.type = t;
    return v;
}

// a value of an exact type, held in the type's range
Value number(const Type &t, Wide units)
{
    if (!fits(t, units))
        overflow(t);
    Value v;
    v.type = t;
    v.null = false;
    v.units = units;
    return v;
}

// a real is kept as a single, a float as a double
Value floating(const Type &t, double d)
{
    if (!std::isfinite(d))
        overflow(t);
    if (t.kind == K::Real) {
        const float f = float(d);
        if (!std::isfinite(f))
            overflow(t);
        d = f;
    }
    Value v;
    v.type = t;
    v.null = false;
    v.real = d;
    return v;
}

Value truth(bool b)
{
    Value v;
    v.type = fixed(K::Bool);
    v.null = false;
    v.units = b ? 1 : 0;
    return v;
}

double toDouble(const Value &v)
{
    if (isApproximate(v.type.kind))
        return v.real;
    return double(v.units) / double(pow10(v.type.scale));
}

// "12", "-0.5", "1.5e3" (with exponent) at the scale, rounded half away from zero; none when it is
// no such number or has more than 38 digits at that scale
std::optional<Wide> parseDecimal(const QString &text, int scale, bool exponent)
{
    static const QRegularExpression plain(u"^\\s*([+-]?)(\\d*)(?:\\.(\\d*))?\\s*$"_s);
    static const QRegularExpression withExponent(u"^\\s*([+-]?)(\\d*)(?:\\.(\\d*))?(?:[eE]([+-]?\\d{1,3}))?\\s*$"_s);
    const auto m = (exponent ? withExponent : plain).match(text);
    if (!m.hasMatch() || (m.captured(2).isEmpty() && m.captured(3).isEmpty()))
        return std::nullopt;
    QString digits = m.captured(2) + m.captured(3);
    while (digits.size() > 1 && digits.startsWith(u'0'))
        digits.remove(0, 1);
    // value = digits * 10^(e - decimals); units = value * 10^scale
    const int shift = scale + m.captured(4).toInt() - int(m.captured(3).size());
    if (digits == u"0"_s)
        return Wide(0);
    if (digits.size() + std::max(shift, -int(digits.size())) > 38)
        return std::nullopt;
    Wide u = 0;
    for (QChar c : std::as_const(digits))
        u = u * 10 + (c.unicode() - '0');
    u = shift >= 0 ? u * pow10(shift) : rescale(u, -shift, 0);
    return m.captured(1) == u"-"_s ? -u : u;
}

// a datetime moved by a number of days; datetime keeps three hundredths of a second
Value plusDays(const QDateTime &from, const Value &days, int sign)
{
    constexpr Wide ticksPerDay = Wide(86400) * 300;
    Wide ticks = 0;
    if (isApproximate(days.type.kind))
        ticks = Wide(std::llround(days.real * 86400.0 * 300.0));
    else if (isExact(days.type.kind))
        ticks = rescale(mul(days.units, ticksPerDay), days.type.scale, 0);
    else
        throw Refused(u"days of a %1"_s.arg(typeName(days.type)));
    const Wide start = Wide(from.date().toJulianDay()) * ticksPerDay + divide(Wide(from.time().msecsSinceStartOfDay()) * 3, 10, true);
    const Wide total = start + sign * ticks;
    Wide day = total / ticksPerDay;
    if (total % ticksPerDay < 0)
        --day;
    const Wide rest = total - day * ticksPerDay;
    const QDate date = QDate::fromJulianDay(qint64(day));
    if (!date.isValid() || date.year() < 1753 || date.year() > 9999)
        throw Refused(u"Adding a value to a 'datetime' column caused an overflow."_s, 517);
    Value out = nullOf(fixed(K::DateTime));
    out.null = false;
    out.dateTime = QDateTime(date, QTime::fromMSecsSinceStartOfDay(int(divide(rest * 10, 3, true))), from.timeSpec());
    return out;
}

// a float to an exact type: to a whole number cut, to money or a decimal rounded (as the decimal
// the float stands for, Money::decimalOf)
Value exactOfDouble(double d, const Type &to)
{
    if (!std::isfinite(d))
        overflow(to);
    if (isWhole(to.kind)) {
        const double cut = std::trunc(d);
        if (std::abs(cut) >= 9.2e18)   // past bigint, whichever type it goes to
            overflow(to);
        return number(to, to.kind == K::Bit ? Wide(cut != 0) : Wide(qint64(cut)));
    }
    const auto u = parseDecimal(::Money::decimalOf(d), to.scale, true);
    if (!u)
        overflow(to);
    return number(to, *u);
}

// the value converted to a type as CAST and CONVERT do
Value converted(const Value &v, const Type &to)
{
    if (v.null)
        return nullOf(to);
    const K from = v.type.kind;
    if (from == to.kind && v.type.scale == to.scale && v.type.precision == to.precision)
        return v;
    if (from == K::Bool || to.kind == K::Bool)
        throw Refused(u"a truth value converted"_s);
    if (isApproximate(to.kind)) {
        if (from == K::Text) {
            bool ok = false;
            const double d = v.text.trimmed().toDouble(&ok);
            if (!ok)
                throw Refused(u"Error converting data type varchar to float."_s, 8114);
            return floating(to, d);
        }
        if (from == K::DateTime)
            throw Refused(u"a datetime as a number"_s);
        return floating(to, toDouble(v));
    }
    if (to.kind == K::DateTime) {
        if (isNumber(from))   // days from 1900-01-01
            return plusDays(QDateTime(QDate(1900, 1, 1), QTime(0, 0)), v, 1);
        if (from != K::Text)
            throw Refused(u"a %1 as a datetime"_s.arg(typeName(v.type)));
        // the login's date format: "yyyy-mm-dd" read as year, day, month
        static const QRegularExpression ydm(u"^(\\d{4})-(\\d{2})-(\\d{2})(.*)$"_s);
        const auto m = ydm.match(v.text);
        QDateTime dt;
        if (m.hasMatch())
            dt = SqlGuard::dateTimeOf(u"%1-%2-%3%4"_s.arg(m.captured(1), m.captured(3), m.captured(2), m.captured(4)));
        if (!dt.isValid())
            throw Refused(u"The conversion of a varchar data type to a datetime data type resulted in an out-of-range value."_s, 242);
        Value out = nullOf(to);
        out.null = false;
        out.dateTime = dt;
        return out;
    }
    if (to.kind == K::Text) {
        Value out = nullOf(to);
        out.null = false;
        out.text = from == K::DateTime ? v.dateTime.toString(u"MMM d yyyy h:mmAP"_s) : v.shown();
        return out;
    }
    // to an exact type
    if (from == K::Text) {
        static const QRegularExpression whole(u"^\\s*[+-]?\\d+\\s*$"_s);
        if (isWhole(to.kind) && !whole.match(v.text).hasMatch())
            throw Refused(u"Conversion failed when converting the varchar value '%1' to data type %2."_s.arg(v.text, typeName(to)), 245);
        const auto u = parseDecimal(v.text, to.scale, false);
        if (!u && to.kind == K::Decimal)
            throw Refused(u"Error converting data type varchar to numeric."_s, 8114);
        if (!u)
            throw Refused(u"Cannot convert a char value to money. The char value has incorrect syntax."_s, 235);
        return number(to, to.kind == K::Bit ? Wide(*u != 0) : *u);
    }
    if (isApproximate(from))
        return exactOfDouble(v.real, to);
    if (from == K::DateTime)
        throw Refused(u"a datetime as a number"_s);
    if (to.kind == K::Bit)
        return number(to, v.units != 0);
    // to a whole number a decimal is cut and money rounded; to money or a decimal all is rounded
    const bool round = !isWhole(to.kind) || from == K::Money || from == K::SmallMoney;
    return number(to, rescale(v.units, v.type.scale, to.scale, round));
}

Type columnType(const QString &declared)
{
    const QString t = declared.trimmed().toLower().remove(u' ');
    static const QRegularExpression dec(u"^(?:decimal|numeric|dec)(?:\\((\\d+)(?:,(\\d+))?\\))?$"_s);
    if (const auto m = dec.match(t); m.hasMatch()) {
        const int p = m.captured(1).isEmpty() ? 18 : m.captured(1).toInt();
        const int s = m.captured(2).toInt();
        if (p < 1 || p > 38 || s > p)
            throw Refused(u"no type %1"_s.arg(declared));
        return {K::Decimal, p, s};
    }
    static const QRegularExpression floatN(u"^float(?:\\((\\d+)\\))?$"_s);
    if (const auto m = floatN.match(t); m.hasMatch())
        return fixed(!m.captured(1).isEmpty() && m.captured(1).toInt() <= 24 ? K::Real : K::Float);
    static const QHash<QString, K> plain{
        {u"bit"_s, K::Bit},           {u"tinyint"_s, K::TinyInt}, {u"smallint"_s, K::SmallInt}, {u"int"_s, K::Int},
        {u"integer"_s, K::Int},       {u"id"_s, K::Int},          {u"bigint"_s, K::BigInt},     {u"smallmoney"_s, K::SmallMoney},
        {u"money"_s, K::Money},       {u"real"_s, K::Real},       {u"doubleprecision"_s, K::Float}};
    if (const auto it = plain.constFind(t); it != plain.constEnd())
        return fixed(*it);
    if (SqlGuard::isDateTimeType(t))
        return fixed(K::DateTime);
    if (t.contains(u"char"_s) || t.contains(u"text"_s))
        return fixed(K::Text);
    throw Refused(u"no type for the column type '%1'"_s.arg(declared));
}

QString operatorName(QChar op)
{
    switch (op.unicode()) {
    case u'+': return u"add"_s;
    case u'-': return u"subtract"_s;
    case u'*': return u"multiply"_s;
    case u'/': return u"divide"_s;
    default: return u"modulo"_s;
    }
}

// the type a text beside a number takes: the number's own (a decimal's precision and scale too)
Type textBeside(const Type &number, const Type &result)
{
    return number.kind == K::Decimal ? number : result;
}

// the type of a sum, difference, product, quotient or remainder
Type arithmeticType(QChar op, Type a, Type b)
{
    if (a.kind == K::DateTime || b.kind == K::DateTime) {
        // a number of days added to a datetime, or taken from it
        const Type &other = a.kind == K::DateTime ? b : a;
        if (isNumber(other.kind) && (op == u'+' || (op == u'-' && a.kind == K::DateTime)))
            return fixed(K::DateTime);
        throw Refused(u"%1 of a %2 and a %3"_s.arg(operatorName(op), typeName(a), typeName(b)));
    }
    if (a.kind == K::Text && isNumber(b.kind))
        a = b;
    else if (b.kind == K::Text && isNumber(a.kind))
        b = a;
    if (!isNumber(a.kind) || !isNumber(b.kind))
        throw Refused(u"%1 of a %2 and a %3"_s.arg(operatorName(op), typeName(a), typeName(b)));
    if (a.kind == K::Bit && b.kind == K::Bit)
        throw Refused(u"Operand data type bit is invalid for %1 operator."_s.arg(operatorName(op)), 8117);
    if (op == u'%' && (isApproximate(a.kind) || isApproximate(b.kind)))
        throw Refused(u"The data types %1 and %2 are incompatible in the modulo operator."_s.arg(typeName(a), typeName(b)), 402);
    const K k = higher(a.kind, b.kind);
    if (k != K::Decimal)
        return fixed(k);
    const Type x = asDecimal(a), y = asDecimal(b);
    int p = 0, s = 0;
    if (op == u'+' || op == u'-') {
        s = std::max(x.scale, y.scale);
        const int integral = std::max(x.precision - x.scale, y.precision - y.scale);
        p = s + integral + 1;
        if (p > 38) {
            s = std::max(0, 38 - integral);
            p = 38;
        }
        return {K::Decimal, p, s};
    }
    if (op == u'*') {
        p = x.precision + y.precision + 1;
        s = x.scale + y.scale;
    } else if (op == u'/') {
        s = std::max(6, x.scale + y.precision + 1);
        p = x.precision - x.scale + y.scale + s;
    } else {   // %
        s = std::max(x.scale, y.scale);
        p = std::min(x.precision - x.scale, y.precision - y.scale) + s;
    }
    if (p > 38) {
        const int integral = p - s;
        if (integral < 32)
            s = std::min(s, 38 - integral);
        else if (s > 6)
            s = 6;
        p = 38;
    }
    return {K::Decimal, p, s};
}

Value arithmetic(QChar op, const Value &a, const Value &b, const Type &t)
{
    if (a.null || b.null)
        return nullOf(t);
    if (t.kind == K::DateTime) {
        const bool first = a.type.kind == K::DateTime;
        return plusDays((first ? a : b).dateTime, first ? b : a, op == u'-' ? -1 : 1);
    }
    // a text takes the type of the number beside it
    const Value a1 = a.type.kind == K::Text ? converted(a, textBeside(b.type, t)) : a;
    const Value b1 = b.type.kind == K::Text ? converted(b, textBeside(a.type, t)) : b;
    if (isApproximate(t.kind)) {
        const double x = converted(a1, t).real, y = converted(b1, t).real;
        if (op == u'/' && y == 0)
            divideByZero();
        return floating(t, op == u'+' ? x + y : op == u'-' ? x - y : op == u'*' ? x * y : x / y);
    }
    // both at the operation's own scale: a decimal's operands as decimals, others in the result's type
    const Value x = converted(a1, t.kind == K::Decimal ? asDecimal(a1.type) : t);
    const Value y = converted(b1, t.kind == K::Decimal ? asDecimal(b1.type) : t);
    switch (op.unicode()) {
    case u'+':
    case u'-': {
        const int s = std::max(x.type.scale, y.type.scale);
        const Wide p = rescale(x.units, x.type.scale, s), q = rescale(y.units, y.type.scale, s);
        return number(t, rescale(op == u'+' ? p + q : p - q, s, t.scale));
    }
    case u'*':
        return number(t, rescale(mul(x.units, y.units), x.type.scale + y.type.scale, t.scale));
    case u'/': {
        if (y.units == 0)
            divideByZero();
        // x / y at scale t.scale, cut toward zero
        const int shift = t.scale - x.type.scale + y.type.scale;
        const Wide n = shift >= 0 ? mul(x.units, pow10(shift)) : x.units;
        const Wide d = shift >= 0 ? y.units : mul(y.units, pow10(-shift));
        return number(t, divide(n, d, false));
    }
    case u'%': {
        if (y.units == 0)
            divideByZero();
        const int s = std::max(x.type.scale, y.type.scale);
        return number(t, rescale(rescale(x.units, x.type.scale, s) % rescale(y.units, y.type.scale, s), s, t.scale));
    }
    }
    throw Refused(u"operator %1"_s.arg(op));
}

// a text as compared: without its trailing blanks (leading ones count)
QStringView padded(const QString &s)
{
    qsizetype n = s.size();
    while (n > 0 && s.at(n - 1) == u' ')
        --n;
    return QStringView(s).left(n);
}

// -1, 0, 1; the two not null
int compared(const Value &a, const Value &b)
{
    const K k = higher(a.type.kind, b.type.kind);
    if (k == K::Bool)
        throw Refused(u"a truth value compared"_s);
    if (k == K::Text) {
        const int c = padded(a.text).compare(padded(b.text), Qt::CaseInsensitive);
        return c < 0 ? -1 : c > 0 ? 1 : 0;
    }
    if (k == K::DateTime) {
        const QDateTime x = converted(a, fixed(k)).dateTime, y = converted(b, fixed(k)).dateTime;
        return x < y ? -1 : x > y ? 1 : 0;
    }
    if (isApproximate(k)) {
        const double x = converted(a, fixed(k)).real, y = converted(b, fixed(k)).real;
        return x < y ? -1 : x > y ? 1 : 0;
    }
    // a text takes the type of the number it is compared with
    const Value x = a.type.kind == K::Text ? converted(a, b.type) : a;
    const Value y = b.type.kind == K::Text ? converted(b, a.type) : b;
    const int s = std::max(x.type.scale, y.type.scale);
    const Wide p = rescale(x.units, x.type.scale, s), q = rescale(y.units, y.type.scale, s);
    return p < q ? -1 : p > q ? 1 : 0;
}

// the type of several results together (Case, Coalesce): the highest precedence; decimals widened
Type commonType(const QList<Type> &types)
{
    Type out = types.value(0);
    for (const Type &t : types)
        if (rank(t.kind) > rank(out.kind))
            out = t;
    if (out.kind != K::Decimal)
        return computed(out);
    int integral = 0, scale = 0;
    for (const Type &t : types) {
        if (!isExact(t.kind))
            continue;
        const Type d = asDecimal(computed(t));
        integral = std::max(integral, d.precision - d.scale);
        scale = std::max(scale, d.scale);
    }
    return {K::Decimal, std::min(38, integral + scale), scale};
}

// a value of the row as its column holds it: exactly, or refused when the column cannot hold it
Value fromRow(const QVariant &v, const Type &type)
{
    if (v.isNull())
        return nullOf(type);
    Value out = nullOf(type);
    out.null = false;
    switch (type.kind) {
    case K::Text:
        out.text = v.toString();
        return out;
    case K::DateTime:
        out.dateTime = v.typeId() == QMetaType::QDateTime ? v.toDateTime() : SqlGuard::dateTimeOf(v.toString().left(23));
        if (!out.dateTime.isValid())
            throw Refused(u"the value '%1' is no datetime"_s.arg(v.toString()));
        return out;
    case K::Real:
    case K::Float: {
        bool ok = false;
        const double d = v.toDouble(&ok);
        if (!ok)
            throw Refused(u"the value '%1' is no number"_s.arg(v.toString()));
        return floating(type, d);
    }
    case K::Bool:
        throw Refused(u"a truth value in a row"_s);
    default:
        break;
    }
    switch (v.typeId()) {
    case QMetaType::Int:
    case QMetaType::LongLong:
    case QMetaType::Short:
    case QMetaType::Bool:
        return number(type, mul(v.toLongLong(), pow10(type.scale)));
    case QMetaType::UInt:
    case QMetaType::ULongLong:
        return number(type, mul(Wide(v.toULongLong()), pow10(type.scale)));
    case QMetaType::Double:
    case QMetaType::Float: {
        const double d = v.toDouble();
        if (isWhole(type.kind) && d != std::trunc(d))
            throw Refused(u"the value %1 is not whole in a %2 column"_s.arg(d).arg(typeName(type)));
        return exactOfDouble(d, type);
    }
    default:
        if (v.canConvert<::Money>() && v.typeId() != QMetaType::QString && v.typeId() != QMetaType::QByteArray)
            return number(type, rescale(v.value<::Money>().units(), 4, type.scale));
        break;
    }
    const auto u = parseDecimal(v.toString(), type.scale, true);
    if (!u)
        throw Refused(u"the value '%1' does not fit a %2 column"_s.arg(v.toString(), typeName(type)));
    return number(type, *u);
}

} // namespace

::Money Value::money() const
{
    if (null)
        return {};
    const auto beyond = [this] { return Refused(u"%1 is beyond the program's amounts"_s.arg(shown())); };
    if (isApproximate(type.kind)) {
        if (const auto m = ::Money::fromNumber(real))
            return *m;
        throw beyond();
    }
    if (type.kind == K::Text) {
        if (const auto m = ::Money::fromText(text))
            return *m;
        throw Refused(u"'%1' is no amount"_s.arg(text));
    }
    if (!isExact(type.kind))
        throw Refused(u"a %1 is no amount"_s.arg(typeName(type)));
    const Wide u = rescale(units, type.scale, 4);
    if (u > ::Money::highest().units() || u < ::Money::lowest().units())
        throw beyond();
    return ::Money::fromUnits(qint64(u));
}

QString Value::shown() const
{
    if (null)
        return u"NULL"_s;
    switch (type.kind) {
    case K::Float: return QString::number(real, 'g', 17);
    case K::Real: return QString::number(real, 'g', 9);
    case K::Text: return text;
    case K::DateTime: return dateTime.toString(u"yyyy-MM-dd hh:mm:ss.zzz"_s);
    case K::Bool: return units ? u"true"_s : u"false"_s;
    default: return decimalText(units, type.scale);
    }
}

struct Expression::Node {
    enum Kind { Literal, Name, Negate, Binary, Compare, And, Or, Not, IsNull, In, Between, Case, Function, Cast } kind;
    QString op;                  // operator, function name, name
    Value literal;               // Literal
    Type type;
    bool negated = false;        // IS NOT NULL, NOT IN, NOT BETWEEN
    std::vector<std::unique_ptr<Node>> args;   // Case: [operand], when, then, ..., [else]
    bool caseOperand = false, caseElse = false;

    Value eval(const Row &row) const
    {
        switch (kind) {
        case Literal:
            return literal;
        case Name:
            return fromRow(row(op), type);
        case Negate: {
            const Value v = args[0]->eval(row);
            if (v.null)
                return v;
            if (isApproximate(v.type.kind))
                return floating(v.type, -v.real);
            if (!isExact(v.type.kind))
                throw Refused(u"the negative of a %1"_s.arg(typeName(v.type)));
            return number(v.type, -v.units);
        }
        case Binary:
            return arithmetic(op.at(0), args[0]->eval(row), args[1]->eval(row), type);
        case Compare: {
            const Value a = args[0]->eval(row), b = args[1]->eval(row);
            if (a.null || b.null)
                return nullOf(type);
            const int c = compared(a, b);
            return truth(op == u"="_s ? c == 0 : op == u"<>"_s ? c != 0 : op == u"<"_s ? c < 0 : op == u">"_s ? c > 0
                         : op == u"<="_s ? c <= 0 : c >= 0);
        }
        case And:
        case Or: {
            const Value a = args[0]->eval(row), b = args[1]->eval(row);
            const bool orOp = kind == Or;
            if ((!a.null && bool(a.units) == orOp) || (!b.null && bool(b.units) == orOp))
                return truth(orOp);
            if (a.null || b.null)
                return nullOf(type);
            return truth(!orOp);
        }
        case Not: {
            const Value a = args[0]->eval(row);
            return a.null ? a : truth(!a.units);
        }
        case IsNull:
            return truth(args[0]->eval(row).null != negated);
        case In: {
            const Value a = args[0]->eval(row);
            if (a.null)
                return nullOf(type);
            bool unknown = false;
            for (size_t k = 1; k < args.size(); ++k) {
                const Value b = args[k]->eval(row);
                if (b.null)
                    unknown = true;
                else if (compared(a, b) == 0)
                    return truth(!negated);
            }
            return unknown ? nullOf(type) : truth(negated);
        }
        case Between: {
            const Value a = args[0]->eval(row), lo = args[1]->eval(row), hi = args[2]->eval(row);
            if (a.null || lo.null || hi.null)
                return nullOf(type);
            return truth((compared(a, lo) >= 0 && compared(a, hi) <= 0) != negated);
        }
        case Case: {
            size_t k = 0;
            Value operand;
            if (caseOperand)
                operand = args[k++]->eval(row);
            const size_t pairsEnd = caseElse ? args.size() - 1 : args.size();
            for (; k + 2 <= pairsEnd; k += 2) {
                const Value w = args[k]->eval(row);
                const bool hit = caseOperand ? !operand.null && !w.null && compared(operand, w) == 0 : !w.null && w.units;
                if (hit)
                    return converted(args[k + 1]->eval(row), type);
            }
            return caseElse ? converted(args.back()->eval(row), type) : nullOf(type);
        }
        case Function: {
            if (op == u"coalesce"_s || op == u"isnull"_s) {
                for (const auto &a : args)
                    if (const Value v = a->eval(row); !v.null)
                        return converted(v, type);
                return nullOf(type);
            }
            const Value a = args[0]->eval(row);
            if (a.null)
                return nullOf(type);
            if (op == u"abs"_s) {
                if (isApproximate(a.type.kind))
                    return floating(a.type, std::abs(a.real));
                return number(type, a.units < 0 ? -a.units : a.units);
            }
            if (op == u"round"_s) {
                const Value n = args[1]->eval(row);
                const Value f = args.size() > 2 ? args[2]->eval(row) : number(fixed(K::Int), 0);
                if (n.null || f.null)
                    return nullOf(type);
                const int places = int(n.units / pow10(n.type.scale));
                const bool cut = f.units != 0;
                const Value x = converted(a, type);
                if (isApproximate(type.kind)) {
                    const double scaled = x.real * std::pow(10.0, places);
                    return floating(type, (cut ? std::trunc(scaled) : std::round(scaled)) / std::pow(10.0, places));
                }
                if (places >= x.type.scale)
                    return x;
                // the digits dropped left of the point too; the result must still fit the type
                const int dropped = x.type.scale - places;
                if (dropped > 38)
                    return number(type, 0);
                const Wide unit = pow10(dropped);
                return number(type, mul(divide(x.units, unit, !cut), unit));
            }
            if (op == u"year"_s || op == u"month"_s || op == u"day"_s) {
                const QDate d = converted(a, {Type::DateTime, 23, 3}).dateTime.date();
                return number(type, op == u"year"_s ? d.year() : op == u"month"_s ? d.month() : d.day());
            }
            throw Refused(u"function %1"_s.arg(op));
        }
        case Cast:
            return converted(args[0]->eval(row), type);
        }
        throw Refused(u"node"_s);
    }
};

namespace {

struct Token {
    enum Kind { End, Number, Param, Text, Word, Op } kind = End;
    QString text;
};

class Parser {
public:
    Parser(const QString &sql, const QVariantList &params, const Expression::Columns &columns)
        : m_params(params), m_columns(columns)
    {
        tokenize(sql);
    }

    std::unique_ptr<Expression::Node> parse()
    {
        auto n = orExpr();
        if (peek().kind != Token::End)
            throw Refused(u"unexpected '%1'"_s.arg(peek().text));
        if (m_param != m_params.size())
            throw Refused(u"%1 values for %2 parameters"_s.arg(m_params.size()).arg(m_param));
        return n;
    }

private:
    using NodeP = std::unique_ptr<Expression::Node>;

    void tokenize(const QString &s)
    {
        for (qsizetype i = 0; i < s.size();) {
            const QChar c = s.at(i);
            if (c.isSpace()) {
                ++i;
                continue;
            }
            Token t;
            if (c.isDigit() || (c == u'.' && i + 1 < s.size() && s.at(i + 1).isDigit())) {
                qsizetype j = i;
                while (j < s.size() && (s.at(j).isDigit() || s.at(j) == u'.'))
                    ++j;
                t = {Token::Number, s.mid(i, j - i)};
                i = j;
            } else if (c == u'?') {
                t = {Token::Param, u"?"_s};
                ++i;
            } else if (c == u'\'') {
                QString text;
                qsizetype j = i + 1;
                for (; j < s.size(); ++j) {
                    if (s.at(j) == u'\'') {
                        if (j + 1 < s.size() && s.at(j + 1) == u'\'') {
                            text += u'\'';
                            ++j;
                            continue;
                        }
                        break;
                    }
                    text += s.at(j);
                }
                t = {Token::Text, text};
                i = j + 1;
            } else if (c.isLetter() || c == u'_' || c == u'[') {
                qsizetype j = i;
                while (j < s.size() && (s.at(j).isLetterOrNumber() || s.at(j) == u'_' || s.at(j) == u'.' || s.at(j) == u'['
                                        || s.at(j) == u']'))
                    ++j;
                t = {Token::Word, s.mid(i, j - i).remove(u'[').remove(u']')};
                i = j;
            } else {
                const QString two = s.mid(i, 2);
                if (two == u"<>"_s || two == u"<="_s || two == u">="_s) {
                    t = {Token::Op, two};
                    i += 2;
                } else {
                    t = {Token::Op, QString(c)};
                    ++i;
                }
            }
            m_tokens.append(t);
        }
        m_tokens.append(Token{});
    }

    const Token &peek(int ahead = 0) const { return m_tokens.at(std::min<qsizetype>(m_pos + ahead, m_tokens.size() - 1)); }
    bool isWord(const char *w, int ahead = 0) const
    {
        return peek(ahead).kind == Token::Word && peek(ahead).text.compare(QLatin1String(w), Qt::CaseInsensitive) == 0;
    }
    bool isOp(const char *o) const { return peek().kind == Token::Op && peek().text == QLatin1String(o); }
    void expectWord(const char *w)
    {
        if (!isWord(w))
            throw Refused(u"'%1' expected at '%2'"_s.arg(QLatin1String(w), peek().text));
        ++m_pos;
    }
    void expectOp(const char *o)
    {
        if (!isOp(o))
            throw Refused(u"'%1' expected at '%2'"_s.arg(QLatin1String(o), peek().text));
        ++m_pos;
    }

    static NodeP node(Expression::Node::Kind k, const Type &t)
    {
        auto n = std::make_unique<Expression::Node>();
        n->kind = k;
        n->type = t;
        return n;
    }
    static NodeP two(Expression::Node::Kind k, const Type &t, NodeP a, NodeP b)
    {
        auto n = node(k, t);
        n->args.push_back(std::move(a));
        n->args.push_back(std::move(b));
        return n;
    }
    static const Type &boolean()
    {
        static const Type t{Type::Bool, 1, 0};
        return t;
    }

    NodeP orExpr()
    {
        NodeP n = andExpr();
        while (isWord("or")) {
            ++m_pos;
            n = two(Expression::Node::Or, boolean(), std::move(n), andExpr());
        }
        return n;
    }
    NodeP andExpr()
    {
        NodeP n = notExpr();
        while (isWord("and")) {
            ++m_pos;
            n = two(Expression::Node::And, boolean(), std::move(n), notExpr());
        }
        return n;
    }
    NodeP notExpr()
    {
        if (isWord("not")) {
            ++m_pos;
            auto n = node(Expression::Node::Not, boolean());
            n->args.push_back(notExpr());
            return n;
        }
        return predicate();
    }
    NodeP predicate()
    {
        NodeP left = addExpr();
        static const QStringList ops{u"="_s, u"<>"_s, u"<"_s, u">"_s, u"<="_s, u">="_s};
        if (peek().kind == Token::Op && ops.contains(peek().text)) {
            const QString op = peek().text;
            ++m_pos;
            auto n = two(Expression::Node::Compare, boolean(), std::move(left), addExpr());
            n->op = op;
            return n;
        }
        if (isWord("is")) {
            ++m_pos;
            auto n = node(Expression::Node::IsNull, boolean());
            if (isWord("not")) {
                ++m_pos;
                n->negated = true;
            }
            expectWord("null");
            n->args.push_back(std::move(left));
            return n;
        }
        const bool negated = isWord("not") && (isWord("in", 1) || isWord("between", 1));
        if (negated)
            ++m_pos;
        if (isWord("in")) {
            ++m_pos;
            auto n = node(Expression::Node::In, boolean());
            n->negated = negated;
            n->args.push_back(std::move(left));
            expectOp("(");
            n->args.push_back(addExpr());
            while (isOp(",")) {
                ++m_pos;
                n->args.push_back(addExpr());
            }
            expectOp(")");
            return n;
        }
        if (isWord("between")) {
            ++m_pos;
            auto n = node(Expression::Node::Between, boolean());
            n->negated = negated;
            n->args.push_back(std::move(left));
            n->args.push_back(addExpr());
            expectWord("and");
            n->args.push_back(addExpr());
            return n;
        }
        return left;
    }
    NodeP addExpr()
    {
        NodeP n = mulExpr();
        while (isOp("+") || isOp("-")) {
            const QString op = peek().text;
            ++m_pos;
            NodeP r = mulExpr();
            const Type t = arithmeticType(op.at(0), n->type, r->type);
            n = two(Expression::Node::Binary, t, std::move(n), std::move(r));
            n->op = op;
        }
        return n;
    }
    NodeP mulExpr()
    {
        NodeP n = unary();
        while (isOp("*") || isOp("/") || isOp("%")) {
            const QString op = peek().text;
            ++m_pos;
            NodeP r = unary();
            const Type t = arithmeticType(op.at(0), n->type, r->type);
            n = two(Expression::Node::Binary, t, std::move(n), std::move(r));
            n->op = op;
        }
        return n;
    }
    NodeP unary()
    {
        if (isOp("-")) {
            ++m_pos;
            NodeP inner = unary();
            auto n = node(Expression::Node::Negate, inner->type);
            n->args.push_back(std::move(inner));
            return n;
        }
        return primary();
    }

    NodeP literal(const Value &v)
    {
        auto n = node(Expression::Node::Literal, v.type);
        n->literal = v;
        return n;
    }

    NodeP param(const QVariant &v)
    {
        if (v.isNull())
            return literal(nullOf({Type::Int, 10, 0}));
        switch (v.typeId()) {
        case QMetaType::Int:
            return literal(number({Type::Int, 10, 0}, v.toLongLong()));
        case QMetaType::LongLong:
            return literal(number({Type::BigInt, 19, 0}, v.toLongLong()));
        case QMetaType::Bool:
            return literal(number(fixed(K::Bit), v.toBool()));
        case QMetaType::Double:
            return literal(floating(fixed(K::Float), v.toDouble()));
        case QMetaType::QString: {
            Value t = nullOf({Type::Text, 0, 0});
            t.null = false;
            t.text = v.toString();
            return literal(t);
        }
        case QMetaType::QDate:
        case QMetaType::QDateTime: {
            Value d = nullOf({Type::DateTime, 23, 3});
            d.null = false;
            d.dateTime = v.typeId() == QMetaType::QDate ? QDateTime(v.toDate(), QTime(0, 0)) : v.toDateTime();
            return literal(d);
        }
        default:
            throw Refused(u"a value of type %1"_s.arg(QLatin1StringView(v.typeName())));
        }
    }

    NodeP primary()
    {
        const Token t = peek();
        ++m_pos;
        switch (t.kind) {
        case Token::Number: {
            const qsizetype point = t.text.indexOf(u'.');
            const QString digits = QString(t.text).remove(u'.');
            Wide units = 0;
            for (QChar c : digits)
                units = mul(units, 10) + (c.unicode() - '0');
            // a constant's precision: its digits, the leading zeros of the whole part left out
            QString whole = point < 0 ? t.text : t.text.left(point);
            while (whole.startsWith(u'0'))
                whole.remove(0, 1);
            const int scale = point < 0 ? 0 : int(t.text.size() - point - 1);
            const int precision = std::max(1, int(whole.size()) + scale);
            if (point < 0 && units <= 2147483647)
                return literal(number({K::Int, precision, 0}, units));
            if (precision > 38)
                throw Refused(u"The number '%1' is out of the range for numeric representation (maximum precision 38)."_s.arg(t.text), 1007);
            return literal(number({K::Decimal, precision, scale}, units));
        }
        case Token::Param:
            if (m_param >= m_params.size())
                throw Refused(u"more parameters than values"_s);
            return param(m_params.at(m_param++));
        case Token::Text: {
            Value v = nullOf({Type::Text, 0, 0});
            v.null = false;
            v.text = t.text;
            return literal(v);
        }
        case Token::Op:
            if (t.text == u"("_s) {
                NodeP n = orExpr();
                expectOp(")");
                return n;
            }
            break;
        case Token::Word: {
            const QString w = t.text.toLower();
            if (w == u"null"_s)
                return literal(nullOf({Type::Int, 10, 0}));
            if (w == u"case"_s)
                return caseExpr();
            if (w == u"cast"_s) {
                expectOp("(");
                NodeP inner = orExpr();
                expectWord("as");
                QString to = peek().text;
                ++m_pos;
                if (isOp("(")) {   // decimal(6,2), float(24)
                    while (peek().kind != Token::End && !isOp(")"))
                        to += peek().text, ++m_pos;
                    expectOp(")");
                    to += u')';
                }
                expectOp(")");
                auto n = node(Expression::Node::Cast, columnType(to));
                n->args.push_back(std::move(inner));
                return n;
            }
            if (isOp("("))
                return function(w);
            auto n = node(Expression::Node::Name, columnType(m_columns(t.text)));
            n->op = t.text;
            return n;
        }
        case Token::End:
            break;
        }
        throw Refused(u"unexpected '%1'"_s.arg(t.text));
    }

    NodeP function(const QString &name)
    {
        auto n = node(Expression::Node::Function, {});
        n->op = name;
        expectOp("(");
        n->args.push_back(orExpr());
        while (isOp(",")) {
            ++m_pos;
            n->args.push_back(orExpr());
        }
        expectOp(")");
        const qsizetype count = qsizetype(n->args.size());
        const Type first = n->args.at(0)->type;
        if (name == u"coalesce"_s || name == u"isnull"_s) {
            QList<Type> types;
            for (const auto &a : n->args)
                types << a->type;
            n->type = name == u"isnull"_s ? computed(first) : commonType(types);
        } else if (name == u"abs"_s && count == 1 && isNumber(first.kind)) {
            n->type = computed(first);
        } else if (name == u"round"_s && (count == 2 || count == 3) && isNumber(first.kind) && first.kind != K::Bit) {
            // small whole numbers round as int, smallmoney as money, real as float
            n->type = isWhole(first.kind) && first.kind != K::BigInt ? fixed(K::Int)
                : first.kind == K::SmallMoney                     ? fixed(K::Money)
                : first.kind == K::Real                           ? fixed(K::Float)
                                                                  : computed(first);
            for (qsizetype k = 1; k < count; ++k)
                if (!isWhole(n->args.at(size_t(k))->type.kind))
                    throw Refused(u"round's %1 argument is a %2"_s.arg(k + 1).arg(typeName(n->args.at(size_t(k))->type)));
        } else if ((name == u"year"_s || name == u"month"_s || name == u"day"_s) && count == 1) {
            n->type = fixed(K::Int);
        } else {
            throw Refused(u"function %1 of %2 arguments"_s.arg(name).arg(count));
        }
        return n;
    }

    NodeP caseExpr()
    {
        auto n = node(Expression::Node::Case, {});
        if (!isWord("when")) {
            n->caseOperand = true;
            n->args.push_back(addExpr());
        }
        QList<Type> results;
        while (isWord("when")) {
            ++m_pos;
            n->args.push_back(orExpr());
            expectWord("then");
            n->args.push_back(orExpr());
            results << n->args.back()->type;
        }
        if (isWord("else")) {
            ++m_pos;
            n->caseElse = true;
            n->args.push_back(orExpr());
            results << n->args.back()->type;
        }
        expectWord("end");
        n->type = commonType(results);
        return n;
    }

    QList<Token> m_tokens;
    qsizetype m_pos = 0;
    const QVariantList &m_params;
    qsizetype m_param = 0;
    const Expression::Columns &m_columns;
};

} // namespace

Expression::Expression(const QString &sql, const QVariantList &params, const Columns &columns)
    : m_root(Parser(sql, params, columns).parse())
{
}

Expression::~Expression() = default;

Type Expression::type() const
{
    return m_root->type;
}

Value Expression::evaluate(const Row &row) const
{
    return m_root->eval(row);
}

::Money Expression::assignedToMoney(const Value &v)
{
    return v.money();
}

}
