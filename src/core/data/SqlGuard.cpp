#include "core/data/SqlGuard.h"

#include "core/data/BaseSchema.h"
#include "core/data/DbError.h"
#include "core/data/Dialect.h"
#include "core/data/TextUtil.h"

#include <QDateTime>
#include <QHash>
#include <QRegularExpression>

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

    // INSERT INTO T (cols) VALUES (...): a value that is one parameter goes into its column
    QHash<qsizetype, Param> known;   // position of '?' -> its column
    static const QRegularExpression insert(u"^\\s*insert\\s+into\\s+(?:dbo\\.)?\\[?(\\w+)\\]?\\s*\\(([^)]*)\\)\\s*values\\s*\\("_s);
    const auto ins = insert.match(lower);
    if (ins.hasMatch()) {
        const QStringList cols = ins.captured(2).split(u',');
        qsizetype i = ins.capturedEnd();
        int depth = 0, item = 0;
        qsizetype itemStart = i;
        for (; i < lower.size(); ++i) {
            const QChar c = lower.at(i);
            const bool endItem = depth == 0 && (c == u',' || c == u')');
            if (c == u'(')
                ++depth;
            else if (c == u')' && depth > 0)
                --depth;
            if (endItem) {
                if (lower.mid(itemStart, i - itemStart).trimmed() == u"?"_s) {
                    Param p;
                    p.assigned = true;
                    const BaseSchema::Table *into = BaseSchema::find(ins.captured(1));
                    if (into && item < cols.size() && (p.column = columnOf(into->name, cols.at(item).trimmed().remove(u'[').remove(u']'))))
                        p.table = into->name;
                    known.insert(lower.indexOf(u'?', itemStart), p);
                }
                ++item;
                itemStart = i + 1;
                if (c == u')')
                    break;
            }
        }
    }
    const bool isUpdate = lower.trimmed().startsWith(u"update"_s);
    const qsizetype where = lower.indexOf(u" where "_s);
    static const QRegularExpression op(u"(<>|!=|<=|>=|=|<|>|\\blike)\\s*$"_s);
    for (qsizetype q = lower.indexOf(u'?'); q >= 0; q = lower.indexOf(u'?', q + 1)) {
        if (known.contains(q)) {
            sh.params << known.value(q);
            continue;
        }
        Param p;
        const QString before = lower.left(q);
        const auto o = op.match(before.right(12));
        if (o.hasMatch()) {
            qsizetype start = 0;
            const QString ident = identifierBefore(m, q - (before.right(12).size() - o.capturedStart()), &start);
            resolve(ident, p);
            p.assigned = isUpdate && o.captured(1) == u"="_s && (where < 0 || q < where);
        } else {
            // one of "col IN (?, ?, ...)"
            qsizetype i = q;
            while (i > 0 && (lower.at(i - 1).isSpace() || lower.at(i - 1) == u',' || lower.at(i - 1) == u'?'))
                --i;
            if (i > 0 && lower.at(i - 1) == u'(') {
                qsizetype s = 0;
                const QString word = identifierBefore(lower, i - 1, &s);
                if (word == u"in"_s) {
                    const QString ident = identifierBefore(m, s, nullptr);
                    resolve(ident, p);
                }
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
    if (it == cache.constEnd())
        it = cache.insert(sql, analyse(sql));
    return *it;
}

bool isNumberType(const QString &type)
{
    static const QSet<QString> n{u"id"_s, u"int"_s, u"smallint"_s,
                                 u"tinyint"_s, u"bigint"_s, u"bit"_s,
                                 u"float"_s, u"real"_s, u"money"_s};
    return n.contains(type) || type.startsWith(u"decimal"_s) || type.startsWith(u"numeric"_s);
}

bool isDateTimeType(const QString &type)
{
    return type == u"datetime"_s || type == u"smalldatetime"_s;
}

bool isDateTimeText(const QString &text)
{
    return TextUtil::isDateTimeText(text);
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

void refuseUnfitText(const Param &p, const QString &s)
{
    if (!p.assigned || !p.column)
        return;
    const int width = codePageWidth(p.column->type);
    if (width < 0)   // a national-character column holds any character
        return;
    if (const QString c = TextUtil::unencodable(s); !c.isEmpty())
        throw TextRefused(p.table, p.column->name, width, c, s);
    if (width > 0 && s.size() > width / 2 && ::ByteLen(s) > width)
        throw TextRefused(p.table, p.column->name, width, QString(), s);
}

void refuseUnfitTexts(const QString &sql, const QVariantList &params)
{
    const Shape *sh = nullptr;
    for (int i = 0; i < params.size(); ++i) {
        if (params.at(i).typeId() != QMetaType::QString)
            continue;
        if (!sh)
            sh = &shape(sql);
        if (i >= sh->params.size())
            return;
        refuseUnfitText(sh->params.at(i), params.at(i).toString());
    }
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

}
