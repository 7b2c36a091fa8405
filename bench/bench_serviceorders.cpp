// Times the service-order query and the clock-reduction staging over the busy demo month: the window's
// query under 手牌 and 服务项目(部门) with its grid bound and sorted, beside the same select with ORDER BY
// run bare; the staging of the month's reductions beside one windowed query of the same remainders.
#include "BenchData.h"
#include "BenchResult.h"

#include "core/data/Database.h"
#include "core/data/Globals.h"
#include "core/data/Money.h"
#include "core/ui/Messages.h"
#include "serviceorders/CancelOrders.h"
#include "serviceorders/OrderQuery.h"
#include "serviceorders/OrderTree.h"
#include "serviceorders/frmQuery_Cancel_CO.h"
#include "serviceorders/frmQuery_Center_Orders.h"
#include "core/ui/GroupingTree.h"

#include <QApplication>
#include <QDateTimeEdit>
#include <QRadioButton>
#include <cstdio>

using namespace Qt::StringLiterals;

namespace {

const QString kFrom = u"2025-03-01 08:00:00"_s, kTo = u"2025-04-01 07:59:59"_s;

void bareSelect(const SqlPiece &fromWhere, const QString &orderBy, int *rows)
{
    Recordset r = DBConn().query(OrderQuery::selectList() + fromWhere.text + u" ORDER BY "_s + orderBy, fromWhere.params);
    *rows = r.recordCount();
}

void bareGroups(const SqlPiece &fromWhere, const QString &column)
{
    Recordset r = DBConn().query(u"select distinct "_s + column + u" "_s + fromWhere.text, fromWhere.params);
    r.setSort(column.section(u'.', 1) + u" Asc"_s);
}

// the totals of a node's rows in one select over the query and the node's condition
void bareTotals(const SqlPiece &fromWhere, const SqlPiece &condition)
{
    DBConn().query(u"Select Sum(Center_Orders.ItemNum),Sum(CASE WHEN Center_Orders.BillID>0 THEN 1 ELSE 0 END),"
                   "Sum(CASE WHEN Center_Orders.BillID>0 THEN Center_Orders.ItemNum ELSE 0 END),Count(Center_Orders.ID)"_s
                       + fromWhere.text + condition.text,
                   fromWhere.params + condition.params);
}

// the window's query with its tree and totals, beside the bare ordered select and the bare grouped
// select; then a click on the tree's busiest node, beside the bare pass over the loaded rows that picks
// the node's and the bare totals select of that node
void query()
{
    Database &db = DBConn();
    db.openSqlite(BenchData::busyMonth());
    g().LoginUserCode = u"bench"_s;
    frmQuery_Center_Orders w;
    w.periodPicker(0)->setDateTime(QDateTime::fromString(kFrom, u"yyyy-MM-dd HH:mm:ss"_s));
    w.periodPicker(1)->setDateTime(QDateTime::fromString(kTo, u"yyyy-MM-dd HH:mm:ss"_s));
    const struct {
        int option;
        const char *name;
        const char *click;
        QString order;
        QString group;
        QString nodeCondition;   // the rows of a node of the value bound
    } runs[] = {{1, "serviceorders_query_tree_hand", "serviceorders_click_hand",
                 u"Center_Orders.HandCode,Center_Orders.ModiTime"_s, u"Center_Orders.HandCode"_s,
                 u" And Center_Orders.HandCode=?"_s},
                {5, "serviceorders_query_tree_department", "serviceorders_click_department",
                 u"Depart_Name,Center_Orders.ModiTime"_s, u"Prices.Depart_Name"_s,
                 u" And Center_Orders.PriceId in (select PriceId FROM Prices where Depart_Name=?)"_s}};
    for (const auto &run : runs) {
        int rows = 0, bareRows = 0, nodes = 0, shown = 0, passPicked = 0;
        // the query once untimed: its rows and the node clicked
        w.option(run.option)->click();
        const SqlPiece fromWhere{w.orderFromWhere(), w.orderFromWhereParams()};
        QTreeWidgetItem *node = nullptr;
        const auto busiest = [&] {
            QTreeWidgetItem *root = w.tree()->root();
            nodes = root->childCount();
            node = root->child(std::min(nodes - 1, 1));
        };
        busiest();
        // an item under a department group keeps the item's rows
        const bool item = GroupingTree::nodeKey(node).startsWith(u"P_"_s);
        const QVariant chosen = GroupingTree::valueOf(node);
        // the click filters the loaded rows in memory: the reference is the bare pass over the same rows
        // that picks the node's, beside the node's totals select
        const Recordset loaded = DBConn().query(OrderQuery::selectList() + fromWhere.text, fromWhere.params);
        const int column = loaded.fieldIndex(item ? u"PriceId"_s : run.group.section(u'.', 1));
        const BenchData::InTurn t({{[&] {
                                       w.option(run.option)->click();
                                       rows = w.grid()->rowCount();
                                   }},
                                   {[&] {
                                       bareSelect(fromWhere, run.order, &bareRows);
                                       bareGroups(fromWhere, run.group);
                                   }},
                                   {[&] {
                                        w.tree()->choose(node);
                                        shown = w.grid()->rowCount();
                                    },
                                    busiest},
                                   {[&] {
                                       int picked = 0;
                                       for (int r = 0; r < loaded.recordCount(); ++r)
                                           picked += loaded.valueAt(r, column) == chosen ? 1 : 0;
                                       passPicked = picked;
                                   }},
                                   {[&] {
                                       bareTotals(fromWhere,
                                                  {item ? u" And Center_Orders.PriceId=?"_s : run.nodeCondition, {chosen}});
                                   }}});
        const double best = t.best(0), bare = t.best(1), click = t.best(2), pass = t.best(3), bareClick = t.best(4);
        std::printf("%s: %d rows, %d nodes in %.3f s; bare select %d rows and grouped select %.3f s;"
                    " click %d rows in %.3f s, pass over the rows %.3f s (%d picked), bare totals %.3f s (%s)\n",
                    run.name, rows, nodes, best, bareRows, bare, shown, click, pass, passPicked, bareClick,
                    qPrintable(w.totalsLabel()->text()));
        benchResult(run.name, best, t.ratio({0}, {1}));
        benchResult(run.click, click, t.ratio({2}, {3, 4}));
    }
    db.close();
}

// the month's reductions with the quantity left after each, in one windowed query
void windowedRemainders(int *rows, qint64 *check)
{
    Recordset r = DBConn().query(
        u"select x.*,Prices.PriceName,Center_Bills.BillCode,Center_Bills.BookingNo from"
        " (select Center_Orders.*,sum(ItemNum) over (partition by SourceId,HouseCode,HandCode,PriceId,EmpCode order by ID)"
        " as AfterNum from Center_Orders where SourceId in (select SourceId from Center_Orders where OperateTime>=?"
        " and OperateTime<=? and ItemNum<0)) x"
        " left outer join Prices on Prices.PriceID=x.PriceId left outer join Center_Bills on Center_Bills.ID=x.SourceId"
        " where x.OperateTime>=? and x.OperateTime<=? and x.ItemNum<0"_s,
        {kFrom, kTo, kFrom, kTo});
    qint64 sum = 0;
    const int after = r.fieldIndex(u"AfterNum"_s);
    for (r.moveFirst(); !r.eof(); r.moveNext())
        sum += Money::fromVariant(r.value(after)).units();
    *rows = r.recordCount();
    *check = sum;
}

void staging()
{
    Database &db = DBConn();
    db.openSqlite(BenchData::busyMonth());
    g().LoginUserCode = u"bench"_s;
    int staged = 0, bareRows = 0;
    qint64 check = 0;
    const auto [best, bare, ratio] =
        BenchData::beside({[&] { staged = CancelOrders::StageCancelOrders({kFrom, kTo, u"(全部)"_s, QString()}); }},
                          {[&] { windowedRemainders(&bareRows, &check); }});
    const qint64 stagedSum = Money::fromVariant(
        db.scalar(u"select sum(AfterNum) from Temp_CancelOrder_Query where UserCode='bench'"_s)).units();
    std::printf("staging: %d reductions in %.3f s (remainders %s the windowed query's); windowed query %d rows in %.3f s\n",
                staged, best, stagedSum == check ? "equal to" : "DIFFERENT from", bareRows, bare);
    benchResult("serviceorders_stage_reductions", best, ratio);

    // the report window over the staged month: grid and tree under 手牌 and 服务项目, and a node click
    frmQuery_Cancel_CO w;
    w.periodPicker(0)->setDateTime(QDateTime::fromString(kFrom, u"yyyy-MM-dd HH:mm:ss"_s));
    w.periodPicker(1)->setDateTime(QDateTime::fromString(kTo, u"yyyy-MM-dd HH:mm:ss"_s));
    const struct {
        int option;
        const char *name;
        QString column;
    } loads[] = {{1, "serviceorders_reductions_hand", u"Center_Orders.HandCode"_s},
                 {4, "serviceorders_reductions_item", u"Center_Orders.PriceId,Prices.PriceName"_s}};
    for (const auto &load : loads) {
        // the load and a click on its first node, a further click on the root, beside the bare selects, in turn
        const BenchData::InTurn t({{[&] {
                                       w.option(load.option)->click();
                                       QTreeWidgetItem *root = w.tree()->root();
                                       if (root->childCount() > 0)
                                           w.tree()->choose(root->child(0));
                                   }},
                                   {[&] { w.tree()->choose(w.tree()->root()); }},
                                   {[&] {
                                       db.query(u"select * from Temp_CancelOrder_Query where UserCode='bench' order by SourceId,OperateTime"_s);
                                       QVariantList params;
                                       const QString from = CancelOrders::reductionsFrom({kFrom, kTo, QString(), QString()}, params);
                                       db.query(u"select distinct "_s + load.column + u" "_s + from + u" order by "_s
                                                    + load.column.section(u',', 0, 0),
                                                params);
                                   }}});
        std::printf("%s: %d rows, %d nodes, load and click %.3f s (a further click %.3f s), bare selects %.3f s\n",
                    load.name, w.grid()->rowCount(), w.tree()->root()->childCount(), t.best(0), t.best(1), t.best(2));
        benchResult(load.name, t.best(0), t.ratio({0}, {2}));
    }
    db.exec(u"delete from Temp_CancelOrder_Query where UserCode='bench'"_s);
    db.close();
}

}

int main(int argc, char **argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    Messages::setScripted(true);
    query();
    staging();
    return BenchData::planCheck() ? 0 : 1;
}
