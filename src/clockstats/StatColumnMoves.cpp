/*
 * Moves, inserts and deletes template columns while formulas keep pointing at the same content.
 * The other edits are chains of SwapColumns between neighbours, which exchanges two columns and
 * rewrites their references in all formulas. Callers pass column numbers within the model, and ask
 * DeleteRefusal before DeleteColumn.
 */
#include "StatTemplate.h"

#include <utility>

using namespace Qt::StringLiterals;

namespace StatTemplate {

namespace {
const QString MovesMarker = u"[tq19000101]"_s;
QString reference(int n) { return u"[M%1]"_s.arg(n); }
}

void SwapColumns(StatTemplateModel &model, int a, int b)
{
    std::swap(model.columns[size_t(a)], model.columns[size_t(b)]);
    const QString ra = reference(a), rb = reference(b);
    // "[M1]" never matches inside "[M10]": the closing bracket is part of the reference
    for (StatColumn &c : model.columns)
        c.formula.replace(rb, MovesMarker);
    // The marker pass must come first: turning [M1] into [M2] directly would mix them with the
    // [M2] already there, and the last pass would turn both back.
    for (StatColumn &c : model.columns)
        c.formula.replace(ra, rb);
    for (StatColumn &c : model.columns)
        c.formula.replace(MovesMarker, ra);
}

bool MoveColumnUp(StatTemplateModel &model, int s)
{
    if (s <= 0)
        return false;
    SwapColumns(model, s - 1, s);
    return true;
}

bool MoveColumnDown(StatTemplateModel &model, int s)
{
    if (s >= StatTemplateModel::kColumns - 1)
        return false;
    SwapColumns(model, s + 1, s);
    return true;
}

void MoveColumnTo(StatTemplateModel &model, int s, int t, bool after)
{
    if (t == s)
        return;
    if (t > s) {
        // With s=2 and t=5, the column ends at 5 when after is set, else at 4.
        for (int f = s; f <= (after ? t - 1 : t - 2); ++f)
            SwapColumns(model, f, f + 1);
    } else {
        // With s=5 and t=2, it ends at 3 when after is set, else at 2.
        for (int f = s; f >= (after ? t + 2 : t + 1); --f)
            SwapColumns(model, f, f - 1);
    }
}

QString InsertColumn(StatTemplateModel &model, int s)
{
    const int last = StatTemplateModel::kColumns - 1;
    if (!model.columns[size_t(last)].name.isEmpty())
        return u"M161已设置了内容，不允许再插入新项"_s;
    if (s == last)
        return u"此为最后一项，插入无效!"_s;
    // The unnamed last column travels up to s, and the columns from s on shift down one place with
    // their references. An empty result means success.
    for (int k = last; k >= s + 1; --k)
        SwapColumns(model, k, k - 1);
    StatColumn &c = model.columns[size_t(s)];
    c.items.clear();
    c.clockKinds.clear();
    c.clockRule.clear();
    c.formula.clear();
    return {};
}

QString DeleteRefusal(const StatTemplateModel &model, int s)
{
    // The column's own formula counts too, and the first hit is reported.
    const QString r = reference(s);
    for (int i = 0; i < StatTemplateModel::kColumns; ++i)
        if (model.columns[size_t(i)].formula.contains(r))
            return u"M%1 的公式已包括了该项目，请在公式中删除该项目后再处理"_s.arg(i);
    return {};
}

void DeleteColumn(StatTemplateModel &model, int s)
{
    model.columns[size_t(s)] = StatColumn();
    // The blank goes to the end; a reference still naming s would follow it there.
    for (int k = s; k <= StatTemplateModel::kColumns - 2; ++k)
        SwapColumns(model, k, k + 1);
}

}
