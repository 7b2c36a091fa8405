#include "core/data/Expression.h"

#include "core/data/Dialect.h"
#include "core/data/SqlGuard.h"
#include "core/data/TextUtil.h"

#include <QDate>
#include <QRegularExpression>
#include <algorithm>
#include <cmath>
#include <optional>

using namespace Qt::StringLiterals;

namespace Expression {

SqlPiece::Type columnType(const QString &schemaType)
{
    const QString t = schemaType.trimmed().toLower();
    if (t == u"money"_s || t == u"smallmoney"_s)
        return SqlPiece::Money;
    static const QStringList whole{u"id"_s, u"int"_s, u"smallint"_s, u"tinyint"_s, u"bigint"_s, u"bit"_s};
    if (whole.contains(t))
        return SqlPiece::Integer;
    if (SqlGuard::isDateTimeType(t))
        return SqlPiece::DateTime;
    if (t.contains(u"char"_s) || t == u"text"_s || t == u"ntext"_s)
        return SqlPiece::Text;
    return SqlPiece::Untyped;
}

const QList<Function> &functions()
{
    static const QList<Function> list = {{"isnull", 1}, {"isnull", 2}, {"date", 3}, {"year", 1}, {"month", 1},
                                         {"day", 1}, {"round", 2}, {"abs", 1}};
    return list;
}

namespace {

struct Token {
    enum Kind { End, Field, ExprField, FormulaRef, Name, String, Number, Word, Op } kind = End;
    QString text;    // field "Table", names, literal text, word in lower case, operator
    QString extra;   // field name of a Field token
    int pos = 0;
    int length = 0;  // in the source
};

class Parser {
public:
    Parser(const QString &src, const Dialect &d, const Language &l) : m_src(src), m_d(d), m_l(l), m_s(l.syntax) {}

    SqlPiece parse()
    {
        if (m_src.size() > MaxLength)
            throw Error(Error::TooLong, QString::number(m_src.size()), -1,
                        u"the formula has %1 characters, at most %2 are allowed"_s.arg(m_src.size()).arg(MaxLength));
        tokenize();
        SqlPiece p = parseOr();
        if (peek().kind != Token::End)
            unexpected(peek());
        return p;
    }

private:
    [[noreturn]] void fail(Error::Kind kind, const QString &detail, int pos, const QString &why) const
    {
        throw Error(kind, detail, pos, why);
    }
    [[noreturn]] void unexpected(const Token &t) const
    {
        if (t.kind == Token::End)
            fail(Error::UnexpectedEnd, QString(), int(m_src.size()), u"unexpected end"_s);
        const QString shown = m_src.mid(t.pos, std::max(1, t.length)).left(40);
        fail(Error::Unexpected, shown, t.pos, u"unexpected '%1'"_s.arg(shown));
    }

    // one level of nesting (brackets, not, functions, case, unary minus) while it lives
    class Nest {
    public:
        explicit Nest(Parser *p) : m_p(p)
        {
            if (++m_p->m_depth > MaxDepth)
                m_p->fail(Error::TooDeep, QString(), -1, u"nested more than %1 levels deep"_s.arg(MaxDepth));
        }
        ~Nest() { --m_p->m_depth; }
        Nest(const Nest &) = delete;
        Nest &operator=(const Nest &) = delete;

    private:
        Parser *m_p;
    };

    // "((a op b) op c)": the left-nested chain of binary operations, built in linear time (what goes
    // before the first operand is kept in pieces and joined innermost last)
    struct Chain {
        explicit Chain(SqlPiece first) : head(std::move(first)) {}
        SqlPiece head;
        QString rest;
        QStringList fronts;
        void add(const QString &op, const SqlPiece &r) { step({u"("_s, op, u")"_s}, r, false); }
        // "a op b" where a zero b makes the step 0 on both databases
        void divide(const QString &op, const SqlPiece &r) { step({u"("_s, op, u")"_s}, r, true); }
        // "(pre a post op pre b post)": both operands wrapped, as a conversion wraps them
        void addWrapped(const QString &pre, const QString &post, const QString &op, const SqlPiece &r)
        {
            step({u'(' + pre, post + op + pre, post + u')'}, r, false);
        }
        // "front a middle b back" (`around`, the dialect's rendering of a step of two operands, each
        // once and in order); where `guardZero`, a zero b makes the step 0 on both databases: the
        // server's division error is never met, and the condition of a zero b joins the piece's
        void step(const QStringList &around, const SqlPiece &r, bool guardZero)
        {
            if (guardZero) {
                fronts << u"(CASE WHEN "_s + r.text + u"=0 THEN 0 ELSE "_s + around.at(0);
                rest += around.at(1);
                rest += r.text;
                rest += around.at(2);
                rest += u" END)"_s;
                head.params = r.params + head.params + r.params;
            } else {
                fronts << around.at(0);
                rest += around.at(1);
                rest += r.text;
                rest += around.at(2);
                head.params += r.params;
            }
            head.rowDependent = head.rowDependent || r.rowDependent;
            head.type = SqlPiece::Untyped;
            head.written.reset();
            orZero(head, r);
            if (guardZero)
                orZero(head, zeroOf(r));
        }
        SqlPiece done()
        {
            if (!fronts.isEmpty()) {
                QString text;
                for (auto it = fronts.crbegin(); it != fronts.crend(); ++it)
                    text += *it;
                head.text = text + head.text + rest;
            }
            return std::move(head);
        }
    };

    // the text from `from` up to the closing character, or a refusal
    int closing(QChar close, int from, const char *what) const
    {
        const int at = int(m_src.indexOf(close, from));
        if (at < 0)
            fail(Error::Unterminated, QString(close), from, u"missing '%1'"_s.arg(QLatin1String(what)));
        return at;
    }

