/*
 * Asks the database which rows have a figure too large to store or one that met a zero divisor.
 * check tests the size on the float version through pastMoney, then puts each returned row in one
 * of two sorted lists.
 */
#include "core/data/FormulaFigures.h"

#include "core/data/Database.h"

namespace FormulaFigures {

QString pastMoney(const QString &floatExpr)
{
    return u"ABS("_s + floatExpr + u")>922337203685477.5807"_s;
}

QString pastMoney(const QString &floatExpr, const Dialect &dialect)
{
    // From 2^39 on, neighbouring doubles lie 2^-13 (about 0.00012) apart, wider than one
    // ten-thousandth.
    return dialect.isSqlite() ? u"ABS("_s + floatExpr + u")>=549755813888"_s : pastMoney(floatExpr);
}

Rows check(Database &db, const QString &names, const QString &fromWhere, const QVariantList &params,
           const SqlPiece &figure, const SqlPiece &unbounded)
{
    const QString past = pastMoney(unbounded.text, db.dialect());
    QString sql = u"Select "_s + names + u",Case When "_s + past + u" Then 1 Else 0 End"_s;
    QVariantList values = unbounded.params;
    QString picked = past;
    QVariantList pickedValues = unbounded.params;
    const bool divides = !figure.zeroDivisor.isEmpty();
    if (divides) {
        sql += u",Case When "_s + figure.zeroDivisor + u" Then 1 Else 0 End"_s;
        values += figure.zeroParams;
        picked = u"("_s + figure.zeroDivisor + u") Or "_s + picked;
        pickedValues = figure.zeroParams + pickedValues;
    }
    // The values must follow the placeholders: select list, fromWhere, then picked. fromWhere must
    // already end inside its Where, as And is appended.
    Recordset r = db.query(sql + fromWhere + u" And ("_s + picked + u")"_s, values + params + pickedValues);
    Rows out;
    for (; !r.eof(); r.moveNext()) {
        const QString name = r.value(1).toString().trimmed();
        const QString who = name.isEmpty() ? r.value(0).toString() : r.value(0).toString() + u' ' + name;
        // A row that meets both conditions is listed only as past money.
        if (r.value(2).toInt() != 0)
            out.pastMoney << who;
        else if (divides && r.value(3).toInt() != 0)
            out.zeroDivisor << who;
    }
    out.pastMoney.sort();
    out.zeroDivisor.sort();
    return out;
}

QString listed(const QStringList &names)
{
    constexpr int shown = 10;
    // The number is the total, not the rest: 12 names show ten and 12.
    return names.mid(0, shown).join(u"、"_s) + (names.size() > shown ? u" 等共 %1 人"_s.arg(names.size()) : QString());
}

}
