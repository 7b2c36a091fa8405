/*
 * Keeps a database catalogue in memory and changes it by parsing SQL text, so that schema
 * statements can be tried without a server. exec() hands a statement to run(), which reads it word
 * by word through Words, checks it against m_state and either changes the tables and constraints
 * or throws through refuse(). exec() logs both outcomes in `sent`. query() compares its text with
 * what the dialect generates and builds the answer from the same state. begin() copies that state
 * and rollback() puts it back, while the log, the warnings and the two counters stay outside the
 * copy.
 */
#include "ServerCatalogue.h"

#include "core/data/BaseSchema.h"
#include "core/data/DbError.h"
#include "core/data/RecordsetStorage_p.h"

#include <QRegularExpression>

using namespace Qt::StringLiterals;

namespace {

// Ends every refusal with an exception. The attribute matters to callers: after a null check that
// ends here the pointer may be used, and query() can end without a return.
[[noreturn]] void refuse(int number, const QString &words)
{
    // The words go in last, so a %1 inside a quoted statement is not taken for a placeholder. The
    // bare number travels beside the text as the error's code.
    throw DbError(u"Msg %1: %2"_s.arg(number).arg(words), QString(), QString::number(number));
}

// "varchar" of "varchar(20)"
QString baseType(const QString &type)
{
    return type.section(u'(', 0, 0).trimmed().toLower();
}

// syscolumns.length: bytes, -1 for max
int lengthOf(const QString &type)
{
    return type.endsWith(u"(max)"_s, Qt::CaseInsensitive) ? -1 : Dialect::probeLength(type);
}

// syscolumns.xscale: the decimals of a numeric or decimal ("decimal(18,2)": 2), 0 for any other type
int scaleOf(const QString &type)
{
    static const QRegularExpression scaled(u"^\\s*(numeric|decimal|dec)\\s*\\(\\s*\\d+\\s*,\\s*(\\d+)"_s,
                                           QRegularExpression::CaseInsensitiveOption);
    // A type with one number or none does not match: "decimal(18)" gives 0.
    const auto m = scaled.match(type);
    return m.hasMatch() ? m.captured(2).toInt() : 0;
}

// The form of a name as a key of both maps in the state. An insert, lookup or removal that skips
// it misses names written with capitals.
QString lower(const QString &s)
{
    return s.toLower();
}

// the words of a statement: names ([bracketed] without brackets), numbers, 'texts', signs
class Words {
public:
    explicit Words(const QString &sql)
    {
        // The order of the alternatives matters: whole names, numbers and texts come before the
        // single sign \S, and <> before <. "[Name] varchar(20)" gives Name, varchar, (, 20 and ).
        // A dot is no part of a name, so dbo.T becomes three words, which object() relies on.
        static const QRegularExpression token(
            uR"(\s*(\[[^\]]+\]|[\p{L}_#@][\p{L}\p{N}_#@$]*|\d+(?:\.\d+)?|'(?:[^']|'')*'|<>|<=|>=|\S))"_s);
        qsizetype at = 0;
        while (at < sql.size()) {
            // Anchored, so that nothing between two words is skipped unnoticed. White space left
            // at the end matches nothing and ends the loop.
            const auto m = token.match(sql, at, QRegularExpression::NormalMatch, QRegularExpression::AnchorAtOffsetMatchOption);
            if (!m.hasMatch())
                break;
            QString t = m.captured(1);
            // [PRIMARY] keeps its brackets, so that is("primary") does not take it for the start
            // of PRIMARY KEY. The size test leaves a lone bracket as it is.
            if (t.startsWith(u'[') && t.size() > 2 && t.compare(u"[PRIMARY]"_s, Qt::CaseInsensitive) != 0)
                t = t.mid(1, t.size() - 2);
            m_words << t;
            at = m.capturedEnd();
        }
    }
    // Past the end this is an empty string, not an error, so is() simply answers false there.
    QString peek(int ahead = 0) const { return m_words.value(m_at + ahead); }
    bool atEnd() const { return m_at >= m_words.size(); }
    // Moves on only when the word matches. Callers use that both to choose a branch and, by
    // ignoring the result, to step over an optional word.
    bool is(const char *word)
    {
        if (peek().compare(QLatin1String(word), Qt::CaseInsensitive) != 0)
            return false;
        ++m_at;
        return true;
    }
    // For a word the grammar demands: it is consumed, or the statement is refused with 102 at the
    // word that stands there instead.
    void want(const char *word)
    {
        if (!is(word))
            refuse(102, u"Incorrect syntax near '%1'."_s.arg(peek()));
    }
    QString take()
    {
        // at() must not be called past the end, so a statement that is cut short is refused here.
        if (atEnd())
            refuse(102, u"Incorrect syntax near the end of the statement."_s);
        return m_words.at(m_at++);
    }
    // [dbo.]name
    QString object()
    {
        // The dot is checked too, so an object that is itself called dbo keeps its name. Another
        // schema's prefix is not dropped.
        if (peek().compare(u"dbo"_s, Qt::CaseInsensitive) == 0 && peek(1) == u"."_s)
            m_at += 2;
        return take();
    }
    // (a, b, c)
    QStringList names()
    {
        // At least one name is needed: "()" takes the closing parenthesis as a name and then fails
        // for want of another.
        want("(");
        QStringList out{take()};
        while (is(","))
            out << take();
        want(")");
        return out;
    }

private:
    QStringList m_words;
    qsizetype m_at = 0;
};

// A parsed column together with the clauses that are no part of a column. CREATE TABLE turns the
// default into a named constraint and the two flags into indexes.
struct Definition {
    ServerCatalogue::Column column;
    QString defaultValue;   // an inline default
    bool unique = false;
    bool primary = false;
};

// "Name type[(n[,m])] [COLLATE x] [NOT NULL|NULL] [IDENTITY (1, 1)] [DEFAULT (v)] [UNIQUE] [PRIMARY KEY]"
Definition definition(Words &w)
{
    Definition d;
    d.column.name = w.take();
    // The type is put together again in lower case and without spaces, so "Decimal (18, 2)" is
    // stored as "decimal(18,2)". run() compares types as strings and needs this one spelling.
    QString type = w.take().toLower();
    if (w.is("(")) {
        type += u'(' + w.take().toLower();
        if (w.is(","))
            type += u',' + w.take();
        w.want(")");
        type += u')';
    }
    d.column.type = type;
    // Takes the clauses in any order and stops at the first word that is none of them. That word,
    // a comma or a closing parenthesis, is left for the caller. With neither NULL nor NOT NULL the
    // column stays nullable, unless IDENTITY or PRIMARY KEY says otherwise.
    for (;;) {
        if (w.is("collate")) {
            w.take();
        } else if (w.is("not")) {
            w.want("null");
            d.column.nullable = false;
        } else if (w.is("null")) {
            d.column.nullable = true;
        } else if (w.is("identity")) {
            // Seed and step have the shape of a name list, so names() reads past them; the values
            // are not kept.
            w.names();
            d.column.nullable = false;
        } else if (w.is("default")) {
            w.want("(");
            // The sign is a word of its own: (-1) arrives as "-" and "1" and is joined to "-1". A
            // text keeps its quotes, so defaultValue is never empty once DEFAULT was read, and
            // run() tests just that.
            if (w.is("-"))
                d.defaultValue = u"-"_s;
            d.defaultValue += w.take();
            w.want(")");
        } else if (w.is("unique")) {
            d.unique = true;
        } else if (w.is("primary")) {
            w.want("key");
            d.primary = true;
            d.column.nullable = false;
        } else {
            return d;
        }
    }
}

// Builds a probe's answer: one empty column for each name, then the rows. The values of a row must
// stand in the order of the names.
Recordset rows(const QString &sql, const QVariantList &params, const QStringList &names, const QList<QVariantList> &values)
{
    Recordset r = Recordset::fromColumns(names, std::vector<ColumnData>(size_t(names.size())), sql, params);
    for (const QVariantList &v : values)
        r.appendRow(v);
    return r;
}

// the large-text types the server neither compares nor makes distinct
bool largeText(const QString &type)
{
    const QString t = baseType(type);
    return t == u"text"_s || t == u"ntext"_s || t == u"image"_s;
}

// A data statement over a table: where it makes a large-text column of the table distinct (Msg 421)
// or compares it (Msg 402), refused as the server refuses it; the column read through a conversion
// (CAST(c AS ...)), listed or written (SET c=) is taken
void refuseIncomparable(const QString &sql, const ServerCatalogue::Table &t)
{
    for (const ServerCatalogue::Column &c : t.columns) {
        if (!largeText(c.type))
            continue;
        const QString name = QRegularExpression::escape(c.name);
        // Works on a copy from which the permitted uses are cut, so that any mention left over
        // counts. "UPDATE T SET Memo='x' WHERE Id=1" has no Memo left and passes; with "WHERE
        // Memo='x'" one remains after WHERE and is refused with 402.
        QString rest = sql;
        rest.remove(QRegularExpression(u"CAST\\s*\\(\\s*%1\\s+AS\\b"_s.arg(name), QRegularExpression::CaseInsensitiveOption));
        rest.remove(QRegularExpression(u"\\bSET\\s+%1\\s*="_s.arg(name), QRegularExpression::CaseInsensitiveOption));
        // Whole words only: a column Note is not found in NoteDate.
        const QRegularExpression named(u"\\b%1\\b"_s.arg(name), QRegularExpression::CaseInsensitiveOption);
        if (!rest.contains(named))
            continue;
        // Tested before the comparison, so a statement that does both is refused with 421. Only
        // the first column after DISTINCT is looked at.
        if (rest.contains(QRegularExpression(u"^\\s*select\\s+distinct\\s+(\\w+\\.)?%1\\b"_s.arg(name),
                                             QRegularExpression::CaseInsensitiveOption)))
            refuse(421, u"The %1 data type cannot be selected as DISTINCT because it is not comparable."_s.arg(baseType(c.type)));
        // Position decides: a mention after the first WHERE, CASE or WHEN counts as a comparison,
        // one before it as listing or writing. The operator in the message depends on whether a <>
        // stands anywhere in what is left.
        const qsizetype where = rest.indexOf(QRegularExpression(u"\\b(where|case|when)\\b"_s, QRegularExpression::CaseInsensitiveOption));
        if (where >= 0 && rest.indexOf(named, where) >= 0)
            refuse(402, u"The data types %1 and varchar are incompatible in the %2 operator."_s.arg(
                            baseType(c.type), rest.contains(u"<>"_s) ? u"not equal to"_s : u"equal to"_s));
    }
}

} // namespace

