#include "main/TestMain.h"
// The upgrade as SQL Server sees it: the rendered statements as text, and which probed steps a
// recording server is sent.
#include "core/data/DbError.h"
#include "core/data/RecordsetStorage_p.h"
#include "core/data/Dialect.h"
#include "core/ui/Messages.h"
#include "core/data/SchemaUpgrade.h"

#include <QtTest>

using namespace SchemaUpgrade;

namespace {

// Looks the step up by its number, not its position, because the list also holds the migration and
// the guard, which numbering() leaves out of the count. An unknown number ends the whole run
// through qFatal, so the reference returned always belongs to a real step.
const Step &step(int number)
{
    for (const Step &s : steps())
        if (s.number == number)
            return s;
    qFatal("no step %d", number);
}

// Answers catalogue probes from a table of column widths and records every statement it is sent.
// A database at this level: every table and column the steps make, at its declared width, with its
// defaults and foreign keys.
class RecordingServer : public Target {
public:
    Dialect d{Dialect::SqlServer};
    // Statements in the order sent, added before the outcome is known, so refused ones are here
    // too. Of the reads only the one for distinct PriceType values is added; the catalogue probes
    // leave no trace.
    QStringList ran;
    // Compare with ran: a statement that was sent but rolled back is in ran and not here, which is
    // how a test tells an attempt from a lasting change.
    QStringList applied;                        // what took effect: outside a unit or in a committed one
    QStringList pending;                        // in the open unit
    bool inUnit = false;
    // A table counts as present only through its columns: with no entry, or an empty one, a probe
    // gets no rows. Lower case throughout, as the lookups lower the names they are given and the
    // upgrade's own spelling varies.
    QMap<QString, QMap<QString, int>> widths;   // table -> column -> length (lower case names)
    QSet<QString> withDefault;                  // "table.column" with a default bound
    QSet<QString> notNull;                      // "table.column" that takes no null
    QMap<QString, QString> types;               // "table.column" -> type name; varchar when not named
    QMap<QString, int> scales;                  // "table.column" -> the decimals of a numeric or decimal
    QSet<QString> objects;                      // constraint names the catalogue holds
    QSet<QString> unreadable;                   // tables whose probe fails
    QStringList indexes;                        // the names sysindexes answers
    // One row for each column of an index, in index order, with the eight values named in the
    // answer to the index probe. An index over two columns is therefore two rows with the same
    // name.
    QMap<QString, QList<QVariantList>> indexColumns;   // table -> rows of the index probe
    QStringList units;                          // begin, commit and rollback as called
    // While false every change throws, so a test that expects silence notices any statement that
    // is sent.
    bool accept = false;                        // changes succeed, except one naming `refuse`
    QString refuse;
    QList<QVariantList> priceTypes;             // the old codes the migration reads
    QList<QVariantList> notWhole;               // the items a number column holds no whole number for

