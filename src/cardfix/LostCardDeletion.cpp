/*
 * Decides whether a lost card may go and deletes its rows table by table. recheck and remove share
 * checkCard, the first reading plainly, the second under a lock in the transaction that also runs
 * deleteStatements. One card is handled per call, so a refusal or error concerns that card alone.
 */
#include "LostCardDeletion.h"

#include "core/data/Database.h"

using namespace Qt::StringLiterals;

namespace LostCardDeletion {

namespace {
// locked: read inside the delete's transaction, holding what it read until the delete
Check checkCard(const QString &cardNo, bool locked)
{
    Database &db = DBConn();
    // The table name fills %1, plain or in its locking form; the card number is bound.
    auto exists = [&](const QString &sql, const QString &table) {
        return !db.query(sql.arg(locked ? db.dialect().lockedTable(table) : table), {cardNo}).eof();
    };
    const QString card = u"卡:"_s + cardNo;
    if (!exists(u"Select CardNo From %1 Where CardNo=? And RemainNum=0 And GiftMoney=0 And JiFen=0"
                " And LostDate Is Not Null"_s, u"Cards"_s))
        return Refusal{card + u"的信息已变更，请重新刷新后再操作！"_s, {}};
    if (exists(u"Select ID From %1 Where CardNo=? And RemainNum>0"_s, u"Card_Item_Prices"_s))
        return Refusal{card + u"还有或卡赠送项目，不允许删除！"_s, {}};
    // A receipt time before 1900-01-02 counts as unpaid, so a row stamped 1900-01-01 still blocks.
    if (exists(u"Select ID From %1 Where CardNo=? And (RecvTime Is Null Or RecvTime<'1900-01-02')"_s, u"Card_AC_QianKuan"_s))
        return Refusal{card + u"还有未付清的欠款，不允许删除！"_s, {}};
    if (exists(u"Select CardNo From %1 Where BossCardNo=?"_s, u"Cards"_s))
        return Refusal{card + u"已设为主卡，不允许删除！"_s, {}};
    return std::nullopt;
}
}

Check recheck(const QString &cardNo)
{
    return checkCard(cardNo, false);
}

QStringList deleteStatements()
{
    // Each statement must keep exactly one "?", because remove binds just the card number. The
    // Cards row goes after the rows that refer to it.
    QStringList out;
    for (const char *table : {"Card_AC_QianKuan", "Card_ACList", "Card_Boss_ChangeList", "Card_Item_Prices",
                              "Card_Item_UseList", "Card_ItemConvertMoney", "Card_PauseList", "Card_Read_Ago",
                              "Card_UseList", "Cards_Photo", "Cards"})
        out << u"Delete From %1 Where CardNo=?"_s.arg(QLatin1String(table));
    out << u"Delete From FingerInfo Where ItemValue=? And ItemType='Card'"_s;
    return out;
}

Check remove(const QString &cardNo)
{
    Database &db = DBConn();
    Transaction tx;
    // checked again under the lock: a station may have topped the card up since the check
    if (Check r = checkCard(cardNo, true))
        return r;
    for (const QString &sql : deleteStatements())
        db.exec(sql, {cardNo});
    tx.commit();
    return std::nullopt;
}

}
