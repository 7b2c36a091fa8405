/*
 * Lets an operator stand in for a card reader: the listed requests are those still open, and
 * answer puts the card's code into one of them. No transaction is used; the condition in the
 * update itself decides who answers first.
 */
#include "ManualCardRead.h"

#include "core/data/Database.h"

using namespace Qt::StringLiterals;

namespace ManualCardRead {

QStringList answerableTypes()
{
    return {u"贵宾卡远程刷卡"_s, u"结帐"_s, u"充值"_s, u"发行"_s, u"查询"_s, u"设置密码"_s};
}

// Takes seven values: the start time, then the six answerableTypes in the In list. A type added
// there needs another "?" here.
QString listSql()
{
    return u"Select * From Request_Affirm Where SendTime>=? and ReturnTime Is Null and RequestType In (?,?,?,?,?,?)"_s;
}

Check answer(int requestId, const QString &cardNo, const QString &now)
{
    Database &db = DBConn();
    Recordset card = db.query(u"Select IDCardNO From Cards Where CardNo=?"_s, {cardNo});
    if (card.eof())
        return Refusal{u"该卡号不存在！"_s, {}};
    const QString code = card.value(0).toString();
    if (code.isEmpty())
        return Refusal{u"该卡的标识码为空，操作无效！"_s, {}};
    Recordset request = db.query(u"Select ReturnTime From Request_Affirm Where ID=?"_s, {requestId});
    if (request.eof())
        return Refusal{u"该记录已不存在，请退出本窗口后重新进入！"_s, {}};
    const QString answered = u"记记录已被确认，不可以重新确认！"_s;
    if (!request.value(0).isNull())
        return Refusal{answered, {}};
    // only while still unanswered: a reader that answered in between keeps its answer
    const int written = db.exec(u"Update Request_Affirm Set ReturnTime=?,ReturnValue=? Where ID=? And ReturnTime Is Null"_s,
                                {now, code, requestId});
    // No row written means the request was deleted or answered after the read above; the second
    // query tells which.
    if (written == 0)
        return Refusal{db.query(u"Select ID From Request_Affirm Where ID=?"_s, {requestId}).eof()
                           ? u"该记录已不存在，请退出本窗口后重新进入！"_s
                           : answered,
                       {}};
    return std::nullopt;
}

}