ServerCatalogue::ServerCatalogue() = default;

// Builds the starting state by running the program's own DDL through run(). It does not go through
// exec(), so `sent` is still empty when a test gets the object.
ServerCatalogue ServerCatalogue::declared()
{
    ServerCatalogue c;
    QStringList statements;
    // Tables come before indexes, since run() refuses an index whose table is not there. Views are
    // left out because run() has no CREATE VIEW.
    for (const BaseSchema::Table &t : BaseSchema::tables())
        if (!t.isView())
            statements << BaseSchema::createSql(t, c.m_dialect);
    for (const BaseSchema::Index &i : BaseSchema::indexes())
        statements << BaseSchema::indexSql(i, c.m_dialect);
    for (const QString &sql : std::as_const(statements)) {
        try {
            c.run(sql);
        } catch (const DbError &e) {
            // Thrown anew with the statement added, as the server's words alone do not show which
            // declaration failed.
            throw DbError(e.text() + u" in the declared schema: "_s + sql);
        }
    }
    return c;
}

QStringList ServerCatalogue::failures() const
{
    QStringList out;
    for (const Sent &s : sent)
        if (!s.error.isEmpty())
            out << s.sql + u"\n    "_s + s.error;
    return out;
}

bool ServerCatalogue::hasTable(const QString &table) const
{
    return m_state.tables.contains(lower(table));
}

