/*
 * Fixes the slash as separator and leaves the work to CodeLists; confirm splits the stored text,
 * merges it with the choice and joins the result.
 */
#include "CodeList.h"

#include "core/data/RuleTexts.h"

namespace CodeList {

QStringList split(const QString &list) { return CodeLists::read(list, u'/'); }

QString join(const QStringList &codes) { return CodeLists::write(codes, u'/'); }

bool contains(const QString &list, const QString &code) { return CodeLists::contains(list, code, u'/'); }

QString confirm(const QStringList &chosen, const QString &stored, const QStringList &offered)
{
    return join(CodeLists::keepUnoffered(chosen, split(stored), offered));
}

}