    void tokenize()
    {
        int i = 0;
        const int n = int(m_src.size());
        while (i < n) {
            const QChar c = m_src.at(i);
            if (c.isSpace()) {
                ++i;
                continue;
            }
            Token t;
            t.pos = i;
            if (c == u'{' && m_s.braceFields) {
                const int close = closing(u'}', i, "}");
                const QString inner = m_src.mid(i + 1, close - i - 1).trimmed();
                if (inner.startsWith(u'%')) {
                    t.kind = Token::ExprField;
                    t.text = inner.mid(1).trimmed();
                } else if (inner.startsWith(u'@')) {
                    t.kind = Token::FormulaRef;
                    t.text = inner.mid(1).trimmed();
                } else {
                    const int dot = int(inner.indexOf(u'.'));
                    if (dot <= 0)
                        fail(Error::UnknownName, inner, i, u"field {%1} names no table"_s.arg(inner));
                    t.kind = Token::Field;
                    t.text = inner.left(dot).trimmed();
                    t.extra = inner.mid(dot + 1).trimmed();
                }
                i = close + 1;
            } else if (c == u'[' && m_s.bracketNames) {
                const int close = closing(u']', i, "]");
                t.kind = Token::Name;
                t.text = m_src.mid(i + 1, close - i - 1);
                i = close + 1;
            } else if (c == u'\'' || (c == u'"' && m_s.doubleQuotedText)) {
                t.kind = Token::String;
                int j = i + 1;
                for (;;) {
                    if (j >= n)
                        fail(Error::Unterminated, QString(c), i, u"unterminated text"_s);
                    if (m_src.at(j) == c) {
                        if (j + 1 < n && m_src.at(j + 1) == c) {
                            t.text += c;
                            j += 2;
                            continue;
                        }
                        break;
                    }
                    t.text += m_src.at(j++);
                }
                i = j + 1;
            } else if (isAsciiDigit(c) || (c == u'.' && i + 1 < n && isAsciiDigit(m_src.at(i + 1)))) {
                int j = i;
                while (j < n && (isAsciiDigit(m_src.at(j)) || m_src.at(j) == u'.'))
                    ++j;
                t.kind = Token::Number;
                t.text = m_src.mid(i, j - i);
                i = j;
            } else if (c.isLetter() || c == u'_') {
                int j = i;
                while (j < n && (m_src.at(j).isLetterOrNumber() || m_src.at(j) == u'_'))
                    ++j;
                t.kind = Token::Word;
                t.text = m_src.mid(i, j - i).toLower();
                i = j;
            } else {
                static const QStringList two = {u"<>"_s, u"<="_s, u">="_s};
                const QString pair = m_src.mid(i, 2);
                QString ops = u"=<>+-*/(),"_s;
                if (m_s.textJoin)
                    ops += u'&';
                if (m_s.matching)
                    ops += u"[]"_s;
                if (m_s.wholeDivision)
                    ops += u'\\';
                t.kind = Token::Op;
                if (two.contains(pair)) {
                    t.text = pair;
                    i += 2;
                } else if (ops.contains(c)) {
                    t.text = c;
                    ++i;
                } else {
                    fail(Error::BadCharacter, QString(c), i, u"unexpected '%1'"_s.arg(c));
                }
            }
            t.length = i - t.pos;
            m_tokens.append(t);
        }
        Token end;
        end.pos = n;
        m_tokens.append(end);
    }

    static bool isAsciiDigit(QChar c) { return c >= u'0' && c <= u'9'; }
    const Token &peek() const { return m_tokens.at(m_pos); }
    Token next() { return m_tokens.at(m_pos++); }
    bool isWord(const char *w) const { return peek().kind == Token::Word && peek().text == QLatin1String(w); }
    bool isOp(const char *o) const { return peek().kind == Token::Op && peek().text == QLatin1String(o); }
    void expectOp(const char *o)
    {
        if (!isOp(o))
            fail(Error::Expected, QLatin1String(o), peek().pos, u"'%1' expected"_s.arg(QLatin1String(o)));
        ++m_pos;
    }
    void expectWord(const char *w)
    {
        if (!isWord(w))
            fail(Error::Expected, QLatin1String(w), peek().pos, u"'%1' expected"_s.arg(QLatin1String(w)));
        ++m_pos;
    }

    static SqlPiece join(const SqlPiece &a, const QString &op, const SqlPiece &b)
    {
        SqlPiece p{a.text + op + b.text, a.params + b.params, a.rowDependent || b.rowDependent};
        orZero(p, a);
        orZero(p, b);
        return p;
    }
    // the zero divisors `from` may meet, among those of `into` (conditions joined by OR, each in brackets)
    static void orZero(SqlPiece &into, const SqlPiece &from)
    {
        if (from.zeroDivisor.isEmpty())
            return;
        if (!into.zeroDivisor.isEmpty())
            into.zeroDivisor += u" OR "_s;
        into.zeroDivisor += from.zeroDivisor;
        into.zeroParams += from.zeroParams;
    }
    // the condition of a zero divisor
    static SqlPiece zeroOf(const SqlPiece &divisor)
    {
        const QString zero = u"("_s + divisor.text + u"=0)"_s;
        return SqlPiece{zero, {}, false, SqlPiece::Untyped, zero, divisor.params};
    }
    // a step over `divisor` that is 0 where the divisor is (as Chain::divide)
    static SqlPiece zeroGuarded(const SqlPiece &step, const SqlPiece &divisor)
    {
        SqlPiece p{u"(CASE WHEN "_s + divisor.text + u"=0 THEN 0 ELSE "_s + step.text + u" END)"_s,
                   divisor.params + step.params, step.rowDependent || divisor.rowDependent};
        orZero(p, step);
        orZero(p, zeroOf(divisor));
        return p;
    }
    // whether a divisor is a number written in the formula other than 0 (once rounded to a whole one)
    static bool nonZeroConstant(const SqlPiece &p, bool rounded = false)
    {
        if (p.rowDependent)
            return false;
        if (p.written)
            return rounded ? std::round(p.written->value.toDouble()) != 0 : !SqlArithmetic::isZero(*p.written);
        bool ok = false;
        double v = 0;
        if (p.text == u"?"_s && p.params.size() == 1) {
            const QVariant x = p.params.at(0);
            const int t = x.typeId();
            if (t != QMetaType::Int && t != QMetaType::LongLong && t != QMetaType::Double)
                return false;
            v = x.toDouble(&ok);
        } else if (p.params.isEmpty()) {
            v = p.text.toDouble(&ok);
        }
        return ok && (rounded ? std::round(v) : v) != 0;
    }
    // the value of a whole number written in the formula (a sign and brackets allowed)
    static std::optional<qint64> constantWhole(const SqlPiece &p)
    {
        if (p.rowDependent)
            return std::nullopt;
        bool ok = false;
        if (p.text == u"?"_s && p.params.size() == 1) {
            const QVariant v = p.params.at(0);
            if (v.typeId() != QMetaType::Int && v.typeId() != QMetaType::LongLong)
                return std::nullopt;
            return v.toLongLong();
        }
        if (!p.params.isEmpty())
            return std::nullopt;
        QString t = p.text;
        t.remove(u'(').remove(u')').remove(u' ');
        const qint64 v = t.toLongLong(&ok);
        return ok ? std::optional<qint64>(v) : std::nullopt;
    }
    // a binary operation in brackets
    static SqlPiece op2(const SqlPiece &a, const QString &op, const SqlPiece &b)
    {
        SqlPiece p = join(a, op, b);
        p.text = u'(' + p.text + u')';
        return p;
    }
    static SqlPiece wrapped(const QString &before, SqlPiece p, const QString &after)
    {
        p.text = before + p.text + after;
        p.written.reset();
        return p;
    }
    // a bound value, typed as the server takes it: a whole number as bigint, a double as float
    static SqlPiece value(const QVariant &v)
    {
        SqlPiece p{u"?"_s, {v}, false};
        switch (v.typeId()) {
        case QMetaType::Int:
        case QMetaType::LongLong:
            p.type = SqlPiece::Integer;
            break;
        case QMetaType::QString:
            p.type = SqlPiece::Text;
            break;
        default:
            break;
        }
        return p;
    }

