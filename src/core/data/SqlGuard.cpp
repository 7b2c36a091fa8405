#include "core/data/SqlGuard.h"
#include "core/data/NumberRule.h"

#include "core/data/BaseSchema.h"
#include "core/data/DbError.h"
#include "core/data/Dialect.h"
#include "core/data/MoneyRange.h"
#include "core/data/TextUtil.h"
#include "core/data/ValueCompare.h"

#include <QCoreApplication>
#include <QDataStream>
#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QMutex>
#include <QRegularExpression>
#include <QSet>
#include <atomic>

using namespace Qt::StringLiterals;

namespace SqlGuard {

namespace {

// the statement with the insides of its string literals and comments blanked, same length
QString masked(const QString &sql)
{
    QString out = sql;
    qsizetype i = 0;
    const qsizetype n = sql.size();
    while (i < n) {
        const QChar c = sql.at(i);
        if (c == u'\'') {
            ++i;
            while (i < n) {
                if (sql.at(i) == u'\'') {
                    if (i + 1 < n && sql.at(i + 1) == u'\'') {
                        out[i] = u' ';
                        out[i + 1] = u' ';
                        i += 2;
                        continue;
                    }
                    break;
                }
                out[i++] = u' ';
            }
            ++i;
        } else if (c == u'-' && i + 1 < n && sql.at(i + 1) == u'-') {
            while (i < n && sql.at(i) != u'\n')
                out[i++] = u' ';
        } else if (c == u'/' && i + 1 < n && sql.at(i + 1) == u'*') {
            const qsizetype e = sql.indexOf(u"*/"_s, i + 2);
            const qsizetype end = e < 0 ? n : e + 2;
            while (i < end)
                out[i++] = u' ';
        } else {
            ++i;
        }
    }
    return out;
}

// the embedded dialect's own pieces blanked out of the statement
QString withoutDialectPieces(const QString &sql)
{
    static thread_local QStringList pieces;
    static thread_local qsizetype known = -1;
    QString out = sql;
    const QStringList now = Dialect::notedPieces();
    if (now.size() != known) {
        pieces = now;
        known = now.size();
    }
    for (const QString &p : std::as_const(pieces)) {
        qsizetype at = 0;
        while ((at = out.indexOf(p, at)) >= 0) {
            out.replace(at, p.size(), QString(p.size(), u' '));
            at += p.size();
        }
    }
    return out;
}

struct Rule {
    QRegularExpression re;
    const char *what;
};

const QList<Rule> &rules()
{
    static const QList<Rule> r = [] {
        const auto ci = QRegularExpression::CaseInsensitiveOption;
        auto rule = [&](const char *re, const char *what) { return Rule{QRegularExpression(QLatin1String(re), ci), what}; };
        return QList<Rule>{
            rule("\\|\\|", "|| concatenation (Dialect::concat)"),
            rule("\\b(substr|strftime|ifnull|julianday|date|datetime|time|instr|printf|group_concat|total|typeof|"
                 "last_insert_rowid|changes|iif|length|trim|unicode|hex|randomblob|zeroblob|glob)\\s*\\(",
                 "a SQLite-only function"),
            rule("\\blimit\\s+\\d", "LIMIT (Dialect::topPrefix / limitSuffix)"),
            rule("\\b(glob|regexp|pragma|autoincrement|rowid|savepoint|vacuum|attach|returning)\\b", "SQLite-only syntax"),
            rule("\\bsqlite_\\w+", "the SQLite catalogue"),
            rule("\\binsert\\s+or\\b|\\breplace\\s+into\\b|\\bon\\s+conflict\\b", "SQLite-only insert"),
            rule("\\bcollate\\s+(nocase|binary|rtrim|cnci)\\b", "a SQLite collation (Dialect::collated)"),
            rule("[=<>]\\s*(true|false)\\b", "a boolean literal"),
            rule("\\bcoalesce\\s*\\([^()]*,\\s*''\\s*\\)", "a blank text without the collation (Dialect::blank)"),
        };
    }();
    return r;
}

bool isKeyword(const QString &w)
{
    static const QSet<QString> k{
        u"where"_s, u"set"_s, u"inner"_s, u"left"_s,
        u"right"_s, u"join"_s, u"on"_s, u"order"_s,
        u"group"_s, u"values"_s, u"select"_s, u"with"_s,
        u"union"_s, u"having"_s, u"full"_s, u"cross"_s,
        u"outer"_s, u"default"_s, u"output"_s, u"as"_s,
    };
    return k.contains(w);
}

const BaseSchema::Column *columnOf(const QString &table, const QString &column)
{
    const BaseSchema::Table *t = BaseSchema::find(table);
    if (!t)
        return nullptr;
    for (const BaseSchema::Column &c : t->columns)
        if (c.name.compare(column, Qt::CaseInsensitive) == 0)
            return &c;
    return nullptr;
}

// the identifier that ends just before `end` ("a.Col", "[Col]", "Col"), and where it starts
QString identifierBefore(const QString &s, qsizetype end, qsizetype *start)
{
    qsizetype i = end;
    while (i > 0 && s.at(i - 1).isSpace())
        --i;
    const qsizetype e = i;
    while (i > 0 && (s.at(i - 1).isLetterOrNumber() || s.at(i - 1) == u'_' || s.at(i - 1) == u'.'
                     || s.at(i - 1) == u'[' || s.at(i - 1) == u']'))
        --i;
    if (start)
        *start = i;
    return s.mid(i, e - i).remove(u'[').remove(u']');
}

bool isWordChar(QChar c)
{
    return c.isLetterOrNumber() || c == u'_';
}

// whether the word stands at i, not as part of a longer one
bool wordAt(const QString &s, qsizetype i, QLatin1StringView word)
{
    if (i < 0 || (i > 0 && isWordChar(s.at(i - 1))) || !QStringView(s).mid(i).startsWith(word))
        return false;
    const qsizetype e = i + word.size();
    return e >= s.size() || !isWordChar(s.at(e));
}

qsizetype skipSpaces(const QString &s, qsizetype i)
{
    while (i < s.size() && s.at(i).isSpace())
        ++i;
    return i;
}

// the bracket that closes the one opening at `open`; -1 when none
qsizetype closingBracket(const QString &s, qsizetype open)
{
    int depth = 0;
    for (qsizetype i = open; i < s.size(); ++i) {
        if (s.at(i) == u'(')
            ++depth;
        else if (s.at(i) == u')' && --depth == 0)
            return i;
    }
    return -1;
}

// the first of the words at or after `from` outside brackets, or the bracket that closes the level
// `from` stands in; `end` when neither comes first
qsizetype levelWord(const QString &s, qsizetype from, qsizetype end, std::initializer_list<QLatin1StringView> words)
{
    int depth = 0;
    for (qsizetype i = from; i < end; ++i) {
        const QChar c = s.at(i);
        if (c == u'(') {
            ++depth;
        } else if (c == u')') {
            if (depth-- == 0)
                return i;
        } else if (depth == 0) {
            for (const QLatin1StringView w : words)
                if (wordAt(s, i, w))
                    return i;
        }
    }
    return end;
}

struct Span {
    qsizetype start = 0, end = 0;
};

// The items of the select list that starts at `at` (its word SELECT), one list for it and one for each
// select joined to it by UNION [ALL], before `end`.
QList<QList<Span>> selectLists(const QString &s, qsizetype at, qsizetype end)
{
    QList<QList<Span>> lists;
    while (at < end && wordAt(s, at, "select"_L1)) {
        qsizetype i = skipSpaces(s, at + 6);
        for (bool more = true; more;) {
            more = false;
            for (const QLatin1StringView w : {"distinct"_L1, "all"_L1})
                if (wordAt(s, i, w)) {
                    i = skipSpaces(s, i + w.size());
                    more = true;
                }
            if (wordAt(s, i, "top"_L1)) {
                i = skipSpaces(s, i + 3);
                while (i < end && (s.at(i).isDigit() || s.at(i) == u'(' || s.at(i) == u')'))
                    ++i;
                i = skipSpaces(s, i);
                more = true;
            }
        }
        const qsizetype listEnd = levelWord(s, i, end, {"from"_L1, "where"_L1, "group"_L1, "order"_L1, "union"_L1});
        QList<Span> items;
        int depth = 0;
        qsizetype itemStart = i;
        for (qsizetype k = i; k < listEnd; ++k) {
            if (s.at(k) == u'(')
                ++depth;
            else if (s.at(k) == u')')
                --depth;
            else if (depth == 0 && s.at(k) == u',') {
                items << Span{itemStart, k};
                itemStart = k + 1;
            }
        }
        items << Span{itemStart, listEnd};
        lists << items;
        const qsizetype u = levelWord(s, listEnd, end, {"union"_L1});
        if (u >= end || s.at(u) == u')')
            break;
        at = skipSpaces(s, u + 5);
        if (wordAt(s, at, "all"_L1))
            at = skipSpaces(s, at + 3);
    }
    return lists;
}

// the placeholder an item consists of ("?", "? As D"); -1 for any other item
qsizetype placeholderItem(const QString &s, const Span &item)
{
    static const QRegularExpression alone(u"^\\s*\\?(\\s+(as\\s+)?\\w+)?\\s*$"_s);
    if (!alone.match(QStringView(s).mid(item.start, item.end - item.start)).hasMatch())
        return -1;
    return s.indexOf(u'?', item.start);
}

// whether the operand that ends before `end` answers text: a function that makes text (the first
// characters of a date, a conversion to a character type) or an expression given a collation
bool textOperandBefore(const QString &s, qsizetype end)
{
    qsizetype i = end;
    while (i > 0 && s.at(i - 1).isSpace())
        --i;
    if (i > 0 && s.at(i - 1) == u')') {
        int depth = 0;
        qsizetype open = i - 1;
        for (; open >= 0; --open) {
            if (s.at(open) == u')')
                ++depth;
            else if (s.at(open) == u'(' && --depth == 0)
                break;
        }
        if (open < 0)
            return false;
        const QString fn = identifierBefore(s, open, nullptr);
        const QStringView args = QStringView(s).mid(open + 1, i - 2 - open);
        static const QSet<QString> textFunctions{u"substr"_s, u"substring"_s, u"left"_s,  u"right"_s,
                                                 u"ltrim"_s,  u"rtrim"_s,     u"trim"_s,  u"upper"_s,
                                                 u"lower"_s,  u"replace"_s,   u"date"_s,  u"strftime"_s};
        static const QRegularExpression toChars(u"^\\s*n?(var)?char\\b"_s);
        static const QRegularExpression asChars(u"\\bas\\s+(n?(var)?char|text)\\s*(\\(\\s*\\d+\\s*\\))?\\s*$"_s);
        if (fn == u"convert"_s)
            return toChars.match(args).hasMatch();
        if (fn == u"cast"_s)
            return asChars.match(args).hasMatch();
        return textFunctions.contains(fn);
    }
    qsizetype start = 0;
    identifierBefore(s, i, &start);
    return start < i && identifierBefore(s, start, nullptr) == u"collate"_s;
}

// Parameters written into a column by their place: INSERT INTO T (cols) VALUES (…), (…), …, or
// INSERT INTO T (cols) SELECT … [UNION ALL SELECT …], whose select may read a named query
// WITH q(cols) AS (SELECT …) placed before the insert.
void readInsert(const QString &lower, QHash<qsizetype, Param> &known)
{
    static const QRegularExpression with(u"^\\s*with\\s+(\\w+)\\s*\\(([^)]*)\\)\\s*as\\s*\\("_s);
    static const QRegularExpression insert(u"\\s*insert\\s+into\\s+(?:dbo\\.)?\\[?(\\w+)\\]?\\s*\\(([^)]*)\\)\\s*"_s);
    const auto w = with.match(lower);
    qsizetype bodyOpen = -1, bodyClose = -1;
    if (w.hasMatch()) {
        bodyOpen = w.capturedEnd() - 1;
        bodyClose = closingBracket(lower, bodyOpen);
        if (bodyClose < 0)
            return;
    }
    const auto ins = insert.match(lower, bodyClose + 1, QRegularExpression::NormalMatch,
                                  QRegularExpression::AnchorAtOffsetMatchOption);
    if (!ins.hasMatch())
        return;
    const BaseSchema::Table *into = BaseSchema::find(ins.captured(1));
    QStringList cols = ins.captured(2).split(u',');
    for (QString &c : cols)
        c = c.trimmed().remove(u'[').remove(u']');
    auto tie = [&](qsizetype q, qsizetype item) {
        if (q < 0)
            return;
        Param p;
        p.assigned = true;
        if (into && item < cols.size() && (p.column = columnOf(into->name, cols.at(item))))
            p.table = into->name;
        known.insert(q, p);
    };
    qsizetype i = ins.capturedEnd();
    if (wordAt(lower, i, "values"_L1)) {
        // each row's items by their place in the row
        for (i = skipSpaces(lower, i + 6); i < lower.size() && lower.at(i) == u'(';) {
            const qsizetype close = closingBracket(lower, i);
            if (close < 0)
                return;
            int depth = 0, item = 0;
            qsizetype itemStart = i + 1;
            for (qsizetype k = i + 1; k <= close; ++k) {
                const QChar c = lower.at(k);
                if (k < close && c == u'(') {
                    ++depth;
                } else if (k < close && c == u')') {
                    --depth;
                } else if (k == close || (depth == 0 && c == u',')) {
                    tie(placeholderItem(lower, {itemStart, k}), item++);
                    itemStart = k + 1;
                }
            }
            i = skipSpaces(lower, close + 1);
            if (i >= lower.size() || lower.at(i) != u',')
                break;
            i = skipSpaces(lower, i + 1);
        }
        return;
    }
    const QList<QList<Span>> outer = selectLists(lower, i, lower.size());
    for (const QList<Span> &list : outer)
        for (qsizetype k = 0; k < list.size(); ++k)
            tie(placeholderItem(lower, list.at(k)), k);
    if (bodyOpen < 0 || outer.isEmpty())
        return;
    // the named query's column k goes into the column whose item of the insert's select reads it
    const QString name = QRegularExpression::escape(w.captured(1));
    const QStringList named = w.captured(2).split(u',');
    QList<qsizetype> target;
    for (const QString &n : named) {
        const QString column = n.trimmed();
        const QRegularExpression read(u"(?<![\\w.])%1\\.%2(?!\\w)"_s.arg(name, QRegularExpression::escape(column)));
        qsizetype found = -1;
        const QList<Span> &items = outer.first();
        for (qsizetype x = 0; x < items.size() && found < 0; ++x) {
            const QStringView item = QStringView(lower).mid(items.at(x).start, items.at(x).end - items.at(x).start);
            if (item.trimmed() == column || read.match(item).hasMatch())
                found = x;
        }
        target << found;
    }
    for (const QList<Span> &list : selectLists(lower, skipSpaces(lower, bodyOpen + 1), bodyClose))
        for (qsizetype k = 0; k < list.size() && k < target.size(); ++k)
            if (target.at(k) >= 0)
                tie(placeholderItem(lower, list.at(k)), target.at(k));
}

bool isTextColumn(const BaseSchema::Column *c)
{
    return c && !isNumberType(c->type) && !isDateTimeType(c->type) && c->type != u"image"_s;
}

Shape analyse(const QString &sql)
{
    Shape sh;
    const QString m = masked(sql);
    const QString lower = m.toLower();

    // SQLite-only text outside the embedded dialect's own pieces
    const QString own = masked(withoutDialectPieces(sql));
    for (const Rule &r : rules()) {
        const auto hit = r.re.match(own);
        if (hit.hasMatch())
            sh.findings << u"%1: \"%2\""_s.arg(QLatin1String(r.what), hit.captured(0).trimmed());
    }

    // tables and their aliases
    QHash<QString, QString> alias;   // lower-case alias or name -> table
    QStringList tables;
    static const QRegularExpression from(u"\\b(?:from|join|update|into)\\s+(?:dbo\\.)?\\[?(\\w+)\\]?"
                                                        "(?:\\s+(?:as\\s+)?(\\w+))?"_s);
    for (auto it = from.globalMatch(lower); it.hasNext();) {
        const auto mt = it.next();
        const BaseSchema::Table *found = BaseSchema::find(mt.captured(1));
        if (!found)
            continue;
        const QString t = found->name;
        tables << t;
        alias.insert(t.toLower(), t);
        const QString a = mt.captured(2);
        if (!a.isEmpty() && !isKeyword(a))
            alias.insert(a, t);
    }
    auto resolve = [&](const QString &ident, Param &p) {
        const qsizetype dot = ident.lastIndexOf(u'.');
        const QString col = ident.mid(dot + 1);
        if (col.isEmpty())
            return;
        if (dot >= 0) {
            const QString t = alias.value(ident.left(dot).section(u'.', -1).toLower());
            if (!t.isEmpty() && (p.column = columnOf(t, col)))
                p.table = t;
            return;
        }
        for (const QString &t : std::as_const(tables))
            if ((p.column = columnOf(t, col))) {
                p.table = t;
                return;
            }
    };
    // a parameter compared with the operand that ends before `end`
    auto compare = [&](Param &p, qsizetype end) {
        resolve(identifierBefore(m, end, nullptr), p);
        p.compared = true;
        p.textOperand = isTextColumn(p.column) || textOperandBefore(lower, end);
    };

    QHash<qsizetype, Param> known;   // position of '?' -> its column
    readInsert(lower, known);
    const bool isUpdate = lower.trimmed().startsWith(u"update"_s);
    const qsizetype where = lower.indexOf(u" where "_s);
    static const QRegularExpression op(u"(<>|!=|<=|>=|=|<|>|\\blike)\\s*$"_s);
    static const QRegularExpression between(u"\\bbetween\\s*(\\?\\s*and\\s*)?$"_s);
    for (qsizetype q = lower.indexOf(u'?'); q >= 0; q = lower.indexOf(u'?', q + 1)) {
        if (known.contains(q)) {
            sh.params << known.value(q);
            continue;
        }
        Param p;
        const QString before = lower.left(q);
        const QString near = before.right(40);
        const auto o = op.match(near);
        const auto b = between.match(near);
        static const QRegularExpression castOp(u"(<>|!=|<=|>=|=|<|>)\\s*cast\\s*\\(\\s*$"_s);
        if (const auto c = castOp.match(near); c.hasMatch()) {
            // "col=CAST(? AS datetime)": compared with the column, as the column's type
            compare(p, q - (near.size() - c.capturedStart()));
        } else if (o.hasMatch()) {
            const qsizetype opStart = q - (near.size() - o.capturedStart());
            // "SET col=?" or ", col=?" of an UPDATE sets the column; any other "=" compares
            qsizetype identStart = 0;
            const QString ident = identifierBefore(m, opStart, &identStart);
            qsizetype h = identStart;
            while (h > 0 && lower.at(h - 1).isSpace())
                --h;
            const bool setItem = (h > 0 && lower.at(h - 1) == u',') || wordAt(lower, h - 3, "set"_L1);
            p.assigned = isUpdate && o.captured(1) == u"="_s && (where < 0 || q < where) && setItem;
            if (p.assigned)
                resolve(ident, p);
            else
                compare(p, opStart);
        } else if (b.hasMatch()) {
            compare(p, q - (near.size() - b.capturedStart()));
        } else {
            // one of "col IN (?, ?, ...)"
            qsizetype i = q;
            while (i > 0 && (lower.at(i - 1).isSpace() || lower.at(i - 1) == u',' || lower.at(i - 1) == u'?'))
                --i;
            if (i > 0 && lower.at(i - 1) == u'(') {
                qsizetype s = 0;
                const QString word = identifierBefore(lower, i - 1, &s);
                if (word == u"in"_s)
                    compare(p, s);
            }
        }
        sh.params << p;
    }
    return sh;
}

} // namespace

const Shape &shape(const QString &sql)
{
    static thread_local QHash<QString, Shape> cache;
    auto it = cache.constFind(sql);
    if (it == cache.constEnd()) {
        Shape made = analyse(sql);
        for (Param &p : made.params) {
            p.check = textCheck(p);
            p.number = p.assigned && p.column && p.column->type != u"id"_s && NumberRule::applies(p.column->type);
        }
        it = cache.insert(sql, std::move(made));
    }
    return *it;
}

bool isNumberType(const QString &type)
{
    // every spelling the number rule reads (decimal, dec, numeric, float(n), smallmoney ...), and identities
    return type == u"id"_s || NumberRule::applies(type);
}

bool isDateTimeType(const QString &type)
{
    return type == u"datetime"_s || type == u"smalldatetime"_s;
}

bool isDateTimeText(const QString &text)
{
    return TextUtil::isDateTimeText(text);
}

QDateTime dateTimeOf(const QString &text)
{
    const QDate day = QDate::fromString(text.left(10), u"yyyy-MM-dd"_s);
    if (text.size() == 10)
        return QDateTime(day, QTime(0, 0));
    const QTime time = QTime::fromString(text.mid(11, 8), text.size() == 16 ? u"hh:mm"_s : u"hh:mm:ss"_s);
    // ".5" is half a second: the fraction's digits padded to milliseconds
    const QString fraction = text.mid(20).leftJustified(3, u'0');
    return QDateTime(day, time.addMSecs(text.size() > 20 ? fraction.toInt() : 0));
}

int textWidth(const QString &type, bool *characters)
{
    static const QRegularExpression sized(u"^(n?)(?:var)?char\\((\\d+)\\)$"_s);
    const auto m = sized.match(type);
    if (!m.hasMatch())
        return 0;
    if (characters)
        *characters = !m.captured(1).isEmpty();
    return m.captured(2).toInt();
}

int codePageWidth(const QString &type)
{
    if (!type.contains(u"char"_s))
        return -1;
    bool chars = false;
    const int width = textWidth(type, &chars);
    return chars ? -1 : width;
}

int textCheck(const Param &p)
{
    if (p.compared)
        return -1;
    return p.column ? codePageWidth(p.column->type) : 0;
}

void refuseUnfitText(const Param &p, const QString &s)
{
    const int width = p.check;
    if (width < 0)
        return;
    const QString column = p.column ? p.column->name : QString();
    if (const QString c = TextUtil::unencodable(s); !c.isEmpty())
        throw TextRefused(p.table, column, width, c, s);
    if (width > 0 && s.size() > width / 2 && ::ByteLen(s) > width)
        throw TextRefused(p.table, column, width, QString(), s);
}

void refuseUnfitTexts(const QString &sql, const QVariantList &params)
{
    static const Param unknown;   // a parameter the reading does not reach: checked as one of unknown place
    const Shape *sh = nullptr;
    for (int i = 0; i < params.size(); ++i) {
        if (params.at(i).typeId() != QMetaType::QString)
            continue;
        if (!sh)
            sh = &shape(sql);
        refuseUnfitText(i < sh->params.size() ? sh->params.at(i) : unknown, params.at(i).toString());
    }
}

void refuseUnfitNumber(const Param &p, const QVariant &v)
{
    if (!p.number || v.isNull())
        return;
    const NumberRule::Fit f = NumberRule::fit(p.column->type, v);
    // a text that is no number is the database's to refuse (an older file may hold such a column as text)
    if (!f && f.problem != NumberRule::Problem::NotNumber) {
        // a figure past what money holds is no typing mistake: it came from a file or a sum, and is
        // refused as such, in full, for the writer to name its row
        const bool past = f.problem == NumberRule::Problem::TooLarge || f.problem == NumberRule::Problem::TooSmall;
        if (past && p.column->type == u"money"_s && v.typeId() != QMetaType::QString)
            throw MoneyOverflow(MoneyRange::figureText(v.toDouble())).writtenTo(p.table, p.column->name);
        throw NumberRefused(p.table, p.column->name, p.column->type, v.toString(), f);
    }
}

void refuseUnfitNumbers(const QString &sql, const QVariantList &params)
{
    if (params.isEmpty())
        return;
    const Shape &sh = shape(sql);
    for (int i = 0; i < params.size() && i < sh.params.size(); ++i)
        refuseUnfitNumber(sh.params.at(i), params.at(i));
}

QStringList check(const QString &sql, const QVariantList &params)
{
    const Shape &sh = shape(sql);
    QStringList out = sh.findings;
    for (int i = 0; i < params.size() && i < sh.params.size(); ++i) {
        const Param &p = sh.params.at(i);
        const QVariant &v = params.at(i);
        if (!p.column || v.isNull())
            continue;
        const QString &type = p.column->type;
        const QString where = u"%1.%2 (%3)"_s.arg(p.table, p.column->name, type);
        const int t = v.typeId();
        const bool isText = t == QMetaType::QString || t == QMetaType::QByteArray;
        if (isNumberType(type)) {
            if (isText)
                out << u"parameter %1: text '%2' bound to the number column %3"_s.arg(i + 1).arg(v.toString(), where);
            else if (p.number && NumberRule::fit(type, v).problem != NumberRule::Problem::None)
                out << u"parameter %1: number %2 outside the column %3"_s.arg(i + 1).arg(v.toString(), where);
        } else if (isDateTimeType(type)) {
            if (isText && !isDateTimeText(v.toString()))
                out << u"parameter %1: text '%2' bound to the datetime column %3"_s.arg(i + 1).arg(v.toString(), where);
        }
        // a text too wide for its column never gets here: refuseUnfitTexts stops it first
    }
    return out;
}

bool wanted()
{
    static const bool on = qEnvironmentVariableIntValue("BACKOFFICE_SQL_GUARD") > 0;
    return on;
}

namespace {

enum RecordEntry : quint8 { Statement = 1, Finished = 2 };

struct Recorder {
    QMutex lock;
    QFile file;
    QHash<QString, QSet<QByteArray>> seen;
};
std::atomic<bool> g_recording{false};

Recorder &recorder()
{
    static Recorder r;
    return r;
}

QString recordStem()
{
    return qEnvironmentVariable("BACKOFFICE_BIND_RECORD");
}

// opens the process's record file (under the lock)
void openRecord(Recorder &r, const QString &path)
{
    r.file.setFileName(path);
    if (!r.file.open(QIODevice::WriteOnly | QIODevice::Append)) {
        qWarning("the record %s cannot be written: %s", qPrintable(path), qPrintable(r.file.errorString()));
        return;
    }
    g_recording = true;
}

// a process the test started records beside the test, on its first statement
void openChildRecord()
{
    static QMutex once;
    QMutexLocker lock(&once);
    Recorder &r = recorder();
    QMutexLocker inner(&r.lock);
    if (r.file.isOpen() || recordStem().isEmpty())
        return;
    openRecord(r, u"%1.%2.rec"_s.arg(recordStem()).arg(QCoreApplication::applicationPid()));
}

} // namespace

QByteArray valueKinds(const QVariantList &values)
{
    QByteArray kinds(values.size(), 'o');
    for (qsizetype i = 0; i < values.size(); ++i) {
        const QVariant &v = values.at(i);
        char &k = kinds[i];
        if (v.isNull())
            k = 'n';
        else if (ValueCompare::isNumber(v))
            k = 'i';
        else if (v.typeId() == QMetaType::QString)
            k = isDateTimeText(*static_cast<const QString *>(v.constData())) ? 'd' : 't';
        else if (v.typeId() == QMetaType::QDate)
            k = 'D';
        else if (v.typeId() == QMetaType::QDateTime)
            k = 'T';
        else if (v.typeId() == QMetaType::QTime)
            k = 'h';
        else if (v.typeId() == QMetaType::QByteArray)
            k = 'b';
    }
    return kinds;
}

void beginRecord()
{
    const QString stem = recordStem();
    if (stem.isEmpty())
        return;
    // this test's records of an earlier run, its own and those of the programs it started
    const QFileInfo at(stem);
    QDir dir = at.absoluteDir();
    dir.mkpath(u"."_s);
    const QStringList ours{at.fileName() + u".rec"_s, at.fileName() + u".*.rec"_s, at.fileName() + u".skipped"_s};
    for (const QString &old : dir.entryList(ours, QDir::Files))
        dir.remove(old);
    Recorder &r = recorder();
    QMutexLocker lock(&r.lock);
    openRecord(r, stem + u".rec"_s);
}

void endRecord()
{
    Recorder &r = recorder();
    QMutexLocker lock(&r.lock);
    if (!r.file.isOpen())
        return;
    r.file.putChar(char(Finished));
    r.file.flush();
}

void record(const QString &sql, const QVariantList &params)
{
    if (!g_recording) {
        static const bool child = !recordStem().isEmpty();
        if (!child)
            return;
        openChildRecord();
        if (!g_recording)
            return;
    }
    const QByteArray kinds = valueKinds(params);
    Recorder &r = recorder();
    QMutexLocker lock(&r.lock);
    QSet<QByteArray> &seen = r.seen[sql];
    if (seen.contains(kinds))
        return;
    seen.insert(kinds);
    // one write for the entry, flushed: what a process that ends abruptly ran is kept whole
    QByteArray entry;
    QDataStream out(&entry, QIODevice::WriteOnly);
    out.setVersion(QDataStream::Qt_6_4);
    out << quint8(Statement) << sql << params;
    r.file.write(entry);
    r.file.flush();
}

bool readRecord(const QString &path, QList<Recorded> &out, bool *finished)
{
    QFile f(path);
    if (finished)
        *finished = false;
    if (!f.open(QIODevice::ReadOnly))
        return false;
    QDataStream in(&f);
    in.setVersion(QDataStream::Qt_6_4);
    while (!in.atEnd()) {
        quint8 kind = 0;
        in >> kind;
        if (kind == Finished) {
            if (finished)
                *finished = true;
            continue;
        }
        Recorded one;
        in >> one.sql >> one.values;
        if (kind != Statement || in.status() != QDataStream::Ok)
            return false;
        out << one;
    }
    return in.status() == QDataStream::Ok;
}

}
