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
    for (const QString &t : itemTables())
        DBConn().exec(u"Update %1 Set CardType=? Where CardType=?"_s.arg(t), {to, from});
}

QString deleteRefusal(const QString &code)
{
    Database &db = DBConn();
    const int ratios = db.scalar(u"Select Count(*) From %1 Where CardType=?"_s
                                     .arg(db.dialect().lockedTable(u"CardTypes_Item_GiftPayRate"_s)), {code}).toInt();
    const int rates = db.scalar(u"Select Count(*) From %1 Where CardType=?"_s
                                    .arg(db.dialect().lockedTable(u"CardTypes_PayRate"_s)), {code}).toInt();
    if (ratios + rates == 0)
        return {};
    return u"该卡类型已设置赠送金额支付比例或付款比例，不可以删除（请先在明细定义中删除这些设置）"_s;
}

void removeItems(const QString &code)
{
    for (const QString &t : itemTables())
        DBConn().exec(u"Delete From %1 Where CardType=?"_s.arg(t), {code});
}

} // namespace CardTypeStore
