/*
 * Turns what an operator types into query boxes into SQL condition text, by two routes. WhereCond
 * parses one box into a QueryCondition whose values stay apart from the text as "?" parameters,
 * and AddWhereCond appends that result to shared globals. BuildFieldCond and DateNumCond instead
 * write the value into the text itself, so quoting there does the work that binding does on the
 * first route.
 */
#include "core/data/QueryConditions.h"

#include "core/data/Database.h"
#include "core/data/Globals.h"
#include "core/data/TextUtil.h"

using namespace Qt::StringLiterals;

namespace {

// a number box's value as a number when it reads as one; anything else stays a text value
QVariant numberValue(const QString &v)
{
    // Whole numbers are tried first so that long ones keep every digit, which a double can lose
    // beyond 2^53: "12" binds as an integer, "1.5" as a double, and "abc" comes back as it was
    // typed.
    const QString t = v.trimmed();
    bool ok = false;
    const qlonglong n = t.toLongLong(&ok);
    if (ok)
        return n;
    const double d = t.toDouble(&ok);
    if (ok)
        return d;
    return v;
}

QString quoted(const QString &v)
{
    return u'\'' + QString(v).replace(u'\'', u"''"_s) + u'\'';
}

} // namespace

QueryCondition &QueryCondition::add(const QueryCondition &part)
{
    if (part.isEmpty())
        return *this;
    // Parts are joined without parentheses, so one with an outer "or" must bring its own, as
    // WhereCond's two-column result does. The params are appended in the same order as the text,
    // which keeps each "?" matched to its value.
    sql = sql.isEmpty() ? part.sql : sql + u" and "_s + part.sql;
    params += part.params;
    return *this;
}

QString QueryCondition::where() const
{
    return sql.isEmpty() ? QString() : u" where "_s + sql;
}

void AddWhereCond(const QString &value, const QString &column, const QString &column2, const QString &kind)
{
    const QueryCondition c = WhereCond(value, column, column2, kind);
    if (c.isEmpty())
        return;
    Globals &G = g();
    // Even the first piece starts with " and ", so the text has to follow a condition that is
    // already there.
    G.QueryWhere += u" and "_s + c.sql;
    G.QueryWhereParams += c.params;
}

QueryCondition WhereCond(const QString &value, const QString &column, const QString &column2, const QString &kind)
{
    if (value.isEmpty())
        return {};
    QString v = value;
    const qsizetype semi = v.indexOf(u';') + 1;    // 1-based, 0 when absent
    const qsizetype comma = v.indexOf(u',') + 1;
    // A separator in the first or last place leaves one value: "5," and ",5" both become "5". For
    // "5,9" comma is 2 in a text of 3, so lo is "5" and hi is "9". In a range, a comma past the
    // first place is taken before a semicolon.
    const bool single = semi == v.size() || comma == v.size() || (comma <= 1 && semi <= 1);
    QString lo, hi;
    if (single) {
        if (v.startsWith(u',') || v.startsWith(u';'))
            v.remove(0, 1);
        if (v.endsWith(u',') || v.endsWith(u';'))
            v.chop(1);
    } else {
        const qsizetype p = comma > 1 ? comma : semi;
        lo = v.left(p - 1);
        hi = v.mid(p);
    }

    // The match is case-sensitive: "DATE", as BuildFieldCond spells it, would be handled as a
    // number here.
    const bool isDate = kind == u"Date"_s;
    const bool isText = kind == u"text"_s;
    QString lhs1 = column, lhs2 = column2;
    QVariantList vals;
    auto bindOne = [&](const QString &x) -> QVariant {
        if (isDate)
            return x;
        return isText ? QVariant(x) : numberValue(x);
    };
    if (isDate) {
        const Dialect &d = DBConn().dialect();
        lhs1 = d.dateOf(column);
        if (!column2.isEmpty())
            lhs2 = d.dateOf(column2);
        auto day = [](const QString &x) -> QString {
            const auto t = TextUtil::parseDateTime(x);
            return t ? t->date().toString(u"yyyy-MM-dd"_s) : QString();
        };
        if (single) {
            v = day(v);
            if (v.isEmpty())
                return {};
        } else {
            // One end that is no date drops the whole range instead of leaving it open on that
            // side.
            lo = day(lo);
            hi = day(hi);
            if (lo.isEmpty() || hi.isEmpty())
                return {};
        }
    }

    QString cond1, cond2;
    if (single) {
        QString op = u"=?"_s;
        if (isText && (v.contains(u'?') || v.contains(u'*'))) {
            const qsizetype star = v.indexOf(u'*');
            if (star >= 0)
                v[star] = u'%';
            const qsizetype q = v.indexOf(u'?');
            if (q >= 0)
                v[q] = u'%';
            op = u" like ?"_s;
        }
        cond1 = lhs1 + op;
        cond2 = lhs2 + op;
        vals << bindOne(v);
        if (!column2.isEmpty())
            vals << bindOne(v);
    } else {
        cond1 = lhs1 + u">=? and "_s + lhs1 + u"<=?"_s;
        cond2 = lhs2 + u">=? and "_s + lhs2 + u"<=?"_s;
        // With column2 the values are bound twice, lo, hi, lo, hi, in the order the placeholders
        // stand in cond1 and cond2.
        vals << bindOne(lo) << bindOne(hi);
        if (!column2.isEmpty())
            vals << bindOne(lo) << bindOne(hi);
    }
    if (column2.isEmpty())
        return {cond1, vals};
    return {u'(' + cond1 + u" or "_s + cond2 + u')', vals};
}

