/*
 * Works out closing balances backwards: it starts from what the cards hold now and undoes the
 * ledger movements after the end of the period. Money and points come from Cards and Card_UseList,
 * item counts from Card_Item_Prices and Card_Item_UseList, with GroupKey bringing holdings and
 * movements together. recount does these sums first and then writes the rows; viewSql derives the
 * opening balance from the closing, gained and used figures stored there.
 */
#include "CardBalanceSummary.h"

#include "core/data/Database.h"
#include "core/data/Globals.h"
#include "core/data/Lookups.h"
#include "core/data/Money.h"
#include "core/data/QueryConditions.h"
#include "core/data/ServerTime.h"
#include "core/data/Staging.h"

#include <QList>
#include <QMap>

using namespace Qt::StringLiterals;

namespace {

// an item group: type, id and gift flag (null taken as 0)
using GroupKey = std::tuple<QString, QString, int>;
// The figures of one summary row; end starts as the present holding and is the closing balance
// only after the later movements are undone.
struct Figures {
    Money end, gained, used;
};

// Reads the columns by name, so a query grouped with it must answer PriceType, PriceID and FreeBL.
GroupKey groupOf(const Recordset &rs)
{
    return {rs.text(u"PriceType"_s), rs.text(u"PriceID"_s), rs.value(u"FreeBL"_s).toInt() != 0 ? 1 : 0};
}

// the item groups' used and gained counts of the ledger rows the condition picks
QMap<GroupKey, std::pair<Money, Money>> itemMoves(const QueryCondition &c)
{
    QMap<GroupKey, std::pair<Money, Money>> out;
    Database &db = DBConn();
    // driven by the period, not by the item codes the groups come out in
    Recordset rs = db.query(u"SELECT SUM(Card_Item_UseList.UseNum) AS UseNum, SUM(Card_Item_UseList.GainNum) AS GainNum,"
                            " PriceType, PriceID, CASE WHEN COALESCE(FreeBL,0)<>0 THEN 1 ELSE 0 END AS FreeBL"
                            " FROM Cards INNER JOIN Card_Item_UseList"_s
                                + db.dialect().indexedBy(u"IX_Card_Item_UseList_ModiTime"_s)
                                + u" ON Cards.CardNo = Card_Item_UseList.CardNo"_s + c.where()
                                + u" GROUP BY PriceType, PriceID, CASE WHEN COALESCE(FreeBL,0)<>0 THEN 1 ELSE 0 END"_s,
                            c.params);
    for (rs.moveFirst(); !rs.eof(); rs.moveNext()) {
        // The pair is used first, gained second; recount relies on that order. Adding instead of
        // assigning keeps the figures of both rows should two come to the same key.
        auto &m = out[groupOf(rs)];
        m.first += Money::fromVariant(rs.value(u"UseNum"_s));
        m.second += Money::fromVariant(rs.value(u"GainNum"_s));
    }
    return out;
}

// Names 保健 items from Prices, and other types from mr_F_Sort only when beauty allows that query.
// Without a name the id stands in: id 12 with gift flag 1 gives 12(赠送), with flag 0 12(划卡).
QString itemText(const GroupKey &k, bool beauty)
{
    const QString &type = std::get<0>(k), &id = std::get<1>(k);
    QVariant name;
    if (type == u"保健"_s)
        name = DBConn().scalar(u"Select PriceName From Prices Where PriceID=?"_s, {id});
    else if (beauty)
        name = DBConn().scalar(u"Select SortName From mr_F_Sort Where layer=2 And Sortbh=?"_s, {id});
    const QString text = name.isNull() ? id : name.toString();
    return text + (std::get<2>(k) ? u"(赠送)"_s : u"(划卡)"_s);
}

}

