/*
 * Keeps the rows that one owner has in a staging table: clears them, writes them, reads them back
 * and tells whether they are still those of a given run. The constructor fixes the table and the
 * owner keys; ownerWhere() turns the keys into a condition for reading and deleting, and stamps()
 * turns them into extra columns for inserting. Names reach the SQL as text only after a check,
 * while values go as bound parameters. The inserting methods catch a MoneyOverflow only to add the
 * row or column it concerns, then throw it on.
 */
#include "core/data/Staging.h"

#include "core/data/BaseSchema.h"
#include "core/data/Database.h"
#include "core/data/DbError.h"
#include "core/data/Globals.h"
#include "core/data/MoneyRange.h"
#include "core/data/TextUtil.h"

#include <QDateTime>
#include <QRegularExpression>
#include <QSet>
#include <algorithm>

using namespace Qt::StringLiterals;

// The operator is read once, when the object is made; a later login does not change the keys it
// holds.
Staging::Staging(const QString &table) : Staging(table, {{u"UserCode"_s, loginUser()}}) {}

namespace {
// the schema's staging tables, and any other a run stages into
QSet<QString> &stagingTables()
{
    // Names stand in lower case because the look-up and the constructor both lower theirs. The set
    // only grows while the program runs.
    static QSet<QString> tables{u"rptallsum"_s, u"billsumrecv"_s, u"empbillsum"_s, u"loginuserrecv"_s,
                                u"repsold"_s, u"c_mon_report"_s, u"b_crosstmp"_s, u"temp_cancelorder_query"_s};
    return tables;
}
}

bool Staging::isStagingTable(const QString &table)
{
    return stagingTables().contains(table.toLower());
}

Staging::Staging(const QString &table, const Keys &ownerKeys) : m_table(table), m_keys(ownerKeys)
{
    // A table name cannot be bound as a parameter, so it is checked before it becomes part of a
    // statement.
    if (!Database::isPlainIdentifier(table))
        throw DbError(u"Invalid staging table name: %1"_s.arg(table));
    stagingTables().insert(table.toLower());
    // The keys are checked once here; ownerWhere() and stamps() then write them into SQL with no
    // further check.
    for (const auto &k : m_keys)
        checkedColumn(k.first);
}

// Lets a column name into SQL only if it is shaped like an identifier and the table really has it.
// It answers the name as given, so a caller can use the call in place of the name.
QString Staging::checkedColumn(const QString &column) const
{
    if (!Database::isWordIdentifier(column) || !DBConn().columnExists(m_table, column))
        throw DbError(u"Invalid column name '%1' of %2."_s.arg(column, m_table));
    return column;
}

// Appends one value to params for each placeholder, in key order. A caller whose statement has
// placeholders before the WHERE must put their values in params first, as runMark() does. At least
// one key is needed, since an empty list would leave WHERE with no condition.
QString Staging::ownerWhere(QVariantList &params) const
{
    QStringList parts;
    for (const auto &k : m_keys) {
        parts << k.first + u"=?"_s;
        params << k.second;
    }
    return parts.join(u" AND "_s);
}

int Staging::clear()
{
    QVariantList params;
    const QString where = ownerWhere(params);
    return DBConn().exec(u"DELETE FROM %1 WHERE %2"_s.arg(m_table, where), params);
}

// Adds the columns a row needs beyond those the caller gives. cols and values grow together, but
// params grows only where a "?" is written, so the two counts may differ.
void Staging::stamps(QStringList &cols, QStringList &values, QVariantList &params, const QStringList &given) const
{
    auto isGiven = [&](const QString &c) {
        for (const QString &g : given)
            if (g.compare(c, Qt::CaseInsensitive) == 0)
                return true;
        return false;
    };
    // A key column the caller gives itself is left alone, whatever its case. The row then belongs
    // to the owner that value names, and clear() and rows() look for it under m_keys.
    for (const auto &k : m_keys)
        if (!isGiven(k.first)) {
            cols << k.first;
            values << u"?"_s;
            params << k.second;
        }
    Database &db = DBConn();
    if (!isGiven(u"UserName"_s) && db.columnExists(m_table, u"UserName"_s)) {
        cols << u"UserName"_s;
        values << u"?"_s;
        params << g().LoginUserName;
    }
    if (!isGiven(u"ModiTime"_s) && db.columnExists(m_table, u"ModiTime"_s)) {
        cols << u"ModiTime"_s;
        // The time is an SQL expression the server works out, not a bound value, so nothing goes
        // into params for it.
        values << db.dialect().nowDateTime();
    }
}