QString DateNumCond(const QString &field, const QString &op, const QDate &date)
{
    // Packs the date into one number that sorts as dates do: 2024-03-05 gives 20240305. An invalid
    // date gives 0, as QDate answers 0 for each part.
    const int n = date.year() * 10000 + date.month() * 100 + date.day();
    return u" (year(%1)*10000+month(%1)*100+day(%1))"_s.arg(field) + op + QString::number(n);
}

QString BuildFieldCond(const QString &value, const QString &field, const QString &op, const QString &kind,
                       short emptyMode)
{
    const QString f = field.trimmed();
    QString o = op;
    // Decided before the kind is looked at, so an empty box gives the same text for dates, numbers
    // and texts.
    if (value.isEmpty()) {
        if (emptyMode <= 0)
            return f + u"= "_s;
        return f + (o == u"<>"_s ? u"<>''"_s : u"=''"_s);
    }
    const bool likeOp = o.compare(u"LIKE"_s, Qt::CaseInsensitive) == 0;
    if (kind == u"DATE"_s) {
        if (likeOp)
            o = u"="_s;
        const auto t = TextUtil::parseDateTime(value);
        // A field in braces belongs to a report formula, which gets the numeric comparison instead
        // of the SQL Server Convert below.
        if (f.contains(u'{') && f.contains(u'}'))
            return DateNumCond(f, o, t ? t->date() : QDate());
        const QString day = t ? t->date().toString(u"yyyy-MM-dd"_s) : value;
        // Style 20 cut to 10 characters is yyyy-MM-dd, so comparing the texts also orders the days
        // and ignores the time.
        return u"Convert(Varchar(10),"_s + f + u",20) "_s + o + u' ' + quoted(day);
    }
    if (kind == u"NUM"_s) {
        if (likeOp)
            o = u"="_s;
        // a value that is no number (nor True or False) goes in as a quoted text, never as an expression
        const QString v = value.trimmed();
        const bool word = v.compare(u"True"_s, Qt::CaseInsensitive) == 0 || v.compare(u"False"_s, Qt::CaseInsensitive) == 0;
        return f + o + (TextUtil::isNumeric(value) || word ? v : quoted(value));
    }
    if (kind.isEmpty()) {
        // the chosen operator stands; LIKE as a word between blanks
        if (likeOp)
            o = u" like "_s;
        return f + o + quoted(value);
    }
    if (kind == u"TEXT"_s)
        return f + u' ' + o + u' ' + quoted(value);
    return QString();
}

int NumKeyFilter(int &keyAscii, const QString &boxText)
{
    // Tested first because the check below lets a point through: "." typed into a box holding
    // "1.5" becomes 0. The key is changed in place as well as returned.
    if (keyAscii == '.' && boxText.contains(u'.')) {
        keyAscii = 0;
        return 0;
    }
    if (!(keyAscii >= '0' && keyAscii <= '9') && keyAscii != 8 && keyAscii != '.')
        keyAscii = 0;
    return keyAscii;
}