namespace CardBalanceSummary {

int recount(const QDateTime &start, const QDateTime &end, const QString &cardType)
{
    Database &db = DBConn();
    const QString stamp = GetServerTime();
    const QString s = start.toString(ServerTime::kFormat), e = end.toString(ServerTime::kFormat);
    // Each query built with this has Cards in it, so one card type condition narrows holdings and
    // movements alike; if they covered different cards, undoing the movements would give wrong
    // balances.
    auto cond = [&cardType](const QString &part, const QVariantList &params) {
        QueryCondition c(part, params);
        if (!cardType.isEmpty())
            c.add(u"Cards.CardType=?"_s, {cardType});
        return c;
    };
    // current values
    const QueryCondition cards = cond(u"Cards.CardNo<>''"_s, {});
    Recordset now = db.query(u"Select Sum(RemainNum),Sum(JiFen) From Cards"_s + cards.where(), cards.params);
    Figures money{Money::fromVariant(now.value(0)), {}, {}}, points{Money::fromVariant(now.value(1)), {}, {}};
    QMap<GroupKey, Figures> items;
    Recordset held = db.query(u"SELECT SUM(Card_Item_Prices.RemainNum) AS RemainNum, PriceType, PriceID,"
                              " CASE WHEN COALESCE(FreeBL,0)<>0 THEN 1 ELSE 0 END AS FreeBL"
                              " FROM Cards INNER JOIN Card_Item_Prices ON Cards.CardNo = Card_Item_Prices.CardNo"_s
                                  + cards.where()
                                  + u" GROUP BY PriceType, PriceID, CASE WHEN COALESCE(FreeBL,0)<>0 THEN 1 ELSE 0 END"_s,
                              cards.params);
    for (held.moveFirst(); !held.eof(); held.moveNext())
        items[groupOf(held)].end += Money::fromVariant(held.value(u"RemainNum"_s));

    const QString ledgerSums = u"SELECT SUM(Card_UseList.Use_CardMoney), SUM(Card_UseList.Use_JiFen),"
                               " SUM(Card_UseList.Gain_Money), SUM(Card_UseList.Gain_JiFen)"
                               " FROM Cards INNER JOIN Card_UseList ON Cards.CardNo = Card_UseList.CardNo"_s;
    // back from now to the end: what came after the end is undone
    const QueryCondition after = cond(u"Card_UseList.RecvTime>?"_s, {e});
    Recordset a = db.query(ledgerSums + after.where(), after.params);
    // Uses after the end are added back and gains taken off: 100 now, with 30 used and 50 gained
    // since, makes 100 + 30 - 50 = 80 at the end.
    money.end += Money::fromVariant(a.value(0)) - Money::fromVariant(a.value(2));
    points.end += Money::fromVariant(a.value(1)) - Money::fromVariant(a.value(3));
    // A movement at exactly the end time belongs to the period, as the query above takes only
    // later ones, so none counts in both.
    const QueryCondition within = cond(u"Card_UseList.RecvTime>=? And Card_UseList.RecvTime<=?"_s, {s, e});
    Recordset w = db.query(ledgerSums + within.where(), within.params);
    money.used = Money::fromVariant(w.value(0));
    points.used = Money::fromVariant(w.value(1));
    money.gained = Money::fromVariant(w.value(2));
    points.gained = Money::fromVariant(w.value(3));

    // the item ledger changes only the groups the cards still hold
    const auto afterItems = itemMoves(cond(u"Card_Item_UseList.ModiTime>?"_s, {e}));
    const auto withinItems = itemMoves(cond(u"Card_Item_UseList.ModiTime>=? And Card_Item_UseList.ModiTime<=?"_s, {s, e}));
    // A held group without movements keeps its present count as closing balance, with nothing
    // gained or used.
    for (auto it = items.begin(); it != items.end(); ++it) {
        const auto x = afterItems.constFind(it.key());
        if (x != afterItems.constEnd())
            it.value().end += x.value().first - x.value().second;
        const auto y = withinItems.constFind(it.key());
        if (y != withinItems.constEnd()) {
            it.value().used = y.value().first;
            it.value().gained = y.value().second;
        }
    }

    const bool beauty = HasBeautyTables();
    Transaction tx;
    Staging(u"BillSumRecv"_s).clear();
    PreparedStatement ins(db, u"Insert Into BillSumRecv(ItemName,ShouldMoney,RecvMoney,PriceMoney,Depart_Name,UserCode,ModiTime)"
                              " Values (?,?,?,?,?,?,?)"_s);
    auto write = [&ins, &stamp](const QString &text, const Figures &f, const QString &label) {
        // ShouldMoney holds the closing figure, RecvMoney the gained and PriceMoney the used one,
        // for item counts too; viewSql depends on this assignment.
        ins.run({text, f.end.toVariant(), f.gained.toVariant(), f.used.toVariant(), label, loginUser(), stamp});
    };
    // The money and points rows are written whatever the conditions picked; without held items
    // they are the only ones.
    write(u"余额"_s, money, u"储值余额"_s);
    write(u"积分"_s, points, u"储值余额"_s);
    for (auto it = items.cbegin(); it != items.cend(); ++it)
        write(itemText(it.key(), beauty), it.value(), ItemRows);
    tx.commit();
    return int(ins.rowsRun());
}

// The caller binds the operator code, the same loginUser() that recount stores. The opening
// balance reverses the period: 80 at the end, 20 gained and 40 used give 80 - 20 + 40 = 100.
QString viewSql()
{
    return u"Select Depart_Name as 类别, ItemName as 项目名称, ShouldMoney as 本次余额, RecvMoney as 本次充值,"
           " PriceMoney as 本次使用, ShouldMoney-RecvMoney+PriceMoney as 上次余额 From BillSumRecv"
           " Where UserCode=? Order by Depart_Name, ItemName"_s;
}

}
