/*
 * Turns the text declarations under :/schema into tables, views, indexes and number domains, and
 * brings a database in line with them. The declared schema is built once, on first use: files
 * parsed and merged, the upgrade's final shape added, domains applied, view columns derived. The
 * functions that work on a database read that shared result. create() adds what is missing,
 * conform() rebuilds embedded tables whose stored form differs, and reorder() renews the embedded
 * text indexes when the collation's order version rises. Creating and comparing share the same
 * column SQL, so a change in its wording makes existing files look outdated.
 */
#include "core/data/BaseSchema.h"

#include "core/data/Collation.h"
#include "core/data/Database.h"
#include "core/data/DbError.h"
#include "core/data/SchemaUpgrade.h"
#include "core/data/SqlGuard.h"

#include <QDir>
#include <algorithm>
#include <QFile>
#include <QRegularExpression>

using namespace Qt::StringLiterals;

// The schema's own statements ask the database kind directly: they are written for one engine at a
// time (the embedded one's checks, collation and rebuilds have no SQL Server form), not portable SQL.
namespace BaseSchema {

namespace {

// one word of a domain (">=0", ">0", "while A,B", "whole", "scale N", "<=N") into `d`; false for any
// other word
bool domainWord(const QStringList &w, int &k, NumberRule::Domain &d)
{
    // `k` is left on the last word taken, so the caller's ++k goes on to the next one; `while` and
    // `scale` take a second word.
    const QString t = w.at(k).toLower();
    bool most = false;
    // `most` stays false for a bare "<=" or when no number follows it, and the word is then
    // refused at the end of the chain.
    if (t.startsWith(u"<="_s))
        t.mid(2).toDouble(&most);
    if (t == u">=0"_s || t == u">0"_s) {
        d.negative = false;
        d.zero = t == u">=0"_s;
    } else if (t == u"while"_s && !d.zero && d.zeroWhile.isEmpty() && k + 1 < w.size()) {
        // ">0 while A,B": above zero while A or B of the row is, else zero too
        d.zero = true;
        // Needs a ">0" before it, which cleared `zero`. ">0 while A,B" thus ends as zero allowed
        // with zeroWhile = A, B, the pair that declaration() turns back into the same words.
        d.zeroWhile = w.at(++k).split(u',', Qt::SkipEmptyParts);
    } else if (t == u"whole"_s) {
        d.whole = true;
    } else if (t == u"scale"_s && k + 1 < w.size() && w.at(k + 1).toInt() > 0) {
        // A scale of 0 or a text fails the toInt() test above and makes the word a bad one.
        d.scale = w.at(++k).toInt();
    } else if (most) {
        // Kept as the text that was written, so that declaration() gives back the same digits.
        d.most = t.mid(2);
    } else {
        return false;
    }
    return true;
}

} // namespace

// Reads one declaration per line; the first word tells its kind, and a line that starts with no
// keyword is a column of the table or view last opened. Found indexes and domains are appended, so
// several files can add to the same lists. Either list may be null: its lines are then checked for
// form and dropped. A malformed line throws DbError with the line number counted from 1.
QList<Table> parse(const QString &text, QList<Index> *indexes, QList<DomainOf> *domains)
{
    QList<Table> out;
    static const QRegularExpression ws(u"\\s+"_s);
    static const QRegularExpression index(
        u"^(earlier\\s+)?(unique\\s+)?index\\s+(\\w+)\\s+on\\s+(\\w+)\\s*\\(([^()]*)\\)(?:\\s*include\\s*\\(([^()]*)\\))?$"_s,
        QRegularExpression::CaseInsensitiveOption);
    const QStringList lines = text.split(u'\n');
    for (int n = 0; n < lines.size(); ++n) {
        QString line = lines.at(n);
        // A '#' cuts the line wherever it stands, so neither a default nor a view's select can
        // contain one.
        const int hash = line.indexOf(u'#');
        if (hash >= 0)
            line.truncate(hash);
        line = line.trimmed();
        if (line.isEmpty())
            continue;
        QStringList w = line.split(ws, Qt::SkipEmptyParts);
        const bool earlier = w.first() == u"earlier"_s;
        if (earlier)
            w.removeFirst();
        // value() gives an empty string past the end, so this holds even when "earlier" was the
        // line's one word and the list is now empty.
        if (w.value(0) == u"index"_s || (w.value(0) == u"unique"_s && w.value(1) == u"index"_s)) {
            const auto m = index.match(line);
            const auto names = [](const QString &list) {
                QStringList out;
                for (const QString &c : list.split(u','))
                    if (!c.trimmed().isEmpty())
                        out << c.trimmed();
                return out;
            };
            // "unique index IX on T (A, B) include (C)" gives capture 2 "unique ", 3 "IX", 4 "T",
            // 5 "A, B" and 6 "C", hence a unique index on A and B that includes C.
            Index i{m.captured(3), m.captured(4), names(m.captured(5)), !m.captured(2).isEmpty(), names(m.captured(6)), {}};
            const QStringList all = i.allColumns();
            const bool plain = std::all_of(all.begin(), all.end(), [](const QString &c) {
                return Database::isPlainIdentifier(c);
            });
            // capturedStart(6) is -1 when no include clause was written; a clause that is there
            // but names nothing, "include ( )", is an error.
            if (!m.hasMatch() || i.columns.isEmpty() || !plain || (m.capturedStart(6) >= 0 && i.include.isEmpty()))
                throw DbError(u"schema: bad line %1: %2"_s.arg(n + 1).arg(lines.at(n)));
            if (earlier) {
                // follows the index it was: the current declaration of the name, on the same table
                Index *now = nullptr;
                // Searched from the back, so that the nearest declaration of the name above this
                // line is taken. Without a list the loop does not run, and the line is checked for
                // form alone.
                for (qsizetype k = indexes ? indexes->size() - 1 : -1; k >= 0 && !now; --k)
                    if (indexes->at(k).name.compare(i.name, Qt::CaseInsensitive) == 0)
                        now = &(*indexes)[k];
                if (indexes && (!now || now->table.compare(i.table, Qt::CaseInsensitive) != 0))
                    throw DbError(u"schema: line %1 follows no index %2 on %3"_s.arg(n + 1).arg(i.name, i.table));
                // The old shape is stored with the current index and does not become an index of
                // its own, so create() will not make it.
                if (now)
                    now->earlier << Index::Shape{i.columns, i.include, i.unique};
                continue;
            }
            if (indexes)
                indexes->append(i);
            continue;
        }
        // Has to come before the w.first() calls below: a line with nothing but "earlier" has left
        // the list empty.
        if (earlier)
            throw DbError(u"schema: bad line %1: %2"_s.arg(n + 1).arg(lines.at(n)));
        if (w.first() == u"domain"_s) {
            DomainOf d;
            const QString name = w.value(1);
            d.table = name.section(u'.', 0, 0);
            d.column = name.section(u'.', 1, 1);
            // Exactly one dot, a column behind it and at least one domain word: "T.C >=0" passes,
            // "T.C" alone does not.
            bool ok = name.count(u'.') == 1 && !d.column.isEmpty() && w.size() > 2;
            for (int k = 2; ok && k < w.size(); ++k)
                ok = domainWord(w, k, d.domain);
            if (!ok)
                throw DbError(u"schema: bad line %1: %2"_s.arg(n + 1).arg(lines.at(n)));
            if (domains)
                domains->append(d);
            continue;
        }
        if (w.first() == u"table"_s) {
            out.append(Table{w.value(1), {}, {}});
            continue;
        }
        if (w.first() == u"view"_s) {
            static const QRegularExpression head(u"^view\\s+\\S+\\s+"_s);
            const auto m = head.match(line);
            // The line is trimmed, so a view named without a select has no blank after its name
            // and does not match.
            if (!m.hasMatch())
                throw DbError(u"schema: bad line %1: %2"_s.arg(n + 1).arg(lines.at(n)));
            // The select is cut from the line itself, not joined from its words, which keeps its
            // case and inner spacing.
            out.append(Table{w.at(1), {}, line.mid(m.capturedEnd())});
            continue;
        }
        if (out.isEmpty() || w.size() < 2)
            throw DbError(u"schema: bad line %1: %2"_s.arg(n + 1).arg(lines.at(n)));
        Column c;
        c.name = w.at(0);
        if (c.name.size() > 2 && c.name.startsWith(u'[') && c.name.endsWith(u']'))
            c.name = c.name.mid(1, c.name.size() - 2);   // a column named by a keyword, [table]
        // The type is a single word: decimal(18,2) must be written without blanks, or "2)" is read
        // as a further word and refused. It is held in lower case, which the comparisons in this
        // namespace count on.
        c.type = w.at(1).toLower();
        // A word without its operand, such as a `default` at the end, a `not` without `null` or a
        // `references` without "T.C", matches none of the branches and ends in the error of the
        // last one. Domain words are taken on number columns alone.
        for (int k = 2; k < w.size(); ++k) {
            const QString t = w.at(k).toLower();
            if (t == u"default"_s && k + 1 < w.size())
                c.defaultValue = w.at(++k);
            else if (t == u"not"_s && k + 1 < w.size() && w.at(k + 1).toLower() == u"null"_s) {
                c.notNull = true;
                ++k;
            } else if (t == u"key"_s)
                c.key = true;
            else if (t == u"unique"_s)
                c.unique = true;
            else if (t == u"collate"_s)
                c.collate = true;
            else if (t == u"references"_s && k + 1 < w.size() && w.at(k + 1).count(u'.') == 1) {
                c.refTable = w.at(k + 1).section(u'.', 0, 0);
                c.refColumn = w.at(++k).section(u'.', 1, 1);
            }
            else if (!NumberRule::applies(c.type) || !domainWord(w, k, c.domain))
                throw DbError(u"schema: bad word %1 on line %2"_s.arg(w.at(k)).arg(n + 1));
        }
        out.last().columns.append(c);
    }
    return out;
}

// Writes a column's properties in one fixed order, so merge() can compare two declarations as
// texts even when their words stood in a different order. The name is left out, since merge()
// matches it separately without regard to case.
QString declaration(const Column &c)
{
    QStringList w{c.type};
    if (!c.defaultValue.isEmpty())
        w << u"default"_s << c.defaultValue;
    if (c.notNull)
        w << u"not null"_s;
    if (c.key)
        w << u"key"_s;
    if (c.unique)
        w << u"unique"_s;
    if (c.collate)
        w << u"collate"_s;
    if (!c.refTable.isEmpty())
        w << u"references %1.%2"_s.arg(c.refTable, c.refColumn);
    const NumberRule::Domain &d = c.domain;
    // Zero allowed together with a zeroWhile list is how ">0 while A,B" is stored, so it must be
    // written as ">0" here and not as ">=0".
    if (!d.negative)
        w << (d.zero && d.zeroWhile.isEmpty() ? u">=0"_s : u">0"_s);
    if (!d.zeroWhile.isEmpty())
        w << u"while"_s << d.zeroWhile.join(u',');
    if (d.whole)
        w << u"whole"_s;
    // A negative scale means that none was declared.
    if (d.scale >= 0)
        w << u"scale %1"_s.arg(d.scale);
    if (!d.most.isEmpty())
        w << u"<="_s + d.most;
    return w.join(u' ');
}

// Adds unknown tables whole and unknown columns at the end of their table. Where both sides have a
// column, the first declaration stays, except that an empty domain is filled from the second; the
// select of a known view is not replaced. Returns the columns whose declarations differ, as "T.C:
// first / second", and leaves it to the caller whether that is an error.
QStringList merge(QList<Table> &into, const QList<Table> &more)
{
    QStringList apart;
    for (const Table &decl : more) {
        auto same = [&](const Table &x) { return x.name.compare(decl.name, Qt::CaseInsensitive) == 0; };
        auto it = std::find_if(into.begin(), into.end(), same);
        if (it == into.end()) {
            into.append(decl);
            continue;
        }
        for (const Column &c : decl.columns) {
            const auto known = std::find_if(it->columns.begin(), it->columns.end(), [&](const Column &x) {
                return x.name.compare(c.name, Qt::CaseInsensitive) == 0;
            });
            if (known == it->columns.end()) {
                it->columns.append(c);
                continue;
            }
            const QString first = declaration(*known), again = declaration(c);
            if (first != again)
                apart << u"%1.%2: %3 / %4"_s.arg(it->name, known->name, first, again);
            if (known->domain == NumberRule::Domain())
                known->domain = c.domain;   // the domain a later shape (the upgrade's) lacks stays
        }
    }
    return apart;
}

namespace {

// the select list's items of a view and the tables its FROM and JOINs name
void readSelect(const QString &select, QStringList &items, QStringList &tables)
{
    static const QRegularExpression head(u"^\\s*select\\s+(distinct\\s+)?"_s, QRegularExpression::CaseInsensitiveOption);
    static const QRegularExpression from(u"\\bfrom\\b"_s, QRegularExpression::CaseInsensitiveOption);
    static const QRegularExpression named(u"\\b(?:from|join)\\s+(?:dbo\\.)?\\[?([^\\s\\]()]+)\\]?"_s,
                                          QRegularExpression::CaseInsensitiveOption);
    const auto h = head.match(select);
    // Both lists stay empty for a text that does not start with "select", and the view then gets
    // no derived columns.
    if (!h.hasMatch())
        return;
    // "select A.X, max(B.Y) as Z from A join B on ..." gives the items "A.X" and "max(B.Y) as Z"
    // and the tables A and B. Counting parentheses keeps commas and a `from` inside a call or
    // subquery from splitting the list.
    int depth = 0;
    qsizetype start = h.capturedEnd();
    for (qsizetype i = start; i < select.size(); ++i) {
        const QChar c = select.at(i);
        if (c == u'(')
            ++depth;
        else if (c == u')')
            --depth;
        else if (depth == 0 && c == u',') {
            items << select.mid(start, i - start).trimmed();
            start = i + 1;
        } else if (depth == 0 && from.match(select, i, QRegularExpression::NormalMatch,
                                            QRegularExpression::AnchorAtOffsetMatchOption).hasMatch()
                   && select.at(i - 1).isSpace()) {
            // `from` ends the list only as a whole word behind white space, so a column written
            // [from] or T.from does not. The scan starts behind the word select, so at(i - 1) is
            // in range.
            items << select.mid(start, i - start).trimmed();
            // Runs to the end of the select. A subquery in parentheses is not taken as a name
            // itself, but the tables named inside it are.
            for (auto it = named.globalMatch(select, i); it.hasNext();)
                tables << it.next().captured(1);
            return;
        }
    }
}

// The columns of a view whose type its tables tell: an item naming a column ("T.C", "C"), or the
// least or greatest of one, under its own name or its alias. A column the view declares itself wins.
void declareViewColumns(QList<Table> &all)
{
    static const QRegularExpression aliased(u"^(.*\\S)\\s+as\\s+\\[?([^\\s\\]]+)\\]?$"_s,
                                            QRegularExpression::CaseInsensitiveOption);
    static const QRegularExpression extreme(u"^(?:min|max)\\s*\\((.*)\\)$"_s, QRegularExpression::CaseInsensitiveOption);
    static const QRegularExpression column(u"^(?:([^\\s.()]+)\\.)?\\[?([^\\s.()\\[\\]]+)\\]?$"_s);
    // Looks in the list at hand. The namespace's own find() goes through tables(), whose static is
    // still being initialised while this runs, and entering that again is undefined behaviour.
    auto find = [&](const QString &name) -> const Table * {
        for (const Table &t : std::as_const(all))
            if (t.name.compare(name, Qt::CaseInsensitive) == 0)
                return &t;
        return nullptr;
    };
    // Views are done in list order, so a view that selects from another view finds that one's
    // derived columns only if it stands further up.
    for (qsizetype v = 0; v < all.size(); ++v) {
        if (!all.at(v).isView())
            continue;
        QStringList items, tables;
        readSelect(all.at(v).select, items, tables);
        // Collected first and merged after the loop: `found` points into the column lists, which
        // merge() may reallocate.
        QList<Column> derived;
        for (const QString &item : std::as_const(items)) {
            QString expr = item, name;
            if (const auto a = aliased.match(item); a.hasMatch()) {
                expr = a.captured(1).trimmed();
                name = a.captured(2);
            }
            // For "max(B.Y) as Z", expr shrinks to "B.Y" and name is "Z", so the result is a
            // column Z with the type of B.Y. An item such as count(*) fits no column pattern and
            // is left out.
            if (const auto e = extreme.match(expr); e.hasMatch())
                expr = e.captured(1).trimmed();
            const auto c = column.match(expr);
            if (!c.hasMatch())
                continue;
            // A qualifier is looked up as a table's name, not as an alias. Without one, the tables
            // of the select are tried in order and the first that has the column gives the type.
            const QStringList from = c.captured(1).isEmpty() ? tables : QStringList{c.captured(1)};
            const Column *found = nullptr;
            for (const QString &tn : from)
                if (const Table *t = find(tn); t && !found)
                    for (const Column &x : t->columns)
                        if (!found && x.name.compare(c.captured(2), Qt::CaseInsensitive) == 0)
                            found = &x;
            if (!found)
                continue;
            // Name and type are all that is carried over; default, key, reference and domain stay
            // with the table's own column.
            Column out;
            out.name = name.isEmpty() ? found->name : name;
            out.type = found->type;
            derived << out;
        }
        // The differences merge() returns are dropped on purpose: a type the view declares itself
        // may differ from the derived one.
        merge(all, {Table{all.at(v).name, derived, all.at(v).select}});
    }
}

// Returns the first problem found, or an empty string. A domain line replaces the column's whole
// domain, including one written in the column's own line.
QString applyDomains(QList<Table> &tables, const QList<DomainOf> &domains)
{
    for (const DomainOf &d : domains) {
        Column *found = nullptr;
        for (Table &t : tables)
            if (t.name.compare(d.table, Qt::CaseInsensitive) == 0)
                for (Column &c : t.columns)
                    if (c.name.compare(d.column, Qt::CaseInsensitive) == 0)
                        found = &c;
        if (!found || !NumberRule::applies(found->type))
            return u"the domain of %1.%2 names no number column"_s.arg(d.table, d.column);
        found->domain = d.domain;
    }
    // the columns a zero is refused while: number columns of the same table
    for (const Table &t : std::as_const(tables))
        for (const Column &c : t.columns)
            for (const QString &other : c.domain.zeroWhile) {
                // Runs once all domains are in place, and so covers those written in a column's
                // own line as well as those from domain lines.
                const bool known = std::any_of(t.columns.begin(), t.columns.end(), [&](const Column &x) {
                    return x.name.compare(other, Qt::CaseInsensitive) == 0 && NumberRule::applies(x.type);
                });
                if (!known)
                    return u"the domain of %1.%2 names no number column %3"_s.arg(t.name, c.name, other);
            }
    return QString();
}

// Lives in a function's static, so references and pointers into it hold for as long as the program
// runs.
struct Declared {
    QList<Table> tables;
    QList<Index> indexes;
};

// The static is initialised on the first call, once even if several threads arrive together.
// Contradictory declarations end the program through qFatal. A DbError from parse() goes to the
// caller and leaves the static unset, so the next call builds it anew.
const Declared &declaredSchema()
{
    static const Declared all = [] {
        Declared d;
        QDir dir(u":/schema"_s);
        // Sorted by name, which fixes the order of the tables. The index list is shared by all
        // files, so an "earlier" line may follow an index declared in a file before its own.
        const QStringList files = dir.entryList({u"*.tables"_s}, QDir::Files, QDir::Name);
        QList<DomainOf> domains;
        QStringList apart;
        for (const QString &f : files) {
            QFile file(dir.filePath(f));
            if (file.open(QIODevice::ReadOnly))
                apart += merge(d.tables, parse(QString::fromUtf8(file.readAll()), &d.indexes, &domains));
        }
        if (!apart.isEmpty())
            qFatal("schema: columns declared twice apart:\n%s", qPrintable(apart.join(u'\n')));
        // the upgrade's final shape adds what the files do not declare; where both do, the file's
        // declaration holds (its type is the server's, a test holds them to it)
        merge(d.tables, SchemaUpgrade::finalShape());
        // Comes after the upgrade's shape, since a domain may name a column that only the upgrade
        // declares.
        if (const QString wrong = applyDomains(d.tables, domains); !wrong.isEmpty())
            qFatal("schema: %s", qPrintable(wrong));
        declareViewColumns(d.tables);
        return d;
    }();
    return all;
}

} // namespace

const QList<Table> &tables()
{
    return declaredSchema().tables;
}

const QList<Index> &indexes()
{
    return declaredSchema().indexes;
}

// Returns the first problem, empty when there is none. Index names must be unique in the whole
// schema, not just within a table, because create() recognises an existing index by its name
// alone.
QString indexProblem(const QList<Table> &tables, const QList<Index> &indexes)
{
    QSet<QString> names;
    for (const Index &i : indexes) {
        if (names.contains(i.name.toLower()))
            return u"index %1 is declared twice"_s.arg(i.name);
        names.insert(i.name.toLower());
        auto same = [&](const Table &x) { return x.name.compare(i.table, Qt::CaseInsensitive) == 0; };
        const auto t = std::find_if(tables.begin(), tables.end(), same);
        // A view is refused as well: indexes are declared on tables only.
        if (t == tables.end() || t->isView())
            return u"index %1: table %2 is not declared"_s.arg(i.name, i.table);
        for (const QString &c : i.allColumns()) {
            const bool known = std::any_of(t->columns.begin(), t->columns.end(), [&](const Column &x) {
                return x.name.compare(c, Qt::CaseInsensitive) == 0;
            });
            if (!known)
                return u"index %1: table %2 has no column %3"_s.arg(i.name, t->name, c);
        }
    }
    return QString();
}

QString indexSql(const Index &i, const Dialect &d)
{
    return d.createIndex(i.table, i.name, i.columns, i.include, i.unique);
}

// Null for a name that is not declared; otherwise a pointer into the shared schema, which stays
// valid.
const Table *find(const QString &name)
{
    for (const Table &t : tables())
        if (t.name.compare(name, Qt::CaseInsensitive) == 0)
            return &t;
    return nullptr;
}

// In the embedded database varchar(20) becomes "varchar(20) COLLATE CNCI", decimal(18,2) becomes
// REAL and image becomes BLOB; SQL Server gets these three as declared. Identity and money are
// left to the dialect on either engine.
QString columnType(const Column &c, const Dialect &d)
{
    const QString &t = c.type;
    static const QRegularExpression sized(u"^(varchar|nvarchar|char|nchar)\\((\\d+)\\)$"_s);
    const auto m = sized.match(t);
    if (t == u"id"_s)
        return d.identityColumn();
    if (t == u"money"_s)
        return d.moneyType();
    if (m.hasMatch())
        return d.isSqlite() ? t + u" COLLATE CNCI"_s : t;
    if (t == u"text"_s || t == u"ntext"_s)
        return d.isSqlite() ? t + u" COLLATE CNCI"_s : t;
    if (d.isSqlite()) {
        if (t == u"float"_s || t == u"real"_s || t.startsWith(u"decimal"_s))
            return u"REAL"_s;
        if (t == u"image"_s)
            return u"BLOB"_s;
    }
    return t;
}

// a column named by an SQL keyword (Z_disp's [table] and [check]) goes into SQL in brackets
QString sqlName(const QString &name)
{
    // These two words are the ones put in brackets; a column named by another keyword needs its
    // word added here. SQLite accepts the bracket form too.
    static const QStringList keywords{u"table"_s, u"check"_s};
    return keywords.contains(name.toLower()) ? u'[' + name + u']' : name;
}

// Empty when the column needs no check. upToDate() searches the stored table SQL for this very
// text, so rewording an expression makes conform() rebuild the tables that use it. A NULL passes
// each of these checks, because a CHECK fails only when its result is false.
QString checkExpr(const Column &c)
{
    const QString &t = c.type;
    const QString name = sqlName(c.name);
    if (t == u"id"_s)
        return QString();
    // SQLite keeps a text such as 'abc' in a number column as it is, so the check asks for the
    // stored type; integers, reals and NULL pass.
    if (SqlGuard::isNumberType(t))
        // not IN (…): SQLite builds a lookup table for that list on each row written
        return u"typeof(%1)<>'text' AND typeof(%1)<>'blob'"_s.arg(name);
    // isdatetime, like gbklen below, is not a function of SQLite itself: a connection has to
    // register it before it can write to such a table.
    if (SqlGuard::isDateTimeType(t))
        return u"%1 IS NULL OR (typeof(%1)='text' AND isdatetime(%1))"_s.arg(name);
    bool chars = false;
    const int width = SqlGuard::textWidth(t, &chars);
    if (width > 0 && chars)
        return u"length(%1)<=%2"_s.arg(name).arg(width);
    // With a width of 4, 'abcd' has 4 characters in 4 bytes and passes in the first half. '中文' has
    // 2 characters but 6 bytes in UTF-8, so the first half fails and gbklen decides.
    if (width > 0)
        // a text of single-byte characters (as many characters as bytes) is measured by SQLite itself;
        // any other text goes to the code-page count
        return u"(length(%1)=length(CAST(%1 AS BLOB)) AND length(CAST(%1 AS BLOB))<=%2) OR gbklen(%1)<=%2"_s.arg(name)
            .arg(width);
    return QString();
}

// The definition of one column for create and rebuild alike. Without a table name the embedded
// form lacks its check and reference. The key is not written here; the callers add a PRIMARY KEY
// clause over all key columns.
QString columnDef(const Column &c, const Dialect &d, const QString &table)
{
    if (c.type == u"id"_s)
        return sqlName(c.name) + u' ' + d.identityColumn();
    QString s = sqlName(c.name) + u' ' + columnType(c, d);
    if (d.isSqlServer()) {
        if (c.collate)
            s += u" COLLATE Chinese_PRC_CI_AS"_s;
        // NULL is spelled out because SQL Server otherwise lets session and database settings
        // decide whether a column takes it.
        s += c.notNull ? u" NOT NULL"_s : u" NULL"_s;
    } else if (c.notNull) {
        s += u" NOT NULL"_s;
    }
    if (!c.defaultValue.isEmpty())
        s += u" DEFAULT (%1)"_s.arg(c.defaultValue);
    if (c.unique)
        s += u" UNIQUE"_s;
    if (d.isSqlite() && !table.isEmpty()) {
        // The constraint's name holds table, column and type, as in "T.C varchar(20)". SQLite puts
        // that name into its error message, which tells what was refused, and upToDate() looks for
        // it in the stored SQL.
        const QString check = checkExpr(c);
        if (!check.isEmpty())
            s += u" CONSTRAINT \"%1.%2 %3\" CHECK (%4)"_s.arg(table, c.name, c.type, check);
        // A code changed in the table referred to is carried into the rows that use it. Without
        // the embedded engine no reference is written.
        if (!c.refTable.isEmpty())
            s += u" REFERENCES %1 (%2) ON UPDATE CASCADE"_s.arg(c.refTable, c.refColumn);
    }
    return s;
}

// conform() compares this text with the stored one as its quick test, so the same declaration has
// to give the same text each time.
QString createSql(const Table &t, const Dialect &d)
{
    if (t.isView())
        return u"CREATE VIEW %1 AS %2"_s.arg(t.name, t.select);
    QStringList cols;
    QStringList keys;
    bool textImage = false;
    for (const Column &c : t.columns) {
        cols << columnDef(c, d, t.name);
        if (c.key)
            keys << c.name;
        textImage = textImage || c.type == u"image"_s || c.type == u"text"_s
            || c.type == u"ntext"_s;
    }
    if (!keys.isEmpty())
        cols << u"PRIMARY KEY (%1)"_s.arg(keys.join(u','));
    return d.createTable(t.name, cols, textImage);
}

// Adds what is missing by name and can be run again on a filled database. An existing table keeps
// its form here even if its columns differ; in the embedded database conform() sees to that.
void create(Database &db)
{
    const QString problem = indexProblem(tables(), indexes());
    if (!problem.isEmpty())
        throw DbError(u"schema: "_s + problem);
    Transaction tx;   // one commit for the whole schema
    bool fresh = false;
    if (db.dialect().isSqlite()) {
        Database::EmbeddedOnly own;
        // Asked before anything is made, since an empty sqlite_master is what tells a new file
        // from an old one.
        fresh = db.scalar(u"select count(*) from sqlite_master"_s).toInt() == 0;
    }
    // Tables in the first round, views in the second: SQL Server refuses a view over a table that
    // does not exist yet.
    for (bool views : {false, true})
        for (const Table &t : tables())
            if (t.isView() == views && !db.tableExists(t.name))
                db.exec(createSql(t, db.dialect()));
    QSet<QString> present;
    {
        Database::EmbeddedOnly own;   // the catalogue of the database at hand
        Recordset r = db.query(db.dialect().indexNames());
        for (r.moveFirst(); !r.eof(); r.moveNext())
            present.insert(r.value(0).toString().toLower());
    }
    // Compared by name alone, so an existing index whose declared columns have changed is not
    // touched here.
    for (const Index &i : indexes())
        if (!present.contains(i.name.toLower()))
            db.exec(indexSql(i, db.dialect()));
    if (fresh) {   // its indexes are in today's order
        Database::EmbeddedOnly own;
        // An older file is left at its number, by which reorder() recognises that its indexes
        // still follow the former order.
        db.exec(u"PRAGMA user_version=%1"_s.arg(Collation::OrderVersion));
    }
    tx.commit();
}

// An index sorted by one order and searched by another misses rows, so order and indexes must
// change together. First the unique keys are searched for values the new order would make equal.
// If there are some, they are returned as "T (A): x / y" and nothing is changed; otherwise the
// indexes are rebuilt. An empty list means done, or nothing to do.
QStringList reorder(Database &db)
{
    if (!db.dialect().isSqlite())
        return {};
    Database::EmbeddedOnly own;
    if (db.scalar(u"PRAGMA user_version"_s).toInt() >= Collation::OrderVersion) {
        db.followTextOrder();   // made again by another station since this connection opened the file
        return {};
    }
    // a unique key whose values the new order takes for equal: told, and the file keeps its order
    QStringList report;
    // The list also holds the automatic indexes behind PRIMARY KEY and UNIQUE columns, so those
    // keys are tested too.
    Recordset indexes = db.query(u"select il.name,m.tbl_name from sqlite_master m join pragma_index_list(m.tbl_name) il "
                                 "where m.type='table' and il.\"unique\"=1 order by m.tbl_name,il.name"_s);
    for (indexes.moveFirst(); !indexes.eof(); indexes.moveNext()) {
        const QString index = indexes.value(0).toString(), table = indexes.value(1).toString();
        // key=1 leaves out the row id that SQLite adds behind the index's own columns.
        Recordset keys = db.query(u"select name,coll from pragma_index_xinfo(?) where key=1 order by seqno"_s, {index});
        QStringList columns;
        bool collated = false;
        for (keys.moveFirst(); !keys.eof(); keys.moveNext()) {
            columns << sqlName(keys.text(u"name"_s));
            collated = collated || keys.text(u"coll"_s).compare(u"CNCI"_s, Qt::CaseInsensitive) == 0;
        }
        // An index without a CNCI column sorts the same in either order.
        if (!collated)
            continue;
        // The values are compared here and not by GROUP BY, which would use the order the
        // connection follows at this point, before the switch below.
        QList<QStringList> values;
        Recordset all = db.query(u"select %1 from %2"_s.arg(columns.join(u','), sqlName(table)));
        for (all.moveFirst(); !all.eof(); all.moveNext()) {
            QStringList v;
            for (int c = 0; c < all.fieldCount(); ++c)
                v << all.value(c).toString();
            // A unique index accepts any number of NULLs, so a row whose first key value is NULL
            // cannot collide.
            if (!all.value(0).isNull())
                values << v;
        }
        auto order = [](const QStringList &a, const QStringList &b) {
            for (qsizetype c = 0; c < a.size(); ++c)
                if (const int d = Collation::compare(a.at(c), b.at(c)))
                    return d;
            return 0;
        };
        std::stable_sort(values.begin(), values.end(), [&](const QStringList &a, const QStringList &b) { return order(a, b) < 0; });
        QStringList groups;
        // Equal values are neighbours after the sort. If the order takes a and A for equal, then
        // a, A, b gives j = 2 for i = 0 and the group "a / A"; the next round starts at b and
        // finds it alone.
        for (qsizetype i = 0; i < values.size();) {
            qsizetype j = i + 1;
            while (j < values.size() && order(values.at(i), values.at(j)) == 0)
                ++j;
            if (j - i > 1) {
                QStringList same;
                for (qsizetype k = i; k < j; ++k)
                    same << values.at(k).join(u',');
                groups << same.join(u" / "_s);
            }
            i = j;
        }
        if (!groups.isEmpty())
            report << u"%1 (%2): %3"_s.arg(table, columns.join(u','), groups.join(u"; "_s));
    }
    if (!report.isEmpty())
        return report;
    // every index in the new order at once, or none
    db.flushRows();
    // Set before REINDEX, which sorts by whatever the collation answers at that moment. On failure
    // the order is switched back after the rollback, so it again fits the indexes in the file.
    db.setTextOrder(true);
    db.begin();
    try {
        db.exec(u"REINDEX CNCI"_s);
        // user_version is part of the file and rolls back with the transaction, so the number
        // cannot run ahead of the indexes.
        db.exec(u"PRAGMA user_version=%1"_s.arg(Collation::OrderVersion));
        db.commit();
    } catch (const DbError &) {
        db.rollback();
        db.setTextOrder(false);
        throw;
    }
    db.forgetSchemaCache();
    return {};
}

namespace {

struct StoredColumn {
    QString name, type, dflt;
    bool notNull = false;
    int pk = 0;
};

const Column *declared(const Table &t, const QString &name)
{
    for (const Column &c : t.columns)
        if (c.name.compare(name, Qt::CaseInsensitive) == 0)
            return &c;
    return nullptr;
}

// the columns that key the table as declared (a key column, or the identity), or as stored
QStringList declaredKey(const Table &t)
{
    QStringList out;
    for (const Column &c : t.columns)
        if (c.key || c.type == u"id"_s)
            out << c.name.toLower();
    return out;
}
QStringList storedKey(const QList<StoredColumn> &stored)
{
    QStringList out;
    for (const StoredColumn &sc : stored)
        if (sc.pk > 0)
            out << sc.name.toLower();
    return out;
}

// the stored table has every check, foreign key and key its declared columns ask for
bool upToDate(const Table &t, const QString &storedSql, const QList<StoredColumn> &stored)
{
    // Sorted, so that the set of key columns counts and not their order.
    QStringList key = declaredKey(t), had = storedKey(stored);
    key.sort();
    had.sort();
    if (!key.isEmpty() && key != had)   // a key declared since, which the rows may now allow
        return false;
    for (const Column &c : t.columns) {   // a column declared since the file was made
        const bool present = std::any_of(stored.begin(), stored.end(), [&](const StoredColumn &sc) {
            return sc.name.compare(c.name, Qt::CaseInsensitive) == 0;
        });
        if (!present)
            return false;
    }
    for (const StoredColumn &sc : stored) {
        const Column *c = declared(t, sc.name);
        // A column the schema does not know is no reason to rebuild, and a rebuild for another
        // reason keeps it.
        if (!c)
            continue;
        Column k = *c;
        // rebuild() writes the check with the name as the file spells it, so the same spelling is
        // used to look for it.
        k.name = sc.name;
        const QString check = checkExpr(k);   // the check as this program writes it
        // The constraint contains type and width: once varchar(20) is declared as varchar(30), the
        // new text is not found in the old SQL and the table is rebuilt.
        if (!check.isEmpty()
            && !storedSql.contains(u"\"%1.%2 %3\" CHECK (%4)"_s.arg(t.name, c->name, c->type, check), Qt::CaseInsensitive))
            return false;
        if (!c->refTable.isEmpty() && !storedSql.contains(u"REFERENCES %1 ("_s.arg(c->refTable), Qt::CaseInsensitive))
            return false;
        // SQLite reports the text between the parentheses, 0 for DEFAULT (0), so it can be
        // compared with the declared word directly.
        if (c->defaultValue.trimmed() != sc.dflt.trimmed())   // a default declared, changed or dropped since
            return false;
    }
    return true;
}

// a value copied into the rebuilt table: an empty text in a number or datetime column was what an
// older program wrote for "nothing" and becomes NULL; a datetime in Qt's ISO form or a time of day
// is written as SQL Server reads it
QString copied(const Column *c, const QString &name)
{
    if (!c)
        return name;
    if (SqlGuard::isNumberType(c->type) && c->type != u"id"_s)
        return u"CASE WHEN typeof(%1)='text' AND trim(%1)='' THEN NULL ELSE %1 END"_s.arg(name);
    // '2001-02-03T04:05:06.789' is cut to 19 characters and becomes '2001-02-03 04:05:06'; '08:30'
    // becomes '1900-01-01 08:30', the day SQL Server gives a bare time. Texts of another form are
    // copied unchanged, and rebuild() reports those that fail the column's check.
    if (SqlGuard::isDateTimeType(c->type))
        return u"CASE WHEN typeof(%1)<>'text' THEN %1 WHEN trim(%1)='' THEN NULL "
                              "WHEN %1 GLOB '[0-9][0-9][0-9][0-9]-[0-9][0-9]-[0-9][0-9]T*' THEN replace(substr(%1,1,19),'T',' ') "
                              "WHEN %1 GLOB '[0-9][0-9]:[0-9][0-9]*' THEN '1900-01-01 '||%1 ELSE %1 END"_s.arg(name);
    return name;
}

// Why the declared key cannot key the kept rows (empty: it can): codes that more than one row holds,
// as the shared collation compares them, and rows without a code. The rows stay as they are.
QString keyRefused(Database &db, const Table &t, const QList<StoredColumn> &cols)
{
    QStringList key, empty;
    for (const StoredColumn &sc : cols)
        if (const Column *c = declared(t, sc.name); c && c->key) {
            key << sqlName(sc.name);
            empty << sqlName(sc.name) + u" IS NULL"_s;
        }
    if (key.isEmpty())
        return QString();
    QStringList shared;
    // Rows with a NULL in any key column are kept out, because GROUP BY puts NULLs together and
    // would report them as a shared code; they are counted separately below.
    Recordset r = db.query(u"select %1 from %2 where not (%3) group by %1 having count(*)>1"_s
                               .arg(key.join(u','), sqlName(t.name), empty.join(u" or "_s)));
    for (r.moveFirst(); !r.eof(); r.moveNext()) {
        QStringList values;
        for (int c = 0; c < r.fieldCount(); ++c)
            values << r.value(c).toString();
        shared << u'“' + values.join(u',') + u'”';
    }
    const int blank = db.scalar(u"select count(*) from %1 where %2"_s.arg(sqlName(t.name), empty.join(u" or "_s))).toInt();
    QStringList why;
    if (!shared.isEmpty())
        why << u"以下代码各有多行：%1"_s.arg(shared.join(u"、"_s));
    if (blank > 0)
        why << u"%1 行没有代码"_s.arg(blank);
    if (why.isEmpty())
        return QString();
    return u"%1 (%2)：未能建立主键，%3；这些行已原样保留，请修改后重新启动"_s.arg(t.name, key.join(u','), why.join(u"；"_s));
}

QStringList rebuild(Database &db, const Table &t, const QString &stored, const QList<StoredColumn> &cols)
{
    const Dialect &d = db.dialect();
    QStringList defs, names, exprs, keys;
    // a key the rows do not allow is left out (the next start tries again) and told
    const QString keyless = keyRefused(db, t, cols);
    const bool declaredKey = std::any_of(t.columns.begin(), t.columns.end(),
                                         [](const Column &c) { return c.key || c.type == u"id"_s; });
    const bool autoIncrement = stored.contains(u"AUTOINCREMENT"_s, Qt::CaseInsensitive);
    for (const StoredColumn &sc : cols) {
        const Column *c = declared(t, sc.name);
        names << sqlName(sc.name);
        exprs << copied(c, sqlName(sc.name));
        if (c) {
            Column k = *c;
            k.name = sc.name;
            // NOT NULL goes together with the key, or the rows without a code could not be copied.
            if (c->key && !keyless.isEmpty()) {
                k.key = false;
                k.notNull = false;
            }
            defs << columnDef(k, d, t.name);
            if (k.key)
                keys << sc.name;
            continue;
        }
        // No longer declared, but its data is kept, under the stored type and default.
        QString def = sqlName(sc.name) + u' ' + sc.type;
        if (sc.pk > 0 && autoIncrement) {
            // a row id no longer declared: it keeps numbering the rows unless another key took its place
            if (!declaredKey)
                def += u" PRIMARY KEY AUTOINCREMENT"_s;
        } else if (sc.notNull) {
            def += u" NOT NULL"_s;
        }
        if (!sc.dflt.isEmpty())
            def += u" DEFAULT (%1)"_s.arg(sc.dflt);
        defs << def;
    }
    // columns declared since: empty (or their default) in the kept rows; a new identity numbers them
    bool newIdentity = false;
    for (const Column &c : t.columns) {
        const bool present = std::any_of(cols.begin(), cols.end(), [&](const StoredColumn &sc) {
            return sc.name.compare(c.name, Qt::CaseInsensitive) == 0;
        });
        if (present)
            continue;
        defs << columnDef(c, d, t.name);
        newIdentity = newIdentity || c.type == u"id"_s;
        if (c.key && c.type != u"id"_s)
            keys << c.name;
    }
    // No declared key is in use, either because there is none or because the rows refused it, so
    // the stored key is carried over. An AUTOINCREMENT key can stand only in its column's own
    // definition and is not repeated here.
    if (keys.isEmpty() && !newIdentity)
        for (const StoredColumn &sc : cols)
            if (sc.pk > 0 && !autoIncrement)
                keys << sc.name;
    if (!keys.isEmpty())
        defs << u"PRIMARY KEY (%1)"_s.arg(keys.join(u','));
    const QString temp = t.name + u"__rebuilt"_s;
    // Read before the drop, which removes the table's indexes and triggers with it. Automatic
    // indexes have no SQL text and come back with the new table's definition.
    const Recordset extras = db.query(u"select sql from sqlite_master where tbl_name=? and type in ('index','trigger') "
                                                     "and sql is not null"_s, {t.name});
    db.exec(u"DROP TABLE IF EXISTS %1"_s.arg(temp));
    db.exec(d.createTable(temp, defs, false));
    // `names` and `exprs` were filled side by side, so each value lands in its own column. Values
    // that break a check get through because conform() has switched the checks off.
    db.exec(u"INSERT INTO %1 (%2) SELECT %3 FROM %4"_s.arg(temp, names.join(u','), exprs.join(u','), t.name));
    db.exec(u"DROP TABLE %1"_s.arg(t.name));
    db.exec(u"ALTER TABLE %1 RENAME TO %2"_s.arg(temp, t.name));
    Recordset ex = extras;
    // These statements name the table by its final name, so they can run only after the rename.
    for (ex.moveFirst(); !ex.eof(); ex.moveNext())
        db.exec(ex.value(0).toString());
    QStringList report;
    if (!keyless.isEmpty())
        report << keyless;
    for (const StoredColumn &sc : cols) {
        const Column *c = declared(t, sc.name);
        const QString check = c ? checkExpr(*c) : QString();
        if (check.isEmpty())
            continue;
        Column k = *c;
        k.name = sc.name;
        // For NULL the check's result is true or NULL, so NOT (...) does not count it, just as the
        // CHECK itself lets it pass.
        const int bad = db.scalar(u"select count(*) from %1 where NOT (%2)"_s.arg(t.name, checkExpr(k))).toInt();
        if (bad > 0)
            report << u"%1.%2 (%3)：%4 行的值不符合列的类型或宽度"_s
                          .arg(t.name, sc.name, c->type).arg(bad);
    }
    return report;
}

} // namespace

// Compares each declared table that the embedded file has with its stored SQL and rebuilds those
// that differ; a missing table is left to create(). The returned messages tell what could not be
// brought in line, so an empty list does not mean that nothing was rebuilt.
QStringList conform(Database &db)
{
    if (!db.dialect().isSqlite())
        return {};
    Database::EmbeddedOnly own;
    QHash<QString, QString> stored;
    Recordset m = db.query(u"select name,sql from sqlite_master where type='table'"_s);
    for (m.moveFirst(); !m.eof(); m.moveNext())
        stored.insert(m.value(0).toString().toLower(), m.value(1).toString());
    // Pointers into the shared schema, which does not move, so they can also serve as keys of the
    // hash below.
    QList<const Table *> todo;
    QHash<const Table *, QList<StoredColumn>> columns;
    for (const Table &t : tables()) {
        if (t.isView())
            continue;
        const auto it = stored.constFind(t.name.toLower());
        // Identical SQL needs no closer look. After a rebuild the text can differ for good,
        // through the column order or the way the rename writes the name; upToDate() then decides,
        // or such a table would be rebuilt at each start.
        if (it == stored.constEnd() || *it == createSql(t, db.dialect()))
            continue;
        QList<StoredColumn> cols;
        Recordset info = db.query(u"select name,type,\"notnull\",dflt_value,pk from pragma_table_info(?)"_s, {t.name});
        for (info.moveFirst(); !info.eof(); info.moveNext())
            cols.append({info.value(0).toString(), info.value(1).toString(), info.value(3).toString(),
                         info.value(2).toInt() != 0, info.value(4).toInt()});
        if (upToDate(t, *it, cols))
            continue;
        todo << &t;
        columns.insert(&t, cols);
    }
    if (todo.isEmpty())
        return {};
    QStringList report;
    // the documented way to change a table: keys off, one transaction, then the keys checked
    db.exec(u"PRAGMA foreign_keys=OFF"_s);
    // Keeps the rename in rebuild() from rewriting or checking views and references elsewhere that
    // name the table.
    db.exec(u"PRAGMA legacy_alter_table=ON"_s);
    db.exec(u"PRAGMA ignore_check_constraints=ON"_s);
    try {
        Transaction tx;
        for (const Table *t : std::as_const(todo)) {
            // One savepoint per table: a failure undoes that table alone, and those already
            // rebuilt stay.
            db.exec(u"SAVEPOINT rebuild"_s);
            try {
                report += rebuild(db, *t, stored.value(t->name.toLower()), columns.value(t));
                db.exec(u"RELEASE rebuild"_s);
            } catch (const DbError &e) {
                db.exec(u"ROLLBACK TO rebuild"_s);
                // ROLLBACK TO undoes the work but leaves the savepoint open, so it must be
                // released as well.
                db.exec(u"RELEASE rebuild"_s);
                report << u"%1: not rebuilt (%2); it keeps its old form"_s.arg(t->name, e.text());
            }
        }
        Recordset orphans = db.query(u"select \"table\",count(*) from pragma_foreign_key_check group by \"table\""_s);
        for (orphans.moveFirst(); !orphans.eof(); orphans.moveNext())
            report << u"%1: %2 row(s) refer to a code that does not exist; kept as they are"_s
                          .arg(orphans.value(0).toString()).arg(orphans.value(1).toInt());
        tx.commit();
    } catch (const DbError &) {
        // The transaction object is destroyed on leaving the try block, before this runs. That
        // matters because SQLite ignores a change of foreign_keys while a transaction is open.
        db.exec(u"PRAGMA ignore_check_constraints=OFF"_s);
        db.exec(u"PRAGMA legacy_alter_table=OFF"_s);
        db.exec(u"PRAGMA foreign_keys=ON"_s);
        throw;
    }
    db.exec(u"PRAGMA ignore_check_constraints=OFF"_s);
    db.exec(u"PRAGMA legacy_alter_table=OFF"_s);
    db.exec(u"PRAGMA foreign_keys=ON"_s);
    return report;
}

}
