/*
 * Turns the entries of a search dialog into a recordset filter and a report formula, and supplies
 * the lists those entries are picked from. catalogue() yields the fields a table offers, values()
 * the stored contents of one field, and answer() takes rows that point into that catalogue by
 * index. answer() checks the rows, writes them through BuildFieldCond in two notations and has
 * combine() join each set. No state is kept between calls, so the catalogue in a Question must be
 * the list its row and sort indexes were chosen from.
 */
#include "FindConditions.h"

#include "core/data/Database.h"
#include "core/data/DbError.h"
#include "core/data/QueryConditions.h"
#include "core/data/TextUtil.h"

using namespace Qt::StringLiterals;

namespace FindConditions {

namespace {
// A table name cannot be bound as a query parameter, so it is checked here before it goes into SQL
// text; a bad one throws DbError.
QString checkedTable(const QString &table)
{
    if (!Database::isPlainIdentifier(table))
        throw DbError(u"bad table name: "_s + table);
    return table;
}

// the leading digits of a text as a number (0 when none)
int leadingNumber(const QString &text)
{
    QString digits;
    for (const QChar c : text.trimmed()) {
        if (!c.isDigit())
            break;
        digits += c;
    }
    return digits.toInt();
}

bool isTrueOrFalse(const QString &v)
{
    return v.compare(u"True"_s, Qt::CaseInsensitive) == 0 || v.compare(u"False"_s, Qt::CaseInsensitive) == 0;
}
}

QList<Entry> catalogue(const QString &table, int itemFlag)
{
    Database &db = DBConn();
    QList<Entry> out;
    if (table == u"Q_Salary"_s) {
        const struct {
            const char *column, *caption;
        } fixed[] = {{"DEP_CODE", "部门名称"}, {"EMPCODE", "员工编号"}, {"Name", "姓名"},
                     {"Kind_Code", "工种"},    {"Post", "职务"},       {"Qualification", "职称"}};
        for (const auto &f : fixed)
            out.append({QString::fromLatin1(f.column), QString::fromUtf8(f.caption), u"text"_s});
        const Recordset r = db.query(u"select S_Code, S_Name from S_Item where ItemFlag=? order by id"_s, {itemFlag});
        for (int i = 0; i < r.recordCount(); ++i)
            if (!r.valueAt(i, 1).toString().isEmpty())
                out.append({r.valueAt(i, 0).toString(), r.valueAt(i, 1).toString(), u"NUM"_s});
    } else {
        // "table" is a reserved word in SQL, hence the brackets around the column name.
        const Recordset r = db.query(u"select Field, field_name, filed_type from Z_disp where [table]=? order by id"_s,
                                     {table});
        for (int i = 0; i < r.recordCount(); ++i) {
            const QString field = r.valueAt(i, 0).toString();
            if (field.compare(u"id"_s, Qt::CaseInsensitive) == 0 || field.compare(u"areaname"_s, Qt::CaseInsensitive) == 0)
                continue;
            out.append({field, r.valueAt(i, 1).toString(), r.valueAt(i, 2).toString()});
        }
    }
    // the allow-list of names: the table's own columns
    QStringList columns;
    // For a name that is no plain identifier the column list stays empty, so the catalogue comes
    // back empty too.
    if (Database::isPlainIdentifier(table))
        columns = db.tableColumns(table);
    QList<Entry> kept;
    for (const Entry &e : out)
        if (Database::isPlainIdentifier(e.column) && columns.contains(e.column, Qt::CaseInsensitive))
            kept.append(e);
    return kept;
}

QStringList values(const QString &table, const Entry &entry)
{
    if (!Database::isPlainIdentifier(entry.column))
        throw DbError(u"bad column name: "_s + entry.column);
    // checkedTable() throws while the arguments are being built, so a bad table name does not
    // reach the database.
    const Recordset r = DBConn().query(u"select distinct %1 from %2"_s.arg(entry.column, checkedTable(table)));
    QStringList out;
    for (int i = 0; i < r.recordCount(); ++i) {
        const QString v = r.valueAt(i, 0).toString();
        if (!r.valueAt(i, 0).isNull() && !v.isEmpty())
            out << v;
    }
    return out;
}

// Each "or" written here stands inside parentheses, so answer() can put the birthday condition and
// "and" in front without changing the grouping. With the joins and, or three rows give "r1 and (r2
// or r3)"; with or, and they give "(r1 or r2) and r3".
QString combine(const QString &r1, const QString &r2, const QString &r3, bool firstAnd, bool secondAnd)
{
    const QString j1 = firstAnd ? u"and"_s : u"or"_s;
    const QString j2 = secondAnd ? u"and"_s : u"or"_s;
    const bool a = !r1.isEmpty(), b = !r2.isEmpty(), c = !r3.isEmpty();
    if (a && b && c) {
        if (firstAnd && secondAnd)
            return u"(%1 and %2) and %3"_s.arg(r1, r2, r3);
        if (firstAnd)
            return u"%1 and (%2 or %3)"_s.arg(r1, r2, r3);
        if (secondAnd)
            return u"(%1 or %2) and %3"_s.arg(r1, r2, r3);
        return u"(%1 or %2 or %3)"_s.arg(r1, r2, r3);
    }
    if (a && b)
        return u"(%1 %2 %3)"_s.arg(r1, j1, r2);
    // Without the middle row the second join links rows one and three; the first join is not
    // consulted.
    if (a && c)
        return secondAnd ? u"(%1 and  %2)"_s.arg(r1, r3) : u"(%1 or %2)"_s.arg(r1, r3);
    if (b && c)
        return secondAnd ? u"(%1) and %2"_s.arg(r2, r3) : u"(%1 or %2)"_s.arg(r2, r3);
    return a ? r1 : b ? r2 : r3;
}

Checked<Answer> answer(const Question &q)
{
    Answer out;
    QString filters[3], formulas[3], refusal;
    // A skipped or refused row leaves its two texts empty, and combine() passes over them.
    for (int n = 0; n < 3; ++n) {
        const Row &row = q.rows[n];
        if (!row.on || row.field < 0 || row.field >= q.catalogue.size())
            continue;
        const Entry &e = q.catalogue.at(row.field);
        const QString caption = u"项目"_s + QString::number(n + 1);
        const QString v = row.value.trimmed();
        const QString w = e.type.trimmed().toUpper();
        const QString o = row.op.trimmed().toUpper();
        bool failed = false;
        if (v.contains(u'\'') || v.contains(u'"')) {
            refusal = caption + u" 数据中含有引号，请修改后再确认！"_s;
            failed = true;
        }
        if (w == u"DATE"_s && !TextUtil::parseDateTime(v)) {
            refusal = caption + u" 数据格式不为日期型，请修改后再确认！"_s;
            failed = true;
        }
        if (w == u"NUM"_s && !TextUtil::isNumeric(v) && !isTrueOrFalse(v)) {
            refusal = caption + u" 数据格式不为数字型，请修改后再确认！"_s;
            failed = true;
        }
        if (failed)
            continue;
        const QString formulaField = q.table == u"Q_Salary"_s ? u"{Q_Salary."_s + e.column + u'}'
                                                              : u'{' + q.table + u'.' + e.column + u'}';
        // The same value is written for the filter as [column] and for the report as
        // {table.column}; the last argument, 0 or 1, goes with that notation.
        filters[n] = BuildFieldCond(v, u'[' + e.column + u']', o, w, 0);
        formulas[n] = BuildFieldCond(v, formulaField, o, w, 1);
    }
    // One refused row drops the whole answer, birthday and sort order included.
    if (!refusal.isEmpty())
        return {{}, Refusal{refusal, {}}};
    out.filter = combine(filters[0], filters[1], filters[2], q.firstJoinAnd, q.secondJoinAnd);
    out.formula = combine(formulas[0], formulas[1], formulas[2], q.firstJoinAnd, q.secondJoinAnd);
    if (q.birthday) {
        const QString field = u'{' + q.table + u".Bron_Date}"_s;
        const QString text = q.birthdayText;
        QString filter, formula;
        // Text without a hyphen is a month: "05" gives B_Mon=5 and month(...)=5. "05-20" gives
        // B_Day='05-20' with month 5 and day 20, the filter comparing the text and the formula the
        // numbers.
        if (!text.contains(u'-')) {
            const int month = leadingNumber(text);
            filter = u"B_Mon="_s + QString::number(month);
            formula = u"month(%1)=%2"_s.arg(field).arg(month);
        } else {
            filter = u"B_Day='"_s + QString(text).replace(u'\'', u"''"_s) + u'\'';
            // month and day from the same text as the filter
            formula = u"month(%1)=%2 and day(%1)=%3"_s.arg(field)
                          .arg(leadingNumber(text.section(u'-', 0, 0)))
                          .arg(leadingNumber(text.section(u'-', 1)));
        }
        out.filter = out.filter.isEmpty() ? filter : filter + u" and "_s + out.filter;
        out.formula = out.formula.isEmpty() ? formula : formula + u" and "_s + out.formula;
    }
    // An index outside the catalogue leaves both sort texts empty, as does an unticked sort.
    if (q.sortOn && q.sortField >= 0 && q.sortField < q.catalogue.size()) {
        out.sortField = q.catalogue.at(q.sortField).column;
        out.sortOrder = q.ascending ? u"Asc"_s : u"Desc"_s;
    }
    return {out, std::nullopt};
}

}