    // A date or date-time text as the date-time it names; the embedded database binds a date or a
    // whole second as the same text, a time without seconds or with a fraction keeps its own text. A
    // fraction of a second is taken to the server's 1/300 s first, as the server takes it (.999 is the
    // next second), so that both compare the same time.
    SqlPiece dateValue(QString text) const
    {
        if (text.size() > 19) {
            const QDateTime t = SqlGuard::dateTimeOf(text);
            const qint64 ticks = (qint64(t.time().msec()) * 3 + 5) / 10;   // of 1/300 s, half up
            const QDateTime kept = t.addMSecs(-t.time().msec() + (ticks * 10 + 1) / 3);
            if (kept.date().year() > 9999)
                fail(Error::BadDate, text, -1, u"'%1' is past the last date the server holds"_s.arg(text));
            text = kept.toString(kept.time().msec() ? u"yyyy-MM-dd hh:mm:ss.zzz"_s : u"yyyy-MM-dd hh:mm:ss"_s);
        }
        QVariant v;
        if (text.size() == 10)
            v = QDate::fromString(text, u"yyyy-MM-dd"_s);
        else if (m_d.isSqlServer() || text.size() == 19)
            v = SqlGuard::dateTimeOf(text);
        else
            v = text;
        SqlPiece p = value(v);
        p.type = SqlPiece::DateTime;
        return p;
    }
    SqlPiece literal(const QString &text) const
    {
        return TextUtil::isDateTimeText(text) ? dateValue(text) : value(text);
    }
    // a bare date literal compared with a text is compared as the text it was
    static void compareAsText(SqlPiece &p, const SqlPiece &other)
    {
        if (other.type != SqlPiece::Text || p.type != SqlPiece::DateTime || p.text != u"?"_s || p.params.size() != 1)
            return;
        const QVariant v = p.params.at(0);
        if (v.typeId() == QMetaType::QDate)
            p.params[0] = v.toDate().toString(u"yyyy-MM-dd"_s);
        else if (v.typeId() == QMetaType::QDateTime)
            p.params[0] = v.toDateTime().toString(v.toDateTime().time().msec() ? u"yyyy-MM-dd hh:mm:ss.zzz"_s
                                                                               : u"yyyy-MM-dd hh:mm:ss"_s);
        p.type = SqlPiece::Text;
    }
    // A text compared with a date-time (or among a date-time's fellow results) names a date-time in
    // any of the spellings a manager types, or the formula is refused: sent as a text it would be read
    // by the login's date format on the server and compared as a text here.
    void compareAsDate(SqlPiece &p, const SqlPiece &other) const
    {
        if (other.type != SqlPiece::DateTime || p.type != SqlPiece::Text || p.text != u"?"_s || p.params.size() != 1
            || p.params.at(0).typeId() != QMetaType::QString)
            return;
        const QString text = p.params.at(0).toString();
        const QString spelled = dateSpelling(text);
        if (!m_s.typedDates) {
            // a text in a date's form (2026-3-5, 2026/03/05, 2026.3.5, 20260305) is read as the server
            // reads it, a date, on both databases; one that names no date the server holds (before 1753,
            // the 30th of February) is refused; any other text is left to compare as it stands
            static const QRegularExpression dated(u"^\\s*\\d{4}(?:[-/.]\\d{1,2}[-/.]\\d{1,2}|\\d{4}(?!\\d))"_s);
            if (!dated.match(text).hasMatch())
                return;
            if (spelled.isEmpty())
                fail(Error::BadDate, text, -1, u"'%1' is no date the server holds"_s.arg(text));
        } else if (spelled.isEmpty()) {
            fail(Error::BadDate, text, -1, u"'%1' is no date"_s.arg(text));
        }
        SqlPiece d = dateValue(spelled);
        orZero(d, p);
        p = d;
    }
    // the date typed as 2026-3-5, 2026/03/05, 2026.3.5 or 20260305, with a time of h:m[:s[.f]] after
    // it, in the spelling of a date literal to the same precision ("yyyy-MM-dd[ hh:mm[:ss[.f]]]");
    // empty when the text names no day from 1753 on
    static QString dateSpelling(const QString &text)
    {
        static const QRegularExpression form(
            u"^\\s*(\\d{4})(?:([-/.])(\\d{1,2})\\2(\\d{1,2})|(\\d{2})(\\d{2}))"
            "(?:(?:\\s+|T)(\\d{1,2}):(\\d{1,2})(?::(\\d{1,2})(?:\\.(\\d{1,3}))?)?)?\\s*$"_s);
        const QRegularExpressionMatch m = form.match(text);
        if (!m.hasMatch())
            return QString();
        const bool separated = m.capturedLength(2) > 0;
        const QDate day(m.captured(1).toInt(), m.captured(separated ? 3 : 5).toInt(), m.captured(separated ? 4 : 6).toInt());
        if (!day.isValid() || day.year() < 1753)
            return QString();
        QString out = day.toString(u"yyyy-MM-dd"_s);
        if (m.capturedLength(7) == 0)
            return out;
        const QTime time(m.captured(7).toInt(), m.captured(8).toInt(), m.captured(9).toInt());
        if (!time.isValid())
            return QString();
        out += time.toString(m.capturedLength(9) ? u" hh:mm:ss"_s : u" hh:mm"_s);
        return m.capturedLength(10) ? out + u'.' + m.captured(10) : out;
    }
    // a piece as a message shows it: a value written in the formula as written, otherwise its SQL
    static QString shownValue(const SqlPiece &p)
    {
        if (p.text != u"?"_s || p.params.size() != 1)
            return p.text;
        const QVariant v = p.params.at(0);
        if (v.typeId() == QMetaType::QDateTime)
            return v.toDateTime().toString(v.toDateTime().time().msec() ? u"yyyy-MM-dd hh:mm:ss.zzz"_s : u"yyyy-MM-dd hh:mm:ss"_s);
        if (v.typeId() == QMetaType::QDate)
            return v.toDate().toString(u"yyyy-MM-dd"_s);
        return v.toString();
    }
    // A date-time written with a fraction of a second, compared with a date-time where dates are typed
    // as managers type them: refused, as the server keeps 1/300 of a second and the embedded file
    // compares to the second
    void wholeSeconds(const SqlPiece &p) const
    {
        if (!m_s.typedDates || p.text != u"?"_s || p.params.size() != 1)
            return;
        const QVariant v = p.params.at(0);
        const QDateTime t = v.typeId() == QMetaType::QDateTime ? v.toDateTime()
            : v.typeId() == QMetaType::QString                 ? SqlGuard::dateTimeOf(v.toString())
                                                                : QDateTime();
        if (t.isValid() && t.time().msec() != 0)
            fail(Error::SecondFraction, shownValue(p), -1, u"'%1' holds a fraction of a second"_s.arg(shownValue(p)));
    }
    // the conversions of a compared pair, either side
    void compared(SqlPiece &a, SqlPiece &b) const
    {
        compareAsText(a, b);
        compareAsText(b, a);
        compareAsDate(a, b);
        compareAsDate(b, a);
        const auto number = [](const SqlPiece &p) { return p.type == SqlPiece::Integer || p.type == SqlPiece::Money; };
        if (number(b))
            numeric(a, shownValue(a));
        if (number(a))
            numeric(b, shownValue(b));
        if (a.type == SqlPiece::DateTime && b.type == SqlPiece::DateTime) {
            wholeSeconds(a);
            wholeSeconds(b);
        }
        if (m_s.typedDates && a.type == SqlPiece::DateTime && b.type == SqlPiece::DateTime && m_d.isSqlite()) {
            keyDate(a);
            keyDate(b);
        }
    }
    // A date-time compared here in the one spelling the embedded file compares by, to the second, the
    // value's side as the column's: the file keeps dates, times without seconds and times with them
    // as they were written, which compare apart as texts. Taken twice, it changes nothing more.
    void keyDate(SqlPiece &p) const
    {
        const QString keyed = m_d.dateTimeKey(QString());
        if (p.text.startsWith(keyed.left(keyed.size() - 1)))
            return;
        if (p.text == u"?"_s && p.params.size() == 1) {
            // the value a date-time still, as the server is sent one
            const QVariant v = p.params.at(0);
            if (v.typeId() == QMetaType::QDate)
                p.params[0] = QDateTime(v.toDate(), QTime(0, 0));
            else if (v.typeId() == QMetaType::QString && TextUtil::isDateTimeText(v.toString()))
                p.params[0] = SqlGuard::dateTimeOf(v.toString());
        }
        p.text = m_d.dateTimeKey(p.text);
    }
    static SqlPiece predicate(SqlPiece p)
    {
        p.type = SqlPiece::Untyped;
        return p;
    }

