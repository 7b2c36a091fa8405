/*
 * Builds the conditions and SQL for points exchanges and for the card item ledger, and stages the
 * exchange summary for a report. The condition functions return clauses with their bound values,
 * and the SQL functions append only the clauses, so the caller has to pass the same condition's
 * params when running the text. stageExchangeSummary runs its own queries and writes the results
 * to RptAllSum. The item list and the ledger rows meet in ItemKey, which itemKey, itemUseSql and
 * itemNamesSql have to form alike.
 */
#include "CardItemQuery.h"

#include "CardHistory.h"

#include "core/data/Database.h"
#include "core/data/Globals.h"
#include "core/data/Lookups.h"
#include "core/data/Money.h"
#include "core/data/ProgressReport.h"
#include "core/data/ServerTime.h"
#include "core/data/Staging.h"

using namespace Qt::StringLiterals;

namespace {
bool itemChosen(const QString &v) { return !v.isEmpty() && v != CardHistory::AllEntry; }
}

namespace CardItemQuery {

QueryCondition exchangeCondition(const ExchangeFilter &f, QString *title)
{
    const QString s = CardHistory::periodText(f.start), e = CardHistory::periodText(f.end);
    // The columns carry their table's name because stageExchangeSummary puts this condition on a
    // join with Card_Item_UseList, which has CardNo and ModiTime as well; bare names would be
    // ambiguous there.
    QueryCondition c(u"Card_JFExchangeList.ModiTime>=? And Card_JFExchangeList.ModiTime<=?"_s, {s, e});
    QString t = s + u" 至 "_s + e;
    if (!f.cardNo.trimmed().isEmpty()) {
        c.add(u"Card_JFExchangeList.CardNo=?"_s, {f.cardNo});
        t += u"  卡号:"_s + f.cardNo;
    }
    if (itemChosen(f.templateName)) {
        c.add(u"Card_JFExchangeList.TemplateName=?"_s, {f.templateName});
        t += u"  兑换模板:"_s + f.templateName;
    }
    // The code narrows the rows while the title shows the box's text, so the two fields have to
    // describe the same operator.
    if (itemChosen(f.operatorCode)) {
        c.add(u"Card_JFExchangeList.UserCode=?"_s, {f.operatorCode});
        t += u"  操作员:"_s + f.operatorText;
    }
    if (title)
        *title = t;
    return c;
}

QString exchangeListSql(const QueryCondition &c)
{
    return u"Select * From Card_JFExchangeList"_s + c.where() + u" Order By ID"_s;
}

QString exchangeTotalsSql(const QueryCondition &c)
{
    return u"Select Sum(ExchangeNum),Sum(UseJiFen),Sum(GainMoney),Sum(GainGiftMoney) From Card_JFExchangeList"_s + c.where();
}

// Both result sets are read before the transaction opens and the old rows are cleared. The
// template rows are then staged first with PMode 1, the granted items after them with PMode 2, all
// with one time stamp.
int stageExchangeSummary(const ExchangeFilter &f, ProgressReport *progress)
{
    ProgressScope bar(progress);
    Database &db = DBConn();
    const QueryCondition c = exchangeCondition(f);
    Recordset templates = db.query(u"Select Sum(ExchangeNum) as ExchangeNum,Sum(UseJiFen) as UseJiFen,Sum(GainMoney) as GainMoney,"
                                   "Sum(GainGiftMoney) as GainGiftMoney,TemplateName From Card_JFExchangeList"_s
                                       + c.where() + u" Group By TemplateName Order By TemplateName"_s,
                                   c.params);
    if (templates.isEmpty())
        return 0;
    // an item row belongs to an exchange by card number and exact time, its own time in the period
    QVariantList itemParams{CardHistory::periodText(f.start), CardHistory::periodText(f.end)};
    // The join's two period placeholders stand before those of the WHERE part, so their values
    // have to come first. With a card number chosen the list is start, end, start, end, card
    // number.
    itemParams += c.params;
    // the item rows found by the exchanges' times, not read in item order
    Recordset items = db.query(u"Select sum(Card_Item_UseList.GainNum) as GainNum,Card_Item_UseList.PriceID"
                               " FROM Card_JFExchangeList INNER JOIN Card_Item_UseList"_s
                                   + db.dialect().indexedBy(u"IX_Card_Item_UseList_ModiTime"_s)
                                   + u" ON Card_JFExchangeList.CardNo = Card_Item_UseList.CardNo"
                               " AND Card_JFExchangeList.ModiTime = Card_Item_UseList.ModiTime"
                               " And Card_Item_UseList.ModiTime>=? And Card_Item_UseList.ModiTime<=?"_s
                                   + c.where() + u" Group By Card_Item_UseList.PriceID Order By Card_Item_UseList.PriceID"_s,
                               itemParams);
    const QString stamp = GetServerTime();
    Transaction tx;
    Staging(u"RptAllSum"_s).clear();
    PreparedStatement ins(db, u"INSERT INTO RptAllSum (PMode,Group_Name,ItemName,M1,M2,M3,M4,UserCode,ModiTime)"
                              " VALUES (?,?,?,?,?,?,?,?,?)"_s);
    auto sum = [](const Recordset &rs, const char *field) { return Money::fromVariant(rs.value(QString::fromLatin1(field))).toVariant(); };
    bar.begin(templates.recordCount());
    for (templates.moveFirst(); !templates.eof(); templates.moveNext()) {
        ins.run({1, u"兑换模板汇总"_s, templates.value(u"TemplateName"_s), sum(templates, "ExchangeNum"),
                 sum(templates, "UseJiFen"), sum(templates, "GainMoney"), sum(templates, "GainGiftMoney"), loginUser(), stamp});
        bar.step();
    }
    if (!items.isEmpty())
        bar.begin(items.recordCount());
    for (items.moveFirst(); !items.eof(); items.moveNext()) {
        const QVariant name = LookupPriceName(items.text(u"PriceID"_s));
        // An item has a single figure, the granted count in M1; the other three columns are filled
        // with zero. A code without a name is staged with an empty text instead of null.
        ins.run({2, u"赠送项目汇总"_s, name.isNull() ? QVariant(QString()) : name, sum(items, "GainNum"), 0, 0, 0,
                 loginUser(), stamp});
        bar.step();
    }
    tx.commit();
    return templates.recordCount();
}

// The columns are bare names, so this condition fits a query on Card_Item_UseList alone, as in the
// inner select of itemUseSql. A price type and an item may both be chosen; a row then has to meet
// both.
QueryCondition itemUseCondition(const ItemUseFilter &f)
{
    QueryCondition c(u"ModiTime>=? and ModiTime<=?"_s, {CardHistory::periodText(f.start), CardHistory::periodText(f.end)});
    if (!f.cardNo.isEmpty())
        c.add(u"CardNo=?"_s, {f.cardNo});
    if (itemChosen(f.operatorCode))
        c.add(u"UserCode=?"_s, {f.operatorCode});
    if (itemChosen(f.priceType))
        c.add(u"PriceType=?"_s, {f.priceType});
    if (f.itemKind == ItemKind::Service)
        c.add(u"PriceType=? and PriceID=?"_s, {ServiceType, f.itemCode});
    else if (f.itemKind == ItemKind::Category)
        c.add(u"(PriceType IS NULL OR PriceType<>?) and PriceID=?"_s, {ServiceType, f.itemCode});
    if (f.gift == u"是"_s)
        c.add(u"COALESCE(FreeBL,0)<>0"_s);
    else if (f.gift == u"否"_s)
        c.add(u"COALESCE(FreeBL,0)=0"_s);
    // Consumption is what remains after top-ups and back-office changes, told by the words within
    // BillCode. A null BillCode makes the Not part unknown, so it is let in by its own test.
    if (f.operation == u"消费"_s)
        c.add(u"(Not (BillCode Like '%后台更改%' or BillCode Like '%充值%') or BillCode IS NULL or BillCode='')"_s);
    else if (f.operation == u"充值"_s)
        c.add(u"BillCode Like '%充值%'"_s);
    else if (f.operation == u"后台更改"_s)
        c.add(u"BillCode Like '%后台更改%'"_s);
    return c;
}

// Service gives "S", the other kinds "C": a service with code 012 becomes "S012". The letter keeps
// a service and a category with the same code apart.
QString itemKey(ItemKind kind, const QString &code) { return (kind == ItemKind::Service ? u"S"_s : u"C"_s) + code; }

QString itemUseSql(const QueryCondition &c)
{
    const Dialect &d = DBConn().dialect();
    // the matching IDs first, so that the rows are read in ID order rather than sorted whole
    return u"SELECT Card_Item_UseList.*, "_s
        + d.concat({u"CASE WHEN PriceType='保健' THEN 'S' ELSE 'C' END"_s, u"PriceID"_s}) + u" AS ItemKey"
        " FROM Card_Item_UseList WHERE ID IN (SELECT ID FROM Card_Item_UseList"_s + c.where() + u") Order By ID"_s;
}

// Part is 1 for services and 2 for categories and leads both sort orders, so the services come
// first whether sorted by name or by code. The union takes its column names from the first select,
// which is why the second needs no aliases. Without categories the text doesn't mention mr_F_Sort
// at all.
QString itemNamesSql(bool withCategories, bool byName)
{
    const Dialect &d = DBConn().dialect();
    QString sql = d.blanks(u"Select "_s + d.concat({u"'S'"_s, u"PriceID"_s}) + u" AS ItemKey, PriceName, PriceID AS Code"
                           " From Prices Where COALESCE(PriceID,'')<>'' and COALESCE(PriceName,'')<>''"_s);
    sql = u"Select ItemKey, PriceName, Code, 1 AS Part From ("_s + sql + u") s"_s;
    if (withCategories)
        sql += u" UNION ALL Select "_s + d.concat({u"'C'"_s, u"Sortbh"_s}) + u", SortName, Sortbh, 2 From mr_F_Sort Where layer=2"_s;
    return sql + (byName ? u" Order By Part, PriceName"_s : u" Order By Part, Code"_s);
}

}
