#include "ServerArithmetic.h"

#include "core/data/SqlGuard.h"

#include <QRegularExpression>
#include <algorithm>
#include <cmath>

using namespace Qt::StringLiterals;

namespace ServerArithmetic {

namespace {

using Wide = __int128;

Wide pow10(int n)
{
    Wide p = 1;
    for (int k = 0; k < n; ++k)
        p *= 10;
    return p;
}

const Wide kLimit = pow10(38);

void inRange(Wide v)
{
    if (v >= kLimit || v <= -kLimit)
        throw Refused(u"arithmetic overflow"_s);
}

Wide mul(Wide a, Wide b)
{
    Wide r = 0;
    if (__builtin_mul_overflow(a, b, &r))
        throw Refused(u"arithmetic overflow"_s);
    return r;
}

// a / b rounded half away from zero, or cut toward zero
Wide divide(Wide a, Wide b, bool round)
{
    if (b == 0)
        throw Refused(u"Divide by zero error encountered."_s);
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

int rank(Type::Kind k)
{
    switch (k) {
    case Type::Bool: return 0;
    case Type::Text: return 1;
    case Type::Int: return 2;
    case Type::BigInt: return 3;
    case Type::Money: return 4;
    case Type::Decimal: return 5;
    case Type::Float: return 6;
    case Type::DateTime: return 7;
    }
    return 0;
}

// precision and scale of a number type beside a decimal
Type asDecimal(const Type &t)
{
    switch (t.kind) {
    case Type::Int: return {Type::Decimal, t.precision, 0};   // an int constant: as many digits as it has
    case Type::BigInt: return {Type::Decimal, 19, 0};
    case Type::Money: return {Type::Decimal, 19, 4};
    default: return t;
    }
}

bool isNumber(Type::Kind k)
{
    return k == Type::Int || k == Type::BigInt || k == Type::Money || k == Type::Decimal || k == Type::Float;
}

Type columnType(const QString &declared)
{
    const QString t = declared.trimmed().toLower();
    static const QRegularExpression dec(u"^(?:decimal|numeric)\\((\\d+),(\\d+)\\)$"_s);
    if (const auto m = dec.match(t); m.hasMatch())
        return {Type::Decimal, m.captured(1).toInt(), m.captured(2).toInt()};
    if (t == u"money"_s || t == u"smallmoney"_s)
        return {Type::Money, 19, 4};
    if (t == u"int"_s || t == u"smallint"_s || t == u"tinyint"_s || t == u"bit"_s || t == u"id"_s)
        return {Type::Int, 10, 0};
    if (t == u"bigint"_s)
        return {Type::BigInt, 19, 0};
    if (t == u"float"_s || t == u"real"_s)
        return {Type::Float, 53, 0};
    if (SqlGuard::isDateTimeType(t))
        return {Type::DateTime, 23, 3};
    if (t.contains(u"char"_s) || t.contains(u"text"_s))
        return {Type::Text, 0, 0};
    throw Refused(u"no type for the column type '%1'"_s.arg(declared));
}

// the type of a sum, product or quotient of two numbers
Type arithmeticType(QChar op, const Type &a, const Type &b)
{
    if (!isNumber(a.kind) || !isNumber(b.kind))
        throw Refused(u"arithmetic of a %1 and a %2"_s.arg(int(a.kind)).arg(int(b.kind)));
    const Type::Kind k = rank(a.kind) >= rank(b.kind) ? a.kind : b.kind;
    if (k == Type::Float)
        return {Type::Float, 53, 0};
    if (k == Type::Money)
        return {Type::Money, 19, 4};
    if (k != Type::Decimal)
        return {k, k == Type::Int ? 10 : 19, 0};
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
        return {Type::Decimal, p, s};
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
    return {Type::Decimal, p, s};
}

Value nullOf(const Type &t)
{
    Value v;
    v.type = t;
    return v;
}

Value number(const Type &t, Wide units)
{
    inRange(units);
    Value v;
    v.type = t;
    v.null = false;
    v.units = units;
    return v;
}

Value floating(double d)
{
    Value v;
    v.type = {Type::Float, 53, 0};
    v.null = false;
    v.real = d;
    return v;
}

Value truth(bool b)
{
    Value v;
    v.type = {Type::Bool, 1, 0};
    v.null = false;
    v.units = b ? 1 : 0;
    return v;
}

double toDouble(const Value &v)
{
    if (v.type.kind == Type::Float)
        return v.real;
    return double(v.units) / double(pow10(v.type.scale));
}

// the value converted to a type (a number to a number, a text to a datetime or a number)
Value converted(const Value &v, const Type &to)
{
    if (v.null)
        return nullOf(to);
    if (v.type.kind == to.kind && v.type.scale == to.scale && v.type.precision == to.precision)
        return v;
    if (to.kind == Type::Float)
        return floating(v.type.kind == Type::Text ? v.text.toDouble() : toDouble(v));
    if (to.kind == Type::DateTime) {
        if (v.type.kind != Type::Text)
            throw Refused(u"a number compared with a datetime"_s);
        // the login's date format: "yyyy-mm-dd" read as year, day, month
        static const QRegularExpression ydm(u"^(\\d{4})-(\\d{2})-(\\d{2})(.*)$"_s);
        const auto m = ydm.match(v.text);
        QDateTime dt;
        if (m.hasMatch())
            dt = SqlGuard::dateTimeOf(u"%1-%2-%3%4"_s.arg(m.captured(1), m.captured(3), m.captured(2), m.captured(4)));
        if (!dt.isValid())
            throw Refused(u"The conversion of a varchar data type to a datetime data type resulted in an out-of-range value."_s);
        Value out = nullOf(to);
        out.null = false;
        out.dateTime = dt;
        return out;
    }
    if (to.kind == Type::Text) {
        Value out = nullOf(to);
        out.null = false;
        out.text = v.type.kind == Type::DateTime ? v.dateTime.toString(u"MMM d yyyy h:mmAP"_s) : v.shown();
        return out;
    }
    if (v.type.kind == Type::Text) {
        const auto m = ::Money::fromText(v.text);
        if (!m)
            throw Refused(u"the text '%1' is no number"_s.arg(v.text));
        return converted(number({Type::Money, 19, 4}, m->units()), to);
    }
    if (v.type.kind == Type::Float)   // as the decimal the float prints as, at 4 decimals
        return converted(number({Type::Money, 19, 4}, ::Money::fromDouble(v.real).units()), to);
    // a number to a number: to a whole number cut, to money or a decimal rounded
    const bool whole = to.kind == Type::Int || to.kind == Type::BigInt;
    return number(to, rescale(v.units, v.type.scale, whole ? 0 : to.scale, !whole));
}

Value arithmetic(QChar op, const Value &a, const Value &b, const Type &t)
{
    if (a.null || b.null)
        return nullOf(t);
    if (t.kind == Type::Float) {
        const double x = toDouble(converted(a, t)), y = toDouble(converted(b, t));
        if ((op == u'/' || op == u'%') && y == 0)
            throw Refused(u"Divide by zero error encountered."_s);
        return floating(op == u'+' ? x + y : op == u'-' ? x - y : op == u'*' ? x * y : op == u'/' ? x / y : std::fmod(x, y));
    }
    // both at the operation's own scale
    Type da = a.type, db = b.type;
    if (t.kind == Type::Money) {
        da = db = {Type::Money, 19, 4};
    } else if (t.kind == Type::Decimal) {
        da = asDecimal(a.type);
        db = asDecimal(b.type);
    }
    const Value x = converted(a, da), y = converted(b, db);
    switch (op.unicode()) {
    case u'+':
    case u'-': {
        const int s = std::max(x.type.scale, y.type.scale);
        const Wide sum = op == u'+' ? rescale(x.units, x.type.scale, s) + rescale(y.units, y.type.scale, s)
                                    : rescale(x.units, x.type.scale, s) - rescale(y.units, y.type.scale, s);
        return number(t, rescale(sum, s, t.scale));
    }
    case u'*':
        return number(t, rescale(mul(x.units, y.units), x.type.scale + y.type.scale, t.scale));
    case u'/': {
        if (y.units == 0)
            throw Refused(u"Divide by zero error encountered."_s);
        // x / y at scale t.scale, cut toward zero
        const int shift = t.scale - x.type.scale + y.type.scale;
        const Wide n = shift >= 0 ? mul(x.units, pow10(shift)) : x.units;
        const Wide d = shift >= 0 ? y.units : mul(y.units, pow10(-shift));
        return number(t, divide(n, d, false));
    }
    case u'%': {
        if (y.units == 0)
            throw Refused(u"Divide by zero error encountered."_s);
        const int s = std::max(x.type.scale, y.type.scale);
        return number(t, rescale(rescale(x.units, x.type.scale, s) % rescale(y.units, y.type.scale, s), s, t.scale));
    }
    }
    throw Refused(u"operator %1"_s.arg(op));
}

// -1, 0, 1; the two not null
int compared(const Value &a, const Value &b)
{
    const Type::Kind k = rank(a.type.kind) >= rank(b.type.kind) ? a.type.kind : b.type.kind;
    if (k == Type::Text) {
        const int c = QString::compare(a.text.trimmed(), b.text.trimmed(), Qt::CaseInsensitive);
        return c < 0 ? -1 : c > 0 ? 1 : 0;
    }
    if (k == Type::DateTime) {
        const QDateTime x = converted(a, {Type::DateTime, 23, 3}).dateTime, y = converted(b, {Type::DateTime, 23, 3}).dateTime;
        return x < y ? -1 : x > y ? 1 : 0;
    }
    if (k == Type::Float) {
        const double x = toDouble(converted(a, {Type::Float, 53, 0})), y = toDouble(converted(b, {Type::Float, 53, 0}));
        return x < y ? -1 : x > y ? 1 : 0;
    }
    const Value x = a.type.kind == Type::Text ? converted(a, {Type::Money, 19, 4}) : a;
    const Value y = b.type.kind == Type::Text ? converted(b, {Type::Money, 19, 4}) : b;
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
    if (out.kind != Type::Decimal)
        return out;
    int integral = 0, scale = 0;
    for (const Type &t : types) {
        if (!isNumber(t.kind) || t.kind == Type::Float)
            continue;
        const Type d = asDecimal(t);
        integral = std::max(integral, d.precision - d.scale);
        scale = std::max(scale, d.scale);
    }
    return {Type::Decimal, std::min(38, integral + scale), scale};
}

} // namespace

::Money Value::money() const
{
    if (null)
        return {};
    if (type.kind == Type::Float)
        return ::Money::fromDouble(real);
    if (type.kind == Type::Text)
        return ::Money::fromText(text).value_or(::Money());
    return ::Money::fromText(decimalText(units, type.scale)).value_or(::Money());
}

QString Value::shown() const
{
    if (null)
        return u"NULL"_s;
    switch (type.kind) {
    case Type::Float: return QString::number(real, 'g', 17);
    case Type::Text: return text;
    case Type::DateTime: return dateTime.toString(u"yyyy-MM-dd hh:mm:ss.zzz"_s);
    case Type::Bool: return units ? u"true"_s : u"false"_s;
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
        case Name: {
            const QVariant v = row(op);
            if (v.isNull())
                return nullOf(type);
            Value out = nullOf(type);
            out.null = false;
            if (type.kind == Type::Text)
                out.text = v.toString();
            else if (type.kind == Type::DateTime)
                out.dateTime = SqlGuard::dateTimeOf(v.toString().left(23));
            else if (type.kind == Type::Float)
                out.real = v.toDouble();
            else
                out = converted(number({Type::Money, 19, 4}, ::Money::fromVariant(v).units()), type);
            return out;
        }
        case Negate: {
            Value v = args[0]->eval(row);
            v.units = -v.units;
            v.real = -v.real;
            return v;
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
                Value v = a;
                v.units = v.units < 0 ? -v.units : v.units;
                v.real = std::abs(v.real);
                return v;
            }
            if (op == u"round"_s) {
                const Value n = args[1]->eval(row);
                const int places = int(n.units / pow10(n.type.scale));
                if (a.type.kind == Type::Float) {
                    const double f = std::pow(10.0, places);
                    return floating(std::round(a.real * f) / f);
                }
                if (places >= a.type.scale)
                    return a;
                const Wide unit = pow10(a.type.scale - places);
                return number(type, mul(divide(a.units, unit, true), unit));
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
        case QMetaType::Double:
            return literal(floating(v.toDouble()));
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
            if (point < 0 && units <= 2147483647)
                return literal(number({Type::Int, int(digits.size()), 0}, units));
            const int scale = point < 0 ? 0 : int(t.text.size() - point - 1);
            return literal(number({Type::Decimal, std::max<int>(int(digits.size()), scale), scale}, units));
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
                const QString to = peek().text.toLower();
                ++m_pos;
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
        if (name == u"coalesce"_s || name == u"isnull"_s) {
            QList<Type> types;
            for (const auto &a : n->args)
                types << a->type;
            n->type = name == u"isnull"_s ? types.first() : commonType(types);
        } else if (name == u"abs"_s || name == u"round"_s) {
            n->type = n->args.at(0)->type;
        } else if (name == u"year"_s || name == u"month"_s || name == u"day"_s) {
            n->type = {Type::Int, 10, 0};
        } else {
            throw Refused(u"function %1"_s.arg(name));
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
