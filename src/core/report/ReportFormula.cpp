#include "core/report/ReportFormula.h"

#include "core/data/Dialect.h"

#include <QDate>
#include <QDateTime>

using namespace Qt::StringLiterals;

namespace {

// a formula longer than this, or nested deeper, is refused before it can exhaust time or stack
constexpr int MaxFormulaLength = 65536;
constexpr int MaxDepth = 100;

struct Token {
    enum Kind { End, Field, ExprField, FormulaRef, String, Number, Word, Op } kind = End;
    QString text;    // field "Table.Field", names, literal text, word in lower case, operator
    QString extra;   // field name of a Field token
    int pos = 0;
};

class Parser {
public:
    Parser(const QString &src, const Dialect &d, const FormulaCompiler::Resolver &r) : m_src(src), m_d(d), m_r(r) {}

    SqlPiece parse()
    {
        if (m_src.size() > MaxFormulaLength)
            throw ReportError(u"Formula error: the formula has %1 characters, at most %2 are allowed"_s
                                  .arg(m_src.size())
                                  .arg(MaxFormulaLength));
        tokenize();
        SqlPiece p = parseOr();
        if (peek().kind != Token::End)
            fail(u"unexpected '%1'"_s.arg(peek().text));
        return p;
    }

private:
    [[noreturn]] void fail(const QString &why) const
    {
        const QString shown = m_src.size() > 200 ? m_src.left(200) + u"..."_s : m_src;
        throw ReportError(u"Formula error: %1 in: %2"_s.arg(why, shown));
    }

    // one level of nesting (brackets, not, isnull, unary minus) while it lives
    class Nest {
    public:
        explicit Nest(Parser *p) : m_p(p)
        {
            if (++m_p->m_depth > MaxDepth)
                m_p->fail(u"nested more than %1 levels deep"_s.arg(MaxDepth));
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
        void add(const QString &op, const SqlPiece &r) { addWrapped(QString(), QString(), op, r); }
        // "(pre a post op pre b post)": both operands wrapped, as a conversion to text wraps them
        void addWrapped(const QString &pre, const QString &post, const QString &op, const SqlPiece &r)
        {
            fronts << u'(' + pre;
            rest += post;
            rest += op;
            rest += pre;
            rest += r.text;
            rest += post;
            rest += u')';
            head.params += r.params;
            head.rowDependent = head.rowDependent || r.rowDependent;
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
            if (c == u'{') {
                const int close = int(m_src.indexOf(u'}', i));
                if (close < 0)
                    fail(u"missing '}'"_s);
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
                        fail(u"field {%1} names no table"_s.arg(inner));
                    t.kind = Token::Field;
                    t.text = inner.left(dot).trimmed();
                    t.extra = inner.mid(dot + 1).trimmed();
                }
                i = close + 1;
            } else if (c == u'\'' || c == u'"') {
                t.kind = Token::String;
                int j = i + 1;
                for (;;) {
                    if (j >= n)
                        fail(u"unterminated text"_s);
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
            } else if (c.isDigit() || (c == u'.' && i + 1 < n && m_src.at(i + 1).isDigit())) {
                int j = i;
                while (j < n && (m_src.at(j).isDigit() || m_src.at(j) == u'.'))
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
                t.kind = Token::Op;
                if (two.contains(pair)) {
                    t.text = pair;
                    i += 2;
                } else if (u"=<>+-*/&(),[]"_s.contains(c)) {
                    t.text = c;
                    ++i;
                } else {
                    fail(u"unexpected '%1'"_s.arg(c));
                }
            }
            m_tokens.append(t);
        }
        m_tokens.append(Token());
    }

    const Token &peek() const { return m_tokens.at(m_pos); }
    Token next() { return m_tokens.at(m_pos++); }
    bool isWord(const char *w) const { return peek().kind == Token::Word && peek().text == QLatin1String(w); }
    bool isOp(const char *o) const { return peek().kind == Token::Op && peek().text == QLatin1String(o); }
    void expectOp(const char *o)
    {
        if (!isOp(o))
            fail(u"'%1' expected"_s.arg(QLatin1String(o)));
        ++m_pos;
    }

