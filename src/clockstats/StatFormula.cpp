/*
 * Turns the text of a formula column into a SQL piece by giving the expression compiler a set of
 * syntax switches and one function that resolves bracketed names. A name becomes a column of
 * RptAllSum, a bound amount or a technician expression, and any other name stops the compilation.
 * Errors raised by the compiler and by the name function leave through the same catch, which
 * rewords them as a StatDefinitionError in the user's language.
 */
#include "clockstats/StatFormula.h"

#include "clockstats/StatTemplate.h"
#include "core/data/Dialect.h"
#include "core/data/TextUtil.h"

#include <QRegularExpression>

using namespace Qt::StringLiterals;

namespace StatFormula {

const QStringList &amountFields()
{
    static const QStringList list{u"[奖励金额]"_s, u"[罚款金额]"_s, u"[消费项目推销提成]"_s, u"[贵宾卡推销提成]"_s};
    return list;
}

namespace {

QString described(const Expression::Error &e)
{
    using E = Expression::Error;
    // Positions count from 0 in the error and from 1 in the messages. The name function below
    // throws with position -1, which does no harm because the UnknownName text shows no position.
    const int at = e.position() + 1;
    switch (e.kind()) {
    case E::TooLong: return u"公式过长（%1 个字符）"_s.arg(e.detail());
    case E::TooDeep: return u"公式的括号或运算嵌套超过 %1 层"_s.arg(Expression::MaxDepth);
    case E::BadCharacter: return u"第 %1 个字符“%2”不能用在公式中"_s.arg(at).arg(e.detail());
    case E::Unexpected: return u"第 %1 个字符处的“%2”不合公式的写法"_s.arg(at).arg(e.detail());
    case E::UnexpectedEnd: return u"公式不完整"_s;
    case E::Expected: return u"第 %1 个字符处缺少“%2”"_s.arg(at).arg(e.detail());
    case E::Unterminated: return u"第 %1 个字符起的“%2”没有结束"_s.arg(at).arg(e.detail());
    case E::BadNumber: return u"“%1”不是数字"_s.arg(e.detail());
    case E::TooLarge: return u"数字“%1”超出可计算的范围"_s.arg(e.detail());
    case E::UnknownWord: return u"“%1”不是公式可用的运算符或函数"_s.arg(e.detail());
    case E::UnknownName: return u"[%1]不是统计模板的项目"_s.arg(e.detail());
    case E::BadDate: return u"“%1”不是日期，不能与日期比较"_s.arg(e.detail());
    case E::TextOperand: return u"“%1”是文字或日期，不能当作数字计算或与数字比较"_s.arg(e.detail());
    case E::SecondFraction: return u"“%1”带有不足一秒的时间，与日期比较时只能写到秒"_s.arg(e.detail());
    }
    // Reached only by a kind without a case above, which then shows the error's own reason.
    return e.why();
}

}

SqlPiece ToSql(const QString &formula, const Dialect &dialect, const std::function<QVariant(const QString &)> &amount,
               bool unbounded)
{
    Expression::Language l;
    l.syntax.bracketNames = true;
    l.syntax.wholeDivision = true;
    l.syntax.caseWhen = true;
    l.syntax.bindNumbers = false;   // written as their digits, so a whole number divides as one
    l.syntax.moneyArithmetic = true;   // the figures are money: a step keeps 4 decimals on both databases
    l.syntax.zeroDivisorIsZero = true;
    l.syntax.typedDates = true;
    l.syntax.numbersOnly = true;
    l.syntax.approximate = unbounded;
    l.functions = {u"isnull/2"_s};
    l.name = [&](const QString &name) -> SqlPiece {
        // No leading zeros, so M07 is not a column. Three digits at most keep toInt within range,
        // and the test against kColumns then takes M161 but lets M162 fall through to the unknown
        // name error.
        static const QRegularExpression column(u"^[Mm](0|[1-9][0-9]{0,2})$"_s);
        const QRegularExpressionMatch m = column.match(name);
        if (m.hasMatch() && m.captured(1).toInt() < StatTemplateModel::kColumns)
            return unbounded ? SqlPiece{u"CAST(RptAllSum.M%1 AS float)"_s.arg(m.captured(1)), {}, true}
                             : SqlPiece{u"RptAllSum.M"_s + m.captured(1), {}, true, SqlPiece::Money};
        const QString bracketed = u'[' + name + u']';
        if (amountFields().contains(bracketed)) {
            // Without an amount function, or with a null answer, the value is the int 0 and is
            // therefore bound as a whole number, not cast to money.
            const QVariant v = amount ? amount(bracketed) : QVariant();
            // a whole number as one; an amount as money, as the server keeps it, so that MOD and a
            // quotient take it as they take a money column (the server's % takes no float)
            const QVariant bound = v.isNull() ? QVariant(0) : v;
            const bool whole = bound.typeId() == QMetaType::Int || bound.typeId() == QMetaType::LongLong;
            if (whole)
                return {u"?"_s, {bound}, false, SqlPiece::Integer};
            return {u"CAST(? AS money)"_s, {bound}, false, SqlPiece::Money};
        }
        static const QStringList technician{u"工号"_s, u"性别"_s, u"工种代码"_s, u"部门"_s};
        if (!technician.contains(name))
            throw Expression::Error(Expression::Error::UnknownName, name, -1, u"unknown name"_s);
        QString sql = ExpandTemplateFields(bracketed);
        // the server's IsNull is SQLite's operator: Coalesce takes two arguments on both
        sql.replace(u"IsNull("_s, u"COALESCE("_s);
        // The parentheses keep the expanded expression one operand whatever operator the formula
        // puts beside it.
        return {u'(' + sql.trimmed() + u')', {}, true, SqlPiece::Text};
    };
    try {
        return Expression::compile(formula, dialect, l);
    } catch (const Expression::Error &e) {
        // Callers need to handle one type for a bad formula; exceptions of other types pass
        // through unchanged.
        throw StatDefinitionError(described(e));
    }
}

}
