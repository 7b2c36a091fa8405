/*
 * Builds the conditions and statements for querying card operations and their arrears, and copies
 * operations into the report staging table. A filter becomes a condition with bound values, and
 * the list and total statements put that condition behind the same joins, so both cover the same
 * rows. The conditions name columns of the joined tables and therefore work only with statements
 * that join them. Two further functions write to the database: one fills in missing payment names,
 * the other stages the records for a report.
 */
#include "CardAcQuery.h"

#include "CardHistory.h"

#include "core/data/CatalogueCodes.h"
#include "core/data/Database.h"
#include "core/data/DbError.h"
#include "core/data/Globals.h"
#include "core/data/Money.h"
#include "core/data/ProgressReport.h"
#include "core/data/ServerTime.h"
#include "core/data/Staging.h"
#include "core/data/TextUtil.h"

#include <QHash>

using namespace Qt::StringLiterals;

namespace {

// The inner join drops operations whose card no longer exists in Cards.
const QString AcFrom = u" FROM Card_ACList INNER JOIN Cards ON Card_ACList.CardNo = Cards.CardNo "_s;
// An arrears row belongs to an operation when card number and modification time both agree, so the
// two times must be stored identically.
const QString ArrearsFrom = u" FROM Card_ACList INNER JOIN Cards ON Card_ACList.CardNo = Cards.CardNo"
                            " INNER JOIN Card_AC_QianKuan ON Card_ACList.CardNo = Card_AC_QianKuan.CardNo"
                            " AND Card_ACList.ModiTime = Card_AC_QianKuan.ModiTime "_s;
// an operation stands while its cancel time is null or an empty text
const QString AcStanding = u"(Card_ACList.Cancel_Time IS NULL OR Card_ACList.Cancel_Time='')"_s;
// The exact opposite of AcStanding: a record meets one of the two, never both.
const QString AcCancelled = u"(Card_ACList.Cancel_Time IS NOT NULL AND Card_ACList.Cancel_Time<>'')"_s;
// A null time makes this test unknown, so the CASE expressions below take their Else branch and
// count the sum as unpaid.
const QString ArrearsPaid = u"Card_AC_QianKuan.RecvTime<>''"_s;
constexpr int StagedPaymentWidth = 100;   // RptAllSum.PayMentName

// An empty value and the "all" entry both mean no restriction.
bool chosen(const QString &v) { return !v.isEmpty() && v != CardHistory::AllEntry; }

// Maps the first column of a query to the second. If a code occurs twice, the later row wins.
QHash<QString, QString> acNames(const QString &sql)
{
    QHash<QString, QString> out;
    Recordset rs = DBConn().query(sql);
    for (rs.moveFirst(); !rs.eof(); rs.moveNext())
        out.insert(rs.value(0).toString(), rs.value(1).toString());
    return out;
}

}

