/*
 * Builds the SQL that finds or clears a card in whichever register table the caller describes: the
 * table and code column are spliced in after an identifier check, the in-service condition goes in
 * as it stands, and cards and row ids are bound as parameters.
 */
#include "core/data/CardHolder.h"

#include "core/data/Database.h"
#include "core/data/DbError.h"

using namespace Qt::StringLiterals;

namespace CardHolder {

namespace {
// names of the register come from the program's own descriptions, never from input
QString checked(const QString &name)
{
    if (!Database::isPlainIdentifier(name))
        throw DbError(u"bad name: "_s + name);
    return name;
}
}

Holder first(const Register &r, const QString &card)
{
    // When several rows hold the card, the lowest ID wins, in service or not. The case turns the
    // condition into 1 or 0, so the row comes back whatever the person's state and the caller can
    // tell the two apart.
    const Recordset rs = DBConn().query(u"select ID,%1 as HolderCode,case when %2 then 1 else 0 end as InService"
                                        " from %3 where CardNo=? order by ID"_s
                                            .arg(checked(r.codeColumn), r.inService, checked(r.table)),
                                        {card});
    if (rs.isEmpty())
        return {};
    return {rs.value(u"ID"_s), rs.text(u"HolderCode"_s), rs.value(u"InService"_s).toInt() != 0};
}

QString inServiceHolder(const Register &r, const QString &card, int exceptId)
{
    const Recordset rs = DBConn().query(u"select %1 from %2 where CardNo=? and %3 and ID<>?"_s.arg(
                                            checked(r.codeColumn), checked(r.table), r.inService),
                                        {card, exceptId});
    return rs.isEmpty() ? QString() : rs.valueAt(0, 0).toString();
}

void release(const Register &r, const QVariant &id)
{
    DBConn().exec(u"update %1 set CardNo='' where ID=?"_s.arg(checked(r.table)), {id});
}

QString heldText(const Register &r, const QString &code)
{
    return u"该卡已发给 "_s + code + u" 号"_s + r.word;
}

QString leftText(const QString &code)
{
    return u"工号:"_s + code + u"已离职，是否将卡号发给该工号？"_s;
}

}