    // Builds a database on which the upgrade has nothing left to do; tests then take things away
    // or narrow them.
    RecordingServer()
    {
        for (const BaseSchema::Table &t : finalShape())
            for (const BaseSchema::Column &c : t.columns) {
                // The width goes through the same Dialect function that knows what the catalogue
                // reports for a type, so it can be compared with the probe's answer.
                widths[t.name.toLower()][c.name.toLower()] = Dialect::probeLength(c.type);
                // The type's name without its length: varchar(20) becomes varchar. The declared
                // type id has no such name on the server, so it is entered as int.
                const QString type = c.type.section('(', 0, 0);
                types[(t.name + '.' + c.name).toLower()] = type == "id" ? "int" : type;
            }
        // The version guard depends on this table: guardOnServer() empties it and the run stops.
        // Without this entry no test would get past the guard.
        widths["card_ac_template"]["gain_giftmoney"] = 8;   // the cashier program's own column
        // Defaults and foreign keys are read from the steps themselves, as the table shape carries
        // only columns. A newly added step of either kind is thus in place here without a change
        // to this class.
        for (const Step &s : steps()) {
            if (s.kind == Kind::AddDefault)
                withDefault << (s.table + '.' + s.columns.value(0).name).toLower();
            if (s.kind == Kind::AddForeignKey)
                objects << s.constraint;
        }
    }
    void begin() override
    {
        units << "begin";
        inUnit = true;
    }
    void commit() override
    {
        units << "commit";
        // Only now do the unit's statements count as having taken effect; the order within the
        // unit is kept.
        applied += pending;
        pending.clear();
        inUnit = false;
    }
    void rollback() override
    {
        units << "rollback";
        // The unit's statements are forgotten, though ran still lists them.
        pending.clear();
        inUnit = false;
    }
    const Dialect &dialect() const override { return d; }
    // The parameters are ignored: tests compare statement text with its question marks, not the
    // values bound to them.
    void exec(const QString &sql, const QVariantList &) override
    {
        ran << sql;
        // A refusal is a plain, case-sensitive text match on the statement, so refuse must be
        // spelled as the upgrade renders it.
        if (accept && (refuse.isEmpty() || !sql.contains(refuse))) {
            (inUnit ? pending : applied) << sql;
            return;
        }
        // Tests compare this wording with the end of the reported refusal, so it must stay the
        // same in both places.
        if (accept)
            throw DbError("refused by the server");
        throw DbError("already there");   // every change fails, as on a database at this level
    }
    // Answers are chosen by how the statement begins or what it contains. A probe whose text
    // changes in the upgrade falls through to the error further down instead of getting an answer
    // meant for another one.
    Recordset query(const QString &sql, const QVariantList &params) override
    {
        // Makes a recordset with the given column names and no rows, then appends the values row
        // by row; each row needs as many values as there are names, in the same order.
        auto rows = [&](const QStringList &names, const QList<QVariantList> &values) {
            Recordset r = Recordset::fromColumns(names, std::vector<ColumnData>(size_t(names.size())), sql, params);
            for (const QVariantList &v : values)
                r.appendRow(v);
            return r;
        };
        if (sql.startsWith("select distinct PriceType")) {
            // Recorded although it only reads, so that a test can check that the codes are read
            // after a large-text column has become a (max) type.
            ran << sql;
            return rows({"PriceType"}, priceTypes);
        }
        if (sql.startsWith("select PriceID,PriceType from Prices where"))
            return rows({"PriceID", "PriceType"}, notWhole);
        if (sql.startsWith("select CONVERT(char(19),GETDATE(),20)"))
            return rows({"t"}, {{"2026-01-02 03:04:05"}});
        // An insert that asks for its new id comes as a batch of parts split by semicolons. The
        // second part is the insert, and passing it to exec() records it and lets it be refused
        // like any other change.
        if (sql.contains("SCOPE_IDENTITY")) {
            exec(sql.section(';', 1, 1), params);
            // The id grows with the number of recorded statements, so two inserts never get the
            // same one: if the insert is the third statement recorded, its id is 103.
            return rows({"id"}, {{100 + ran.size()}});
        }
        if (sql.startsWith("select name from sysindexes")) {
            QList<QVariantList> v;
            for (const QString &n : indexes)
                v << QVariantList{n};
            return rows({"name"}, v);
        }
        // Echoes the name asked for when it is in objects and answers no rows otherwise; the
        // comparison is case-sensitive.
        if (sql.startsWith("select name from sysobjects where name=?"))
            return rows({"name"}, objects.contains(params.value(0).toString()) ? QList<QVariantList>{{params.value(0)}}
                                                                               : QList<QVariantList>{});
        if (sql == d.referencesProbe())   // the references under other names: none
            return rows({"name", "table", "column", "refColumn"}, {});
        // The parameter is a name with its owner, as in dbo.Orders; mid(4) cuts the four
        // characters of the prefix, leaving the key orders.
        if (sql.startsWith("select i.name"))
            return rows({"name", "is_unique", "type", "is_primary_key", "is_unique_constraint", "has_filter", "column",
                         "is_included_column"},
                        indexColumns.value(params.value(0).toString().mid(4).toLower()));
        // Anything else has to be a column probe. An unknown query raises an error that carries
        // its text, so a new probe in the upgrade does not pass as an empty answer.
        if (!sql.startsWith("select syscolumns.name"))
            throw DbError("not expected: " + sql);
        const QString table = params.value(0).toString().toLower();
        // Stands for a catalogue that cannot be read, which is different from a table that is
        // absent: that one answers with no rows and no error.
        if (unreadable.contains(table))
            throw DbError("catalogue not readable");
        // The two kinds of column probe differ in their result columns; only the one for a table's
        // shape asks for isnullable, and the rows below are built to match.
        const bool shape = sql.contains("isnullable");
        QList<QVariantList> v;
        const auto cols = widths.value(table);
        // The map hands out columns in alphabetical order, not declared order. A test that expects
        // declared order in the statements therefore shows that the upgrade orders them itself.
        for (auto it = cols.begin(); it != cols.end(); ++it) {
            const QString key = table + '.' + it.key();
            // A second parameter narrows the probe to one column; without it the whole table is
            // listed.
            if (params.size() > 1 && it.key() != params.at(1).toString().toLower())
                continue;
            // This form of the probe asks only for columns with no default bound, so a row in the
            // answer means the default is still to be made.
            if (sql.contains("cdefault=0") && withDefault.contains(key))
                continue;
            // A column not named in types is a varchar and one not in scales has no decimals, so
            // tests need to set only what differs.
            if (shape)
                v << QVariantList{it.key(), it.value(), notNull.contains(key) ? 0 : 1, types.value(key, "varchar"), scales.value(key, 0)};
            else
                v << QVariantList{it.key(), it.value()};
        }
        return shape ? rows({"name", "length", "isnullable", "type", "xscale"}, v) : rows({"name", "length"}, v);
    }
    // Ignores case, unlike the refuse match in exec(). A short part can match more than one table
    // or column, so callers add a neighbouring word or a blank to pin it down.
    QStringList ranMatching(const QString &part) const
    {
        QStringList out;
        for (const QString &s : ran)
            if (s.contains(part, Qt::CaseInsensitive))
                out << s;
        return out;
    }
};

// A recogniser of the T-SQL the upgrade sends: what keeps SQL Server from parsing a statement, empty
// when nothing. Of a data statement only its words and brackets: its text is the guard's to check.
class TSql {
public:
    // Returns the first thing wrong, or an empty string. Reading into tokens comes first, so
    // unreadable characters and unbalanced brackets are reported for data statements too, before
    // those are let through.
    static QString check(const QString &sql)
    {
        TSql p(sql);
        if (!p.m_error.isEmpty())
            return p.m_error;
        const QString head = p.peek().toLower();
        if (head == "select" || head == "insert" || head == "update" || head == "set")
            return QString();
        // Tokens left over after a complete statement are a failure as well; without the
        // comparison with the token count, a valid beginning followed by nonsense would pass.
        const bool ok = p.statement() && p.m_at == p.m_tokens.size();
        // The token number counts from zero: in ALTER TABLE dbo.T ADD Key, the dot is a token of
        // its own and Key is number 6.
        return ok ? QString() : QString("near token %1 (%2): %3").arg(p.m_at).arg(p.peek(), p.m_error);
    }

private:
    // Splits the text into tokens and stops at the first character that starts none. A bracketed
    // name or a quoted string, with its doubled quotes, stays one token, so brackets and commas
    // inside it do not count.
    explicit TSql(const QString &sql)
    {
        static const QRegularExpression token(R"(\s*(\[[^\]]+\]|[A-Za-z_][A-Za-z0-9_]*|\d+|'(?:[^']|'')*'|<>|[(),.=;?*<>]))");
        qsizetype at = 0;
        int depth = 0;
        while (at < sql.size()) {
            // Anchored at the current position, so the match cannot skip over characters it does
            // not know and hide them.
            const auto m = token.match(sql, at, QRegularExpression::NormalMatch, QRegularExpression::AnchorAtOffsetMatchOption);
            if (!m.hasMatch()) {
                // The pattern needs a token after its blanks, so blanks at the very end match
                // nothing; they are the end of the text and not an error.
                if (sql.mid(at).trimmed().isEmpty())
                    break;
                m_error = "cannot read " + sql.mid(at, 20);
                return;
            }
            m_tokens << m.captured(1);
            depth += m.captured(1) == "(" ? 1 : m.captured(1) == ")" ? -1 : 0;
            // Set as soon as a bracket closes too early, because the final depth alone would miss
            // it: the sequence )( ends at zero.
            if (depth < 0)
                m_error = "unbalanced )";
            at = m.capturedEnd();
        }
        if (depth != 0)
            m_error = "unbalanced (";
    }
    // Gives an empty string past the last token, so the checks below fail in the ordinary way at
    // the end of a statement and need no bounds test.
    QString peek() const { return m_tokens.value(m_at); }
    // For optional words: moves on only when the word is there and leaves no error when it is not.
    // The position never moves back, so every choice in the grammar has to be made from the tokens
    // at hand.
    bool is(const char *word)
    {
        if (peek().compare(QLatin1String(word), Qt::CaseInsensitive) != 0)
            return false;
        ++m_at;
        return true;
    }
    // For words that must follow: the same test as is(), but a mismatch sets the error that
    // check() reports.
    bool want(const char *word)
    {
        if (is(word))
            return true;
        m_error = QString("%1 expected").arg(word);
        return false;
    }
    // Accepts a plain word that is not reserved, or any bracketed name: Key is refused while [Key]
    // passes. The limit of 128 is SQL Server's own for a name; the brackets count towards it here.
    bool ident()
    {
        static const QSet<QString> reserved{
            "add", "all", "alter", "and", "any", "as", "asc", "begin", "between", "by", "cascade", "case", "check",
            "column", "commit", "constraint", "create", "cross", "current", "database", "default", "delete", "desc",
            "distinct", "drop", "else", "end", "exec", "exists", "file", "for", "foreign", "from", "full", "function",
            "grant", "group", "having", "identity", "if", "in", "index", "inner", "insert", "into", "is", "join", "key",
            "left", "like", "not", "null", "of", "on", "open", "or", "order", "outer", "percent", "plan", "primary",
            "procedure", "public", "references", "right", "rollback", "select", "set", "table", "then", "to", "top",
            "tran", "transaction", "trigger", "union", "unique", "update", "use", "user", "values", "view", "when",
            "where", "with"};
        const QString t = peek();
        const bool bracketed = t.startsWith('[');
        const bool word = !t.isEmpty() && (t.at(0).isLetter() || t.at(0) == '_');
        if ((!bracketed && !word) || (!bracketed && reserved.contains(t.toLower())) || t.size() > 128) {
            m_error = "a name expected";
            return false;
        }
        ++m_at;
        return true;
    }
    // The owner is optional and can only be dbo. It is skipped only when a dot follows, so a lone
    // dbo is read as the object's name.
    bool object()
    {
        if (peek().compare("dbo", Qt::CaseInsensitive) == 0 && m_tokens.value(m_at + 1) == ".")
            m_at += 2;
        return ident();
    }
    // The bounds are inclusive, and a token that is not a whole number fails like one out of
    // range.
    bool number(int least, int most)
    {
        bool ok = false;
        const int n = peek().toInt(&ok);
        if (!ok || n < least || n > most) {
            m_error = QString("a number from %1 to %2 expected").arg(least).arg(most);
            return false;
        }
        ++m_at;
        return true;
    }
    bool type()
    {
        const QString t = peek().toLower();
        static const QSet<QString> plain{"int", "smallint", "tinyint", "bigint", "bit", "money", "smallmoney", "float",
                                         "real", "datetime", "smalldatetime", "image", "text", "ntext"};
        // The type's name is consumed first, so that the checks after it start at the opening
        // bracket of a length.
        ++m_at;
        if (plain.contains(t))
            return true;
        // The n types hold two bytes a character, so their longest declared length is 4000 against
        // 8000 for the others. varchar(9000) is refused on this ground.
        if (t == "varchar" || t == "char" || t == "nvarchar" || t == "nchar")
            return want("(") && number(1, t.startsWith('n') ? 4000 : 8000) && want(")");
        if (t == "decimal" || t == "numeric")
            return want("(") && number(1, 38) && want(",") && number(0, 38) && want(")");
        m_error = "a type expected";
        return false;
    }
    // A number or a quoted string. A sign is no token of this reader, so a negative default would
    // already fail while the text is being split.
    bool literal()
    {
        const QString t = peek();
        if (t.isEmpty() || !(t.at(0).isDigit() || t.startsWith('\''))) {
            m_error = "a literal expected";
            return false;
        }
        ++m_at;
        return true;
    }
    // Name, type, collation, nullability, identity, default, in that fixed order. For PriceType
    // int NOT NULL IDENTITY (1, 1) the collation and default are simply absent; a column with its
    // parts in another order is left with unread tokens and fails.
    bool column()
    {
        if (!ident() || !type())
            return false;
        if (is("collate") && !ident())
            return false;
        if (is("not")) {
            if (!want("null"))
                return false;
        } else {
            // The result does not matter: NULL may be written or left out.
            is("null");
        }
        if (is("identity") && !(want("(") && number(1, 1000000) && want(",") && number(1, 1000) && want(")")))
            return false;
        if (is("default") && !(want("(") && literal() && want(")")))
            return false;
        return true;
    }
    // Used both for the bracketed list of CREATE TABLE and the bare list after ADD; it stops at
    // the first token that is not a comma and leaves that to the caller.
    bool columns()
    {
        do {
            if (!column())
                return false;
        } while (is(","));
        return true;
    }
    bool names()
    {
        do {
            if (!ident())
                return false;
        } while (is(","));
        return true;
    }
    // Compared as one token, since the reader keeps a bracketed name whole.
    bool primaryGroup() { return want("[PRIMARY]"); }
    bool nullability()
    {
        if (is("not"))
            return want("null");
        is("null");
        return true;
    }
    // Covers only the forms the upgrade uses, not T-SQL at large: altering or adding columns, the
    // two kinds of constraint, creating a table or index, and dropping an index that exists. A
    // step that renders a new form needs a branch here before everyStatementParses() accepts it.
    bool statement()
    {
        if (is("alter")) {
            if (!want("table") || !object())
                return false;
            // Accepted in front of any ALTER form, though the steps need it for foreign keys that
            // should not check the rows already there.
            if (is("with") && !want("nocheck"))
                return false;
            // The second alter of ALTER TABLE ... ALTER COLUMN; the first has been consumed above.
            if (is("alter"))
                return want("column") && ident() && type() && nullability();
            if (!want("add"))
                return false;
            // Without the word constraint the rest must be a column list. A column cannot be
            // called constraint by mistake, as the word is reserved.
            if (!is("constraint"))
                return columns();
            if (!ident())
                return false;
            if (is("default"))
                return want("(") && literal() && want(")") && want("for") && ident();
            // The reference is between single columns, and the only action accepted is ON UPDATE
            // CASCADE.
            return want("foreign") && want("key") && want("(") && ident() && want(")") && want("references") && object()
                && want("(") && ident() && want(")") && (!is("on") || (want("update") && want("cascade")));
        }
        if (is("create")) {
            if (is("table")) {
                if (!object() || !want("(") || !columns() || !want(")"))
                    return false;
                if (is("on") && !primaryGroup())
                    return false;
                return !is("textimage_on") || primaryGroup();
            }
            // Optional, so the result is not looked at; index must follow either way.
            is("unique");
            return want("index") && ident() && want("on") && object() && want("(") && names() && want(")")
                && (!is("include") || (want("(") && names() && want(")")));
        }
        // Matches the guarded index drop word for word. The two quoted values are only checked to
        // be literals: whether they name the same index and table as the DROP is for the tests
        // that compare the full text.
        if (is("if"))
            return want("exists") && want("(") && want("select") && want("name") && want("from") && want("sysindexes")
                && want("where") && want("name") && want("=") && literal() && want("and") && want("id") && want("=")
                && want("object_id") && want("(") && literal() && want(")") && want(")") && want("drop")
                && want("index") && ident() && want("on") && object();
        m_error = "a statement expected";
        return false;
    }

