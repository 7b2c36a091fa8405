#include "CardRemoval.h"

#include "core/data/Database.h"
#include "core/data/DbError.h"
#include "core/data/Lookups.h"
#include "core/data/Money.h"
#include "core/data/Settings.h"

using namespace Qt::StringLiterals;

namespace CardRemoval {

namespace {
bool exists(const QString &sql, const QString &cardNo)
{
    return !DBConn().query(sql, {cardNo}).eof();
}

bool nonZero(const QVariant &v)
{
    return !v.isNull() && !Money::fromVariant(v).isZero();
}

Check usedCardCheck(const QString &cardNo, const QString &operatorCode)
{
    // a use history in the money ledger, the item log or the points exchanges
    const bool used = exists(u"Select ID From Card_UseList Where CardNo=?"_s, cardNo)
        || exists(u"Select ID From Card_Item_UseList Where CardNo=?"_s, cardNo)
        || exists(u"Select ID From Card_JFExchangeList Where CardNo=?"_s, cardNo);
    if (!used)
        return std::nullopt;
    const QString roles = GetSysSetup(RolesMainItem, RolesSubItem, QString(), RolesRemark).toString();
    if (roles.isEmpty() || !UserInRoleList(operatorCode, roles, false))
        return Refusal{u"你没有操作的权限"_s, {}};
    return std::nullopt;
}
}

Check rowCheck(const QString &replDay, const QString &lostDate)
{
    if (!replDay.isEmpty() && lostDate.isEmpty())
        return Refusal{u"该卡已发行但并未挂失，不可以删除！"_s, {}};
    return std::nullopt;
}

namespace {
// locked: read inside the delete's transaction, holding the balances read until the delete
Check checkBalances(const QString &cardNo, const QString &operatorCode, bool locked)
{
    Database &db = DBConn();
    auto table = [&](const QString &name) { return locked ? db.dialect().lockedTable(name) : name; };
    try {
        if (Check r = usedCardCheck(cardNo, operatorCode))
            return r;
        Recordset card = db.query(u"Select RemainNum, GiftMoney, JiFen From "_s + table(u"Cards"_s) + u" Where CardNo=?"_s,
                                  {cardNo});
        if (card.eof())
            return Refusal{u"该卡已不存在，不可以删除！"_s, {}};
        if (nonZero(card.value(u"RemainNum"_s)))
            return Refusal{u"该卡的结余不为0，不可以删除!"_s, {}};
        if (nonZero(card.value(u"GiftMoney"_s)))
            return Refusal{u"该卡的赠送不为0，不可以删除!"_s, {}};
        if (nonZero(card.value(u"JiFen"_s)))
            return Refusal{u"该卡的积分不为0，不可以删除!"_s, {}};
        if (exists(u"Select CardNo From "_s + table(u"Card_Item_Prices"_s) + u" Where CardNo=? And RemainNum>0"_s, cardNo))
            return Refusal{u"该卡有划卡项目不为0的记录，不可以删除!"_s, {}};
        if (exists(u"Select CardNo From "_s + table(u"Cards"_s) + u" Where BossCardNo=?"_s, cardNo))
            return Refusal{u"该卡已设为主卡，不可以删除!"_s, {}};
    } catch (const DbError &e) {
        return Refusal{u"检查贵宾卡资料时出错，不可以删除！原因：\n"_s + e.text(), {}};
    }
    return std::nullopt;
}
}

Check check(const QString &cardNo, const QString &operatorCode)
{
    return checkBalances(cardNo, operatorCode, false);
}

QStringList deleteStatements()
{
    return {
        u"Delete From Cards Where CardNo=?"_s,
        u"Delete From Card_AC_QianKuan Where CardNo=?"_s,
        u"Delete From Card_ACList Where CardNo=?"_s,
        u"Delete From Card_Item_Prices Where CardNo=?"_s,
        u"Delete From Card_Item_UseList Where CardNo=?"_s,
        u"Delete From Card_UseList Where CardNo=?"_s,
        u"Delete From Card_Boss_ChangeList Where CardNo=?"_s,
        u"Delete From Card_PauseList Where CardNo=?"_s,
        u"Delete From FingerInfo Where ItemValue=? And ItemType='Card'"_s,
        u"Delete From Cards_Photo Where CardNo=?"_s,
        u"Delete From Card_ItemConvertMoney Where CardNo=?"_s,
        u"Delete From Card_JFExchangeList Where CardNo=?"_s,
    };
}

Check remove(const QString &cardNo, const QString &operatorCode)
{
    Database &db = DBConn();
    Transaction tx;
    // checked again under the lock: a station may have booked on the card since the check
    if (Check r = checkBalances(cardNo, operatorCode, true))
        return r;
    for (const QString &sql : deleteStatements())
        db.exec(sql, {cardNo});
    tx.commit();
    return std::nullopt;
}

}
