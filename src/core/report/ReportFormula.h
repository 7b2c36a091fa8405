#pragma once
#include "core/data/Expression.h"

#include <QString>
#include <QVariant>
#include <functional>
#include <stdexcept>

class Dialect;

// A failure of a report run: a template that cannot be read or a formula that cannot be used.
class ReportError : public std::runtime_error {
public:
    explicit ReportError(const QString &text) : std::runtime_error(text.toStdString()), m_text(text) {}
    const QString &text() const { return m_text; }

private:
    QString m_text;
};

// the piece as text with its values in place: texts and times quoted (a quote inside doubled),
// numbers in plain decimal form
QString inlined(const SqlPiece &piece);
// a text as a formula literal: quoted, a quote inside doubled
QString formulaQuoted(const QString &text);
// A preset list condition as a report selection formula: the piece inlined, then, with exact case and
// in this order, every "<table>.<timeField>" becomes "{%Sdate}" and every "<table>.PriceID",
// "<table>.WorkSele" and "<table>.EmpCode" becomes the same name in braces.
QString PresetFormula(const SqlPiece &preset, const QString &table, const QString &timeField);

// Compiles the report formula language the windows use into SQL:
//   {Table.Field}  {%ExpressionField}  {@FormulaField}  'text' "text" (doubled quote inside)  12  1.5
//   True False  date(y,m,d)  isnull(x)  isnull(x, y)  year(x) month(x) day(x)  not  and  or  ( )
//   = <> < > <= >=  x like 'pat*?'  x in 'a' to 'b'  x in ['a','b']  x startswith 'a'
//   + - * /  & (text join)
// Values become bound parameters; names are resolved (and checked) by the resolver. The grammar is
// the one of Expression, with the report's spellings.
class FormulaCompiler {
public:
    struct Resolver {
        std::function<SqlPiece(const QString &table, const QString &field)> field;
        std::function<SqlPiece(const QString &name)> expressionField;   // {%Name}
        std::function<SqlPiece(const QString &name)> formula;           // {@Name}
    };
    FormulaCompiler(const Dialect &dialect, Resolver resolver) : m_dialect(dialect), m_res(std::move(resolver)) {}
    SqlPiece compile(const QString &formula) const;   // throws ReportError

private:
    const Dialect &m_dialect;
    Resolver m_res;
};
