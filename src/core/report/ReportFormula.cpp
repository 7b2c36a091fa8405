/*
 * Compiles report formulas into SQL pieces and turns pieces with bound values back into formula
 * text. The compiler holds no grammar of its own: it switches on the report's spellings in
 * Expression and lends it the resolver's callbacks. The preset conversion inlines the values
 * first, then puts column names into the braces the compiler's language reads.
 */
#include "core/report/ReportFormula.h"

#include <QDate>
#include <QDateTime>

using namespace Qt::StringLiterals;

SqlPiece FormulaCompiler::compile(const QString &formula) const
{
    Expression::Language l;
    l.syntax.braceFields = true;
    l.syntax.doubleQuotedText = true;
    l.syntax.textJoin = true;
    l.syntax.matching = true;
    l.syntax.moneyArithmetic = true;   // money columns computed as the server's money type does
    l.syntax.zeroDivisorIsZero = true;   // a division by zero is 0 on both databases, as in the other formulas
    // Name and number of arguments, so the two forms of isnull need an entry each.
    l.functions = {u"isnull/1"_s, u"isnull/2"_s, u"date/3"_s, u"year/1"_s, u"month/1"_s, u"day/1"_s};
    l.field = m_res.field;
    l.expressionField = m_res.expressionField;
    l.formula = m_res.formula;
    try {
        return Expression::compile(formula, m_dialect, l);
    } catch (const Expression::Error &e) {
        if (e.kind() == Expression::Error::TooLong)
            throw ReportError(u"Formula error: "_s + e.why());
        const QString shown = formula.size() > 200 ? formula.left(200) + u"..."_s : formula;
        throw ReportError(u"Formula error: %1 in: %2"_s.arg(e.why(), shown));
    }
}

namespace {
// a number without exponent or trailing zeros
QString inlinedNumber(double v)
{
    // 12.5 starts as "12.5000000000" and ends as "12.5"; 3 loses its zeros and then the bare
    // point.
    QString s = QString::number(v, 'f', 10);
    if (s.contains(u'.')) {
        while (s.endsWith(u'0'))
            s.chop(1);
        if (s.endsWith(u'.'))
            s.chop(1);
    }
    // A tiny negative value rounds to "-0.0000000000" and would otherwise be left as "-0".
    return s == u"-0"_s ? u"0"_s : s;
}
}

QString inlined(const SqlPiece &piece)
{
    QString out;
    int value = 0;
    for (QChar c : piece.text) {
        // Values are taken in order; once they run out, a further question mark is copied as it
        // stands.
        if (c != u'?' || value >= piece.params.size()) {
            out += c;
            continue;
        }
        const QVariant &v = piece.params.at(value++);
        const int type = v.typeId();
        if (type == QMetaType::QDateTime)
            out += u'\'' + v.toDateTime().toString(u"yyyy-MM-dd hh:mm:ss"_s) + u'\'';
        else if (type == QMetaType::QDate)
            out += u'\'' + v.toDate().toString(u"yyyy-MM-dd"_s) + u'\'';
        else if (type == QMetaType::QString)
            out += u'\'' + QString(v.toString()).replace(u'\'', u"''"_s) + u'\'';
        else
            out += inlinedNumber(v.toDouble());
    }
    return out;
}

QString PresetFormula(const SqlPiece &preset, const QString &table, const QString &timeField)
{
    QString f = inlined(preset);
    // The time field goes first, so it becomes {%Sdate} even if it is also one of the names below.
    f.replace(table + u'.' + timeField, u"{%Sdate}"_s, Qt::CaseSensitive);
    for (const QString &field : {u"PriceID"_s, u"WorkSele"_s, u"EmpCode"_s})
        f.replace(table + u'.' + field, u'{' + table + u'.' + field + u'}', Qt::CaseSensitive);
    return f;
}

QString formulaQuoted(const QString &text) { return u'\'' + QString(text).replace(u'\'', u"''"_s) + u'\''; }