    QStringList m_tokens;
    // Index of the next token to read; on failure it is also the number given in the message.
    qsizetype m_at = 0;
    // Set while splitting the text as well as while parsing; check() looks at it before parsing,
    // because the parser would otherwise work on an incomplete token list.
    QString m_error;
};

} // namespace

class TstSchemaSqlServer : public QObject {
    Q_OBJECT
private Q_SLOTS:
    // Empties what an earlier test or data row left, since tests count the messages shown. Ending
    // the program is replaced by a counter, so a run stopped by the guard can be observed and the
    // test goes on.
    void init()
    {
        Messages::setScripted(true);
        Messages::takeNotifications();
        Messages::clear();
        setEndProgram([this] { ++m_ended; });
        m_ended = 0;
    }
    // The hook holds this object's address, so it is taken out after each test.
    void cleanup() { setEndProgram(nullptr); }

    void numbering();
    void stepText_data();
    void stepText();
    void builtRptAllSumColumns();
    void probeText_data();
    void probeText();
    void atLevelSendsNothing();
    void probedSteps_data();
    void probedSteps();
    void m51WithoutDefault();
    void migrationOfEmptyTypesChangesColumn();
    void textTypesAreConverted_data();
    void textTypesAreConverted();
    void numberTypesAreIds_data();
    void numberTypesAreIds();
    void notAnIdIsTold_data();
    void notAnIdIsTold();
    void guardOnServer();
    void sqliteSkipsStepsWithoutMeaning();
    void indexesOnlyWhereMissing();
    void programWidthsReachTheServer();
    void everyStatementParses();
    void refusedStepIsToldAndUndone_data();
    void refusedStepIsToldAndUndone();
    void wideningKeepsWhatItFinds();

private:
    int m_ended = 0;
};

// The numbered steps must run from 1 without gaps or repeats, because other tests and the reported
// refusals name a step by its number. The migration and the guard carry no place in that count;
// only the step they follow is checked.
void TstSchemaSqlServer::numbering()
{
    QList<int> numbers;
    int migrateAfter = -1, guardAfter = -1;
    for (const Step &s : steps()) {
        // Takes the last number seen so far, so a numbered step has to come before it. The
        // expected 17 puts the migration between steps 17 and 18.
        if (s.kind == Kind::MigratePriceType)
            migrateAfter = numbers.last();
        else if (s.kind == Kind::VersionGuard)
            guardAfter = numbers.last();
        else
            numbers << s.number;
    }
    // Must be raised together with any step added; a step put in the middle also shifts the
    // numbers used in the tables of rows below.
    QCOMPARE(numbers.size(), 239);   // the last: the program's own wider columns and staging columns
    for (int k = 0; k < numbers.size(); ++k)
        QCOMPARE(numbers.at(k), k + 1);
    QCOMPARE(migrateAfter, 17);
    QCOMPARE(guardAfter, 102);
}