    SqlPiece parseOr() { return logical("or", u" OR "_s, [this] { return parseAnd(); }); }

    SqlPiece parseAnd() { return logical("and", u" AND "_s, [this] { return parseNot(); }); }

    // Operands joined by AND (OR). A zero divisor of an operand counts where the operands before it
    // leave the outcome open: none of them false (true).
    template <typename Operand>
    SqlPiece logical(const char *word, const QString &op, Operand operand)
    {
        QList<SqlPiece> operands{operand()};
        while (isWord(word)) {
            ++m_pos;
            operands << operand();
        }
        Chain c(operands.first());
        bool laterDivide = false;
        for (qsizetype k = 1; k < operands.size(); ++k) {
            c.add(op, operands.at(k));
            laterDivide = laterDivide || !operands.at(k).zeroDivisor.isEmpty();
        }
        SqlPiece out = c.done();
        if (!laterDivide)
            return out;
        out.zeroDivisor.clear();
        out.zeroParams.clear();
        const bool conjunction = op == u" AND "_s;
        QString open;
        QVariantList openParams;
        for (const SqlPiece &x : std::as_const(operands)) {
            if (!x.zeroDivisor.isEmpty())
                orZero(out, open.isEmpty() ? x
                                           : SqlPiece{QString(), {}, false, SqlPiece::Untyped,
                                                      u"("_s + open + u" AND ("_s + x.zeroDivisor + u"))"_s, openParams + x.zeroParams});
            if (!open.isEmpty())
                open += u" AND "_s;
            open += (conjunction ? u"(CASE WHEN NOT ("_s : u"(CASE WHEN ("_s) + x.text + u") THEN 0 ELSE 1 END)=1"_s;
            openParams += x.params;
        }
        return out;
    }

    SqlPiece parseNot()
    {
        if (isWord("not")) {
            ++m_pos;
            const Nest nest(this);
            return predicate(wrapped(u"(NOT "_s, parseNot(), u")"_s));
        }
        return parseCompare();
    }

    // an operand compared with `left` (of IN, BETWEEN, in .. to), which may take a conversion too
    SqlPiece listItem(SqlPiece &left)
    {
        SqlPiece p = parseAdd();
        compared(p, left);
        return p;
    }