namespace CardAcQuery {

// Adds a clause for each filter that is set and extends the title in step, so the heading names
// the limits in force. The period always applies, with both ends included.
QueryCondition condition(const Filter &f, QString *title)
{
    const QString s = CardHistory::periodText(f.start), e = CardHistory::periodText(f.end);
    QueryCondition c(u"Card_ACList.ModiTime>=? and Card_ACList.ModiTime<=?"_s, {s, e});
    QString t = s + u" 至 "_s + e;
    if (!f.cardNo.isEmpty()) {
        c.add(u"Card_ACList.CardNo=?"_s, {f.cardNo});
        t += u"   卡号="_s + f.cardNo;
    }
    if (!f.seller.isEmpty()) {
        c.add(u"Card_ACList.SaleUser=?"_s, {f.seller});
        t += u"   销售人="_s + f.seller;
    }
    if (!f.cardType.isEmpty()) {
        c.add(u"Cards.CardType=?"_s, {f.cardType});
        t += u"   卡类型="_s + f.cardTypeName;
    }
    if (chosen(f.operatorCode)) {
        c.add(u"Card_ACList.UserCode=?"_s, {f.operatorCode});
        t += u"   操作员="_s + f.operatorCode;
    }
    if (!f.payMentCode.isEmpty()) {
        // Finds operations through their receipts. The period is bound a second time here, for the
        // receipt time, so this clause takes three values: start, end and payment code.
        c.add(u"Card_ACList.ID In (Select distinct SourceID From Other_RecvList Where RecvTime>=? and RecvTime<=?"
              " And (RecvType='贵宾卡充值' Or RecvType='贵宾卡发行') And PaymentCode=?)"_s,
              {s, e, f.payMentCode});
        t += u"   付款方式="_s + f.payMentName;
    }
    if (chosen(f.optType)) {
        // Cancelled is not compared with OptType; it selects by cancel time, whatever the
        // operation. Any other type takes standing operations only, and with no type chosen both
        // kinds are listed.
        if (f.optType == Cancelled)
            c.add(AcCancelled);
        else
            c.add(u"Card_ACList.OptType=? And "_s + AcStanding, {f.optType});
        t += u"   操作类型="_s + f.optType;
    }
    if (title)
        *title = t;
    return c;
}

QString listSql(const QueryCondition &c)
{
    return u"SELECT Card_ACList.*, Cards.CardType AS CardTypeCode,Cards.ClientName"_s + AcFrom + c.where()
        + u" Order By Card_ACList.ModiTime"_s;
}

QString totalSql(const QueryCondition &c) { return u"SELECT Sum(Card_ACList.Item_Money)"_s + AcFrom + c.where(); }

// Fills the payment text only where it is null and a name is known. Without the EXISTS part, rows
// with no matching name would be updated to null again. Texts already present are not touched.
int repairPaymentTexts()
{
    // a correlated update: both databases take it
    return DBConn().exec(u"UPDATE Card_ACList SET PayMentList=(SELECT PayMentName FROM PayMents"
                         " WHERE PayMents.PayMentCode=Card_ACList.PayMentCode)"
                         " WHERE PayMentList IS NULL AND EXISTS (SELECT 1 FROM PayMents"
                         " WHERE PayMents.PayMentCode=Card_ACList.PayMentCode AND PayMents.PayMentName IS NOT NULL)"_s);
}

// Replaces the staged rows with the operations matching the condition and returns how many inserts
// ran.
int stageRecords(const QueryCondition &c, ProgressReport *progress)
{
    ProgressScope bar(progress);
    Database &db = DBConn();
    // Brings the column to the width that the payment text is cut to below, before the transaction
    // begins.
    db.execEach({db.dialect().alterColumn(u"RptAllSum"_s, u"PayMentName"_s, u"varchar(100)"_s)});
    // a card whose type is gone keeps its records, its type named by its code
    Recordset rs = db.query(u"SELECT Cards.CardNo, Cards.CardType, "_s
                                + CatalogueCodes::nameOf(db.dialect(), CatalogueCodes::CardType, u"CardTypes"_s, u"Cards.CardType"_s)
                                + u" AS CardName,Cards.ClientName, Card_ACList.OptType,"
                                  " Card_ACList.Item_Money,Card_ACList.PayMentList, Card_ACList.Use_TempLate,Card_ACList.SaleUser,"
                                  "Card_ACList.Remark,Card_ACList.ModiTime"
                                  " FROM Cards INNER JOIN Card_ACList ON Cards.CardNo = Card_ACList.CardNo"_s
                                + CatalogueCodes::join(CatalogueCodes::CardType, u"CardTypes"_s, u"Cards.CardType"_s) + c.where()
                                + u" ORDER BY Card_ACList.ModiTime, Card_ACList.ID"_s,
                            c.params);
    // With no records the staging table is not cleared, so a caller must take 0 as nothing staged
    // and not read the table.
    if (rs.isEmpty())
        return 0;
    const auto operators = acNames(db.dialect().blanks(u"Select UserCode,ChineseName From Users Where COALESCE(UserCode,'')<>''"_s));
    const auto technicians = acNames(db.dialect().blanks(u"Select EmpCode,EmpName From Employee Where COALESCE(EmpCode,'')<>''"_s));
    const QString stamp = GetServerTime();
    // Clearing and inserting share one transaction, which is committed only after the last row.
    Transaction tx;
    Staging(u"RptAllSum"_s).clear();
    PreparedStatement ins(db, u"INSERT INTO RptAllSum (PriceID,PriceName,ItemName,Group_Name,PayMentName,CurrencyName,"
                              "Depart_Name,Remark,BillDate,M0,UserCode,ModiTime) VALUES (?,?,?,?,?,?,?,?,?,?,?,?)"_s);
    bar.begin(rs.recordCount());
    for (rs.moveFirst(); !rs.eof(); rs.moveNext()) {
        QString seller = rs.text(u"SaleUser"_s);
        if (!seller.isEmpty()) {
            // The prefix decides which table names the seller: "E-07" is looked up as 07 among
            // employees, plain "07" among users. The name is added behind the code, and an unknown
            // code stays as it is.
            const bool technician = seller.startsWith(u"E-"_s);
            const auto &names = technician ? technicians : operators;
            const auto found = names.constFind(technician ? seller.mid(2) : seller);
            if (found != names.constEnd())
                seller += u' ' + found.value();
        }
        const QVariant when = rs.value(u"ModiTime"_s);
        // A time that can be parsed is written in the server format; one that cannot is passed on
        // unchanged.
        const std::optional<QDateTime> t = TextUtil::parseDateTime(when.toString());
        // Values go in by position, so their order must follow the column list of the insert. The
        // staging columns are reused: PriceID takes the card number and PriceName the type name.
        ins.run({rs.value(u"CardNo"_s), rs.value(u"CardName"_s), rs.value(u"ClientName"_s), rs.value(u"OptType"_s),
                 CutByteLen(rs.text(u"PayMentList"_s), StagedPaymentWidth), rs.value(u"Use_TempLate"_s),
                 seller.isEmpty() ? QVariant() : QVariant(seller), rs.value(u"Remark"_s),
                 t ? QVariant(t->toString(ServerTime::kFormat)) : when,
                 Money::fromVariant(rs.value(u"Item_Money"_s)).toVariant(), loginUser(), stamp});
        bar.step();
    }
    tx.commit();
    return int(ins.rowsRun());
}

// Quotes in the title are doubled so that they stay inside the formula's literal: a card filter of
// A'1 appears as A''1.
QString sumTitleFormula(const QString &title)
{
    return u"SumTitle='"_s + QString(title).replace(u'\'', u"''"_s) + u'\'';
}

// The operation period always applies, the payment period only when byPayment is set. A state
// other than the two named below adds no limit.
QueryCondition arrearsCondition(const ArrearsFilter &f)
{
    QueryCondition c(u"Card_ACList.ModiTime>=? and Card_ACList.ModiTime<=?"_s,
                     {CardHistory::periodText(f.start), CardHistory::periodText(f.end)});
    if (f.byPayment)
        c.add(u"Card_AC_QianKuan.RecvTime>=? and Card_AC_QianKuan.RecvTime<=?"_s,
              {CardHistory::periodText(f.paidFrom), CardHistory::periodText(f.paidTo)});
    if (!f.cardNo.isEmpty())
        c.add(u"Card_ACList.CardNo=?"_s, {f.cardNo});
    if (!f.cardType.isEmpty())
        c.add(u"Cards.CardType=?"_s, {f.cardType});
    if (f.state == u"未收款"_s)
        c.add(u"Card_AC_QianKuan.RecvTime Is Null"_s);
    else if (f.state == u"已收款"_s)
        c.add(ArrearsPaid);
    return c;
}

// CZMoney adds the amount received and the amount owed: 800 and 200 give 1000. The owed sum then
// appears in one of two columns, in QKRecvMoney if paid or in QKNotRecvMoney if not, with null in
// the other.
QString arrearsSql(const QueryCondition &c)
{
    return u"SELECT Card_ACList.*, Cards.CardType AS CardTypeCode,Cards.ClientName,"
           "Card_ACList.Item_Money+Card_AC_QianKuan.QianKuanMoney As CZMoney"
           ",Case When "_s + ArrearsPaid + u" Then Card_AC_QianKuan.QianKuanMoney Else Null End As QKRecvMoney"
           ",Case When "_s + ArrearsPaid + u" Then Null Else Card_AC_QianKuan.QianKuanMoney End As QKNotRecvMoney"
           ",Card_AC_QianKuan.QianKuanMoney,Card_AC_QianKuan.RecvTime AS QKRecvTime, Card_AC_QianKuan.RecvUser AS QKRecvUser"_s
        + ArrearsFrom + c.where() + u" Order By Card_ACList.ModiTime"_s;
}

// Returns four sums in a fixed order: received, owed, owed and since paid, owed and still open.
// The branches give 0 rather than null, so a sum with no paid rows is 0 as long as some row
// matches.
QString arrearsTotalsSql(const QueryCondition &c)
{
    return u"SELECT Sum(Card_ACList.Item_Money),Sum(Card_AC_QianKuan.QianKuanMoney)"
           ",Sum(Case When "_s + ArrearsPaid + u" Then Card_AC_QianKuan.QianKuanMoney Else 0 End)"
           ",Sum(Case When "_s + ArrearsPaid + u" Then 0 Else Card_AC_QianKuan.QianKuanMoney End)"_s
        + ArrearsFrom + c.where();
}

}