std::optional<ServerCatalogue::Column> ServerCatalogue::column(const QString &table, const QString &column) const
{
    // value() gives an empty table for an unknown name, so a missing table and a missing column
    // both end in nullopt. The result is a copy and does not follow later changes.
    for (const Column &c : m_state.tables.value(lower(table)).columns)
        if (c.name.compare(column, Qt::CaseInsensitive) == 0)
            return c;
    return std::nullopt;
}

// Tables and constraints share one set of names, so a new table may not take a constraint's name,
// nor the reverse. Indexes are not looked up here; their names need to differ only within a table.
bool ServerCatalogue::hasObject(const QString &name) const
{
    return m_state.tables.contains(lower(name)) || m_state.constraints.contains(lower(name));
}

QStringList ServerCatalogue::tables() const
{
    QStringList out;
    // Names come out as they were declared, but in the order of their lower-case keys.
    for (const Table &t : m_state.tables)
        out << t.name;
    return out;
}

// Unlike a statement, this refuses nothing: an unknown table is ignored, and foreign keys of other
// tables that point at this one go with it. Otherwise they would refer to a table that is gone.
void ServerCatalogue::dropTable(const QString &table)
{
    m_state.tables.remove(lower(table));
    // The loop has no step of its own, because erase() already returns the next iterator.
    for (auto it = m_state.constraints.begin(); it != m_state.constraints.end();)
        it = it->table.compare(table, Qt::CaseInsensitive) == 0 || it->refTable.compare(table, Qt::CaseInsensitive) == 0
            ? m_state.constraints.erase(it)
            : std::next(it);
}

void ServerCatalogue::dropColumn(const QString &table, const QString &column)
{
    Table &t = existing(table);
    // Must come before the column is removed, since dropDefault() looks the column up to learn the
    // constraint's name.
    dropDefault(table, column);
    t.columns.removeIf([&](const Column &c) { return c.name.compare(column, Qt::CaseInsensitive) == 0; });
    // An index goes as a whole if the column is among its key or its included columns.
    t.indexes.removeIf([&](const Index &i) { return (i.columns + i.included).contains(column, Qt::CaseInsensitive); });
}

// Writes the type directly, without the dependency checks of ALTER COLUMN. An unknown column is
// ignored, an unknown table is refused with 4902.
void ServerCatalogue::setType(const QString &table, const QString &column, const QString &type, bool nullable)
{
    if (Column *c = find(existing(table), column)) {
        c->type = type.toLower();
        c->nullable = nullable;
    }
}

void ServerCatalogue::dropDefault(const QString &table, const QString &column)
{
    if (Column *c = find(existing(table), column)) {
        // The name is the key of the constraint, so it is used before it is cleared. A column
        // without a default has an empty name, under which no constraint is stored.
        m_state.constraints.remove(lower(c->defaultName));
        c->defaultName.clear();
    }
}

