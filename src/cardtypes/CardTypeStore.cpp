/*
 * Counts the cards of a type, and moves or deletes its dependent rows with one statement per table
 * from itemTables().
 */
#include "CardTypeStore.h"

#include "core/data/Database.h"

using namespace Qt::StringLiterals;

namespace CardTypeStore {

bool inUse(const QString &code)
{
    return DBConn().scalar(u"Select Count(*) From Cards Where CardType=?"_s, {code}).toInt() > 0;
}

QStringList itemTables()
{
    return {u"CardTypes_Item_Prices"_s, u"CardTypes_Item_Rebate"_s, u"CardTypes_JFPaymentRate"_s};
}

void carryCode(const QString &from, const QString &to)
{
    // Table names cannot be bound as parameters, so they come from the fixed list. The new code is
    // bound first, then the old.
    for (const QString &t : itemTables())
        DBConn().exec(u"Update %1 Set CardType=? Where CardType=?"_s.arg(t), {to, from});
}

void removeItems(const QString &code)
{
    for (const QString &t : itemTables())
        DBConn().exec(u"Delete From %1 Where CardType=?"_s.arg(t), {code});
}

} // namespace CardTypeStore
