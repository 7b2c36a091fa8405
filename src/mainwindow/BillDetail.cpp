/*
 * Puts together the plain text that details one bill: cashier and time, payments, tips, card use
 * and deposits. BuildBillDetailText reads the parts one after another inside a single snapshot and
 * appends them to one string. For the optional parts appendSection runs the query and hands each
 * row to a small function that words it; paidLine gives the amounts their common form. Names
 * belonging to codes are fetched by subselects in the same statements.
 */
#include "BillDetail.h"
#include "core/data/MoneyRange.h"

#include "core/data/CatalogueCodes.h"
#include "core/data/Database.h"
#include "core/data/Lookups.h"
#include "core/data/Money.h"
#include "core/data/TextUtil.h"

#include <QDateTime>
#include <functional>

using namespace Qt::StringLiterals;

namespace {
const QString CRLF = u"\r\n"_s;
// the name of the line's code (none for a code no longer kept), read in the line's statement
QString nameOf(const Dialect &d, const QString &table, const QString &name, const QString &key, const QString &column,
               const QString &as)
{
    // A subselect and not a join, so that a line whose code has gone still gives its row, just
    // with a null name. The arguments become part of the SQL text, hence callers pass fixed table
    // and column names, not data.
    return u"(Select %1 From %2 Where %3=%4) As %5"_s.arg(name, table, key, d.blank(column), as);
}

// An unknown mode gives an empty text, which leaves the caption without a value.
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

// Tries the value as a date, then its text parsed as one, and at last returns the text as it
// stands, so that an unreadable time is shown and not lost. A null gives nothing.
QString timeText(const QVariant &v)
{
    if (v.isNull())
        return QString();
    QDateTime t = v.toDateTime();
    if (!t.isValid())
        t = TextUtil::parseDateTime(v.toString()).value_or(QDateTime());
    return t.isValid() ? t.toString(u"yyyy-MM-dd HH:mm:ss"_s) : v.toString();
}

// a count or points as plain decimal text; a null as nothing
QString PlainNumber(const QVariant &v)
{
    return v.isNull() ? QString() : TextUtil::numberText(v.toDouble());
}

// an amount in two decimals; a null as nothing
QString MoneyText(const QVariant &v)
{
    return v.isNull() ? QString() : MoneyRange::shown(v, u"金额"_s);
}

// A null on either side counts as no difference, so an amount without a base value is printed
// alone. 100 with base 85 gives both amounts, 100 with base 100 only one.
bool differs(const QVariant &a, const QVariant &b)
{
    return !a.isNull() && !b.isNull() && a.toDouble() != b.toDouble();
}

// a section: its heading when the query gives a row, then one entry per row
void appendSection(QString &text, const QString &sql, const QVariant &billId, const QString &heading,
                   const std::function<QString(const Recordset &)> &entry)
{
    // Each section's statement takes the bill id as its single parameter. A result without rows
    // adds neither heading nor entries.
    Recordset r = DBConn().query(sql, {billId});
    if (!r.isEmpty())
        text += CRLF + CRLF + CRLF + u"  - - - - - "_s + heading + u" - - - - -"_s;
    for (r.moveFirst(); !r.eof(); r.moveNext())
        text += entry(r);
}

// Null, zero and negative values all count as nothing to show.
bool above0(const QVariant &v)
{
    return !v.isNull() && v.toDouble() > 0;
}

// "  <name> 收取：<amount>" with the base-currency amount when it differs
QString paidLine(const QString &lead, const QVariant &paid, const QVariant &base)
{
    QString s = CRLF + CRLF + lead + u" 收取："_s + MoneyText(paid);
    if (differs(base, paid))
        s += u"   兑换本位币："_s + MoneyText(base);
    return s;
}
}

QString BuildBillDetailText(const QVariant &billId, BillTextLines lines)
{
    QString text;
    BuildBillDetailText(text, billId, lines);
    return text;
}