// Each row is the full text of one step, chosen so that the different kinds and their variants
// appear: one or two columns, a named collation, an image column with its TEXTIMAGE_ON, a foreign
// key with and without NOCHECK.
void TstSchemaSqlServer::stepText_data()
{
    QTest::addColumn<int>("number");
    QTest::addColumn<QString>("sql");
    QTest::newRow("add one column") << 1 << "ALTER TABLE dbo.MultiTime_Prices ADD TimeLen int NULL";
    QTest::newRow("add two columns") << 2 << "ALTER TABLE dbo.Multi_Times ADD WeekDay varchar(20) NULL,BG varchar(40) NULL";
    QTest::newRow("add as the login's roles") << 53 << "ALTER TABLE dbo.Roles ADD RoleLevel int NULL";
    QTest::newRow("add money and bit") << 31 << "ALTER TABLE dbo.Prices ADD MaxNum money NULL,RoleList varchar(100) NULL";
    QTest::newRow("change column") << 3 << "ALTER TABLE dbo.RolesControl ALTER COLUMN usercode varchar(8) NULL";
    QTest::newRow("widen column") << 141 << "ALTER TABLE dbo.Cards ALTER COLUMN Explain varchar(300) NULL";
    QTest::newRow("create with identity type key")
        << 4 << "CREATE TABLE dbo.PricesType (PriceType int NOT NULL IDENTITY (1, 1), PriceTypeName varchar(50) NOT NULL, "
                "Layer varchar(100) NOT NULL, TNo int NULL, UserCode varchar(10) NULL, ModiTime datetime NULL) ON [PRIMARY]";
    QTest::newRow("create with named collation")
        << 7 << "CREATE TABLE dbo.Prices_MethodType (ID int NOT NULL IDENTITY (1, 1), "
                "TypeCode varchar(12) COLLATE Chinese_PRC_CI_AS NOT NULL, TypeName varchar(30) COLLATE Chinese_PRC_CI_AS NOT NULL, "
                "ParentCode varchar(12) COLLATE Chinese_PRC_CI_AS NULL, UserCode varchar(12) COLLATE Chinese_PRC_CI_AS NULL, "
                "ModiTime datetime NULL) ON [PRIMARY]";
    QTest::newRow("create with image")
        << 16 << "CREATE TABLE dbo.Cards_Photo (ID int NOT NULL IDENTITY (1, 1), CardNo varchar(20) NULL, Photo image NULL, "
                 "UserCode varchar(12) NULL, ModiTime datetime NULL) ON [PRIMARY] TEXTIMAGE_ON [PRIMARY]";
    QTest::newRow("create small")
        << 127 << "CREATE TABLE dbo.CardTypes_Item_GiftPayRate (ID int NOT NULL IDENTITY (1, 1), CardType varchar(8) NULL, "
                  "PriceList varchar(800) NULL, PayRate money NULL) ON [PRIMARY]";
    QTest::newRow("first default") << 39 << "ALTER TABLE dbo.RptAllSum ADD CONSTRAINT DF_RptAllSum_M41 DEFAULT (0) FOR M41";
    QTest::newRow("default of M80") << 89 << "ALTER TABLE dbo.RptAllSum ADD CONSTRAINT DF_RptAllSum_M80 DEFAULT (0) FOR M80";
    QTest::newRow("last default") << 227 << "ALTER TABLE dbo.RptAllSum ADD CONSTRAINT DF_RptAllSum_M161 DEFAULT (0) FOR M161";
    QTest::newRow("foreign key")
        << 128 << "ALTER TABLE dbo.CardTypes_Item_GiftPayRate ADD CONSTRAINT FK_CardTypes_Item_GiftPayRate_CardTypes "
                  "FOREIGN KEY (CardType) REFERENCES dbo.CardTypes (CardType) ON UPDATE CASCADE";
    QTest::newRow("foreign key with nocheck")
        << 135 << "ALTER TABLE dbo.CardTypes_PayRate WITH NOCHECK ADD CONSTRAINT FK_CardTypes_PayRate_CardTypes "
                  "FOREIGN KEY (CardType) REFERENCES dbo.CardTypes (CardType) ON UPDATE CASCADE";
}

void TstSchemaSqlServer::stepText()
{
    QFETCH(int, number);
    QFETCH(QString, sql);
    // Comparing with a list of one also proves that the step renders a single statement, even when
    // it adds two columns.
    QCOMPARE(render(step(number), Dialect(Dialect::SqlServer)), QStringList{sql});
}

// The columns M81 to M161 come from a loop in the steps, so their ends, count and spelling are
// checked instead of one long text.
void TstSchemaSqlServer::builtRptAllSumColumns()
{
    const QStringList sql = render(step(146), Dialect(Dialect::SqlServer));
    QCOMPARE(sql.size(), 1);
    const QString s = sql.first();
    QVERIFY(s.startsWith("ALTER TABLE dbo.RptAllSum ADD M81 money NULL,M82 money NULL,"));
    QVERIFY(s.endsWith(",M160 money NULL,M161 money NULL"));
    // 161 - 81 + 1 makes 81 columns and so 80 commas between them.
    QCOMPARE(s.count(','), 80);
    QCOMPARE(s.count(" money NULL"), 81);
    // Catches numbers padded with a zero or a blank.
    QVERIFY(!s.contains("M080") && !s.contains("M 9"));
    // each of its columns then gets its default, one statement each, in column order
    for (int n = 81; n <= 161; ++n)
        QCOMPARE(render(step(147 + n - 81), Dialect(Dialect::SqlServer)).value(0),
                 QString("ALTER TABLE dbo.RptAllSum ADD CONSTRAINT DF_RptAllSum_M%1 DEFAULT (0) FOR M%1").arg(n));
}

void TstSchemaSqlServer::probeText_data()
{
    QTest::addColumn<int>("probe");
    QTest::addColumn<QString>("sql");
    QTest::addColumn<QVariantList>("params");
    const QString base = "select syscolumns.name,syscolumns.length from sysobjects inner join syscolumns "
                         "on sysobjects.id=syscolumns.id where sysobjects.name=?";
    // The index of the probe is read from a step that uses it, so these rows hold even if the list
    // of probes is reordered.
    QTest::newRow("without default") << step(60).probe << base + " and syscolumns.name=? and syscolumns.cdefault=0"
                                     << QVariantList{"RptAllSum", "M51"};
    // Asks for the whole table, hence one parameter and no column name.
    QTest::newRow("a table's shape")
        << step(96).probe
        << "select syscolumns.name,syscolumns.length,syscolumns.isnullable,type_name(syscolumns.xtype),syscolumns.xscale from "
           "sysobjects inner join syscolumns on sysobjects.id=syscolumns.id where sysobjects.name=?"
        << QVariantList{"System_Setup"};
}

void TstSchemaSqlServer::probeText()
{
    QFETCH(int, probe);
    QFETCH(QString, sql);
    QFETCH(QVariantList, params);
    QCOMPARE(probeSql(probes().at(probe), Dialect(Dialect::SqlServer)), sql);
    QCOMPARE(probeParams(probes().at(probe)), params);
}

// At level the catalogue shows every change in place: nothing is sent
void TstSchemaSqlServer::atLevelSendsNothing()
{
    RecordingServer server;
    QCOMPARE(UpgradeSchema(server), Result::Completed);
    QCOMPARE(m_ended, 0);
    QVERIFY(Messages::shown().isEmpty());
    QCOMPARE(server.refused, QStringList());
    QCOMPARE(server.ran, QStringList());

    // a step's statement sends only the columns its table lacks; a table the database lacks is not altered
    RecordingServer partly;
    partly.accept = true;
    partly.widths["multi_times"].remove("bg");
    partly.widths.remove("photos");
    partly.widths.remove("orders");
    QCOMPARE(UpgradeSchema(partly), Result::Completed);
    QCOMPARE(partly.refused, QStringList());
    // Step 2 declares WeekDay and BG, but WeekDay is still there, so only BG may be named; adding
    // both would fail on a real server.
    QVERIFY(partly.ran.contains("ALTER TABLE dbo.Multi_Times ADD BG varchar(40) NULL"));
    QVERIFY(partly.ranMatching("CREATE TABLE dbo.Photos").size() == 1);
    // The blank after the name keeps tables whose names merely begin with Orders out of the match.
    QVERIFY(partly.ranMatching("dbo.Orders ").isEmpty());
}