    SqlPiece parseCompare()
    {
        SqlPiece left = parseAdd();
        static const QStringList ops = {u"="_s, u"<>"_s, u"<"_s, u">"_s, u"<="_s, u">="_s};
        if (peek().kind == Token::Op && ops.contains(peek().text)) {
            const QString op = next().text;
            SqlPiece right = parseAdd();
            compared(left, right);
            return op2(left, u' ' + op + u' ', right);
        }
        if (m_s.sqlPredicates) {
            if (isWord("is")) {
                ++m_pos;
                const bool negated = isWord("not");
                if (negated)
                    ++m_pos;
                expectWord("null");
                return predicate(wrapped(u"("_s, left, negated ? u" IS NOT NULL)"_s : u" IS NULL)"_s));
            }
            const bool negated = isWord("not") && m_pos + 1 < m_tokens.size()
                && m_tokens.at(m_pos + 1).kind == Token::Word
                && (m_tokens.at(m_pos + 1).text == u"in"_s || m_tokens.at(m_pos + 1).text == u"between"_s);
            if (negated)
                ++m_pos;
            const QString no = negated ? u" NOT"_s : QString();
            if (isWord("in")) {
                ++m_pos;
                expectOp("(");
                SqlPiece list = listItem(left);
                while (isOp(",")) {
                    ++m_pos;
                    list = join(list, u","_s, listItem(left));
                }
                expectOp(")");
                return predicate(wrapped(u"("_s, join(left, no + u" IN ("_s, list), u"))"_s));
            }
            if (isWord("between")) {
                ++m_pos;
                const SqlPiece from = listItem(left);
                expectWord("and");
                const SqlPiece to = listItem(left);
                return op2(join(left, no + u" BETWEEN "_s, from), u" AND "_s, to);
            }
        }
        if (!m_s.matching)
            return left;
        if (isWord("like")) {
            ++m_pos;
            if (peek().kind != Token::String)
                fail(Error::Expected, u"'text'"_s, peek().pos, u"a pattern text expected after like"_s);
            QString pat = next().text;
            pat.replace(u'*', u'%').replace(u'?', u'_');
            return op2(left, u" LIKE "_s, value(pat));
        }
        if (isWord("startswith")) {
            ++m_pos;
            if (peek().kind != Token::String)
                fail(Error::Expected, u"'text'"_s, peek().pos, u"a text expected after startswith"_s);
            return op2(left, u" LIKE "_s, value(next().text + u'%'));
        }
        if (isWord("in")) {
            ++m_pos;
            if (isOp("[")) {
                ++m_pos;
                SqlPiece list;
                for (;;) {
                    const SqlPiece item = listItem(left);
                    if (!list.text.isEmpty())
                        list.text += u',';
                    list.text += item.text;
                    list.params += item.params;
                    list.rowDependent = list.rowDependent || item.rowDependent;
                    orZero(list, item);
                    if (isOp(",")) {
                        ++m_pos;
                        continue;
                    }
                    expectOp("]");
                    break;
                }
                return predicate(wrapped(u"("_s, join(left, u" IN ("_s, list), u"))"_s));
            }
            const SqlPiece from = listItem(left);
            expectWord("to");
            const SqlPiece to = listItem(left);
            return op2(join(join(left, u" >= "_s, from), u" AND "_s, left), u" <= "_s, to);
        }
        return left;
    }

    // the type of a + - * / of two operands under the money arithmetic: money with money or a whole
    // number is money, whole numbers stay whole, anything else is the server's other arithmetic
    static SqlPiece::Type typeOf(const SqlPiece &a, const SqlPiece &b)
    {
        const auto numeric = [](SqlPiece::Type t) { return t == SqlPiece::Integer || t == SqlPiece::Money; };
        if (!numeric(a.type) || !numeric(b.type))
            return SqlPiece::Untyped;
        return a.type == SqlPiece::Money || b.type == SqlPiece::Money ? SqlPiece::Money : SqlPiece::Integer;
    }

    // the dialect's conversion around an expression, as the text before and after it
    QStringList aroundOf(QString (Dialect::*conversion)(const QString &) const) const
    {
        const QStringList parts = (m_d.*conversion)(QString(QChar(1))).split(QChar(1));
        return {parts.value(0), parts.value(1)};
    }
    // the dialect's rendering of a step of two operands, as the texts before, between and after them
    QStringList aroundOf(QString (Dialect::*step)(const QString &, const QString &) const) const
    {
        const QString t = (m_d.*step)(QString(QChar(1)), QString(QChar(2)));
        const qsizetype a = t.indexOf(QChar(1)), b = t.indexOf(QChar(2));
        return {t.left(a), t.mid(a + 1, b - a - 1), t.mid(b + 1)};
    }

    // the operand's text as written, from `from` to the token that follows it
    QString writtenFrom(int from) const { return m_src.mid(from, peek().pos - from).trimmed(); }
    // where the figure is a number, an operand of arithmetic that is a text or a date-time is refused
    void numeric(const SqlPiece &p, const QString &written) const
    {
        if (m_s.numbersOnly && (p.type == SqlPiece::Text || p.type == SqlPiece::DateTime))
            fail(Error::TextOperand, written, -1, u"'%1' is no number"_s.arg(written));
    }
    // an operand parsed with the text it was written as
    template <typename Operand>
    std::pair<SqlPiece, QString> written(Operand operand)
    {
        const int from = peek().pos;
        SqlPiece p = operand();
        return {std::move(p), writtenFrom(from)};
    }

    // A step of two numbers written in the formula, as the server types and computes it: the server is
    // sent the step, the embedded database its value (a quotient cut at the server's scale, not a
    // double's). A value past its type is refused, as the server refuses it. False: left to the step.
    bool fold(Chain &c, const SqlArithmetic::Written &a, char op, const SqlArithmetic::Written &b, const QString &shown) const
    {
        const SqlArithmetic::Combined v = SqlArithmetic::combine(a, op, b);
        if (v.overflow)
            fail(Error::TooLarge, shown, -1, u"%1 is past the type the server gives it"_s.arg(shown));
        if (!v.value)
            return false;
        SqlPiece folded = c.done();
        if (m_d.isSqlite())
            folded.text = writtenText(*v.value);
        folded.written = v.value;
        folded.type = v.value->integer ? SqlPiece::Integer : SqlPiece::Untyped;
        c = Chain(std::move(folded));
        return true;
    }
    // a written number's exact value as the embedded database reads it: a decimal with its point
    static QString writtenText(const SqlArithmetic::Written &w)
    {
        const QString digits = w.integer || w.value.contains(u'.') ? w.value : w.value + u".0"_s;
        return digits.startsWith(u'-') ? u"("_s + digits + u')' : digits;
    }

