#include "core/report/ReportFormula.h"

using namespace Qt::StringLiterals;

SqlPiece FormulaCompiler::compile(const QString &formula) const
{
    Expression::Language l;
    l.syntax.braceFields = true;
    l.syntax.doubleQuotedText = true;
    l.syntax.textJoin = true;
    l.syntax.matching = true;
    l.functions = {u"isnull/1"_s, u"date/3"_s};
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