// Fills the caller's string as it goes: if a query throws midway, the parts built so far remain in
// it, which the form returning a string cannot offer.
void BuildBillDetailText(QString &text, const QVariant &billId, BillTextLines lines)
{
    auto &db = DBConn();
    const QVariantList id{billId};
    // Refers to the line table by the alias c, so each statement that uses it must name its table
    // c and have a PaymentCode column there.
    const QString payName = nameOf(db.dialect(), u"PayMents"_s, u"PayMentName"_s, u"PayMentCode"_s, u"c.PaymentCode"_s,
                                   u"PayName"_s);
    // Emptied before the first query, so that a failed read does not leave the text of an earlier
    // bill.
    text.clear();
    // Has to be a named object declared ahead of the queries: it lives until the function returns,
    // while an unnamed one would be gone before the first of them.
    const ReadSnapshot oneBill;   // the bill's parts as one state of it

    // the cashier's name (none when blank) and the contract customer's read with the bill
    Recordset bill = db.query(u"Select b.ContractID,b.PriceMode,b.RecvUser,b.RecvTime,("_s
                                  + UserNameSelect(db.dialect().blank(u"b.RecvUser"_s))
                                  + u") As UserName,(Select ContractName From Contracts Where ID=b.ContractID) As ContractName"
                                    " From Bills b Where b.BillID=?"_s,
                              id);
    // A bill that is not found drops the lines up to the contract customer; the sections below are
    // still queried.
    if (!bill.isEmpty()) {
        bill.moveFirst();
        if (lines.priceMode && !bill.isNull(u"PriceMode"_s))
            text += CRLF + u" 计价方式："_s + priceModeName(bill.value(u"PriceMode"_s).toInt()) + CRLF;
        const QString user = bill.text(u"RecvUser"_s);
        const QVariant name = bill.value(u"UserName"_s);
        // A cashier without a name in the result is given the code in the name's place.
        text += CRLF + u" 收款人："_s + CatalogueCodes::codeWithName(user, name.isNull() ? user : name.toString()) + u"  "_s
            + timeText(bill.value(u"RecvTime"_s));
        // A null ContractID converts to 0, so null and 0 both mean no contract customer.
        if (lines.contract && bill.value(u"ContractID"_s).toLongLong() > 0)
            text += CRLF + CRLF + u" 合约单位："_s + bill.text(u"ContractName"_s);
    }

    // Written even when the bill has no payments, unlike the headings that appendSection writes.
    text += CRLF + CRLF + u"  - - - - - 付款方式明细 - - - - -"_s;
    Recordset pay = db.query(u"Select c.PaymentCode,c.Cy_Money,c.Left_Money,"_s + payName
                                 + u" From Bills_Currency c Where c.BillID=? Order By c.PaymentCode"_s,
                             id);
    for (pay.moveFirst(); !pay.eof(); pay.moveNext())
        text += paidLine(u"  "_s + pay.text(u"PayName"_s), pay.value(u"Cy_Money"_s), pay.value(u"Left_Money"_s));

    appendSection(text, u"Select c.EmpCode,c.XiaoFei,c.ExChange_Money,"_s + payName
                      + u" From XiaoFei c where c.BillId=? order by c.EmpCode,c.PaymentCode"_s,
                  billId, u"技师小费明细"_s, [](const Recordset &r) {
                      return paidLine(u"  技师("_s + r.text(u"EmpCode"_s) + u")  "_s + r.text(u"PayName"_s),
                                      r.value(u"XiaoFei"_s), r.value(u"ExChange_Money"_s));
                  });
    appendSection(text, u"Select c.XiaoFei,c.ExChange_Money,"_s + payName
                      + u" From XiaoFei_Company c where c.BillId=? Order By c.PaymentCode"_s,
                  billId, u"公司小费明细"_s, [](const Recordset &r) {
                      return paidLine(u"  "_s + r.text(u"PayName"_s), r.value(u"XiaoFei"_s), r.value(u"ExChange_Money"_s));
                  });
    appendSection(text, u"Select CardNo,Use_CardMoney,Use_JiFen,Use_CardPriceMoney,Use_FreePriceMoney,Use_BrokeMoney,"
                        "Gain_JiFen From Card_UseList Where BillID=? Order By CardNo"_s,
                  billId, u"贵宾卡使用明细"_s, [](const Recordset &r) {
                      QString s = CRLF + CRLF + u"  卡号："_s + r.text(u"CardNo"_s) + u" 金额："_s
                          + MoneyText(r.value(u"Use_CardMoney"_s));
                      struct Extra {
                          const char16_t *field, *label;
                          bool money;
                      };
                      // The figures shown only when above 0, in the order they are printed. With
                      // 50 points used and the rest 0 or null, only the points follow the card's
                      // amount. The last member chooses between two decimals and a plain number.
                      static const Extra extras[] = {
                          {u"Use_JiFen", u" 积分：", false},
                          {u"Use_CardPriceMoney", u" 划卡项目金额：", true},
                          {u"Use_FreePriceMoney", u" 赠送项目金额：", true},
                          {u"Use_BrokeMoney", u" 折扣金额：", true},
                          {u"Gain_JiFen", u" 获取积分：", false},
                      };
                      for (const Extra &x : extras) {
                          const QVariant v = r.value(QString::fromUtf16(x.field));
                          if (above0(v))
                              s += QString::fromUtf16(x.label) + (x.money ? MoneyText(v) : PlainNumber(v));
                      }
                      return s;
                  });
    // Sorted by card first, so the items of one card stay together; the name comes from Prices
    // through the same alias c.
    appendSection(text, u"Select c.CardNo,c.UseNum,"_s
                      + nameOf(db.dialect(), u"Prices"_s, u"PriceName"_s, u"PriceID"_s, u"c.PriceID"_s, u"PriceName"_s)
                      + u" From Card_Item_UseList c Where c.BillID=? Order By c.CardNo,c.PriceType,c.PriceID"_s,
                  billId, u"贵宾卡(划卡/赠送)项目明细"_s, [](const Recordset &r) {
                      return CRLF + CRLF + u"  卡号："_s + r.text(u"CardNo"_s) + u"  "_s + r.text(u"PriceName"_s)
                          + u" 使用："_s + PlainNumber(r.value(u"UseNum"_s));
                  });
    appendSection(text, u"Select c.HandCode,c.Cy_Money,c.Left_Money,"_s + payName
                      + u" From Hand_Deposit_RecvList c where c.BillId=? Order By c.HandCode,c.PaymentCode"_s,
                  billId, u"押金处理明细"_s, [](const Recordset &r) {
                      // Takes the same pair of amounts as the payments: Left_Money is added as the
                      // base amount when it differs from Cy_Money.
                      return paidLine(u"  手牌："_s + r.text(u"HandCode"_s) + u"  "_s + r.text(u"PayName"_s),
                                      r.value(u"Cy_Money"_s), r.value(u"Left_Money"_s));
                  });
}