namespace {
// a column's caption: the one the run gave it, else the window's (MoneyRange::caption)
QString captionIn(const QHash<QString, QString> &captions, const QString &column)
{
    const QString own = captions.value(column.toLower());
    return own.isEmpty() ? MoneyRange::caption(column) : own;
}

// A staged figure past what money holds: named by the codes of the row that holds it (the first such
// row of `rows`), each column as the code it holds (`codes`), and by the caption of the column
void nameRow(MoneyOverflow &e, const QString &table, const std::function<QString(const QString &)> &caption,
             const QHash<QString, QString> &codes, const QStringList &columns, const QList<QVariantList> &rows)
{
    // A row already named is kept, and without a column name there is nothing to search by.
    if (!e.row().isEmpty() || e.field().isEmpty())
        return;
    const qsizetype c = std::find_if(columns.cbegin(), columns.cend(),
                                     [&](const QString &x) { return x.compare(e.field(), Qt::CaseInsensitive) == 0; })
        - columns.cbegin();
    // The column that overflowed may be one the caller did not pass, such as a stamp; the
    // exception then stays as it came.
    if (c >= columns.size())
        return;
    QStringList held;
    for (const QString &column : columns)
        held << codes.value(column.toLower(), column);
    // Only the overflowing column is looked at. With columns Tno and M2 and the field "m2", c is
    // 1, and the first row whose second value does not fit gives the name.
    for (const QVariantList &row : rows)
        if (!MoneyRange::fits(row.value(c).toDouble())) {
            e.named(MoneyRange::rowName(held, [&](int i) { return row.value(i); }, table), caption(columns.at(c)));
            return;
        }
}
}

Staging &Staging::captions(const QHash<QString, QString> &captions)
{
    // A later call adds to the earlier captions and replaces those of the same column.
    for (auto it = captions.cbegin(); it != captions.cend(); ++it)
        m_captions.insert(it.key().toLower(), it.value());
    return *this;
}

QString Staging::caption(const QString &column) const
{
    return captionIn(m_captions, column);
}

Staging &Staging::codes(const QHash<QString, QString> &held)
{
    for (auto it = held.cbegin(); it != held.cend(); ++it)
        m_codes.insert(it.key().toLower(), it.value());
    return *this;
}

Money Staging::figure(const QString &column, const QVariant &value) const
{
    try {
        return Money::fromVariant(value);
    } catch (MoneyOverflow &e) {
        // A sum has no single row behind it, so the row name stays empty and only the caption is
        // set. The exception is caught by reference, so the plain throw carries the change on.
        e.named(QString(), caption(column));
        throw;
    }
}

void Staging::insert(const QVariantMap &values)
{
    QStringList cols, marks;
    QVariantList params;
    for (auto it = values.constBegin(); it != values.constEnd(); ++it) {
        cols << checkedColumn(it.key());
        marks << u"?"_s;
        params << it.value();
    }
    stamps(cols, marks, params, values.keys());
    try {
        DBConn().exec(u"INSERT INTO %1 (%2) VALUES (%3)"_s.arg(m_table, cols.join(u','), marks.join(u',')), params);
    } catch (MoneyOverflow &e) {
        // keys() and values() of a map run in the same order, so the column list and this single
        // row line up.
        nameRow(e, m_table, [this](const QString &c) { return caption(c); }, m_codes, values.keys(), {values.values()});
        throw;
    }
}

// Copies the table name, captions and codes, so captions set on the Staging afterwards do not
// reach an Inserter already made.
Staging::Inserter::Inserter(const Staging &staging, const QStringList &columns)
    : m_table(staging.m_table), m_captions(staging.m_captions), m_codes(staging.m_codes), m_columns(columns)
{
    QStringList cols, marks;
    for (const QString &c : columns) {
        cols << staging.checkedColumn(c);
        marks << u"?"_s;
    }
    // The stamp values are worked out once and kept in m_extra for all the rows; insert() appends
    // them after the row's own values, in the order of the placeholders.
    staging.stamps(cols, marks, m_extra, columns);
    m_st = std::make_unique<PreparedStatement>(
        DBConn(), u"INSERT INTO %1 (%2) VALUES (%3)"_s.arg(staging.m_table, cols.join(u','), marks.join(u',')),
        PreparedStatement::Batched);
}

// Defined here because the header only declares PreparedStatement, and unique_ptr needs the whole
// type to delete it.
Staging::Inserter::~Inserter() = default;

void Staging::Inserter::insert(const QVariantList &values)
{
    try {
        m_st->run(values + m_extra);
    } catch (MoneyOverflow &e) {
        nameRow(e, m_table, [this](const QString &c) { return captionIn(m_captions, c); }, m_codes, m_columns, {values});
        throw;
    }
}

