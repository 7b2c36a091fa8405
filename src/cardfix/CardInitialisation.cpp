/*
 * Returns a card number to a blank state while its former data lives on under an archive number.
 * panel() collects what is shown about the card, check() says whether it may be initialised,
 * archiveNumber() picks the next free suffix, and initialise() does the work in one transaction.
 * initialise() does not call check() itself, so its caller has to do so first. It copies the
 * card's row, blanks the original, redirects the dependent tables to the archive number and drops
 * the fingerprint entries.
 */
#include "CardInitialisation.h"

#include "cards/CardListQuery.h"
#include "cards/CardState.h"

#include "core/data/Database.h"
#include "core/data/LikePattern.h"
#include "core/data/Money.h"

using namespace Qt::StringLiterals;

namespace CardInitialisation {

namespace {
QString amount(const QVariant &v)
{
    return v.isNull() ? u"0"_s : CardListQuery::plainNumber(v);
}

// Gives 2024-03-05 as 2024年03月05日, and an empty text for a null or invalid day; panel() still puts
// 至 between two empty days.
QString chineseDay(const QVariant &v)
{
    const QDate d = CardState::dateOf(v);
    return v.isNull() || !d.isValid() ? QString() : d.toString(u"yyyy年MM月dd日"_s);
}

// A null amount counts as not above zero, so it does not block the initialisation.
bool above0(const QVariant &v)
{
    return !v.isNull() && Money::fromVariant(v) > Money();
}
}

// Returns nothing when the card has no row. A type missing from CardTypes leaves typeName empty,
// and the arrears sum is an SQL null, not 0, when no unpaid entry exists.
std::optional<Panel> panel(const QString &cardNo)
{
    Database &db = DBConn();
    Recordset r = db.query(u"Select * From Cards Where CardNo=?"_s, {cardNo});
    if (r.eof())
        return std::nullopt;
    Panel p;
    p.balance = amount(r.value(u"RemainNum"_s));
    p.gift = amount(r.value(u"GiftMoney"_s));
    p.points = amount(r.value(u"JiFen"_s));
    p.validity = chineseDay(r.value(u"StartDay"_s)) + u" 至 "_s + chineseDay(r.value(u"EndDay"_s));
    p.status = CardState::status(r.value(u"ReplDay"_s), r.value(u"LostDate"_s)) == CardState::Lost
        ? u"挂失"_s
        : CardState::statusText(CardState::status(r.value(u"ReplDay"_s), r.value(u"LostDate"_s)));
    p.client = r.value(u"ClientName"_s).toString();
    p.tele = r.value(u"Tele"_s).toString();
    p.remark = r.value(u"Explain"_s).toString();
    Recordset t = db.query(u"Select CardName From CardTypes Where CardType=?"_s, {r.value(u"CardType"_s)});
    p.typeName = t.eof() ? QString() : t.value(0).toString();
    // unpaid: no receipt time, null or empty (an empty text reads as the base day 1900-01-01)
    p.arrears = db.scalar(u"Select Sum(QianKuanMoney) From Card_AC_QianKuan Where CardNo=?"
                          " And (RecvTime Is Null Or RecvTime<'1900-01-02')"_s,
                          {cardNo});
    return p;
}

// Returns the first obstacle found: no such card, then money, gift money or points left, then
// unused items, then other cards that name this one as their main card.
Check check(const QString &cardNo)
{
    Database &db = DBConn();
    Recordset r = db.query(u"Select RemainNum, GiftMoney, JiFen From Cards Where CardNo=?"_s, {cardNo});
    if (r.eof())
        return Refusal{u"未找到该贵宾卡的资料！"_s, {}};
    if (above0(r.value(0)))
        return Refusal{u"该卡余额大于零，初始化无效！"_s, {}};
    if (above0(r.value(1)))
        return Refusal{u"该卡赠送金额大于零，初始化无效！"_s, {}};
    if (above0(r.value(2)))
        return Refusal{u"该卡积分大于零，初始化无效！"_s, {}};
    // COALESCE treats an item without a remaining number as used up.
    if (!db.query(u"Select ID From Card_Item_Prices Where CardNo=? And COALESCE(RemainNum,0)>0"_s, {cardNo}).eof())
        return Refusal{u"该卡还有（划卡\\赠送）项目未使用完，初始化无效！"_s, {}};
    // One attached card is enough to refuse; the message names the first one returned.
    Recordset boss = db.query(u"Select CardNo From Cards Where BossCardNo=?"_s, {cardNo});
    if (!boss.eof())
        return Refusal{u"该卡已设为 "_s + boss.value(0).toString() + u" 的主卡，请撤消主附卡关系后再操作"_s, {}};
    return std::nullopt;
}

// Takes the highest numeric suffix in use plus one. With 1001-1, 1001-3 and 1001-x present the
// result is 1001-4; with none it is 1001-1. Gaps are not refilled.
QString archiveNumber(const QString &cardNo)
{
    const QString prefix = cardNo + u'-';
    Recordset r = DBConn().query(u"Select CardNo From Cards Where CardNo Like ?"_s + QLatin1String(LikePattern::escapeClause),
                                 {LikePattern::startsWith(prefix)});
    qint64 largest = 0;
    for (; !r.eof(); r.moveNext()) {
        const QString no = r.value(0).toString();
        // Checked again in code because LIKE may ignore case, depending on the database, while
        // this comparison does not.
        if (!no.startsWith(prefix))
            continue;
        // the leading digits after the card number and "-"
        const QString tail = no.mid(prefix.size());
        qsizetype n = 0;
        // Stopping at 15 digits keeps the number well inside qint64, and the limit of 128 shuts
        // out digits of other scripts, which isDigit() also accepts. A tail such as 2b counts as
        // 2.
        while (n < tail.size() && n < 15 && tail.at(n).isDigit() && tail.at(n).unicode() < 128)
            ++n;
        largest = std::max(largest, n > 0 ? tail.left(n).toLongLong() : 0);
    }
    return prefix + QString::number(largest + 1);
}

// Each statement takes the archive number first and the old number second, as in "Update Cards Set
// BossCardNo=? Where BossCardNo=?". A table that holds card numbers in two columns is listed once
// for each.
QStringList moveStatements()
{
    QStringList out;
    const std::pair<const char *, const char *> moves[] = {
        {"Cards_Photo", "CardNo"}, {"Card_AC_QianKuan", "CardNo"}, {"Card_ACList", "CardNo"},
        {"Card_Item_Prices", "CardNo"}, {"Card_Item_UseList", "CardNo"}, {"Card_Item_UseList", "SuppCardNo"},
        {"Card_UseList", "CardNo"}, {"Card_UseList", "SuppCardNo"}, {"Cards", "BossCardNo"},
        {"Card_Boss_ChangeList", "CardNo"}, {"Card_PauseList", "CardNo"}, {"Card_ItemConvertMoney", "CardNo"},
        {"Card_JFExchangeList", "CardNo"},
    };
    for (const auto &m : moves)
        out << u"Update %1 Set %2=? Where %2=?"_s.arg(QLatin1String(m.first), QLatin1String(m.second));
    return out;
}

void initialise(const QString &cardNo, const QString &archiveNo, const QString &operatorCode, const QString &now)
{
    Database &db = DBConn();
    const QVariant id = db.scalar(u"Select ID From Cards Where CardNo=?"_s, {cardNo});
    Transaction tx;
    // Has to run before the update below, which wipes the name, phone and other details copied
    // here. The archive row gets zero balances, and the time of initialisation as its LostDate
    // with 初始化 as the reason.
    db.exec(u"Insert into Cards(CardNo,CardType,ClientName,ClientKind,StartDay,EndDay,ReplDay,ReplName,UseTimes,"
            "UseMoney,Tele,Addr,Explain,ValiNum,RemainNum,GiftMoney,JiFen,LockMoney,LostDate,LostReason,PauseUser,"
            "PauseTime,Birthday,ClientSex,ClientProfession,ClientIDNo,ClientEMail,ClientPostCode,UserCode,ModiDate)"
            " Select ?,CardType,ClientName,ClientKind,StartDay,EndDay,ReplDay,ReplName,UseTimes,UseMoney,Tele,Addr,"
            "Explain,0,0,0,0,0,?,'初始化',PauseUser,PauseTime,Birthday,ClientSex,ClientProfession,ClientIDNo,"
            "ClientEMail,ClientPostCode,?,? From Cards Where ID=?"_s,
            {archiveNo, now, operatorCode, now, id});
    // The card type and the validity days are not in this list, so the blank card keeps them.
    db.exec(u"Update Cards Set ClientName=Null,RemainNum=0,ReplDay=Null,ReplName=Null,UseTimes=0,UseMoney=0,"
            "GiftMoney=0,JiFen=0,LockMoney=0,Tele=Null,Addr=Null,LostDate=Null,LostReason=Null,Explain=Null,"
            "PassWord=Null,BossCardNo=Null,PauseUser=Null,PauseTime=Null,Birthday=Null,ClientSex=Null,"
            "ClientProfession=Null,ClientIDNo=Null,ClientEMail=Null,ClientPostCode=Null Where CardNo=?"_s,
            {cardNo});
    // Moves the history to the archive number, so the reused card starts without old ledger or
    // item rows.
    for (const QString &sql : moveStatements())
        db.exec(sql, {archiveNo, cardNo});
    // Fingerprint entries are deleted, not moved; left in place they would still lead to a number
    // that now stands for a blank card.
    db.exec(u"Delete From FingerInfo Where ItemValue=? And ItemType='Card'"_s, {cardNo});
    tx.commit();
}

}
