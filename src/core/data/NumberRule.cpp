#include "core/data/NumberRule.h"

#include "core/data/BaseSchema.h"

#include <QHash>
#include <QRegularExpression>
#include <cmath>
#include <limits>

using namespace Qt::StringLiterals;

namespace NumberRule {

namespace {

using Wide = __int128;

enum class Kind { None, Exact, Inexact };

// a number type: an exact one as a count of 10^-scale between min and max, or a binary one up to max
struct Range {
    Kind kind = Kind::None;
    int scale = 0;
    Wide min = 0, max = 0;
    double inexactMax = 0;
    bool money = false;
};

// counts of units below this read back from a double as the same decimal (15 significant digits)
constexpr Wide kExactDouble = Wide(1000000000000000LL);

Wide power10(int n)
{
    Wide p = 1;
    while (n-- > 0)
        p *= 10;
    return p;
}

Range readRange(const QString &type)
{
    const QString t = type.trimmed().toLower();
    const auto exact = [](int scale, Wide min, Wide max) {
        Range r;
        r.kind = Kind::Exact;
        r.scale = scale;
        r.min = min;
        r.max = max;
        return r;
    };
    if (t == u"money"_s) {
        Range r = exact(4, Wide(std::numeric_limits<qint64>::min()), Wide(std::numeric_limits<qint64>::max()));
        r.money = true;
        return r;
    }
    if (t == u"smallmoney"_s) {
        Range r = exact(4, Wide(std::numeric_limits<qint32>::min()), Wide(std::numeric_limits<qint32>::max()));
        r.money = true;
        return r;
    }
    if (t == u"bigint"_s)
        return exact(0, Wide(std::numeric_limits<qint64>::min()), Wide(std::numeric_limits<qint64>::max()));
    if (t == u"int"_s || t == u"integer"_s)
        return exact(0, Wide(std::numeric_limits<qint32>::min()), Wide(std::numeric_limits<qint32>::max()));
    if (t == u"smallint"_s)
        return exact(0, -32768, 32767);
    if (t == u"tinyint"_s)
        return exact(0, 0, 255);
    if (t == u"bit"_s) {
        // the server keeps any number but 0 as 1: no range of its own
        return exact(0, Wide(std::numeric_limits<qint64>::min()), Wide(std::numeric_limits<qint64>::max()));
    }
    static const QRegularExpression dec(u"^(?:decimal|dec|numeric)\\s*(?:\\(\\s*(\\d+)\\s*(?:,\\s*(\\d+)\\s*)?\\))?$"_s);
    if (const auto m = dec.match(t); m.hasMatch()) {
        const int p = m.captured(1).isEmpty() ? 18 : std::clamp(m.captured(1).toInt(), 1, 38);
        const int s = std::clamp(m.captured(2).toInt(), 0, p);
        return exact(s, -(power10(p) - 1), power10(p) - 1);
    }
    // float(n): 1 to 24 bits of mantissa is the server's real, 25 to 53 its float
    static const QRegularExpression binary(u"^float\\s*(?:\\(\\s*(\\d+)\\s*\\))?$"_s);
    Range r;
    if (const auto m = binary.match(t); m.hasMatch()) {
        r.kind = Kind::Inexact;
        const bool single = !m.captured(1).isEmpty() && m.captured(1).toInt() <= 24;
        r.inexactMax = single ? double(std::numeric_limits<float>::max()) : std::numeric_limits<double>::max();
    } else if (t == u"real"_s) {
        r.kind = Kind::Inexact;
        r.inexactMax = double(std::numeric_limits<float>::max());
    }
    return r;
}

// every value written asks for its column's range: each type is read once
Range rangeOf(const QString &type)
{
    thread_local QHash<QString, Range> known;
    if (const auto it = known.constFind(type); it != known.constEnd())
        return *it;
    return *known.insert(type, readRange(type));
}

QString unitsText(Wide units, int scale)
{
    const bool negative = units < 0;
    // the magnitude digit by digit: the smallest count has no positive twin
    QString digits;
    Wide u = units;
    do {
        const int d = int(u % 10);
        digits.prepend(QChar(u'0' + (d < 0 ? -d : d)));
        u /= 10;
    } while (u != 0);
    if (scale > 0) {
        while (digits.size() <= scale)
            digits.prepend(u'0');
        digits.insert(digits.size() - scale, u'.');
    }
    return negative ? u'-' + digits : digits;
}

// a decimal number: sign, digits (no leading zeros) and the power of ten they are scaled by
struct Decimal {
    bool negative = false;
    QString digits;
    int exponent = 0;
};

// "12.5", "-0.30", "+1e3", ".5": false for anything else
bool parse(QStringView text, Decimal &out)
{
    const QStringView s = text.trimmed();
    qsizetype i = 0;
    if (i < s.size() && (s[i] == u'-' || s[i] == u'+'))
        out.negative = s[i++] == u'-';
    bool point = false, any = false;
    int decimals = 0;
    for (; i < s.size(); ++i) {
        const QChar c = s[i];
        if (c.unicode() >= '0' && c.unicode() <= '9') {
            any = true;
            if (!(out.digits.isEmpty() && c == u'0'))
                out.digits += c;
            if (point)
                ++decimals;
        } else if (c == u'.' && !point) {
            point = true;
        } else {
            break;
        }
    }
    if (!any)
        return false;
    int exponent = 0;
    if (i < s.size() && (s[i] == u'e' || s[i] == u'E')) {
        qsizetype j = i + 1;
        bool minus = false;
        if (j < s.size() && (s[j] == u'-' || s[j] == u'+'))
            minus = s[j++] == u'-';
        if (j >= s.size())
            return false;
        for (; j < s.size(); ++j) {
            if (s[j].unicode() < '0' || s[j].unicode() > '9')
                return false;
            exponent = std::min(exponent * 10 + (s[j].unicode() - '0'), 100000);
        }
        if (minus)
            exponent = -exponent;
        i = s.size();
    }
    if (i != s.size())
        return false;
    // digits dropped as leading zeros after the point still count as decimals
    out.exponent = exponent - decimals;
    if (out.digits.isEmpty())
        out.negative = false;
    return true;
}

bool decimalOf(const QVariant &v, Decimal &out, bool &isText)
{
    isText = false;
    switch (v.typeId()) {
    case QMetaType::Bool:
        out.digits = v.toBool() ? u"1"_s : QString();
        return true;
    case QMetaType::Int:
    case QMetaType::LongLong:
    case QMetaType::Short:
    case QMetaType::Char:
    case QMetaType::SChar: {
        const qlonglong n = v.toLongLong();
        return parse(QString::number(n), out);
    }
    case QMetaType::UInt:
    case QMetaType::ULongLong:
    case QMetaType::UShort:
    case QMetaType::UChar:
        return parse(QString::number(v.toULongLong()), out);
    case QMetaType::Double:
    case QMetaType::Float:
        return parse(QString::number(v.toDouble(), 'g', 17), out);
    case QMetaType::QString:
        isText = true;
        return parse(*static_cast<const QString *>(v.constData()), out);
    case QMetaType::QByteArray:
        isText = true;
        return parse(QString::fromUtf8(v.toByteArray()), out);
    default:
        return false;
    }
}

Fit refused(Problem p, QString limit = QString())
{
    Fit f;
    f.problem = p;
    f.limit = std::move(limit);
    return f;
}

// below the column's smallest value: for a column that holds nothing below zero, a negative number
Fit below(const Range &r, const QString &type)
{
    return r.kind == Kind::Exact && r.min == 0 ? refused(Problem::Negative, smallest(type))
                                               : refused(Problem::TooSmall, smallest(type));
}

} // namespace

bool applies(const QString &type)
{
    return rangeOf(type).kind != Kind::None;
}

QString largest(const QString &type)
{
    const Range r = rangeOf(type);
    return r.kind == Kind::Exact ? unitsText(r.max, r.scale) : QString();
}

QString smallest(const QString &type)
{
    const Range r = rangeOf(type);
    return r.kind == Kind::Exact ? unitsText(r.min, r.scale) : QString();
}

Fit fit(const QString &type, const QVariant &value)
{
    Fit ok;
    ok.value = value;
    if (value.isNull())
        return ok;
    const Range r = rangeOf(type);
    if (r.kind == Kind::None)
        return ok;
    const int id = value.typeId();
    if (id == QMetaType::QString && static_cast<const QString *>(value.constData())->trimmed().isEmpty()) {
        ok.value = QVariant();
        return ok;
    }
    if (id == QMetaType::Double || id == QMetaType::Float) {
        const double d = value.toDouble();
        if (std::isnan(d))
            return refused(Problem::NotNumber);
        if (std::isinf(d))
            return d > 0 ? refused(Problem::TooLarge, largest(type)) : below(r, type);
        if (r.kind == Kind::Inexact && std::abs(d) <= r.inexactMax)
            return ok;
        // the common case, well inside the column and exact at its scale: nothing the column would round
        if (r.kind == Kind::Exact && r.scale <= 8) {
            const double p = double(power10(r.scale));
            const double units = d * p;
            if (std::abs(units) < 1e15 && units <= double(r.max) * 0.999 && units >= double(r.min) * 0.999
                && std::round(units) / p == d)
                return ok;
        }
    }
    if (r.kind == Kind::Exact && (id == QMetaType::Int || id == QMetaType::LongLong)) {
        const Wide n = Wide(value.toLongLong()) * power10(r.scale);
        if (n > r.max)
            return refused(Problem::TooLarge, largest(type));
        if (n < r.min)
            return below(r, type);
        return ok;
    }
    Decimal d;
    bool isText = false;
    if (!decimalOf(value, d, isText))
        return isText ? refused(Problem::NotNumber) : ok;
    if (r.kind == Kind::Inexact) {
        bool parsed = false;
        const double x = isText ? value.toString().trimmed().toDouble(&parsed) : value.toDouble(&parsed);
        // a text beyond a double reads as infinite (or fails to read): out of range either way
        const int wholeDigits = int(d.digits.size()) + d.exponent;
        if (!std::isfinite(x) || (!parsed && wholeDigits > 300) || std::abs(x) > r.inexactMax)
            return refused(d.negative ? Problem::TooSmall : Problem::TooLarge);
        if (!parsed)
            return refused(Problem::NotNumber);
        if (isText)
            ok.value = x;
        return ok;
    }
    // the value as a count of 10^-scale, rounded half away from zero at the scale
    const int shift = d.exponent + r.scale;
    const int wholeDigits = int(d.digits.size()) + shift;
    if (wholeDigits > 38)
        return d.negative ? below(r, type) : refused(Problem::TooLarge, largest(type));
    Wide units = 0;
    bool dropped = false;
    if (shift >= 0) {
        for (QChar c : std::as_const(d.digits))
            units = units * 10 + (c.unicode() - '0');
        units *= power10(shift);
    } else {
        const qsizetype keep = std::max<qsizetype>(0, d.digits.size() + shift);
        for (qsizetype k = 0; k < keep; ++k)
            units = units * 10 + (d.digits.at(k).unicode() - '0');
        for (qsizetype k = keep; k < d.digits.size() && !dropped; ++k)
            dropped = d.digits.at(k) != u'0';
        // the first digit cut decides the rounding, when it is next to the kept ones
        if (d.digits.size() + shift >= 0 && keep < d.digits.size() && d.digits.at(keep).unicode() >= '5')
            ++units;
    }
    if (d.negative)
        units = -units;
    if (units > r.max)
        return refused(Problem::TooLarge, largest(type));
    if (units < r.min)
        return below(r, type);
    if (r.scale == 0 && dropped && !r.money) {
        // a fraction in a whole-number column: only a text says it was typed so (a double near a
        // whole number is the number's binary form)
        bool fraction = isText;
        if (!isText) {
            const double x = value.toDouble();
            fraction = x != std::trunc(x);
        }
        if (fraction)
            return refused(Problem::NotWhole);
    }
    if (r.scale == 0 && units >= Wide(std::numeric_limits<qint64>::min()) && units <= Wide(std::numeric_limits<qint64>::max()))
        ok.value = qlonglong(units);
    else if (r.scale == 0 || ((isText || dropped) && (units >= kExactDouble || units <= -kExactDouble)))
        ok.value = unitsText(units, r.scale);   // more digits than a double keeps: the decimal as a text
    else if (isText || dropped)
        ok.value = double(units) / double(power10(r.scale));
    return ok;
}

Fit typed(const QString &type, const QVariant &value, int decimals)
{
    Fit f = fit(type, value);
    const Range r = rangeOf(type);
    const int scale = decimals >= 0 ? std::min(decimals, r.scale) : r.scale;
    if (!f || f.value.isNull() || r.kind != Kind::Exact || r.scale == 0)
        return f;
    Decimal d;
    bool isText = false;
    const QVariant &given = value.typeId() == QMetaType::Double ? QVariant(QString::number(value.toDouble(), 'g', 15)) : value;
    if (decimalOf(given, d, isText)) {
        // decimals past the scale that are not all zeros
        QString digits = d.digits;
        int exponent = d.exponent;
        while (!digits.isEmpty() && digits.endsWith(u'0')) {
            digits.chop(1);
            ++exponent;
        }
        if (!digits.isEmpty() && -exponent > scale)
            return refused(Problem::TooFine, QString::number(scale));
    }
    return f;
}

namespace {

// -1, 0 or 1 as the kept value lies below, at or above zero
int signOf(const QVariant &v)
{
    if (v.typeId() == QMetaType::QString) {
        Decimal d;
        if (!parse(*static_cast<const QString *>(v.constData()), d) || d.digits.isEmpty())
            return 0;
        return d.negative ? -1 : 1;
    }
    const double x = v.toDouble();
    return (x > 0) - (x < 0);
}

} // namespace

Fit typed(const QString &type, const QVariant &value, const Domain &domain)
{
    const int decimals = domain.whole ? 0 : domain.scale;
    Fit f = typed(type, value, decimals);
    if (!f && f.problem == Problem::TooFine && decimals == 0)
        return refused(Problem::NotWhole);
    if (!f || f.value.isNull())
        return f;
    const int sign = signOf(f.value);
    if ((sign < 0 && !domain.negative) || (sign == 0 && !domain.zero))
        return refused(domain.zero ? Problem::Negative : Problem::NotAboveZero);
    if (!domain.most.isEmpty() && f.value.toDouble() > domain.most.toDouble())
        return refused(Problem::AboveMost, domain.most);
    return f;
}

Fit throughDouble(const QString &type, const Fit &checked)
{
    if (!checked || checked.value.typeId() != QMetaType::QString)
        return checked;
    const Fit written = fit(type, checked.value.toString().toDouble());
    if (!written)
        return written;
    Fit out = checked;
    out.value = written.value;
    return out;
}

namespace {

const BaseSchema::Column *schemaColumn(const QString &column)
{
    const qsizetype dot = column.indexOf(u'.');
    const BaseSchema::Table *t = dot > 0 ? BaseSchema::find(column.left(dot)) : nullptr;
    if (t)
        for (const BaseSchema::Column &c : t->columns)
            if (c.name.compare(QStringView(column).mid(dot + 1), Qt::CaseInsensitive) == 0)
                return &c;
    // a column the program names itself: a misspelt name is the program's fault, not the operator's
    qFatal("NumberRule: no column %s in the schema", qPrintable(column));
    return nullptr;
}

} // namespace

Domain domainOf(const QString &column)
{
    return schemaColumn(column)->domain;
}

Fit typedFor(const QString &column, const QVariant &value)
{
    const BaseSchema::Column *c = schemaColumn(column);
    return typed(c->type, value, c->domain);
}

Checked<QVariant> typedInto(const QString &field, const QString &column, const QString &text)
{
    const Fit f = throughDouble(schemaColumn(column)->type, typedFor(column, text));
    if (!f)
        return {QVariant(), Refusal{message(field, f), field}};
    return {f.value, std::nullopt};
}

namespace {

// the amount of a checked text: beyond what an amount of the program holds is refused
Amount amountOf(const QString &field, const QString &text, const Fit &f)
{
    if (!f)
        return {std::nullopt, message(field, f)};
    if (const auto m = Money::fromText(text))
        return {m, QString()};
    // within the column, beyond what an amount of the program holds (sums of a few stay exact)
    Fit beyond;
    beyond.problem = text.trimmed().startsWith(u'-') ? Problem::TooSmall : Problem::TooLarge;
    return {std::nullopt, message(field, beyond)};
}

} // namespace

Amount amount(const QString &field, const QString &text, int decimals)
{
    return amountOf(field, text, typed(u"money"_s, text, decimals));
}

Amount amount(const QString &field, const QString &text, const Domain &domain)
{
    return amountOf(field, text, typed(u"money"_s, text, domain));
}

QString rangeRefusal(const QString &upperField, const QString &lowerField, const QVariant &lower, const QVariant &upper)
{
    if (lower.isNull() || upper.isNull() || !(upper.toDouble() < lower.toDouble()))
        return QString();
    return u"%1不能小于%2，请重输！"_s.arg(upperField, lowerField);
}

QString message(const QString &field, const Fit &f)
{
    switch (f.problem) {
    case Problem::None:
        return QString();
    case Problem::NotNumber:
        return u"%1应为数字，请重输！"_s.arg(field);
    case Problem::NotWhole:
        return u"%1应为整数，请重输！"_s.arg(field);
    case Problem::TooFine:
        return u"%1最多只能有%2位小数，请重输！"_s.arg(field, f.limit);
    case Problem::TooLarge:
        return u"%1的数值过大，请重输！"_s.arg(field);
    case Problem::TooSmall:
        return u"%1的数值过小，请重输！"_s.arg(field);
    case Problem::Negative:
        return u"%1不能为负数，请重输！"_s.arg(field);
    case Problem::NotAboveZero:
        return u"%1必须大于零，请重输！"_s.arg(field);
    case Problem::AboveMost:
        return u"%1不能大于%2，请重输！"_s.arg(field, f.limit);
    }
    return QString();
}

}