    static SqlPiece join(const SqlPiece &a, const QString &op, const SqlPiece &b)
    {
        return {a.text + op + b.text, a.params + b.params, a.rowDependent || b.rowDependent};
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
        return p;
    }
    static SqlPiece value(const QVariant &v) { return {u"?"_s, {v}, false}; }

    SqlPiece parseOr()
    {
        Chain c(parseAnd());
        while (isWord("or")) {
            ++m_pos;
            c.add(u" OR "_s, parseAnd());
        }
        return c.done();
    }

    SqlPiece parseAnd()
    {
        Chain c(parseNot());
        while (isWord("and")) {
            ++m_pos;
            c.add(u" AND "_s, parseNot());
        }
        return c.done();
    }

    SqlPiece parseNot()
    {
        if (isWord("not")) {
            ++m_pos;
            const Nest nest(this);
            return wrapped(u"(NOT "_s, parseNot(), u")"_s);
        }
        return parseCompare();
    }

    SqlPiece parseCompare()
    {
        SqlPiece left = parseAdd();
        static const QStringList ops = {u"="_s, u"<>"_s, u"<"_s,
                                        u">"_s, u"<="_s, u">="_s};
        if (peek().kind == Token::Op && ops.contains(peek().text)) {
            const QString op = next().text;
            return op2(left, u' ' + op + u' ', parseAdd());
        }
        if (isWord("like")) {
            ++m_pos;
            if (peek().kind != Token::String)
                fail(u"a pattern text expected after like"_s);
            QString pat = next().text;
            pat.replace(u'*', u'%').replace(u'?', u'_');
            return op2(left, u" LIKE "_s, value(pat));
        }
        if (isWord("startswith")) {
            ++m_pos;
            if (peek().kind != Token::String)
                fail(u"a text expected after startswith"_s);
            return op2(left, u" LIKE "_s, value(next().text + u'%'));
        }
        if (isWord("in")) {
            ++m_pos;
            if (isOp("[")) {
                ++m_pos;
                SqlPiece list;
                for (;;) {
                    const SqlPiece item = parseAdd();
                    if (!list.text.isEmpty())
                        list.text += u',';
                    list.text += item.text;
                    list.params += item.params;
                    list.rowDependent = list.rowDependent || item.rowDependent;
                    if (isOp(",")) {
                        ++m_pos;
                        continue;
                    }
                    expectOp("]");
                    break;
                }
                return wrapped(u"("_s, join(left, u" IN ("_s, list), u"))"_s);
            }
            const SqlPiece from = parseAdd();
            if (!isWord("to"))
                fail(u"'to' expected"_s);
            ++m_pos;
            const SqlPiece to = parseAdd();
            return op2(join(join(left, u" >= "_s, from), u" AND "_s, left),
                       u" <= "_s, to);
        }
        return left;
    }

    SqlPiece parseAdd()
    {
        // "&" joins both sides as texts, numbers too: the dialect's conversion around each operand
        const QString joinOp = m_d.concatOperator();
        const QString marker(QChar(1));
        const QStringList wrap = m_d.toText(marker).split(marker);
        Chain c(parseMul());
        while (isOp("+") || isOp("-") || isOp("&")) {
            const QString op = next().text;
            if (op == u"&"_s)
                c.addWrapped(wrap.value(0), wrap.value(1), joinOp, parseMul());
            else
                c.add(u' ' + op + u' ', parseMul());
        }
        return c.done();
    }

    SqlPiece parseMul()
    {
        Chain c(parseUnary());
        while (isOp("*") || isOp("/")) {
            const QString op = next().text;
            c.add(u' ' + op + u' ', parseUnary());
        }
        return c.done();
    }

    SqlPiece parseUnary()
    {
        if (isOp("-")) {
            ++m_pos;
            const Nest nest(this);
            return wrapped(u"(-"_s, parseUnary(), u")"_s);
        }
        return parsePrimary();
    }