int Staging::insertRows(const QStringList &columns, const QList<QVariantList> &rows)
{
    QStringList cols, marks;
    for (const QString &c : columns) {
        cols << checkedColumn(c);
        marks << u"?"_s;
    }
    QVariantList extra;
    stamps(cols, marks, extra, columns);
    const QString tuple = u'(' + marks.join(u',') + u')';
    const QString head = u"INSERT INTO %1 (%2) VALUES "_s.arg(m_table, cols.join(u','));
    // a statement per chunk: one statement per row costs far more on the embedded database
    const int perStatement = std::max<qsizetype>(1, 900 / std::max<qsizetype>(1, columns.size() + extra.size()));
    int done = 0;
    // The chunk size keeps a statement to about 900 placeholders. Six columns and two bound stamps
    // make 8 a row, so 900 / 8 gives 112 rows, and 250 rows go as 112, 112 and 26. With no rows no
    // statement runs and the answer is 0.
    for (int from = 0; from < rows.size(); from += perStatement) {
        const int n = std::min<int>(perStatement, int(rows.size()) - from);
        QStringList tuples;
        QVariantList params;
        for (int i = from; i < from + n; ++i) {
            tuples << tuple;
            // Each row must hold exactly one value per column, in order; one too few would shift
            // every value after it to the wrong placeholder.
            params += rows.at(i);
            params += extra;
        }
        try {
            DBConn().exec(head + tuples.join(u','), params);
        } catch (MoneyOverflow &e) {
            // Only the rows of the failing chunk are searched. The chunks before it have already
            // run, and undoing them is up to the caller's transaction.
            nameRow(e, m_table, [this](const QString &c) { return caption(c); }, m_codes, columns, rows.mid(from, n));
            throw;
        }
        done += n;
    }
    return done;
}

int Staging::insertFrom(const QStringList &columns, const QString &selectSql, const QVariantList &params)
{
    QStringList cols;
    for (const QString &c : columns)
        cols << checkedColumn(c);
    QStringList extraCols, extraValues;
    QVariantList extraParams;
    stamps(extraCols, extraValues, extraParams, columns);
    // The leading comma is added only when there are stamps, otherwise the select list would end
    // in a stray comma.
    const QString stampValues = extraValues.isEmpty() ? QString() : u',' + extraValues.join(u',');
    const Dialect &d = DBConn().dialect();
    const BaseSchema::Table *table = BaseSchema::find(m_table);
    // the select is a named query whose columns are named as the columns they go into: each value
    // reaches the server tied to its column, and the stamps are added beside them
    QStringList taken;
    // A column the schema types as money is wrapped in the dialect's rounding; a table the schema
    // does not know has its columns taken as they are.
    for (const QString &c : cols) {
        bool money = false;   // the embedded file keeps a summed or computed amount as the server's money type does
        for (const BaseSchema::Column &x : table ? table->columns : QList<BaseSchema::Column>())
            money = money || (x.name.compare(c, Qt::CaseInsensitive) == 0 && x.type == u"money"_s);
        taken << (money ? d.moneyRound(d.moneyWritten(u"s."_s + c)) : u"s."_s + c);
    }
    const QString extra = extraCols.isEmpty() ? QString() : u',' + extraCols.join(u',');
    try {
        // For columns Tno and Qty and the key UserCode this reads: WITH s(Tno,Qty) AS (...) INSERT
        // INTO T (Tno,Qty,UserCode) SELECT s.Tno,s.Qty,? FROM s. All the markers are filled by one
        // arg() call, so a percent sign followed by a digit inside selectSql is not taken for a
        // marker.
        return DBConn().exec(u"WITH s(%1) AS (%2) INSERT INTO %3 (%1%4) SELECT %5%6 FROM s"_s
                                 .arg(cols.join(u','), selectSql, m_table, extra, taken.join(u','), stampValues),
                             params + extraParams);   // the select's placeholders come first
    } catch (MoneyOverflow &e) {
        // the figure the statement met, and its column, from the select read again (where the database
        // reads it: its sums of another type than money); a date-time given as a text goes as one, as the
        // insert ties it to its column
        try {
            static const QRegularExpression dateTime(u"^\\d{4}-\\d{2}-\\d{2} \\d{2}:\\d{2}(:\\d{2})?$"_s);
            QVariantList bound;
            for (const QVariant &p : params) {
                const QDateTime t = p.typeId() == QMetaType::QString && dateTime.match(p.toString()).hasMatch()
                                        ? TextUtil::parseDateTime(p.toString()).value_or(QDateTime())
                                        : QDateTime();
                // A text shaped like a date-time that names no real day, such as 2024-02-30 10:00,
                // stays the text it was.
                bound << (t.isValid() ? QVariant(t) : p);
            }
            const Recordset read = DBConn().query(u"WITH s(%1) AS (%2) SELECT %1 FROM s"_s.arg(cols.join(u','), selectSql), bound);
            // The search stops at the first figure that does not fit, row by row, and judges only
            // floating and 64-bit whole numbers.
            bool found = false;
            for (int r = 0; r < read.recordCount() && !found; ++r)
                for (int c = 0; c < cols.size() && !found; ++c)
                    if (const QVariant v = read.valueAt(r, c);
                        (v.typeId() == QMetaType::Double || v.typeId() == QMetaType::LongLong) && !MoneyRange::fits(v.toDouble())) {
                        e.named(QString(), caption(cols.at(c))).figured(MoneyRange::figureText(v.toDouble()));
                        found = true;
                    }
        } catch (const DbError &) {
            // told as the statement met it
        }
        // The inner handler has ended by now, so this sends on the MoneyOverflow, with its column
        // if one was found.
        throw;
    }
}