// One column at a time is set to a width, and the row lists the steps that must then change a
// column. HelpTxt at 50 is below its declared 100, so step 17 runs; PriceId0 at 10 is wider than
// declared and stays.
void TstSchemaSqlServer::probedSteps_data()
{
    QTest::addColumn<QString>("table");
    QTest::addColumn<QString>("column");
    QTest::addColumn<int>("width");   // -1: probe fails, 0: column missing
    QTest::addColumn<QList<int>>("run");
    QTest::newRow("HelpTxt short") << "Prices" << "HelpTxt" << 50 << QList<int>{17};
    QTest::newRow("HelpTxt missing") << "Prices" << "HelpTxt" << 0 << QList<int>{};
    // a column only widens: one another program made wider is left as it is
    QTest::newRow("PriceId0 wider stays") << "HouseType_Auto" << "PriceId0" << 10 << QList<int>{};
    QTest::newRow("PriceId0 shorter widens alone") << "HouseType_Auto" << "PriceId0" << 6 << QList<int>{25};
    QTest::newRow("usercode wider stays") << "RolesControl" << "usercode" << 12 << QList<int>{};
    QTest::newRow("usercode shorter widens") << "RolesControl" << "usercode" << 6 << QList<int>{3};
    QTest::newRow("ReMark short") << "Card_UseList" << "ReMark" << 60 << QList<int>{29};
    QTest::newRow("ItemName short") << "RptAllSum" << "ItemName" << 512 << QList<int>{37};
    // each column of a table on its own: one as wide as declared, or wider, is left as it is
    QTest::newRow("BillSumRecv ItemName alone") << "BillSumRecv" << "ItemName" << 100 << QList<int>{94};
    QTest::newRow("BillSumRecv Depart_Name alone") << "BillSumRecv" << "Depart_Name" << 50 << QList<int>{95};
    QTest::newRow("Old_Value wider stays") << "Setup_Log" << "Old_Value" << 200 << QList<int>{};
    QTest::newRow("Old_Value shorter widens alone") << "Setup_Log" << "Old_Value" << 60 << QList<int>{230};
    QTest::newRow("Sub_Item alone") << "System_Setup" << "Sub_Item" << 50 << QList<int>{96};
    QTest::newRow("Item_Remark alone") << "System_Setup" << "Item_Remark" << 200 << QList<int>{98};
    QTest::newRow("NSubItem short") << "RolesControl" << "NSubItem" << 20 << QList<int>{104};
    QTest::newRow("Explain short") << "Cards" << "Explain" << 200 << QList<int>{141};
    // without the table's shape nothing is changed: a bare change would make a column take null
    QTest::newRow("System_Setup unreadable") << "System_Setup" << "" << -1 << QList<int>{};
    QTest::newRow("BillSumRecv unreadable") << "BillSumRecv" << "" << -1 << QList<int>{};
}

void TstSchemaSqlServer::probedSteps()
{
    QFETCH(QString, table);
    QFETCH(QString, column);
    QFETCH(int, width);
    QFETCH(QList<int>, run);
    RecordingServer server;
    server.accept = true;
    // A width below zero makes the table's probe fail, zero takes the column away, and any other
    // value is the length the catalogue reports.
    if (width < 0)
        server.unreadable << table.toLower();
    else if (width == 0)
        server.widths[table.toLower()].remove(column.toLower());
    else
        server.widths[table.toLower()][column.toLower()] = width;
    QCOMPARE(UpgradeSchema(server), Result::Completed);
    QStringList expected;
    for (int n : run)
        expected << render(step(n), server.d);
    QStringList probed;
    // Looks at every column change of the run, not just those of the table in question, so a step
    // that runs without cause fails the row.
    for (const QString &s : server.ranMatching("ALTER COLUMN"))
        probed << s;
    QCOMPARE(probed, expected);
}

void TstSchemaSqlServer::m51WithoutDefault()
{
    RecordingServer server;
    server.accept = true;
    // With no default left in the catalogue each default step has work to do.
    server.withDefault.clear();
    UpgradeSchema(server);
    // M41 to M50 make 10, M51 to M80 make 30 and M81 to M161 make 81, so 121 defaults in all.
    QCOMPARE(server.ranMatching("DEFAULT (0)").size(), 10 + 30 + 81);
}

void TstSchemaSqlServer::migrationOfEmptyTypesChangesColumn()
{
    RecordingServer server;
    server.accept = true;
    // A varchar column marks the old form, with codes in place of ids. priceTypes stays empty, so
    // there is nothing to move, yet the column must still become int.
    server.widths["prices"]["pricetype"] = 8;
    server.types["prices.pricetype"] = "varchar";
    UpgradeSchema(server);
    QCOMPARE(server.ranMatching("COLUMN PriceType"), QStringList{"ALTER TABLE dbo.Prices ALTER COLUMN PriceType int NULL"});
    QVERIFY(server.ranMatching("insert into PricesType").isEmpty());

    // a column taking no null keeps taking none
    RecordingServer notNull;
    notNull.accept = true;
    notNull.widths["prices"]["pricetype"] = 8;
    notNull.types["prices.pricetype"] = "varchar";
    notNull.notNull << "prices.pricetype";
    UpgradeSchema(notNull);
    // ALTER COLUMN without NOT NULL would quietly let the column take null, so the nullability
    // found has to be written out again.
    QCOMPARE(notNull.ranMatching("COLUMN PriceType"), QStringList{"ALTER TABLE dbo.Prices ALTER COLUMN PriceType int NOT NULL"});
}

void TstSchemaSqlServer::textTypesAreConverted_data()
{
    QTest::addColumn<QString>("type");
    QTest::addColumn<QString>("large");   // the (max) type a large-text column is made first
    for (const char *t : {"varchar", "nvarchar", "char", "nchar"})
        QTest::newRow(t) << QString::fromLatin1(t) << QString();
    // the server compares neither, nor makes either distinct or int
    QTest::newRow("text") << "text" << "varchar(max)";
    QTest::newRow("ntext") << "ntext" << "nvarchar(max)";
}

// codes held in a text column become types of their own, the column int, in one unit; a large-text
// column is read and compared once it is a (max) type
void TstSchemaSqlServer::textTypesAreConverted()
{
    QFETCH(QString, type);
    QFETCH(QString, large);
    RecordingServer server;
    server.accept = true;
    server.widths["prices"]["pricetype"] = 8;
    server.types["prices.pricetype"] = type;
    // Two codes, hence two inserted types and two WHEN pairs in the expected UPDATE.
    server.priceTypes = {{"足疗"}, {"推拿"}};
    UpgradeSchema(server);
    QStringList sent;
    for (const QString &s : std::as_const(server.ran))
        if (s.contains("PriceType", Qt::CaseInsensitive) && !s.contains("PricesType"))
            sent << s;
    // The order matters: the codes are read first, then replaced by the new ids, and only then can
    // the column become int, as text such as 足疗 would not convert.
    QStringList expected{"select distinct PriceType from Prices where COALESCE(PriceType,'') <>''",
                         "UPDATE Prices SET PriceType=CASE PriceType WHEN ? THEN ? WHEN ? THEN ? ELSE PriceType END"
                         " WHERE COALESCE(PriceType,'')<>''",
                         "ALTER TABLE dbo.Prices ALTER COLUMN PriceType int NULL"};
    // For text and ntext the (max) change has to come before the read, since SQL Server allows
    // neither DISTINCT nor a comparison on those types.
    if (!large.isEmpty())
        expected.prepend("ALTER TABLE dbo.Prices ALTER COLUMN PriceType " + large + " NULL");
    QCOMPARE(sent, expected);
    QCOMPARE(server.ranMatching("insert into PricesType").size(), 2);
    // One begin and one commit for the whole conversion; a failure between the UPDATE and the
    // change of type would otherwise leave ids in a text column.
    QCOMPARE(server.units, (QStringList{"begin", "commit"}));
    QCOMPARE(server.refused, QStringList());
}