    SqlPiece parsePrimary()
    {
        const Token t = next();
        switch (t.kind) {
        case Token::Field:
            return m_r.field(t.text, t.extra);
        case Token::ExprField:
            return m_r.expressionField(t.text);
        case Token::FormulaRef:
            return m_r.formula(t.text);
        case Token::String:
            return value(t.text);
        case Token::Number: {
            bool ok = false;
            const qlonglong i = t.text.toLongLong(&ok);
            if (ok)
                return value(i);
            const double d = t.text.toDouble(&ok);
            if (!ok)
                fail(u"bad number '%1'"_s.arg(t.text));
            return value(d);
        }
        case Token::Word:
            if (t.text == u"true"_s)
                return value(1);
            if (t.text == u"false"_s)
                return value(0);
            if (t.text == u"isnull"_s) {
                const Nest nest(this);
                expectOp("(");
                const SqlPiece p = parseOr();
                expectOp(")");
                return wrapped(u"("_s, p, u" IS NULL)"_s);
            }
            if (t.text == u"date"_s) {
                expectOp("(");
                int parts[3] = {0, 0, 0};
                for (int k = 0; k < 3; ++k) {
                    if (peek().kind != Token::Number)
                        fail(u"date(year, month, day) expected"_s);
                    parts[k] = next().text.toInt();
                    if (k < 2)
                        expectOp(",");
                }
                expectOp(")");
                const QDate d(parts[0], parts[1], parts[2]);
                if (!d.isValid())
                    fail(u"invalid date"_s);
                return value(d.toString(u"yyyy-MM-dd"_s));
            }
            fail(u"unknown word '%1'"_s.arg(t.text));
        case Token::Op:
            if (t.text == u"("_s) {
                const Nest nest(this);
                SqlPiece p = parseOr();
                expectOp(")");
                return p;
            }
            fail(u"unexpected '%1'"_s.arg(t.text));
        case Token::End:
            break;
        }
        fail(u"unexpected end"_s);
    }

    QString m_src;
    const Dialect &m_d;
    const FormulaCompiler::Resolver &m_r;
    QList<Token> m_tokens;
    int m_pos = 0;
    int m_depth = 0;
};

} // namespace

SqlPiece FormulaCompiler::compile(const QString &formula) const
{
    return Parser(formula, m_dialect, m_res).parse();
}

namespace {
// a number without exponent or trailing zeros
QString inlinedNumber(double v)
{
    QString s = QString::number(v, 'f', 10);
    if (s.contains(u'.')) {
        while (s.endsWith(u'0'))
            s.chop(1);
        if (s.endsWith(u'.'))
            s.chop(1);
    }
    return s == u"-0"_s ? u"0"_s : s;
}
}

QString inlined(const SqlPiece &piece)
{
    QString out;
    int value = 0;
    for (QChar c : piece.text) {
        if (c != u'?' || value >= piece.params.size()) {
            out += c;
            continue;
        }
        const QVariant &v = piece.params.at(value++);
        const int type = v.typeId();
        if (type == QMetaType::QDateTime)
            out += u'\'' + v.toDateTime().toString(u"yyyy-MM-dd hh:mm:ss"_s) + u'\'';
        else if (type == QMetaType::QDate)
            out += u'\'' + v.toDate().toString(u"yyyy-MM-dd"_s) + u'\'';
        else if (type == QMetaType::QString)
            out += u'\'' + QString(v.toString()).replace(u'\'', u"''"_s) + u'\'';
        else
            out += inlinedNumber(v.toDouble());
    }
    return out;
}

QString PresetFormula(const SqlPiece &preset, const QString &table, const QString &timeField)
{
    QString f = inlined(preset);
    f.replace(table + u'.' + timeField, u"{%Sdate}"_s, Qt::CaseSensitive);
    for (const QString &field : {u"PriceID"_s, u"WorkSele"_s, u"EmpCode"_s})
        f.replace(table + u'.' + field, u'{' + table + u'.' + field + u'}', Qt::CaseSensitive);
    return f;
}