    // operands joined left to right, each step typed; a money product or quotient kept at 4 decimals
    // as the server keeps it (the embedded database is told to); "&" joins texts
    template <typename Operand>
    SqlPiece moneyChain(Operand operand, std::initializer_list<const char *> ops)
    {
        const int stepFrom = peek().pos;
        auto [first, firstWritten] = written(operand);
        Chain c(std::move(first));
        SqlPiece::Type type = c.head.type;
        for (bool firstStep = true;; firstStep = false) {
            const auto op = std::find_if(ops.begin(), ops.end(), [&](const char *o) { return isOp(o); });
            if (op == ops.end())
                break;
            ++m_pos;
            if (**op == '&') {
                const QStringList wrap = aroundOf(&Dialect::toText);
                c.addWrapped(wrap.at(0), wrap.at(1), m_d.concatOperator(), operand());
                type = SqlPiece::Text;
                continue;
            }
            if (firstStep) {
                SqlPiece head;
                head.type = type;
                numeric(head, firstWritten);
            }
            const auto [r, rWritten] = written(operand);
            numeric(r, rWritten);
            SqlPiece left;
            left.type = type;
            type = typeOf(left, r);
            const bool divides = **op == '/' && m_s.zeroDivisorIsZero && !nonZeroConstant(r);
            const std::optional<SqlArithmetic::Written> before = c.head.written;
            if (type == SqlPiece::Money && (**op == '*' || **op == '/'))
                c.step(aroundOf(**op == '*' ? &Dialect::moneyProduct : &Dialect::moneyQuotient), r, divides);
            else
                c.step({u"("_s, u" %1 "_s.arg(QLatin1String(*op)), u")"_s}, r, divides);
            if (before && r.written && fold(c, *before, **op, *r.written, writtenFrom(stepFrom)))
                type = c.head.type;
        }
        SqlPiece out = c.done();
        out.type = type;
        return out;
    }

    SqlPiece parseAdd()
    {
        if (m_s.moneyArithmetic)
            return m_s.textJoin ? moneyChain([this] { return parseMod(); }, {"+", "-", "&"})
                                : moneyChain([this] { return parseMod(); }, {"+", "-"});
        Chain c(parseMod());
        while (isOp("+") || isOp("-") || isOp("&")) {
            const QString op = next().text;
            if (op == u"&"_s) {
                // both sides as texts, numbers too: the dialect's conversion around each operand
                const QStringList wrap = aroundOf(&Dialect::toText);
                c.addWrapped(wrap.at(0), wrap.at(1), m_d.concatOperator(), parseMod());
            } else {
                c.add(u' ' + op + u' ', parseMod());
            }
        }
        return c.done();
    }

    // "a MOD b": the remainder of the exact operands on both databases, of the type of a step of the
    // two; the server takes no float, so a run's check of its figures takes it as floats are taken
    SqlPiece parseMod()
    {
        if (!m_s.wholeDivision)
            return parseMul();
        auto [first, firstWritten] = written([this] { return parseWholeDivision(); });
        if (!isWord("mod"))
            return first;
        numeric(first, firstWritten);
        SqlPiece::Type type = first.type;
        Chain c(std::move(first));
        while (isWord("mod")) {
            ++m_pos;
            const auto [r, rWritten] = written([this] { return parseWholeDivision(); });
            numeric(r, rWritten);
            SqlPiece left;
            left.type = type;
            type = typeOf(left, r);
            const bool guard = m_s.zeroDivisorIsZero && !nonZeroConstant(r);
            if (m_s.approximate) {
                SqlPiece step = filled(m_d.floatRemainder(QString(QChar(1)), QString(QChar(2))), {c.done(), r});
                c = Chain(guard ? zeroGuarded(step, r) : step);
            } else {
                c.step(aroundOf(&Dialect::remainder), r, guard);
            }
        }
        SqlPiece out = c.done();
        out.type = m_s.approximate ? SqlPiece::Untyped : type;
        return out;
    }

    // "a \ b": both rounded to whole numbers, then divided without a remainder, on both databases
    SqlPiece parseWholeDivision()
    {
        auto [first, firstWritten] = written([this] { return parseMul(); });
        if (!isOp("\\"))
            return first;
        numeric(first, firstWritten);
        const auto whole = [](const SqlPiece &p) { return wrapped(u"CAST(ROUND("_s, p, u",0) AS bigint)"_s); };
        Chain c(whole(first));
        while (isOp("\\")) {
            ++m_pos;
            const auto [r, rWritten] = written([this] { return parseMul(); });
            numeric(r, rWritten);
            if (m_s.zeroDivisorIsZero && !nonZeroConstant(r, true))
                c.divide(u" / "_s, whole(r));
            else
                c.add(u" / "_s, whole(r));
        }
        SqlPiece quotient = c.done();
        quotient.type = SqlPiece::Integer;
        return quotient;
    }

    SqlPiece parseMul()
    {
        if (m_s.moneyArithmetic)
            return moneyChain([this] { return parseUnary(); }, {"*", "/"});
        Chain c(parseUnary());
        while (isOp("*") || isOp("/")) {
            const QString op = next().text;
            const SqlPiece r = parseUnary();
            if (op == u"/"_s && m_s.zeroDivisorIsZero && !nonZeroConstant(r))
                c.divide(u" / "_s, r);
            else
                c.add(u' ' + op + u' ', r);
        }
        return c.done();
    }

    SqlPiece parseUnary()
    {
        if (isOp("-")) {
            ++m_pos;
            const Nest nest(this);
            const auto [p, pWritten] = written([this] { return parseUnary(); });
            numeric(p, pWritten);
            SqlPiece negative = wrapped(u"(-"_s, p, u")"_s);
            if (p.written)
                negative.written = SqlArithmetic::negated(*p.written);
            return negative;
        }
        return parsePrimary();
    }

    SqlPiece number(const Token &t)
    {
        static const QRegularExpression digits(u"^(\\d+(\\.\\d*)?|\\.\\d+)$"_s);
        if (!digits.match(t.text).hasMatch())
            fail(Error::BadNumber, t.text, t.pos, u"bad number '%1'"_s.arg(t.text));
        QString significant = t.text;
        significant.remove(u'.');
        while (significant.size() > 1 && significant.startsWith(u'0'))
            significant.remove(0, 1);
        if (!m_s.bindNumbers && significant.size() > 38)   // written past the server's decimal precision: refused there
            fail(Error::TooLarge, t.text, t.pos, u"'%1' has more than 38 digits"_s.arg(t.text));
        if (m_s.moneyLiterals && beyondMoney(t.text))
            fail(Error::TooLarge, t.text, t.pos, u"no money column holds %1"_s.arg(t.text));
        if (!m_s.bindNumbers) {   // digits and one point only; the server takes a whole number past int as a decimal
            bool whole = false;
            const bool small = !t.text.contains(u'.') && t.text.toLongLong(&whole) <= 2147483647 && whole;
            // a decimal here too, so that it divides with a fraction as the server's does
            const QString text = !small && !t.text.contains(u'.') && m_d.isSqlite() ? t.text + u".0"_s : t.text;
            SqlPiece p{text, {}, false, small ? SqlPiece::Integer : SqlPiece::Untyped};
            p.written = SqlArithmetic::written(t.text);
            return p;
        }
        bool ok = false;
        const qlonglong i = t.text.toLongLong(&ok);
        if (ok)
            return value(i);
        const double d = t.text.toDouble(&ok);
        if (!ok)
            fail(Error::BadNumber, t.text, t.pos, u"bad number '%1'"_s.arg(t.text));
        return value(d);
    }