// ids held in a column of any number type are the new form: none is taken for an old text code
void TstSchemaSqlServer::numberTypesAreIds_data()
{
    QTest::addColumn<QString>("type");
    QTest::addColumn<int>("length");
    QTest::addColumn<int>("scale");
    QTest::newRow("bigint") << "bigint" << 8 << 0;
    QTest::newRow("smallint") << "smallint" << 2 << 0;
    QTest::newRow("tinyint") << "tinyint" << 1 << 0;
    QTest::newRow("int") << "int" << 4 << 0;
    QTest::newRow("numeric(10,0)") << "numeric" << 9 << 0;
    QTest::newRow("decimal(18,0)") << "decimal" << 9 << 0;
    QTest::newRow("float") << "float" << 8 << 0;
    QTest::newRow("real") << "real" << 4 << 0;
    QTest::newRow("numeric(10,2)") << "numeric" << 9 << 2;
    QTest::newRow("money") << "money" << 8 << 4;
    QTest::newRow("bit") << "bit" << 1 << 0;
}

void TstSchemaSqlServer::numberTypesAreIds()
{
    QFETCH(QString, type);
    QFETCH(int, length);
    QFETCH(int, scale);
    RecordingServer server;
    server.accept = true;
    server.widths["prices"]["pricetype"] = length;
    server.types["prices.pricetype"] = type;
    server.scales["prices.pricetype"] = scale;
    // Values are supplied although none should be read as codes: if the column were wrongly taken
    // for the old form, they would lead to inserts and an UPDATE, and the checks below would fail.
    server.priceTypes = {{"1"}, {"2"}};
    UpgradeSchema(server);
    QCOMPARE(server.ranMatching("COLUMN PriceType"), QStringList());
    QCOMPARE(server.ranMatching("insert into PricesType"), QStringList());
    QCOMPARE(server.ranMatching("UPDATE Prices"), QStringList());
}

void TstSchemaSqlServer::notAnIdIsTold_data()
{
    QTest::addColumn<QString>("type");
    QTest::addColumn<int>("scale");
    QTest::addColumn<QString>("told");
    // The report lists every item whose value is not whole, with its PriceID and that value, in
    // the order the query returned them. For a type that is neither text nor number, only the type
    // is told.
    QTest::newRow("a fraction") << "float" << 0
                                << "项目类别转换：Prices.PriceType 是数字列，其值即项目类别的编号，未转换；以下项目的类别不是整数，"
                                   "请修改：项目 A02 的类别 1.5、项目 A07 的类别 2.25";
    QTest::newRow("neither text nor number") << "datetime" << 0
                                             << "项目类别转换：Prices.PriceType 的类型 datetime 既不是文字也不是数字，未转换";
}

// a column that holds no codes is left as it is: what in it is no type's id is told, nothing is moved
void TstSchemaSqlServer::notAnIdIsTold()
{
    QFETCH(QString, type);
    QFETCH(int, scale);
    QFETCH(QString, told);
    RecordingServer server;
    server.accept = true;
    server.widths["prices"]["pricetype"] = 8;
    server.types["prices.pricetype"] = type;
    server.scales["prices.pricetype"] = scale;
    server.priceTypes = {{"1"}, {"1.5"}, {"2.25"}};
    server.notWhole = {{"A02", 1.5}, {"A07", 2.25}};
    // QTest fails the test if this warning does not arrive, so the line also checks that the
    // refusal is logged.
    QTest::ignoreMessage(QtWarningMsg, QRegularExpression("^数据库拒绝了以下结构更新"));
    // The run still counts as completed: the finding is reported through refused and does not stop
    // the later steps.
    QCOMPARE(UpgradeSchema(server), Result::Completed);
    QCOMPARE(server.refused, QStringList{told});
    QCOMPARE(server.ranMatching("COLUMN PriceType"), QStringList());
    QCOMPARE(server.ranMatching("insert into PricesType"), QStringList());
    QCOMPARE(server.ranMatching("UPDATE Prices"), QStringList());
}

void TstSchemaSqlServer::guardOnServer()
{
    RecordingServer server;
    // Leaves the table without any column, which to a probe is the same as no such table.
    server.widths["card_ac_template"].clear();
    server.widths["house_otherstatus"].remove("starttime");   // the last step before the guard has work
    QCOMPARE(UpgradeSchema(server), Result::Stopped);
    QCOMPARE(m_ended, 1);
    QCOMPARE(Messages::shown().size(), 1);
    QCOMPARE(Messages::shown().first().text, guardText());
    QCOMPARE(Messages::shown().first().title, QString("提示"));
    QCOMPARE(Messages::shown().first().icon, Messages::Information);
    // The server refuses this statement, and the run still goes on to the guard; that it is the
    // last one sent shows that nothing runs once the guard has stopped the upgrade.
    QCOMPARE(server.ran.last(), "ALTER TABLE dbo.House_OtherStatus ADD StartTime datetime NULL");
    QVERIFY(server.ranMatching("Card_PauseList ALTER COLUMN").isEmpty());   // after the guard

    // a catalogue that cannot be read stops the same way
    RecordingServer unreadable;
    unreadable.unreadable << "card_ac_template";
    QCOMPARE(UpgradeSchema(unreadable), Result::Stopped);
    // Counts on from the first run, as m_ended is reset only between tests.
    QCOMPARE(m_ended, 2);
}

void TstSchemaSqlServer::sqliteSkipsStepsWithoutMeaning()
{
    const Dialect lite(Dialect::Sqlite);
    QVERIFY(render(step(3), lite).isEmpty());     // change column
    QVERIFY(render(step(39), lite).isEmpty());    // default
    QVERIFY(render(step(128), lite).isEmpty());   // foreign key
    // SQLite adds one column per ALTER TABLE, so the step becomes two statements. The CHECK stands
    // in for the declared length: the first half passes text whose characters and bytes are equal
    // in number and within the limit, and whatever fails that is left to gbklen.
    QCOMPARE(render(step(2), lite),
             (QStringList{"ALTER TABLE Multi_Times ADD COLUMN WeekDay varchar(20) COLLATE CNCI "
                          "CONSTRAINT \"Multi_Times.WeekDay varchar(20)\" CHECK ((length(WeekDay)=length(CAST(WeekDay AS BLOB)) "
                          "AND length(CAST(WeekDay AS BLOB))<=20) OR gbklen(WeekDay)<=20)",
                          "ALTER TABLE Multi_Times ADD COLUMN BG varchar(40) COLLATE CNCI "
                          "CONSTRAINT \"Multi_Times.BG varchar(40)\" CHECK ((length(BG)=length(CAST(BG AS BLOB)) "
                          "AND length(CAST(BG AS BLOB))<=40) OR gbklen(BG)<=40)"}));
    QVERIFY(render(step(4), lite).value(0).startsWith("CREATE TABLE PricesType (PriceType INTEGER PRIMARY KEY AUTOINCREMENT"));
}

void TstSchemaSqlServer::indexesOnlyWhereMissing()
{
    RecordingServer server;
    // Empties the catalogue, so that only the table entered below exists.
    server.widths.clear();
    server.accept = true;
    // Only this one is refused; the others must still be made, so a single failure does not end
    // the work.
    server.refuse = "IX_Orders_EmpCode";      // say, a name another object holds
    // Written in capitals on purpose: an index name that differs only in case counts as present.
    server.indexes << "IX_ORDERS_BILLID";       // the centre's own index of that name stays as it is
    // A single column is enough for the table to be there. The indexes over RecvTime and EmpCode
    // are still sent, so it is the table's presence that decides.
    server.widths["orders"]["billid"] = 4;      // the only table this server has of the indexed ones
    const QStringList failed = createIndexes(server);
    QCOMPARE(failed.size(), 1);
    QVERIFY2(failed.first().startsWith("IX_Orders_EmpCode (Orders: EmpCode,RecvTime): refused by the server"), qPrintable(failed.first()));
    const QStringList made = server.ranMatching("INDEX");
    QVERIFY(made.contains("CREATE INDEX IX_Orders_RecvTime ON Orders (RecvTime)"));
    // Sent and refused: it is in the list because the server records a statement before judging
    // it.
    QVERIFY(made.contains("CREATE INDEX IX_Orders_EmpCode ON Orders (EmpCode,RecvTime)"));
    QVERIFY(!made.join('\n').contains("IX_Orders_BillID", Qt::CaseInsensitive));
    QVERIFY(server.ranMatching("DROP").isEmpty());
    QVERIFY(!made.join('\n').contains(" ON Bills "));   // no such table here


}

