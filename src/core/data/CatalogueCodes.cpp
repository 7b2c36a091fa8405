/*
 * Builds the SQL and texts that keep deleted catalogue codes visible in lists and reports. A fixed
 * table gives each Kind its catalogue table, key and name column, and most functions start from
 * that row. goneSelect finds the codes a history holds without a catalogue row; goneItems,
 * bookedTo and the second part of drive build on it. An Offer describes a choice list: offered
 * turns it into one statement, and offeredRows runs that and merges in the values held in memory.
 * Many functions return only SQL fragments, so the caller must supply matching aliases and
 * parameters.
 */
#include "core/data/CatalogueCodes.h"

#include "core/data/BaseSchema.h"
#include "core/data/Collation.h"
#include "core/data/Database.h"
#include "core/data/Notify.h"

#include <QSet>

#include <algorithm>
#include <set>
#include <vector>

using namespace Qt::StringLiterals;

namespace CatalogueCodes {

namespace {
// in a function: texts of other files' statics are made from it as the program starts
const Table *tables()
{
    // tables()[kind] indexes this array directly, so the rows must stand in the order of the Kind
    // values, without gaps.
    static const Table all[] = {
        {Item, u"项目"_s, u"Prices"_s, u"PriceID"_s, u"PriceName"_s, false, {u"Depart_Name"_s}},
        {CardType, u"卡类型"_s, u"CardTypes"_s, u"CardType"_s, u"CardName"_s, false, {}},
        {PayMent, u"付款方式"_s, u"PayMents"_s, u"PayMentCode"_s, u"PayMentName"_s, false, {}},
        {Currency, u"币种"_s, u"Currencies"_s, u"CurrencyId"_s, u"CurrencyName"_s, true, {}},
        {RoomType, u"房间类型"_s, u"HouseTypes"_s, u"HouseType"_s, u"TypeName"_s, false, {}},
        {Technician, u"技师"_s, u"Employee"_s, u"EmpCode"_s, u"EmpName"_s, false, {}},
        {Staff, u"员工"_s, u"S_Employee"_s, u"CODE"_s, u"NAME"_s, false, {}},
        {Operator, u"操作员"_s, u"Users"_s, u"UserCode"_s, u"ChineseName"_s, false, {}},
        {Department, u"部门"_s, u"S_Depart"_s, u"Name"_s, u"Name"_s, false, {}},
        {JobKind, u"工种"_s, u"JobKind"_s, u"JobCode"_s, u"JobName"_s, false, {}},
    };
    return all;
}
// Rests on JobKind being the last Kind; one added after it would be passed over by find().
const int TableCount = JobKind + 1;

// the code has no catalogue row
QString lacks(Kind kind, const QString &code)
{
    // `code` is an SQL expression of the outer query, such as a column with its alias, and is
    // spliced in unquoted.
    const Table &t = tables()[kind];
    return u"NOT EXISTS (SELECT 1 FROM %1 WHERE %1.%2=%3)"_s.arg(t.table, t.key, code);
}
}

const Table &table(Kind kind)
{
    return tables()[kind];
}

const Table *find(const QString &tableName)
{
    for (int k = 0; k < TableCount; ++k)
        if (tables()[k].table.compare(tableName, Qt::CaseInsensitive) == 0)
            return &tables()[k];
    return nullptr;
}

QString join(Kind kind, const QString &alias, const QString &code)
{
    const Table &t = table(kind);
    // An alias equal to the table's name is left out. join(Item, "p", "o.PriceID") gives " LEFT
    // JOIN Prices p ON p.PriceID=o.PriceID".
    const QString as = alias.compare(t.table, Qt::CaseInsensitive) == 0 ? QString() : u' ' + alias;
    return u" LEFT JOIN %1%2 ON %3.%4=%5"_s.arg(t.table, as, alias, t.key, code);
}

QString nameOf(const Dialect &d, Kind kind, const QString &alias, const QString &code)
{
    const Table &t = table(kind);
    // The code stands in both when the join found no row and when the name is blank. A number key
    // is turned into text because SQL Server gives a CASE of number and text the number's type and
    // would then try to convert the names.
    return d.collated(u"(CASE WHEN %1.%2 IS NULL OR %5='' THEN %3 ELSE %1.%4 END)"_s.arg(
        alias, t.key, t.numberKey ? d.toText(code) : code, t.name, d.blank(alias + u'.' + t.name)));
}

QString recorded(Kind kind, const QString &alias, const QString &column, const QString &lineColumn)
{
    // Tests the key and not the column itself: a catalogue row that exists with a null in the
    // column yields that null, and the line's own value serves only when the row is gone.
    return u"(CASE WHEN %1.%2 IS NULL THEN %3 ELSE %1.%4 END)"_s.arg(alias, table(kind).key, lineColumn, column);
}

QString shown(const QString &code, const std::optional<QString> &name, const QString &label)
{
    // A name that is given but blank falls back to the code and never to the label. Code "12" with
    // name " " and label "Tea" shows "12"; with no name at all it shows "Tea".
    if (name)
        return name->trimmed().isEmpty() ? code : *name;
    return label.isEmpty() ? code : label;
}

QString codeWithName(const QString &code, const QString &name)
{
    if (name.isEmpty() || name == code)
        return code;
    return code + u'(' + name + u')';
}

QString goneSelect(const Dialect &d, Kind kind, const QString &history, const QString &codeColumn)
{
    const Table &t = table(kind);
    // the catalogue's rows looked at stay as they are until the statement (or the transaction) ends
    const QString catalogue = d.isSqlServer() ? t.table + u" WITH (HOLDLOCK)"_s : t.table;
    // The result column is called k, the name by which goneItems and offered read it. The key is
    // qualified with the table's name so that it cannot be taken for a column of g.
    return u"SELECT g.k FROM (%1) g WHERE NOT EXISTS (SELECT 1 FROM %2 WHERE %3.%4=g.k)"_s.arg(
        d.distinctValues(history, codeColumn), catalogue, t.table, t.key);
}

QString bookedDepartment(const QString &code)
{
    // MAX settles on one department when the item's orders name several, so a deleted item does
    // not appear under two.
    return u"(SELECT MAX(b.Depart_Name) FROM Orders b WHERE b.PriceID=%1)"_s.arg(code);
}

QString goneItems(const Dialect &d, const QString &history)
{
    return u"SELECT g.k AS k, %1 AS D FROM (%2) g"_s.arg(bookedDepartment(u"g.k"_s), goneSelect(d, Item, history, u"PriceID"_s));
}

QString bookedTo(const Dialect &d, const QString &alias, const QString &code, const QString &history)
{
    // Holds two placeholders, both for the department, so the caller binds it twice. The second
    // test is for lines whose left join found no item: their department comes from Orders.
    return u"(%1.Depart_Name=? OR (%1.PriceID IS NULL AND %2 IN (SELECT z.k FROM (%3) z WHERE z.D=?)))"_s.arg(
        alias, code, goneItems(d, history));
}

QStringList goneCodes(Database &db, Kind kind, const QString &history, const QString &codeColumn)
{
    const Recordset codes = db.query(goneSelect(db.dialect(), kind, history, codeColumn));
    QStringList out;
    for (int i = 0; i < codes.recordCount(); ++i)
        out << codes.valueAt(i, 0).toString();
    // in code order as the shared database orders codes
    std::sort(out.begin(), out.end(), Collation::Less());
    return out;
}

Offer offer(Kind kind, bool named, const QStringList &held)
{
    const Table &t = table(kind);
    Offer o;
    o.table = t.table;
    o.code = t.key;
    // Without a name column, offered() puts the code in the name's place.
    if (named)
        o.shown = t.name;
    o.number = t.numberKey;
    o.held = held;
    return o;
}

QString heldIn(const Dialect &d, const QString &history, const QString &column)
{
    return d.distinctValues(history, column);
}

QStringList heldValues(const Recordset &rows, const QString &column, const std::function<bool(int)> &counted)
{
    const int col = rows.fieldIndex(column);
    QSet<QString> seen;
    // a value read once for each run of rows that hold it
    for (int i = 0, last = -1; col >= 0 && i < rows.recordCount(); ++i)
        if (!counted || counted(i)) {
            // Compared with the last counted row, not the row just before, so rows that `counted`
            // refuses do not break a run. The set removes repeats that are not adjacent.
            if (last < 0 || !rows.sameAt(last, i, col))
                seen.insert(rows.valueAt(i, col).toString());
            last = i;
        }
    // The set's order is arbitrary; a caller that needs one must sort, as holdValues does.
    return QStringList(seen.begin(), seen.end());
}

void holdValues(Offer &offer, const QStringList &values)
{
    // Values the collation takes for equal collapse into one, and the first one seen is kept.
    std::set<QString, Collation::Less> once;
    for (const QString &v : values)
        if (!v.trimmed().isEmpty())
            once.insert(v);
    // The values take the place of the history queries, and the parameters must go with them, or
    // the statement would bind more than it has placeholders for.
    offer.held.clear();
    offer.heldParams.clear();
    offer.values = QStringList(once.begin(), once.end());
}

QString goneItemsRecorded(const Dialect &d)
{
    return d.distinctValuesOf(u"Orders"_s, u"Depart_Name"_s, u"PriceID"_s, goneSelect(d, Item, u"Orders"_s, u"PriceID"_s));
}

QString goneItemsBooked(const Dialect &d, const QString &history)
{
    // Renames D to k, the column name offered() expects of a held query.
    return u"SELECT z.D AS k FROM (%1) z"_s.arg(goneItems(d, history));
}

Statement offered(const Dialect &d, const Offer &o)
{
    // a column of the catalogue, or an expression of its columns
    const QString code = o.code.contains(u'(') ? o.code : o.table + u'.' + o.code;
    const QString shown = o.shown.isEmpty() ? code : d.blank(o.table + u'.' + o.shown);
    // Repeated inside NOT EXISTS, so a held code whose catalogue row fails the list's condition is
    // still offered, without a name.
    const QString offered = o.where.isEmpty() ? QString() : u" AND ("_s + o.where + u')';
    const auto led = [&](const QString &c) {
        // The lead becomes an SQL literal, so its quotes are doubled.
        return o.lead.isEmpty() ? c : d.concat({u"'%1'"_s.arg(QString(o.lead).replace(u'\'', u"''"_s)), c});
    };
    QString sql = u"SELECT DISTINCT %1 AS c, %2 AS n FROM %3"_s.arg(led(code), shown, o.table);
    if (!o.where.isEmpty())
        sql += u" WHERE "_s + o.where;
    QVariantList params = o.params;
    if (!o.held.isEmpty()) {
        // Each held query must name its column k; the UNION removes codes that several of them
        // share. Number keys skip the test against '' because SQL Server reads '' as 0 beside an
        // integer and would drop code 0.
        QStringList held;
        for (const QString &h : o.held)
            held << u"SELECT h.k FROM (%1) h"_s.arg(h);
        // the history's values of no row the list offers: no name to show
        sql += u" UNION ALL SELECT DISTINCT %6, NULL FROM (%1) g WHERE g.k IS NOT NULL%2 AND NOT EXISTS (SELECT 1 FROM %3 WHERE %4=g.k%5)"_s
                   .arg(held.join(u" UNION "_s), o.number ? QString() : u" AND g.k<>''"_s, o.table, code, offered, led(u"g.k"_s));
        // Follows the order of the placeholders in the text: the catalogue's condition, the held
        // queries, then the same condition again inside NOT EXISTS.
        params << o.heldParams << o.params;
    }
    return {u"SELECT x.c, x.n FROM (%1) x ORDER BY %2"_s.arg(sql, o.number ? u"x.c"_s : d.collated(u"x.c"_s)), params};
}

QList<OfferedRow> offeredRows(Database &db, const Offer &o)
{
    const Statement s = offered(db.dialect(), o);
    const Recordset r = db.query(s.sql, s.params);
    QList<OfferedRow> out;
    out.reserve(r.recordCount() + o.values.size());
    for (int i = 0; i < r.recordCount(); ++i)
        out.append({r.valueAt(i, 0), r.valueAt(i, 1)});
    // Without values in memory the database's own order stands and no merge is needed.
    if (o.values.isEmpty())
        return out;
    // codes compare as the database compares them: numbers by value, texts in its text order
    const auto less = [&o](const QVariant &a, const QVariant &b) {
        if (o.number)
            return a.toDouble() < b.toDouble();
        return Collation::compare(a.toString(), b.toString()) < 0;
    };
    std::vector<QVariant> read;
    read.reserve(size_t(out.size()));
    for (const OfferedRow &row : std::as_const(out))
        if (!row.code.isNull())
            read.push_back(row.code);
    // Sorted again with `less`, because lower_bound below needs exactly the order it searches by.
    std::sort(read.begin(), read.end(), less);
    // the values each once, blanks aside
    std::vector<QVariant> values;
    values.reserve(size_t(o.values.size()));
    for (const QString &v : o.values)
        if (!v.trimmed().isEmpty())
            values.push_back(o.lead + v);
    std::stable_sort(values.begin(), values.end(), less);
    // In a sorted list, a value that is not less than its successor equals it. For a number key
    // "5", "5.0" and "7" leave 5 and 7, the first spelling kept.
    values.erase(std::unique(values.begin(), values.end(), [&less](const QVariant &a, const QVariant &b) { return !less(a, b); }),
                 values.end());
    const qsizetype rows = out.size();
    for (const QVariant &code : values) {
        // lower_bound gives the first code not below this one. With 1 and 3 read, 2 lands on 3
        // and, being less, is added without a name; 3 lands on itself and is left out.
        const auto at = std::lower_bound(read.begin(), read.end(), code, less);
        if (at == read.end() || less(code, *at))
            out.append({code, QVariant()});
    }
    // Needed only when something was appended at the end. The stable sort keeps rows of equal code
    // in the order the database gave them.
    if (out.size() > rows)
        std::stable_sort(out.begin(), out.end(), [&less](const OfferedRow &a, const OfferedRow &b) { return less(a.code, b.code); });
    return out;
}

QList<Part> drive(const Dialect &d, Kind kind, const QString &alias, const QString &history, const QString &historyAlias,
                  const QString &codeColumn)
{
    const Table &t = table(kind);
    const QString code = historyAlias + u'.' + codeColumn;
    const auto named = [](const QString &table, const QString &alias) {
        return alias.compare(table, Qt::CaseInsensitive) == 0 ? table : table + u' ' + alias;
    };
    const QString held = d.isSqlServer() ? u" WITH (HOLDLOCK)"_s : QString();
    // both parts through the history's code index, whatever other index a condition beside names
    QString index;
    // Only an index led by the code column serves; the first one declared is taken, and with none
    // the name stays empty.
    for (const BaseSchema::Index &i : BaseSchema::indexes())
        if (index.isEmpty() && i.table.compare(history, Qt::CaseInsensitive) == 0 && !i.columns.isEmpty()
            && i.columns.first().compare(codeColumn, Qt::CaseInsensitive) == 0)
            index = i.name;
    const QString lines = named(history, historyAlias) + d.indexedBy(index);
    // The first part pairs catalogue rows with their lines; SQLite keeps the order of a CROSS
    // JOIN, so the catalogue is the outer loop. The second takes lines whose code has no row, and
    // its left join leaves the alias's columns null. No line comes in both, and one with a null
    // code comes in neither.
    return {{u" FROM %1%2 CROSS JOIN %3"_s.arg(named(t.table, alias), held, lines), u"%1=%2.%3"_s.arg(code, alias, t.key),
             alias + u'.' + t.key},
            {u" FROM "_s + lines + join(kind, alias, code), u"%1 IN (%2)"_s.arg(code, goneSelect(d, kind, history, codeColumn)),
             code}};
}

Statement unionOf(const QList<Part> &parts, const QString &pattern, const QVariantList &params)
{
    Statement out;
    for (const Part &part : parts) {
        // UNION ALL keeps equal rows of the two parts, which a sum over them needs. The parameters
        // are added once per part, as the pattern's placeholders are repeated with it.
        out.sql += (out.sql.isEmpty() ? QString() : u" UNION ALL "_s)
                   + QString(pattern).replace(u"{from}"_s, part.from).replace(u"{on}"_s, part.condition).replace(u"{key}"_s, part.key);
        out.params += params;
    }
    return out;
}

QList<Missing> missing(Database &db, Kind kind, const QString &code, const QString &fromWhere, const QVariantList &params)
{
    // A test of the text alone: WHERE between two spaces makes the extra condition follow with
    // AND. A condition with OR at its top level must come in brackets, or the AND would bind to
    // its last term only.
    const bool where = fromWhere.contains(u" WHERE "_s, Qt::CaseInsensitive);
    const Recordset r = db.query(u"SELECT %1, COUNT(*)%2%3%4 GROUP BY %1 ORDER BY %1"_s.arg(
                                     code, fromWhere, where ? u" AND "_s : u" WHERE "_s, lacks(kind, code)),
                                 params);
    QList<Missing> out;
    // A null code equals no key, so lacks() lets its group through; it is dropped here because
    // there is no code to report.
    for (int i = 0; i < r.recordCount(); ++i)
        if (!r.valueAt(i, 0).isNull())
            out.append({r.valueAt(i, 0).toString(), r.valueAt(i, 1).toLongLong()});
    return out;
}

QString notice(Kind kind, const QList<Missing> &codes, const QString &how)
{
    QStringList lines;
    for (const Missing &m : codes)
        lines << u"%1 %2 已被删除，其 %3 条记录按%4计算"_s.arg(table(kind).word, m.code).arg(m.rows).arg(how);
    return lines.join(u'\n');
}

void tell(Kind kind, const QList<Missing> &codes, const QString &how, const QString &title)
{
    // With no missing codes nothing is shown, so callers may pass the result of missing()
    // unchecked.
    if (!codes.isEmpty())
        Notify::inform(notice(kind, codes, how), title);
}

}
