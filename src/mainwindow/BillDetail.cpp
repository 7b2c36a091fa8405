#include "BillDetail.h"

#include "core/Database.h"
#include "core/Lookups.h"
#include "core/TextUtil.h"

#include <QDateTime>

using namespace Qt::StringLiterals;

namespace {
const QString CRLF = u"\r\n"_s;

QString priceModeName(int mode)
{
    switch (mode) {
    case 0: return u"标准价"_s;
    case 1: return u"会员价"_s;
    case 2: return u"团体价"_s;
    case 3: return u"套票价"_s;
    default: return QString();
    }
}

QString timeText(const QVariant &v)
{
    if (v.isNull())
        return QString();
    QDateTime t = v.toDateTime();
    if (!t.isValid())
        t = TextUtil::parseDateTime(v.toString()).value_or(QDateTime());
    return t.isValid() ? t.toString(u"yyyy-MM-dd HH:mm:ss"_s) : v.toString();
}

// an amount or count as plain decimal text; a null as nothing
QString PlainNumber(const QVariant &v)
{
    return v.isNull() ? QString() : TextUtil::numberText(v.toDouble());
}

bool differs(const QVariant &a, const QVariant &b)
{
    return !a.isNull() && !b.isNull() && a.toDouble() != b.toDouble();
}

bool above0(const QVariant &v)
{
    return !v.isNull() && v.toDouble() > 0;
}

// "  <name> 收取：<amount>" with the base-currency amount when it differs
QString paidLine(const QString &lead, const QVariant &paid, const QVariant &base)
{
    QString s = CRLF + CRLF + lead + u" 收取："_s + PlainNumber(paid);
    if (differs(base, paid))
        s += u"   兑换本位币："_s + PlainNumber(base);
    return s;
}
}

QString BuildBillDetailText(const QVariant &billId)
{
    auto &db = DBConn();
    const QVariantList id{billId};
    QString text;

    Recordset bill = db.query(u"Select ContractID,PriceMode,RecvUser,RecvTime From Bills Where BillID=?"_s, id);
    if (!bill.isEmpty()) {
        bill.moveFirst();
        if (!bill.isNull(u"PriceMode"_s))
            text += CRLF + u" 计价方式："_s + priceModeName(bill.value(u"PriceMode"_s).toInt()) + CRLF;
        const QVariant user = bill.value(u"RecvUser"_s);
        text += CRLF + u" 收款人："_s + user.toString() + u'(' + LookupUserName(user.toString()) + u")  "_s
            + timeText(bill.value(u"RecvTime"_s));
        if (bill.value(u"ContractID"_s).toLongLong() > 0)
            text += CRLF + CRLF + u" 合约单位："_s + LookupContractName(bill.value(u"ContractID"_s).toInt());
    }

    text += CRLF + CRLF + u"  - - - - - 付款方式明细 - - - - -"_s;
    Recordset pay = db.query(u"Select * From Bills_Currency Where BillID=? Order By PaymentCode"_s, id);
    for (pay.moveFirst(); !pay.eof(); pay.moveNext())
        text += paidLine(u"  "_s + LookupPayName(pay.text(u"PaymentCode"_s)), pay.value(u"Cy_Money"_s),
                         pay.value(u"Left_Money"_s));

    Recordset tips = db.query(u"Select * From XiaoFei where BillId=? order by EmpCode,PaymentCode"_s, id);
    if (!tips.isEmpty())
        text += CRLF + CRLF + CRLF + u"  - - - - - 技师小费明细 - - - - -"_s;
    for (tips.moveFirst(); !tips.eof(); tips.moveNext())
        text += paidLine(u"  技师("_s + tips.text(u"EmpCode"_s) + u")  "_s + LookupPayName(tips.text(u"PaymentCode"_s)),
                         tips.value(u"XiaoFei"_s), tips.value(u"ExChange_Money"_s));

    Recordset ctips = db.query(u"Select * From XiaoFei_Company where BillId=? Order By PaymentCode"_s, id);
    if (!ctips.isEmpty())
        text += CRLF + CRLF + CRLF + u"  - - - - - 公司小费明细 - - - - -"_s;
    for (ctips.moveFirst(); !ctips.eof(); ctips.moveNext())
        text += paidLine(u"  "_s + LookupPayName(ctips.text(u"PaymentCode"_s)), ctips.value(u"XiaoFei"_s),
                         ctips.value(u"ExChange_Money"_s));

    Recordset cards = db.query(u"Select * From Card_UseList Where BillID=? Order By CardNo"_s, id);
    if (!cards.isEmpty())
        text += CRLF + CRLF + CRLF + u"  - - - - - 贵宾卡使用明细 - - - - -"_s;
    for (cards.moveFirst(); !cards.eof(); cards.moveNext()) {
        text += CRLF + CRLF + u"  卡号："_s + cards.text(u"CardNo"_s) + u" 金额："_s
            + PlainNumber(cards.value(u"Use_CardMoney"_s));
        static const std::pair<const char16_t *, const char16_t *> extras[] = {
            {u"Use_JiFen", u" 积分："},
            {u"Use_CardPriceMoney", u" 划卡项目金额："},
            {u"Use_FreePriceMoney", u" 赠送项目金额："},
            {u"Use_BrokeMoney", u" 折扣金额："},
            {u"Gain_JiFen", u" 获取积分："},
        };
        for (const auto &[field, label] : extras) {
            const QVariant v = cards.value(QString::fromUtf16(field));
            if (above0(v))
                text += QString::fromUtf16(label) + PlainNumber(v);
        }
    }

    Recordset items = db.query(u"Select * From Card_Item_UseList Where BillID=? Order By CardNo,PriceType,PriceID"_s, id);
    if (!items.isEmpty())
        text += CRLF + CRLF + CRLF + u"  - - - - - 贵宾卡(划卡/赠送)项目明细 - - - - -"_s;
    for (items.moveFirst(); !items.eof(); items.moveNext())
        text += CRLF + CRLF + u"  卡号："_s + items.text(u"CardNo"_s) + u"  "_s + LookupPriceName(items.text(u"PriceID"_s)).toString()
            + u" 使用："_s + PlainNumber(items.value(u"UseNum"_s));

    Recordset deposits = db.query(u"Select * From Hand_Deposit_RecvList where BillId=? Order By HandCode,PaymentCode"_s, id);
    if (!deposits.isEmpty())
        text += CRLF + CRLF + CRLF + u"  - - - - - 押金处理明细 - - - - -"_s;
    for (deposits.moveFirst(); !deposits.eof(); deposits.moveNext())
        text += paidLine(u"  手牌："_s + deposits.text(u"HandCode"_s) + u"  "_s
                             + LookupPayName(deposits.text(u"PaymentCode"_s)),
                         deposits.value(u"Cy_Money"_s), deposits.value(u"Left_Money"_s));
    return text;
}
