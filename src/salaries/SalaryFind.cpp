/*
 * Asks for a query condition through shared globals, and quotes text for record-set filters.
 */
#include "salaries/SalaryFind.h"

#include "core/data/Globals.h"
#include "core/ui/Messages.h"
#include "core/ui/Windows.h"

using namespace Qt::StringLiterals;

bool AskQueryCondition(QWidget *owner, const QString &table)
{
    // Preset before the dialog opens, so a dialog that leaves DialogOK untouched counts as
    // confirmed.
    g().DialogOK = 1;
    g().FindTable = table;
    if (!Windows::isRegistered(u"A_Find"_s)) {
        g().DialogOK = 0;
        Messages::info(owner, u"查找条件窗口尚不可用。"_s);
        return false;
    }
    Windows::open(u"A_Find"_s, Windows::Modal, owner);
    return g().DialogOK != 0;
}

QString filterQuoted(const QString &text)
{
    // Replacing works on a copy, since it changes the string in place: a'b becomes 'a''b'.
    return u"'"_s + QString(text).replace(u"'"_s, u"''"_s) + u"'"_s;
}