// The reference points into m_state, so it must not be kept beyond the table's removal or a
// rollback(), which replaces the state.
ServerCatalogue::Table &ServerCatalogue::existing(const QString &table)
{
    const auto it = m_state.tables.find(lower(table));
    if (it == m_state.tables.end())
        refuse(4902, u"Cannot find the object \"dbo.%1\" because it does not exist or you do not have permissions."_s.arg(table));
    return *it;
}

// Null if the column is not there. The pointer leads into t.columns, so adding or removing columns
// can make it invalid.
ServerCatalogue::Column *ServerCatalogue::find(Table &t, const QString &column)
{
    for (Column &c : t.columns)
        if (c.name.compare(column, Qt::CaseInsensitive) == 0)
            return &c;
    return nullptr;
}

// Logs the statement after run() has decided, then passes a refusal on, so the caller sees the
// error as it would from a server. The parameters are not used.
void ServerCatalogue::exec(const QString &sql, const QVariantList &)
{
    try {
        run(sql);
        sent << Sent{sql, QString()};
    } catch (const DbError &e) {
        sent << Sent{sql, e.text()};
        throw;
    }
}

void ServerCatalogue::run(const QString &sql)
{
    static const QRegularExpression insert(u"^\\s*insert\\s+into\\s+(\\w+)"_s, QRegularExpression::CaseInsensitiveOption);
    static const QRegularExpression update(u"^\\s*update\\s+(\\w+)\\s+set\\b"_s, QRegularExpression::CaseInsensitiveOption);
    // INSERT and UPDATE are recognised by pattern before the word parser starts, because that
    // knows only schema statements. They change nothing in the state.
    for (const QRegularExpression *data : {&insert, &update})
        if (const auto m = data->match(sql); m.hasMatch()) {   // rows are not kept: the table must be there
            if (!hasTable(m.captured(1)))
                refuse(208, u"Invalid object name '%1'."_s.arg(m.captured(1)));
            refuseIncomparable(sql, existing(m.captured(1)));
            return;
        }
    Words w(sql);
    if (w.is("create")) {
        if (w.is("table")) {
            const QString name = w.object();
            // Asks for any object, not just a table: the name of a constraint is taken as well.
            if (hasObject(name))
                refuse(2714, u"There is already an object named '%1' in the database."_s.arg(name));
            Table t{name, {}, {}};
            QStringList keys;
            w.want("(");
            do {
                // The key given as an item of its own, PRIMARY KEY (a, b). `continue` in a
                // do-while goes to the condition, so the comma after it is still read and the next
                // item follows.
                if (w.is("primary")) {
                    w.want("key");
                    keys = w.names();
                    continue;
                }
                const Definition d = definition(w);
                if (find(t, d.column.name))
                    refuse(2705, u"Column names in each table must be unique. Column name '%1' in table 'dbo.%2' is "
                                 "specified more than once."_s.arg(d.column.name, name));
                t.columns << d.column;
                if (!d.defaultValue.isEmpty()) {
                    // The first name made for column Qty of table Orders is DF__Orders__Qty__1.
                    // The counter is shared by defaults, unique and primary keys and is not set
                    // back by rollback(), so a number is not used twice.
                    t.columns.last().defaultName = u"DF__%1__%2__%3"_s.arg(name, d.column.name).arg(++m_systemNames);
                    m_state.constraints.insert(lower(t.columns.last().defaultName), {name, d.column.name, {}, {}, t.columns.last().defaultName});
                }
                // Kept as a unique index, which is what later lets a foreign key refer to this
                // column.
                if (d.unique)
                    t.indexes << Index{u"UQ__%1__%2"_s.arg(name).arg(++m_systemNames), true, false, {d.column.name}, {}};
                if (d.primary)
                    keys = QStringList{d.column.name};
            } while (w.is(","));
            w.want(")");
            // The primary key is entered twice: as an index, for dependency checks and foreign
            // keys, and as a constraint, so that its name is taken. A key of several columns is
            // joined with commas there.
            if (!keys.isEmpty()) {
                const QString pk = u"PK__%1__%2"_s.arg(name).arg(++m_systemNames);
                t.indexes << Index{pk, true, true, keys, {}};
                m_state.constraints.insert(lower(pk), {name, keys.join(u','), {}, {}, pk});
            }
            m_state.tables.insert(lower(name), t);
            return;
        }
        const bool unique = w.is("unique");
        // Optional, and without effect on what is stored, so the result is ignored.
        w.is("nonclustered");
        w.want("index");
        const QString index = w.take();
        w.want("on");
        const QString table = w.object();
        // Asked before existing(), which would refuse the missing table with 4902 instead of the
        // 1088 that belongs to CREATE INDEX.
        if (!hasTable(table))
            refuse(1088, u"Cannot find the object \"%1\" because it does not exist or you do not have permissions."_s.arg(table));
        Table &t = existing(table);
        const QStringList columns = w.names();
        const QStringList included = w.is("include") ? w.names() : QStringList();
        for (const Index &i : std::as_const(t.indexes))
            if (i.name.compare(index, Qt::CaseInsensitive) == 0)
                refuse(1913, u"The operation failed because an index or statistics with name '%1' already exists on table "
                             "'dbo.%2'."_s.arg(index, table));
        // Included columns must exist too. The sum of the key's bytes below uses the result of
        // find() without a null check and depends on this loop.
        for (const QString &c : columns + included)
            if (!find(t, c))
                refuse(1911, u"Column name '%1' does not exist in the target table or view."_s.arg(c));
        // before 2016: 16 key columns and 900 key bytes (past those only a warning: a longer row is refused)
        if (columns.size() > 16)
            refuse(1904, u"The index '%1' on table '%2' has %3 column names in index key list. The maximum limit for "
                         "index or statistics key column list is 16."_s.arg(index, table).arg(columns.size()));
        // Only key columns count, and a (max) column, whose length is -1, counts as 0. Two columns
        // of 500 bytes make 1000, which exceeds 900: the warning is noted and the index is still
        // created.
        int bytes = 0;
        for (const QString &c : columns)
            bytes += std::max(lengthOf(find(t, c)->type), 0);
        if (bytes > 900)
            warnings << u"Warning! The maximum key length is 900 bytes. The index '%1' has maximum length of %2 bytes. For "
                        "some combination of large values, the insert/update operation will fail."_s.arg(index).arg(bytes);
        t.indexes << Index{index, unique, false, columns, included};
        return;
    }
    if (w.is("if")) {   // IF EXISTS (SELECT name FROM sysindexes WHERE name='I' AND id=OBJECT_ID('dbo.T')) DROP INDEX I ON dbo.T
        static const QRegularExpression dropIf(
            u"^IF EXISTS \\(SELECT name FROM sysindexes WHERE name='(\\w+)' AND id=OBJECT_ID\\('dbo\\.(\\w+)'\\)\\) "
            "DROP INDEX (\\w+) ON dbo\\.(\\w+)$"_s);
        // Only this exact form is taken, matched on the whole statement rather than on words; any
        // other IF is refused.
        const auto m = dropIf.match(sql.trimmed());
        if (!m.hasMatch())
            refuse(102, u"not modelled: "_s + sql);
        // Table and index are read from the DROP INDEX part. If either is missing nothing happens
        // and nothing is refused, as IF EXISTS asks.
        if (hasTable(m.captured(4)))
            existing(m.captured(4)).indexes.removeIf(
                [&](const Index &i) { return i.name.compare(m.captured(3), Qt::CaseInsensitive) == 0; });
        return;
    }
    w.want("alter");
    w.want("table");
    const QString name = w.object();
    Table &t = existing(name);
    // WITH NOCHECK is read and dropped: without rows there is nothing that could be checked.
    if (w.is("with"))
        w.want("nocheck");
    if (w.is("alter")) {
        w.want("column");
        const Definition d = definition(w);
        Column *c = find(t, d.column.name);
        if (!c)
            refuse(4924, u"ALTER TABLE ALTER COLUMN failed because column '%1' does not exist in table '%2'."_s.arg(d.column.name, name));
        // a large-text column becomes a large value type (max) only
        if (largeText(c->type) && !QStringList{u"varchar(max)"_s, u"nvarchar(max)"_s, u"varbinary(max)"_s, u"xml"_s}.contains(d.column.type))
            refuse(4928, u"Cannot alter column '%1' because it is '%2'."_s.arg(c->name, baseType(c->type)));
        // a column an index or a default depends on changes only its width (an index's: grows, of a varchar)
        const bool sameType = baseType(c->type) == baseType(d.column.type);
        // With nullability unchanged, an indexed varchar(20) may become varchar(40), varchar(max)
        // or stay as wide as it is. varchar(40) to varchar(20) is refused, and so is (max) to any
        // fixed width. A column of the primary key is refused whatever the change.
        for (const Index &i : std::as_const(t.indexes)) {
            const bool widens = sameType && QStringList{u"varchar"_s, u"nvarchar"_s, u"varbinary"_s}.contains(baseType(c->type))
                && (lengthOf(d.column.type) < 0 || (lengthOf(c->type) >= 0 && lengthOf(d.column.type) >= lengthOf(c->type)));
            if ((i.columns + i.included).contains(c->name, Qt::CaseInsensitive) && (i.primary || !widens || c->nullable != d.column.nullable))
                refuse(5074, u"The index '%1' is dependent on column '%2'."_s.arg(i.name, c->name));
        }
        // A default is less strict than an index: the width may change either way as long as the
        // base type stays.
        if (!c->defaultName.isEmpty() && !sameType)
            refuse(5074, u"The object '%1' is dependent on column '%2'."_s.arg(c->defaultName, c->name));
        // A foreign key blocks any change to its column on either side, even of the width.
        // Defaults and primary keys leave refTable empty and are passed over.
        for (auto it = m_state.constraints.cbegin(); it != m_state.constraints.cend(); ++it)
            if (!it->refTable.isEmpty()
                && ((it->table.compare(name, Qt::CaseInsensitive) == 0 && it->column.compare(c->name, Qt::CaseInsensitive) == 0)
                    || (it->refTable.compare(name, Qt::CaseInsensitive) == 0
                        && it->refColumn.compare(c->name, Qt::CaseInsensitive) == 0)))
                refuse(5074, u"The object '%1' is dependent on column '%2'."_s.arg(it.key(), c->name));
        // Reached only when no check has refused, so a refused ALTER COLUMN leaves the column as
        // it was.
        c->type = d.column.type;
        c->nullable = d.column.nullable;   // no NULL or NOT NULL said: nullable (ANSI_NULL_DFLT_ON)
        return;
    }
    w.want("add");
    if (!w.is("constraint")) {
        // columns, all of them or none
        QList<Definition> added;
        // The first pass only reads and checks. If the third of three columns is refused, the
        // first two have not been added either.
        do {
            const Definition d = definition(w);
            // The columns of this statement are not in the table yet, so find() cannot see a name
            // given twice in it.
            const bool twice = std::any_of(added.cbegin(), added.cend(), [&](const Definition &a) {
                return a.column.name.compare(d.column.name, Qt::CaseInsensitive) == 0;
            });
            if (find(t, d.column.name) || twice)
                refuse(2705, u"Column names in each table must be unique. Column name '%1' in table 'dbo.%2' is "
                             "specified more than once."_s.arg(d.column.name, name));
            added << d;
        } while (w.is(","));
        // The second pass changes the table; nothing in it refuses.
        for (const Definition &d : std::as_const(added)) {
            t.columns << d.column;
            if (!d.defaultValue.isEmpty()) {
                t.columns.last().defaultName = u"DF__%1__%2__%3"_s.arg(name, d.column.name).arg(++m_systemNames);
                m_state.constraints.insert(lower(t.columns.last().defaultName), {name, d.column.name, {}, {}, t.columns.last().defaultName});
            }
        }
        return;
    }
    const QString constraint = w.take();
    if (hasObject(constraint))
        refuse(2714, u"There is already an object named '%1' in the database. Could not create constraint or index."_s.arg(constraint));
    if (w.is("default")) {
        w.want("(");
        // The value is read only to get past it: the catalogue keeps a default's name, not its
        // value. A minus sign is a separate word and may be absent.
        w.is("-");
        w.take();
        w.want(")");
        w.want("for");
        const QString column = w.take();
        Column *c = find(t, column);
        if (!c)
            refuse(1752, u"Column '%1' in table 'dbo.%2' is invalid for creating a default constraint."_s.arg(column, name));
        if (!c->defaultName.isEmpty())
            refuse(1781, u"Column already has a DEFAULT bound to it. Could not create constraint or index."_s);
        // The name is stored with the column and as a constraint. Both must agree, since
        // dropDefault() finds the constraint through the column.
        c->defaultName = constraint;
        m_state.constraints.insert(lower(constraint), {name, column, {}, {}, constraint});
        return;
    }
    w.want("foreign");
    w.want("key");
    // Foreign keys are modelled with one column on each side: the first name of each list is used.
    const QString column = w.names().value(0);
    w.want("references");
    const QString refTable = w.object();
    const QString refColumn = w.names().value(0);
    if (!hasTable(refTable))
        refuse(1767, u"Foreign key '%1' references invalid table 'dbo.%2'."_s.arg(constraint, refTable));
    const Column *c = find(t, column);
    if (!c)
        refuse(1769, u"Foreign key '%1' references invalid column '%2' in referencing table '%3'."_s.arg(constraint, column, name));
    Table &r = existing(refTable);
    const Column *rc = find(r, refColumn);
    if (!rc)
        refuse(1770, u"Foreign key '%1' references invalid column '%2' in referenced table 'dbo.%3'."_s.arg(constraint, refColumn, refTable));
    // The referenced column must be the whole key of a unique index. A primary key (A, B) does not
    // let a foreign key refer to A alone.
    const bool key = std::any_of(r.indexes.cbegin(), r.indexes.cend(), [&](const Index &i) {
        return i.unique && i.columns.size() == 1 && i.columns.first().compare(refColumn, Qt::CaseInsensitive) == 0;
    });
    if (!key)
        refuse(1776, u"There are no primary or candidate keys in the referenced table 'dbo.%1' that match the referencing column "
                     "list in the foreign key '%2'."_s.arg(refTable, constraint));
    // Only the base types are compared, so varchar(20) may refer to varchar(30).
    if (baseType(c->type) != baseType(rc->type))
        refuse(1778, u"Column 'dbo.%1.%2' is not the same data type as referencing column '%3.%4' in foreign key '%5'."_s.arg(
                         refTable, refColumn, name, column, constraint));
    Constraint fk{name, column, refTable, refColumn, constraint};
    // Takes ON UPDATE and ON DELETE in either order. NO ACTION leaves the flag false, as does
    // saying nothing; another action, such as SET NULL, is refused as not modelled.
    while (w.is("on")) {
        const bool update = w.is("update");
        if (!update)
            w.want("delete");
        if (w.is("cascade"))
            (update ? fk.cascadeUpdate : fk.cascadeDelete) = true;
        else if (w.is("no"))
            w.want("action");
        else
            refuse(102, u"not modelled: "_s + sql);
    }
    // a table is reached once at most by the cascades that a change of a row starts
    for (const bool update : {true, false})
        if ((update ? fk.cascadeUpdate : fk.cascadeDelete)
            && (cascades(refTable, name, update) || cascades(name, refTable, update)
                || refTable.compare(name, Qt::CaseInsensitive) == 0))
            refuse(1785, u"Introducing FOREIGN KEY constraint '%1' on table '%2' may cause cycles or multiple cascade "
                         "paths. Specify ON DELETE NO ACTION or ON UPDATE NO ACTION, or modify other FOREIGN KEY "
                         "constraints. Msg 1750: Could not create constraint or index. See previous errors."_s
                             .arg(constraint, name));
    // Stored only after the cascade check, so that cascades() there sees just the keys that
    // existed before and not the new one.
    m_state.constraints.insert(lower(constraint), fk);
}