// a database made before the program widened its columns: each table's narrower columns in one
// transaction, the declared indexes over them dropped first and made again after
void TstSchemaSqlServer::programWidthsReachTheServer()
{
    RecordingServer server;
    server.accept = true;
    // Two rows describe one index over EmpCode and RecvTime, not unique and no constraint behind
    // it.
    server.indexColumns["orders"] = {{"IX_Orders_EmpCode", 0, 2, 0, 0, 0, "EmpCode", 0},
                                     {"IX_Orders_EmpCode", 0, 2, 0, 0, 0, "RecvTime", 0}};
    server.widths["orders"]["empcode"] = 12;
    server.widths["c_mon_report"]["d05"] = 20;
    server.widths["c_mon_report"]["empname"] = 30;
    server.widths["empbillsum"]["itemnames"] = 1024;
    server.widths["xiaofei"].remove("empcode");   // a column this database lacks is left alone
    QCOMPARE(UpgradeSchema(server), Result::Completed);
    const qsizetype drop = server.ran.indexOf(server.ranMatching("DROP INDEX IX_Orders_EmpCode").value(0));
    QVERIFY(drop >= 0);
    // The three statements must follow each other directly. The index goes first because it covers
    // the column being widened, and it is made again once the column has its new width.
    QCOMPARE(server.ran.mid(drop, 3),
             QStringList({"IF EXISTS (SELECT name FROM sysindexes WHERE name='IX_Orders_EmpCode' AND "
                          "id=OBJECT_ID('dbo.Orders')) DROP INDEX IX_Orders_EmpCode ON dbo.Orders",
                          "ALTER TABLE dbo.Orders ALTER COLUMN EmpCode varchar(30) NULL",
                          "CREATE INDEX IX_Orders_EmpCode ON Orders (EmpCode,RecvTime)"}));
    // EmpName comes before D05, although the catalogue answers in alphabetical order: the
    // statements follow the declared order.
    QCOMPARE(server.ranMatching("ALTER TABLE dbo.C_Mon_Report"),
             QStringList({"ALTER TABLE dbo.C_Mon_Report ALTER COLUMN EmpName varchar(50) NULL",
                          "ALTER TABLE dbo.C_Mon_Report ALTER COLUMN D05 varchar(255) NULL"}));
    QCOMPARE(server.ranMatching("ALTER TABLE dbo.EmpBillSum ALTER COLUMN ItemNames"),
             QStringList({"ALTER TABLE dbo.EmpBillSum ALTER COLUMN ItemNames varchar(8000) NULL"}));
    QVERIFY(server.ranMatching("dbo.XiaoFei").isEmpty());
    QVERIFY(server.ranMatching("dbo.Emp_Penalty ALTER").isEmpty());
    // Orders, C_Mon_Report and EmpBillSum each get a unit of their own, so a refusal in one table
    // cannot undo the others.
    QCOMPARE(server.units, QStringList({"begin", "commit", "begin", "commit", "begin", "commit"}));

    // a refused change takes the whole table's unit back
    RecordingServer refusing;
    refusing.accept = true;
    refusing.refuse = "ALTER TABLE dbo.Orders";
    refusing.widths["orders"]["empcode"] = 12;
    QTest::ignoreMessage(QtWarningMsg, QRegularExpression("^数据库拒绝了以下结构更新"));
    QCOMPARE(UpgradeSchema(refusing), Result::Completed);
    // One table is too narrow, so there is one unit, and it ends in a rollback with no commit.
    QCOMPARE(refusing.units, QStringList({"begin", "rollback"}));
    QVERIFY(refusing.ranMatching("CREATE INDEX IX_Orders_EmpCode").isEmpty());

    // the embedded database has the final widths already
    for (const Step &s : steps())
        if (s.kind == Kind::WidenColumns)
            QVERIFY(render(s, Dialect(Dialect::Sqlite)).isEmpty());
}

// Every statement the upgrade can send parses as T-SQL: each step as rendered, and what a run on a
// database before all of them sends (the migration, the widenings, the probes)
void TstSchemaSqlServer::everyStatementParses()
{
    const Dialect server(Dialect::SqlServer);
    // Counted so that the loop cannot pass by rendering nothing.
    int statements = 0;
    for (const Step &s : steps())
        for (const QString &sql : render(s, server)) {
            QVERIFY2(TSql::check(sql).isEmpty(), qPrintable(sql + "\n" + TSql::check(sql)));
            ++statements;
        }
    QVERIFY(statements > 230);
    // The second pass covers statements that exist only during a run, since their text depends on
    // what the catalogue holds: the converted PriceType column and the drop and remake of an
    // index.
    RecordingServer old;
    old.accept = true;
    old.widths["prices"]["pricetype"] = 8;
    old.types["prices.pricetype"] = "varchar";
    old.priceTypes = {{"A"}, {"B"}};
    old.widths["orders"]["empcode"] = 12;
    old.indexColumns["orders"] = {{"IX_Orders_EmpCode", 0, 2, 0, 0, 0, "EmpCode", 0},
                                  {"IX_Orders_EmpCode", 0, 2, 0, 0, 0, "RecvTime", 0}};
    QCOMPARE(UpgradeSchema(old), Result::Completed);
    QCOMPARE(old.refused, QStringList());
    // Makes sure that the run really took the migration and widening paths before their statements
    // are checked.
    QVERIFY(old.ranMatching("insert into PricesType").size() == 2 && !old.ranMatching("UPDATE Prices").isEmpty());
    QVERIFY(!old.ranMatching("DROP INDEX IX_Orders_EmpCode").isEmpty());
    for (const QString &sql : old.ran)
        QVERIFY2(TSql::check(sql).isEmpty(), qPrintable(sql + "\n" + TSql::check(sql)));
    for (const Probe &p : probes())
        QVERIFY2(TSql::check(probeSql(p, server)).isEmpty(), qPrintable(probeSql(p, server)));
    // The last two checks turn the reader on statements it must refuse, a reserved word as a name
    // and a length beyond 8000; a check that accepted everything would fail here.
    QCOMPARE(TSql::check("ALTER TABLE dbo.T ADD Key varchar(10) NULL"), QString("near token 6 (Key): a name expected"));
    QVERIFY(!TSql::check("ALTER TABLE dbo.T ALTER COLUMN C varchar(9000)").isEmpty());
}

