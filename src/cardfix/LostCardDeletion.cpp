#include "LostCardDeletion.h"

#include "core/data/Database.h"

using namespace Qt::StringLiterals;

namespace LostCardDeletion {

namespace {
bool exists(const QString &sql, const QString &cardNo)
{
    return !DBConn().query(sql, {cardNo}).eof();
}
}

Check recheck(const QString &cardNo)
{
    const QString card = u"卡:"_s + cardNo;
    if (!exists(u"Select CardNo From Cards Where CardNo=? And RemainNum=0 And GiftMoney=0 And JiFen=0"
                " And LostDate Is Not Null"_s, cardNo))
        return Refusal{card + u"的信息已变更，请重新刷新后再操作！"_s, {}};
    if (exists(u"Select ID From Card_Item_Prices Where CardNo=? And RemainNum>0"_s, cardNo))
        return Refusal{card + u"还有或卡赠送项目，不允许删除！"_s, {}};
    if (exists(u"Select ID From Card_AC_QianKuan Where CardNo=? And (RecvTime Is Null Or RecvTime<'1900-01-02')"_s, cardNo))
        return Refusal{card + u"还有未付清的欠款，不允许删除！"_s, {}};
    if (exists(u"Select CardNo From Cards Where BossCardNo=?"_s, cardNo))
        return Refusal{card + u"已设为主卡，不允许删除！"_s, {}};
    return std::nullopt;
}

QStringList deleteStatements()
{
    QStringList out;
    for (const char *table : {"Card_AC_QianKuan", "Card_ACList", "Card_Boss_ChangeList", "Card_Item_Prices",
                              "Card_Item_UseList", "Card_ItemConvertMoney", "Card_PauseList", "Card_Read_Ago",
                              "Card_UseList", "Cards_Photo", "Cards"})
        out << u"Delete From %1 Where CardNo=?"_s.arg(QLatin1String(table));
    out << u"Delete From FingerInfo Where ItemValue=? And ItemType='Card'"_s;
    return out;
}

void remove(const QString &cardNo)
{
    Database &db = DBConn();
    Transaction tx;
    for (const QString &sql : deleteStatements())
        db.exec(sql, {cardNo});
    tx.commit();
}

}