// Follows existing cascades from a referenced table to those that refer to it, for updates and
// deletes separately. Say B refers to A and C to B, both cascading on delete. A new cascading key
// from C to A asks for the way from A to C: A leads to B, B to C, so the answer is true and run()
// refuses the second path with 1785.
bool ServerCatalogue::cascades(const QString &from, const QString &to, bool update) const
{
    QStringList reached{from.toLower()};
    // The list grows while it is read, hence an index and not an iterator. A table is added only
    // once, so the search also ends where the keys form a circle.
    for (qsizetype k = 0; k < reached.size(); ++k)
        for (const Constraint &c : m_state.constraints)
            if ((update ? c.cascadeUpdate : c.cascadeDelete) && lower(c.refTable) == reached.at(k)) {
                if (c.table.compare(to, Qt::CaseInsensitive) == 0)
                    return true;
                if (!reached.contains(lower(c.table)))
                    reached << lower(c.table);
            }
    return false;
}

DbError ServerCatalogue::conflict(const QString &verb, const QString &constraint, Language language, Codes codes) const
{
    // Table and column in the message come from the stored key, so the constraint should be one
    // the catalogue holds; for an unknown name they are empty.
    const Constraint c = m_state.constraints.value(lower(constraint));
    const QString database = u"spa"_s;
    QStringList records;
    if (language == Language::English)
        records << u"The %1 statement conflicted with the REFERENCE constraint \"%2\". The conflict occurred in database "
                   "\"%3\", table \"dbo.%4\", column '%5'."_s.arg(verb, constraint, database, c.table, c.column)
                << u"The statement has been terminated."_s;
    else
        records << u"%1 语句与 REFERENCE 约束\"%2\"冲突。该冲突发生于数据库\"%3\"，表\"dbo.%4\", column '%5'。"_s.arg(
                       verb, constraint, database, c.table, c.column)
                << u"语句已终止。"_s;
    // Each record gets the driver's prefix before they are joined, so it appears twice in the
    // text.
    for (QString &r : records)
        r.prepend(u"[FreeTDS][SQL Server]"_s);
    // The text carries both records in either case; `codes` decides only whether 547 is among the
    // numbers or just the final 3621.
    return DbError(records.join(u' '), QString(), codes == Codes::Every ? u"547;3621"_s : u"3621"_s);
}