// Rows whose expected text says 已撤销 are changes made in a unit and rolled back. The others are
// single statements outside a unit, with nothing to take back.
void TstSchemaSqlServer::refusedStepIsToldAndUndone_data()
{
    QTest::addColumn<QString>("table");
    QTest::addColumn<QString>("column");     // made missing, narrower or without its default
    QTest::addColumn<QString>("refused");    // the part of the statement the server refuses
    QTest::addColumn<QString>("told");       // how the refusal begins
    QTest::newRow("item-type migration") << "Prices" << "PriceType" << "ALTER COLUMN PriceType int"
                                         << "项目类别转换（Prices.PriceType，已撤销）：ALTER TABLE dbo.Prices ALTER COLUMN PriceType int";
    QTest::newRow("widening") << "Orders" << "EmpCode" << "ALTER TABLE dbo.Orders ALTER COLUMN"
                              << "第232步（加宽 Orders 的列，已撤销）：ALTER TABLE dbo.Orders ALTER COLUMN EmpCode varchar(30) NULL";
    QTest::newRow("probed change") << "Prices" << "HelpTxt" << "COLUMN HelpTxt"
                                   << "第17步（加宽 Prices 的列，已撤销）：ALTER TABLE dbo.Prices ALTER COLUMN HelpTxt varchar(100) NULL";
    QTest::newRow("fixed change") << "RolesControl" << "usercode" << "COLUMN usercode"
                                  << "第3步（加宽 RolesControl 的列，已撤销）：ALTER TABLE dbo.RolesControl ALTER COLUMN usercode varchar(8) NULL";
    QTest::newRow("added column") << "Cards" << "BossCardNo" << "ADD BossCardNo"
                                  << "第18步：ALTER TABLE dbo.Cards ADD BossCardNo varchar(20) NULL";
    QTest::newRow("default") << "RptAllSum" << "M41" << "DF_RptAllSum_M41"
                             << "第39步：ALTER TABLE dbo.RptAllSum ADD CONSTRAINT DF_RptAllSum_M41 DEFAULT (0) FOR M41";
    QTest::newRow("foreign key") << "CardTypes_Item_GiftPayRate" << "CardType" << "FK_CardTypes_Item_GiftPayRate"
                                 << "第128步：ALTER TABLE dbo.CardTypes_Item_GiftPayRate ADD CONSTRAINT";
    QTest::newRow("created table") << "Cards_Photo" << "" << "CREATE TABLE dbo.Cards_Photo" << "第16步：CREATE TABLE dbo.Cards_Photo";
}

// A change the server refuses leaves its unit undone (nothing of a migration or widening stays), and
// the run tells which step, the statement and the server's words: once in the log, once to the manager
void TstSchemaSqlServer::refusedStepIsToldAndUndone()
{
    QFETCH(QString, table);
    QFETCH(QString, column);
    QFETCH(QString, refused);
    QFETCH(QString, told);
    RecordingServer server;
    server.accept = true;
    server.refuse = refused;
    const QString t = table.toLower(), c = column.toLower();
    // The form of the refused text decides how the database is set back so that the statement is
    // sent at all: no column name removes the table, ADD removes the column, DF_ its default, FK_
    // the constraints, and anything else narrows the column. A new row has to begin its text
    // accordingly.
    if (column.isEmpty())
        server.widths.remove(t);
    else if (refused.startsWith("ADD "))
        server.widths[t].remove(c);
    else if (refused.startsWith("DF_"))
        server.withDefault.remove(t + '.' + c);
    else if (refused.startsWith("FK_"))
        server.objects.clear();
    else
        server.widths[t][c] = c == "pricetype" ? 8 : 6;
    if (c == "pricetype")
        server.types["prices.pricetype"] = "varchar";
    // Codes that look like numbers still count as codes when the column is varchar, so the
    // migration row has inserts to undo. In the other rows the column is int and these values are
    // not moved.
    server.priceTypes = {{"7"}, {"8"}};
    int asked = 0;
    // Counts how often the reader is asked and always answers true. It refers to the local asked,
    // so it is taken out again once the run is over.
    setRefusalReader([&] { return ++asked > 0; });
    QTest::ignoreMessage(QtWarningMsg, QRegularExpression("^数据库拒绝了以下结构更新"));
    QCOMPARE(UpgradeSchema(server), Result::Completed);
    setRefusalReader(nullptr);
    QCOMPARE(server.refused.size(), 1);
    QVERIFY2(server.refused.first().startsWith(told), qPrintable(server.refused.first()));
    QVERIFY2(server.refused.first().endsWith("\n    refused by the server"), qPrintable(server.refused.first()));
    // Looks at applied and not ran: the inserts and the UPDATE of a failed migration were sent,
    // but must not have taken effect.
    for (const QString &sql : server.applied)
        QVERIFY2(!sql.contains(refused) && !sql.contains("insert into PricesType") && !sql.startsWith("UPDATE Prices")
                     && !sql.contains("INDEX IX_Orders_EmpCode"),
                 qPrintable(sql));
    // The refused unit must be the last one opened, and it must not have been committed.
    if (server.units.contains("begin"))
        QCOMPARE(server.units.last(), QString("rollback"));
    // One refusal leads to one question and one message, however many steps follow it.
    QCOMPARE(asked, 1);
    QCOMPARE(Messages::shown().size(), 1);
    QCOMPARE(Messages::shown().first().title, QString("结构更新"));
    QCOMPARE(Messages::shown().first().text, refusalText(server.refused));
}

// A widening keeps whether the column takes null, remakes only the program's own index over it, leaves
// max and text columns alone and tells a column of another type it could not widen
void TstSchemaSqlServer::wideningKeepsWhatItFinds()
{
    RecordingServer server;
    server.accept = true;
    server.widths["orders"]["empcode"] = 12;
    // The new statement must then end in NOT NULL; leaving it out would make the column nullable.
    server.notNull << "orders.empcode";
    server.indexColumns["orders"] = {{"IX_Orders_EmpCode", 0, 2, 0, 0, 0, "EmpCode", 0},
                                     {"IX_Orders_EmpCode", 0, 2, 0, 0, 0, "RecvTime", 0}};
    server.widths["center_orders"]["empcode"] = 12;   // the centre's own index of the declared name
    // A char column stays char and is only made longer: the type found is kept, not the declared
    // varchar.
    server.types["center_orders.empcode"] = "char";
    server.indexColumns["center_orders"] = {{"IX_Center_Orders_EmpCode", 0, 2, 0, 0, 0, "EmpCode", 0}};
    // The catalogue reports -1 as the length of a (max) column. Compared as a plain number it
    // would look narrower than any declared width, so it needs its own treatment.
    server.widths["xiaofei"]["empcode"] = -1;
    // 16 is what the catalogue gives for a text column, the size of its pointer and not of its
    // contents, so it must not be taken for a width either.
    server.widths["emp_penalty"]["empcode"] = 16;
    server.types["emp_penalty.empcode"] = "text";
    // An int can hold no text and is not converted: it is left as it is and named in the report.
    server.widths["c_mon_report"]["d05"] = 4;
    server.types["c_mon_report.d05"] = "int";
    QTest::ignoreMessage(QtWarningMsg, QRegularExpression("^数据库拒绝了以下结构更新"));
    QCOMPARE(UpgradeSchema(server), Result::Completed);
    // The filter keeps drops and column changes only. That XiaoFei and Emp_Penalty do not appear
    // in the expected list is the check that (max) and text columns are left alone.
    QCOMPARE(server.ranMatching("EmpCode").filter(QRegularExpression("^(IF EXISTS|ALTER TABLE)")),
             QStringList({"IF EXISTS (SELECT name FROM sysindexes WHERE name='IX_Orders_EmpCode' AND "
                          "id=OBJECT_ID('dbo.Orders')) DROP INDEX IX_Orders_EmpCode ON dbo.Orders",
                          "ALTER TABLE dbo.Orders ALTER COLUMN EmpCode varchar(30) NOT NULL",
                          "ALTER TABLE dbo.Center_Orders ALTER COLUMN EmpCode char(30) NULL"}));
    QCOMPARE(server.ranMatching("CREATE INDEX IX_Orders_EmpCode").size(), 1);
    // The index is neither dropped nor made again, although the column under it is widened.
    QVERIFY(server.ranMatching("IX_Center_Orders_EmpCode").isEmpty());
    QVERIFY(server.ranMatching("ALTER TABLE dbo.C_Mon_Report").isEmpty());
    QCOMPARE(server.refused, QStringList{"第235步：C_Mon_Report.D05 (int) 不是 varchar 列，未加宽为 varchar(255)"});
}

// The class with Q_OBJECT is defined in a .cpp, so the output of moc is included after it; without
// that its meta-object would be undefined at link time.
QB_TEST_GUILESS_MAIN(TstSchemaSqlServer)
#include "tst_schema_sqlserver.moc"
