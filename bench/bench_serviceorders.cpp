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
#include "serviceorders/frmQuery_Center_Orders.h"

#include <QApplication>
#include <QDateTimeEdit>
#include <QRadioButton>
#include <cstdio>

using namespace Qt::StringLiterals;

namespace {

const QString kFrom = u"2025-03-01 08:00:00"_s, kTo = u"2025-04-01 07:59:59"_s;

double bareSelect(const SqlPiece &fromWhere, const QString &orderBy, int *rows)
{
    const double c0 = BenchData::cpuSeconds();
    Recordset r = DBConn().query(OrderQuery::selectList() + fromWhere.text + u" ORDER BY "_s + orderBy, fromWhere.params);
    *rows = r.recordCount();
    return BenchData::cpuSeconds() - c0;
}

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
        QString order;
    } runs[] = {{1, "serviceorders_query_hand", u"Center_Orders.HandCode,Center_Orders.ModiTime"_s},
                {5, "serviceorders_query_department", u"Depart_Name,Center_Orders.ModiTime"_s}};
    for (const auto &run : runs) {
        double best = 1e9, bare = 1e9;
        int rows = 0, bareRows = 0;
        for (int k = 0; k < 2; ++k) {
            const double c0 = BenchData::cpuSeconds();
            w.option(run.option)->click();
            best = std::min(best, BenchData::cpuSeconds() - c0);
            rows = w.grid()->rowCount();
            bare = std::min(bare, bareSelect({w.orderFromWhere(), w.orderFromWhereParams()}, run.order, &bareRows));
        }
        std::printf("%s: %d rows in %.3f s, bare select %d rows in %.3f s (message %s)\n", run.name, rows, best, bareRows,
                    bare, qPrintable(Messages::lastText()));
        benchResult(run.name, best, best / bare, 3.0);
    }
    db.close();
}

// the month's reductions with the quantity left after each, in one windowed query
double windowedRemainders(int *rows, qint64 *check)
{
    const double c0 = BenchData::cpuSeconds();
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
    return BenchData::cpuSeconds() - c0;
}

void staging()
{
    Database &db = DBConn();
    db.openSqlite(BenchData::busyMonth());
    g().LoginUserCode = u"bench"_s;
    double best = 1e9, bare = 1e9;
    int staged = 0, bareRows = 0;
    qint64 check = 0;
    for (int k = 0; k < 2; ++k) {
        const double c0 = BenchData::cpuSeconds();
        staged = CancelOrders::StageCancelOrders({kFrom, kTo, u"(全部)"_s, QString()});
        best = std::min(best, BenchData::cpuSeconds() - c0);
        bare = std::min(bare, windowedRemainders(&bareRows, &check));
    }
    const qint64 stagedSum = Money::fromVariant(
        db.scalar(u"select sum(AfterNum) from Temp_CancelOrder_Query where UserCode='bench'"_s)).units();
    std::printf("staging: %d reductions in %.3f s (remainders %s the windowed query's); windowed query %d rows in %.3f s\n",
                staged, best, stagedSum == check ? "equal to" : "DIFFERENT from", bareRows, bare);
    benchResult("serviceorders_stage_reductions", best, best / bare, 3.0);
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
    return 0;
}