    // whether the digits (a point allowed) exceed 922337203685477.5807 once rounded to 4 decimals
    static bool beyondMoney(const QString &number)
    {
        QString whole = number.section(u'.', 0, 0), fraction = number.section(u'.', 1);
        while (!whole.isEmpty() && whole.startsWith(u'0'))
            whole.remove(0, 1);
        const QString limitWhole = u"922337203685477"_s;
        if (whole.size() != limitWhole.size())
            return whole.size() > limitWhole.size();
        if (whole != limitWhole)
            return whole > limitWhole;
        // past .5807, or at .58075 and beyond, which round up
        const qsizetype n = std::max<qsizetype>(fraction.size(), 4);
        QString limitFraction = u"5807"_s;
        if (n > 4)
            limitFraction += u'4' + QString(n - 5, u'9');
        return fraction.leftJustified(n, u'0') > limitFraction;
    }

    QList<SqlPiece> arguments()
    {
        QList<SqlPiece> args;
        expectOp("(");
        if (isOp(")")) {
            ++m_pos;
            return args;
        }
        for (;;) {
            args << parseOr();
            if (isOp(",")) {
                ++m_pos;
                continue;
            }
            expectOp(")");
            return args;
        }
    }

    // The round of a number written in the formula, or of a step of such numbers, keeps its type on the
    // server: a decimal's digits, or int; a rounded value that needs more is refused there (error 8115),
    // so it is refused here, on both databases.
    void roundFits(const SqlPiece &x, qint64 places, int pos) const
    {
        if (!x.written || places < -40 || places > 40)
            return;
        if (SqlArithmetic::roundOverflows(*x.written, int(places)))
            fail(Error::TooLarge, x.written->value, pos,
                 u"round(%1, %2) needs more digits than %1 has"_s.arg(x.written->value).arg(places));
    }

    SqlPiece function(const Token &t)
    {
        const Nest nest(this);
        if (t.text == u"date"_s) {
            // date(y, m, d): three plain numbers, the day bound as its text
            expectOp("(");
            int parts[3] = {0, 0, 0};
            for (int k = 0; k < 3; ++k) {
                if (peek().kind != Token::Number)
                    fail(Error::Expected, u"date(year, month, day)"_s, peek().pos, u"date(year, month, day) expected"_s);
                parts[k] = next().text.toInt();
                if (k < 2)
                    expectOp(",");
            }
            expectOp(")");
            const QDate d(parts[0], parts[1], parts[2]);
            if (!d.isValid() || d.year() < 1753 || d.year() > 9999)   // the server's datetime holds 1753 to 9999
                fail(Error::BadDate, QString(), t.pos, u"invalid date"_s);
            return dateValue(d.toString(u"yyyy-MM-dd"_s));
        }
        const QList<SqlPiece> args = arguments();
        const QString key = t.text + u'/' + QString::number(args.size());
        if (!m_l.functions.contains(key))
            fail(Error::UnknownWord, t.text, t.pos, u"%1 does not take %2 arguments"_s.arg(t.text).arg(args.size()));
        if (t.text == u"isnull"_s && args.size() == 1)
            return predicate(wrapped(u"("_s, args.at(0), u" IS NULL)"_s));
        if (t.text == u"year"_s || t.text == u"month"_s || t.text == u"day"_s) {
            SqlPiece p = args.at(0);
            p.text = t.text == u"year"_s ? m_d.yearOf(p.text) : t.text == u"month"_s ? m_d.monthOf(p.text) : m_d.dayOf(p.text);
            p.type = SqlPiece::Integer;
            return p;
        }
        if (t.text == u"abs"_s || t.text == u"round"_s)
            for (const SqlPiece &a : args)
                numeric(a, writtenFrom(t.pos));
        if (t.text == u"abs"_s)
            return wrapped(u"ABS("_s, args.at(0), u")"_s);   // of the operand's type
        if (t.text == u"round"_s) {
            // of the operand's type: a whole number stays whole for the next step; places left of the
            // point (tens, hundreds) the embedded database is told to take as the server does
            const std::optional<qint64> places = constantWhole(args.at(1));
            if (places)
                roundFits(args.at(0), *places, t.pos);
            SqlPiece p;
            if (m_d.isSqlServer())
                p = wrapped(u"ROUND("_s, join(args.at(0), u","_s, args.at(1)), u")"_s);
            else if (places)
                p = filled(m_d.roundPlaces(QString(QChar(1)), int(std::clamp<qint64>(*places, -99, 99))), args);
            else
                p = filled(m_d.roundBy(QString(QChar(1)), QString(QChar(2))), args);
            p.type = args.at(0).type;
            if (p.type == SqlPiece::Integer)
                p.text = m_d.whole(p.text);
            return p;
        }
        // isnull(x, y): the type of the two as Case takes it
        QList<SqlPiece> results = args;
        const SqlPiece::Type type = resultType(results);
        return typed(wrapped(u"COALESCE("_s, join(results.at(0), u","_s, results.at(1)), u")"_s), type);
    }

    // a template holding character k + 1 where piece k goes (as often as it stands there)
    static SqlPiece filled(const QString &templ, const QList<SqlPiece> &pieces)
    {
        SqlPiece p;
        QList<bool> joined(pieces.size(), false);
        for (const QChar c : templ) {
            const int k = c.unicode() - 1;
            if (k < 0 || k >= pieces.size()) {
                p.text += c;
                continue;
            }
            const SqlPiece &x = pieces.at(k);
            p.text += x.text;
            p.params += x.params;
            p.rowDependent = p.rowDependent || x.rowDependent;
            if (!joined.at(k))
                orZero(p, x);
            joined[k] = true;
        }
        return p;
    }

    static SqlPiece typed(SqlPiece p, SqlPiece::Type type)
    {
        p.type = type;
        return p;
    }