// Probes are recognised by comparing the whole text with what the dialect generates now, so this
// function and the dialect must change together. A text that matches nothing ends in the refusal
// at the bottom.
Recordset ServerCatalogue::query(const QString &sql, const QVariantList &params)
{
    const QString table = params.value(0).toString();
    // Serves all the column probes. `one` keeps just the column named by the second parameter,
    // `withoutDefault` drops those with a default bound, and `shape` returns five values instead
    // of two. An unknown table gives no rows.
    const auto columnRows = [&](bool one, bool withoutDefault, bool shape) {
        QList<QVariantList> out;
        for (const Column &c : m_state.tables.value(lower(table)).columns) {
            if (one && c.name.compare(params.value(1).toString(), Qt::CaseInsensitive) != 0)
                continue;
            if (withoutDefault && !c.defaultName.isEmpty())
                continue;
            out << (shape ? QVariantList{c.name, lengthOf(c.type), c.nullable ? 1 : 0, baseType(c.type), scaleOf(c.type)}
                          : QVariantList{c.name, lengthOf(c.type)});
        }
        return shape ? rows(sql, params, {u"name"_s, u"length"_s, u"isnullable"_s, u"type"_s, u"xscale"_s}, out)
                     : rows(sql, params, {u"name"_s, u"length"_s}, out);
    };
    // Tries the four variants of the probe. Its first argument is the opposite of `one`, hence the
    // negation.
    for (bool one : {false, true})
        for (bool withoutDefault : {false, true})
            if (sql == m_dialect.columnProbe(!one, withoutDefault))
                return columnRows(one, withoutDefault, false);
    if (sql == m_dialect.columnShapeProbe())
        return columnRows(false, false, true);
    if (sql == m_dialect.referencesProbe()) {
        QList<QVariantList> out;
        // The parameter may come with its schema: the part after the last dot is compared, so
        // "dbo.T" and "T" both find the keys that refer to T.
        for (const Constraint &c : std::as_const(m_state.constraints))
            if (c.refTable.compare(table.section(u'.', -1), Qt::CaseInsensitive) == 0)
                out << QVariantList{c.name, c.table, c.column, c.refColumn};
        return rows(sql, params, {u"name"_s, u"table"_s, u"column"_s, u"refColumn"_s}, out);
    }
    // Answers with the name as it was asked for, not as it was declared.
    if (sql == m_dialect.objectProbe())
        return rows(sql, params, {u"name"_s}, hasObject(table) ? QList<QVariantList>{{table}} : QList<QVariantList>{});
    if (sql == m_dialect.indexNames()) {
        QList<QVariantList> out;
        for (const Table &t : std::as_const(m_state.tables))
            for (const Index &i : t.indexes)
                out << QVariantList{i.name};
        return rows(sql, params, {u"name"_s}, out);
    }
    if (sql == m_dialect.indexColumnsProbe()) {
        QList<QVariantList> out;
        // This probe needs the name with "dbo." in front, which mid(4) takes off. Without the
        // prefix, or for an unknown table, the answer is empty.
        if (table.startsWith(u"dbo."_s) && hasTable(table.mid(4)))
            for (const Index &i : existing(table.mid(4)).indexes) {
                // One row for each column: the key columns in their order, then the included ones
                // with a final 1. An index on A and B that includes C gives three rows ending in
                // 0, 0 and 1.
                for (const QString &c : i.columns)
                    out << QVariantList{i.name, i.unique ? 1 : 0, i.primary ? 1 : 2, i.primary ? 1 : 0, 0, 0, c, 0};
                for (const QString &c : i.included)
                    out << QVariantList{i.name, i.unique ? 1 : 0, i.primary ? 1 : 2, i.primary ? 1 : 0, 0, 0, c, 1};
            }
        return rows(sql, params,
                    {u"name"_s, u"is_unique"_s, u"type"_s, u"is_primary_key"_s, u"is_unique_constraint"_s, u"has_filter"_s,
                     u"column"_s, u"is_included_column"_s},
                    out);
    }
    // The time is fixed, so what a test derives from it is the same on each run.
    if (sql == u"select "_s + m_dialect.now())
        return rows(sql, params, {u"now"_s}, {{u"2026-01-02 03:04:05"_s}});
    // Must stay after the probes: one that is itself a select would otherwise be looked up here as
    // a query of a user table. Texts with a semicolon are left to the pattern below.
    static const QRegularExpression selectFrom(u"^select .* from (\\w+)"_s, QRegularExpression::CaseInsensitiveOption);
    if (const auto m = selectFrom.match(sql); m.hasMatch() && !sql.contains(u';')) {   // no rows are kept
        if (!hasTable(m.captured(1)))
            refuse(208, u"Invalid object name '%1'."_s.arg(m.captured(1)));
        refuseIncomparable(sql, existing(m.captured(1)));
        return rows(sql, params, {u"value"_s}, {});
    }
    static const QRegularExpression identity(u"^SET NOCOUNT ON;(.*);SELECT CAST\\(SCOPE_IDENTITY\\(\\) AS int\\)$"_s);
    if (const auto m = identity.match(sql); m.hasMatch()) {
        // The inner statement goes through exec(), so `sent` shows it without its wrapping. If it
        // is refused the exception leaves here and no identity is used up.
        exec(m.captured(1), params);
        // One counter serves all tables, starting at 1, and rollback() does not set it back.
        return rows(sql, params, {u"id"_s}, {{++m_identity}});
    }
    refuse(102, u"not modelled: "_s + sql);
}

void ServerCatalogue::begin()
{
    // Units do not nest: a second begin() replaces the saved state, and rollback() then returns
    // only to that point.
    m_unit = m_state;
}

void ServerCatalogue::commit()
{
    m_unit.reset();
}

void ServerCatalogue::rollback()
{
    // Without an open unit the state is left alone. `sent` and `warnings` are not undone, so a
    // test can still read what was tried.
    if (m_unit)
        m_state = *m_unit;
    m_unit.reset();
}