Recordset Staging::rows(const QString &orderBy) const
{
    QVariantList params;
    QString sql = u"SELECT * FROM %1 WHERE %2"_s.arg(m_table, ownerWhere(params));
    if (!orderBy.trimmed().isEmpty()) {
        QStringList parts;
        // Each part may be a column alone or a column with asc or desc, in any case: "Tno desc,
        // ID" becomes "Tno DESC, ID". Anything longer is refused, and each name passes
        // checkedColumn() because it goes in as text.
        for (const QString &p : orderBy.split(u',')) {
            const QStringList words = p.simplified().split(u' ');
            const bool desc = words.size() == 2 && words.at(1).compare(u"desc"_s, Qt::CaseInsensitive) == 0;
            if (words.size() > 2 || (words.size() == 2 && !desc && words.at(1).compare(u"asc"_s, Qt::CaseInsensitive) != 0))
                throw DbError(u"Invalid order: %1"_s.arg(orderBy));
            parts << checkedColumn(words.at(0)) + (desc ? u" DESC"_s : QString());
        }
        sql += u" ORDER BY "_s + parts.join(u", "_s);
    }
    return DBConn().query(sql, params);
}

QString Staging::selectionFormula() const
{
    QStringList parts;
    for (const auto &k : m_keys) {
        const QVariant &v = k.second;
        // Numbers stand bare and other values in quotes, so the number 7 gives =7 while the text
        // "007" gives ='007' and keeps its zeros.
        const bool number = v.typeId() == QMetaType::Int || v.typeId() == QMetaType::LongLong || v.typeId() == QMetaType::Double;
        parts << u"{%1.%2}="_s.arg(m_table, k.first)
                     + (number ? v.toString() : u'\'' + v.toString().replace(u'\'', u"''"_s) + u'\'');
    }
    return parts.join(u" And "_s);
}

Staging::RunMark Staging::runMark(const QString &stamp) const
{
    // The stamp comes first because its placeholder, in the select list, stands before those of
    // the WHERE.
    QVariantList params{stamp};
    const QString where = ownerWhere(params);
    Recordset r = DBConn().query(u"SELECT COUNT(*),MAX(ID),SUM(CASE WHEN ModiTime=? THEN 1 ELSE 0 END) FROM %1 WHERE %2"_s
                                     .arg(m_table, where),
                                 params);
    r.moveFirst();
    RunMark m;
    m.stamp = stamp;
    // Without a result row the count stays -1, which no real count equals.
    if (r.eof())
        return m;
    m.rows = r.value(0).toLongLong();
    m.lastId = r.value(1).toLongLong();
    m.stamped = r.value(2).toLongLong();
    return m;
}

bool Staging::isLastRun(const RunMark &mark) const
{
    // The mark must have covered all the owner's rows when it was taken, and a fresh count must
    // match it in every field. If another run replaced 12 marked rows with 12 of its own under
    // another stamp, the fresh stamped count is 0 and the marks differ.
    return mark.isSet() && mark.stamped == mark.rows && runMark(mark.stamp) == mark;
}

QString Staging::selectionFormula(const RunMark &mark) const
{
    // replace() changes the string it is called on, so it works on a copy of the mark's stamp.
    return selectionFormula() + u" And {%1.ModiTime}='%2'"_s.arg(m_table, QString(mark.stamp).replace(u'\'', u"''"_s));
}