    // The type the server gives the results of a Case or Coalesce: whole numbers stay whole, money
    // with whole numbers is money, texts are text (a Null takes any); a whole number among money is
    // made money here too, so the next step divides it as money.
    SqlPiece::Type resultType(QList<SqlPiece> &results) const
    {
        for (const SqlPiece &r : std::as_const(results))
            if (r.type == SqlPiece::DateTime) {
                const SqlPiece date = r;
                for (SqlPiece &other : results)
                    compareAsDate(other, date);
                break;
            }
        bool integer = false, money = false, text = false, date = false, other = false;
        const SqlPiece *written = nullptr;   // a text or a date-time among them
        for (const SqlPiece &r : std::as_const(results)) {
            if (r.text == u"NULL"_s && r.params.isEmpty())
                continue;
            integer = integer || r.type == SqlPiece::Integer;
            money = money || r.type == SqlPiece::Money;
            text = text || r.type == SqlPiece::Text;
            date = date || r.type == SqlPiece::DateTime;
            other = other || r.type == SqlPiece::Untyped;
            if (r.type == SqlPiece::Text || r.type == SqlPiece::DateTime)
                written = &r;
            if (r.type == SqlPiece::DateTime)
                wholeSeconds(r);
        }
        if (written && (integer || money || other))
            numeric(*written, shownValue(*written));
        if (date && !integer && !money && !text && !other)
            return SqlPiece::DateTime;
        if (other || date || (text && (integer || money)))
            return SqlPiece::Untyped;
        if (text)
            return SqlPiece::Text;
        if (money)
            for (SqlPiece &r : results)
                if (r.type == SqlPiece::Integer)
                    r.text = m_d.asMoney(r.text);
        return money ? SqlPiece::Money : integer ? SqlPiece::Integer : SqlPiece::Untyped;
    }

    // the words a bare name cannot be
    static const QStringList &keywords()
    {
        static const QStringList words{u"and"_s, u"or"_s, u"not"_s, u"case"_s, u"when"_s, u"then"_s, u"else"_s,
                                       u"end"_s, u"is"_s, u"null"_s, u"in"_s, u"between"_s, u"like"_s, u"mod"_s};
        return words;
    }

    bool takesFunction(const QString &name) const
    {
        for (const QString &f : m_l.functions)
            if (f.section(u'/', 0, 0) == name)
                return true;
        return false;
    }

    SqlPiece caseWhen()
    {
        const Nest nest(this);
        // the words and pieces in order; the results (Then, Else) typed together once all are read
        QList<std::pair<QString, SqlPiece>> parts;
        QList<qsizetype> resultAt;
        const bool simple = m_s.sqlPredicates && !isWord("when");
        if (simple)
            parts.append({u" "_s, parseAdd()});   // Case x When v Then ..
        if (!isWord("when"))
            fail(Error::Expected, u"When"_s, peek().pos, u"'when' expected"_s);
        while (isWord("when")) {
            ++m_pos;
            parts.append({u" WHEN "_s, parseOr()});
            if (simple)
                compared(parts.last().second, parts.first().second);
            expectWord("then");
            resultAt << parts.size();
            parts.append({u" THEN "_s, parseOr()});
        }
        if (isWord("else")) {
            ++m_pos;
            resultAt << parts.size();
            parts.append({u" ELSE "_s, parseOr()});
        }
        expectWord("end");
        QList<SqlPiece> results;
        for (const qsizetype at : std::as_const(resultAt))
            results << parts.at(at).second;
        const SqlPiece::Type type = resultType(results);
        for (qsizetype k = 0; k < resultAt.size(); ++k)
            parts[resultAt.at(k)].second = results.at(k);
        SqlPiece p{u"(CASE"_s, {}, false};
        SqlPiece flags{u"(CASE"_s, {}, false};   // 1 where the result taken met a zero divisor
        bool resultsDivide = false;
        for (qsizetype k = 0; k < parts.size(); ++k) {
            const auto &[word, x] = parts.at(k);
            SqlPiece bare = x;
            bare.zeroDivisor.clear();
            bare.zeroParams.clear();
            p = join(p, word, bare);
            if (!resultAt.contains(k)) {
                orZero(p, x);
                flags = join(flags, word, bare);
                continue;
            }
            resultsDivide = resultsDivide || !x.zeroDivisor.isEmpty();
            flags = join(flags, word,
                         x.zeroDivisor.isEmpty() ? SqlPiece{u"0"_s, {}, false}
                                                 : SqlPiece{u"CASE WHEN "_s + x.zeroDivisor + u" THEN 1 ELSE 0 END"_s, x.zeroParams, true});
        }
        p.text += u" END)"_s;
        if (resultsDivide) {
            flags.text += (parts.last().first == u" ELSE "_s ? u" END)=1)"_s : u" ELSE 0 END)=1)"_s);
            flags.text.prepend(u'(');
            orZero(p, SqlPiece{QString(), {}, false, SqlPiece::Untyped, flags.text, flags.params});
        }
        p.type = type;
        return p;
    }

    SqlPiece parsePrimary()
    {
        const Token t = next();
        switch (t.kind) {
        case Token::Field:
            return m_l.field(t.text, t.extra);
        case Token::ExprField:
            return m_l.expressionField(t.text);
        case Token::FormulaRef:
            return m_l.formula(t.text);
        case Token::Name:
            return m_l.name(t.text);
        case Token::String:
            return literal(t.text);
        case Token::Number:
            return number(t);
        case Token::Word:
            if (m_s.matching && t.text == u"true"_s)
                return value(1);
            if (m_s.matching && t.text == u"false"_s)
                return value(0);
            if (m_s.caseWhen && t.text == u"case"_s)
                return caseWhen();
            if (m_s.sqlPredicates && t.text == u"null"_s)
                return {u"NULL"_s, {}, false};
            if (takesFunction(t.text) && isOp("("))
                return function(t);
            if (m_s.bareNames && !isOp("(") && !keywords().contains(t.text))
                return m_l.name(m_src.mid(t.pos, t.length));
            fail(Error::UnknownWord, m_src.mid(t.pos, t.length), t.pos, u"unknown word '%1'"_s.arg(t.text));
        case Token::Op:
            if (t.text == u"("_s) {
                const Nest nest(this);
                SqlPiece p = parseOr();
                expectOp(")");
                return p;
            }
            unexpected(t);
        case Token::End:
            break;
        }
        unexpected(t);
    }

    QString m_src;
    const Dialect &m_d;
    const Language &m_l;
    const Syntax &m_s;
    QList<Token> m_tokens;
    int m_pos = 0;
    int m_depth = 0;
};

} // namespace

SqlPiece compile(const QString &text, const Dialect &dialect, const Language &language)
{
    SqlPiece p = Parser(text, dialect, language).parse();
    if (language.syntax.numbersOnly && (p.type == SqlPiece::Text || p.type == SqlPiece::DateTime))
        throw Error(Error::TextOperand, text.trimmed(), 0, u"'%1' is no number"_s.arg(text.trimmed()));
    return p;
}

}
