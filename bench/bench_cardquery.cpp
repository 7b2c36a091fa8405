// Times the card queries over the busy demo month: the card ledger with its totals as the window
// shows it beside one grouped select of the same figures, the card usage summary build beside reading
// its ledger and inserting as many rows;
// the card item use and the points exchange lists with their totals, each beside the bare select of
// the same rows (their ledgers are made from the month's card ledger and rolled back at the end).
#include "BenchData.h"
#include "BenchResult.h"
#include "cardquery/CardHistory.h"
#include "cardquery/CardQueryWindows.h"
#include "cardquery/frmCardHis.h"
#include "cardquery/frmCard_Item_UseList.h"
#include "cardquery/frmCard_JFExchange_QueryList.h"

#include "core/data/Database.h"
#include "core/data/Globals.h"
#include "core/ui/DataGrid.h"
#include "core/ui/FunctionWindow.h"
#include "core/ui/Messages.h"

#include <QApplication>
#include <QDateTimeEdit>
#include <QElapsedTimer>
#include <QTableView>
#include <QToolButton>
#include <algorithm>
#include <cstdio>
#include <functional>

using namespace Qt::StringLiterals;

namespace {
using BenchData::MonthStart;
using BenchData::MonthEnd;

void history(frmCardHis *w)
{
    w->periodPicker(0)->setDateTime(MonthStart);
    w->periodPicker(1)->setDateTime(MonthEnd);
    const QueryCondition c = CardHistory::condition(w->filter());
    int rows = 0;
    // the same rows and their sums in one select
    const BenchData::InTurn t({{[w] {
        w->dispatchTool(w->toolAction(u"view"_s));
        w->grid()->view()->viewport()->repaint();
    }}, {[&c, &rows] {
        Recordset rs = DBConn().query(u"SELECT Card_UseList.*, CardTypes.CardName, Cards.ClientName,"
                                      " SUM(Use_CardMoney) OVER () AS SumUse, SUM(Gain_Money) OVER () AS SumGain"
                                      " FROM Cards INNER JOIN CardTypes ON Cards.CardType = CardTypes.CardType"
                                      " INNER JOIN Card_UseList ON Cards.CardNo = Card_UseList.CardNo"_s
                                          + c.where() + u" ORDER BY RecvTime"_s,
                                      c.params);
        rows = rs.recordCount();
    }}});
    const double shown = t.best(0), bare = t.best(1);
    std::printf("card_history: %d ledger rows, window %.1f ms, one select %.1f ms\n", rows, shown * 1000, bare * 1000);
    benchResult("cardquery_history", shown, t.ratio({0}, {1}));
}

void summary(frmCardHis *w)
{
    const CardHistoryFilter f = w->filter();
    int written = CardHistory::BuildCardUsageSummary(f);   // the rows its reference writes
    // The summary writes a row per ledger line with its own text, and its sums in C++: a grouped select
    // is no measure of that. Its honest reference is the same reading and writing without the
    // summary's rules: the period's ledger read in time order and as many rows inserted through one
    // prepared statement in one transaction.
    int lines = 0;
    const BenchData::InTurn t({{[&f, &written] { written = CardHistory::BuildCardUsageSummary(f); }}, {[&f, &lines, written] {
        Database &db = DBConn();
        Recordset rs = db.query(u"SELECT CardNo,RecvTime,BillCode,Gain_Money,Use_CardMoney,Cu_CardMoney,Use_CardPriceMoney,"
                                " Use_FreePriceMoney,Gain_JiFen,Use_JiFen,Cu_JiFen,Use_BrokeMoney FROM Card_UseList"
                                " WHERE RecvTime>=? AND RecvTime<=? ORDER BY RecvTime, ID"_s,
                                {CardHistory::periodText(f.start), CardHistory::periodText(f.end)});
        lines = rs.recordCount();
        Transaction tx;
        PreparedStatement ins(db, u"INSERT INTO BillSumRecv(ItemName,ShouldMoney,RecvMoney,PriceMoney,Depart_Name,UserCode,"
                                  "ModiTime,RecvSumId) VALUES (?,?,?,?,?,'bench',?,?)"_s);
        for (int n = 0; lines > 0 && n < written; ++n) {
            const int r = n % lines;
            ins.run({rs.valueAt(r, 1).toString().mid(5, 11) + u'/' + rs.valueAt(r, 2).toString(), rs.valueAt(r, 5),
                     rs.valueAt(r, 3), rs.valueAt(r, 4), rs.valueAt(r, 0).toString() + u"__储值情况"_s,
                     u"2025-03-31 00:00:00"_s, n + 1});
        }
        tx.commit();
        db.exec(u"DELETE FROM BillSumRecv WHERE UserCode='bench'"_s);
    }}});
    const double built = t.best(0), bare = t.best(1);
    std::printf("card_summary: %d ledger lines, %d staged rows, build %.1f ms, read ledger and insert as many %.1f ms\n",
                lines, written, built * 1000, bare * 1000);
    benchResult("cardquery_summary", built, t.ratio({0}, {1}));
}

// a list window's query with its totals beside the bare select of its rows
void listed(FunctionWindow *w, DataGrid *grid, const QString &key, const QString &bareSql, const QVariantList &params,
            const char *result)
{
    const BenchData::InTurn t({{[w, grid, &key] {
        w->dispatchTool(w->toolAction(key));
        grid->view()->viewport()->repaint();
    }}, {[&bareSql, &params] { Recordset rs = DBConn().query(bareSql, params); }}});
    const double shown = t.best(0), bare = t.best(1);
    const int rows = grid->rowCount();
    std::printf("%s: %d rows, window %.1f ms, bare select %.1f ms\n", result, rows, shown * 1000, bare * 1000);
    benchResult(result, shown, t.ratio({0}, {1}));
}

void itemLedgers()
{
    // the month's item movements and points exchanges, one per ledger row of their kind
    Transaction tx;
    Database &db = DBConn();
    {
        const BenchData::Own own;   // the fixture
        db.exec(u"INSERT INTO Card_Item_UseList (CardNo, PriceType, PriceID, FreeBL, UseNum, GainNum, RemainNum, BillID, BillCode,"
                " UserCode, ModiTime) SELECT CardNo, CASE WHEN ID % 4 = 0 THEN '美容' ELSE '保健' END, '00' || (ID % 7),"
                " ID % 3 = 0, CASE WHEN BillID > 0 THEN 1 END, CASE WHEN BillID > 0 THEN NULL ELSE 2 END, 3, BillID, BillCode,"
                " RecvUser, RecvTime FROM Card_UseList"_s);
        db.exec(u"INSERT INTO Card_JFExchangeList (CardNo, TemplateName, ExchangeNum, UseJiFen, GainMoney, GainGiftMoney, UserCode,"
                " ModiTime, CancelTime) SELECT CardNo, 'T' || (ID % 5), 1, COALESCE(Gain_JiFen, 0) + 1, ID % 10, 5, RecvUser, RecvTime,"
                " CASE WHEN ID % 20 = 0 THEN RecvTime END FROM Card_UseList"_s);
    }

    auto *items = new frmCard_Item_UseList;
    items->resize(1200, 800);
    items->show();
    QApplication::processEvents();
    items->periodPicker(0)->setDateTime(MonthStart);
    items->periodPicker(1)->setDateTime(MonthEnd);
    const QueryCondition ic = CardItemQuery::itemUseCondition(items->filter());
    listed(items, items->grid(), u"view"_s, u"SELECT * FROM Card_Item_UseList"_s + ic.where(), ic.params, "cardquery_item_use");
    delete items;

    auto *ex = new frmCard_JFExchange_QueryList;
    ex->resize(1200, 800);
    ex->show();
    QApplication::processEvents();
    ex->periodPicker(0)->setDateTime(MonthStart);
    ex->periodPicker(1)->setDateTime(MonthEnd);
    const QueryCondition ec = CardItemQuery::exchangeCondition(ex->filter());
    listed(ex, ex->grid(), u"Query"_s, u"SELECT * FROM Card_JFExchangeList"_s + ec.where(), ec.params, "cardquery_exchanges");
    delete ex;
}
}

int main(int argc, char **argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    Messages::setScripted(true);
    registerCardQueryWindows();
    DBConn().openSqlite(BenchData::busyMonth());
    g().LoginUserCode = u"001"_s;
    auto *w = new frmCardHis;
    w->resize(1200, 800);
    w->show();
    QApplication::processEvents();
    history(w);
    summary(w);
    delete w;
    itemLedgers();
    return BenchData::planCheck() ? 0 : 1;
}
