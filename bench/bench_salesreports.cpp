// Times the sales summaries over the busy demo month, click to grid and rendered report, each beside
// the best grouped queries of the same figures.
#include "BenchData.h"
#include "BenchResult.h"
#include "salesreports/frmRptSumPrice_AcDepart.h"
#include "salesreports/frmRptSumPrice_Group.h"

#include "core/data/Database.h"
#include "core/data/Globals.h"
#include "core/report/ReportEngine.h"
#include "core/ui/Messages.h"

#include <QApplication>
#include <QDateTimeEdit>
#include <algorithm>
#include <cstdio>
#include <functional>

using namespace Qt::StringLiterals;

namespace {
const QDateTime kFrom(QDate(2025, 3, 1), QTime(8, 0));
const QDateTime kTo(QDate(2025, 4, 1), QTime(7, 59, 59));
const QString kFromText = u"2025-03-01 08:00:00"_s;
const QString kToText = u"2025-04-01 07:59:59"_s;

// the best of three runs, in CPU seconds
double best(const std::function<void()> &f)
{
    double b = 1e9;
    for (int k = 0; k < 3; ++k) {
        const double c0 = BenchData::cpuSeconds();
        f();
        b = std::min(b, BenchData::cpuSeconds() - c0);
    }
    return b;
}

qint64 readAll(const QString &sql, const QVariantList &params)
{
    Recordset r = DBConn().query(sql, params);
    qint64 sum = 0;
    for (r.moveFirst(); !r.eof(); r.moveNext())
        sum += r.value(1).toLongLong();
    return sum + r.recordCount();
}

int g_printed = 0;

// click to grid and rendered report of one window
double clickToReport(ItemSummaryWindow &w)
{
    w.picker(0)->setDateTime(kFrom);
    w.picker(1)->setDateTime(kTo);
    return best([&] {
        w.runStatistics();
        w.printReport();
    });
}

void groupSummary()
{
    frmRptSumPrice_Group w;
    const double run = clickToReport(w);
    const QVariantList p{kFromText, kToText};
    const QString walkIn = DBConn().dialect().blank(u"BookingNo"_s) + u"=''"_s;
    qint64 check = 0;
    const double bare = best([&] {
        check = readAll(u"Select PriceID,Sum(Case When %1 Then ItemNum Else 0 End),Sum(Case When %1 Then RecvMoney Else 0 End),"
                        "Sum(Case When %1 Then 0 Else ItemNum End),Sum(Case When %1 Then 0 Else RecvMoney End),"
                        "Sum(Group_TcMoney) From Orders Where RecvTime>=? And RecvTime<=? Group By PriceID"_s.arg(walkIn),
                        p)
              + readAll(u"Select bc.PayMentCode,Sum(bc.Cy_Money) From Bills b Join Bills_Currency bc On bc.BillID=b.BillID"
                        " Where b.RecvTime>=? And b.RecvTime<=? Group By bc.PayMentCode,bc.CurrencyId"_s,
                        p)
              + readAll(u"Select PayMentCode,Sum(Item_Money) From Card_ACList Where ModiTime>=? And ModiTime<=? Group By PayMentCode"_s,
                        p);
    });
    std::printf("walk-in and group: %d grid rows, %d prints, %.3f s beside the grouped queries %.3f s (checksum %lld)\n",
                w.grid()->rowCount(), g_printed, run, bare, check);
    benchResult("salesreports_group", run, run / bare, 3.0);
}

void departmentSummary()
{
    frmRptSumPrice_AcDepart w;
    const double run = clickToReport(w);
    qint64 check = 0;
    const double bare = best([&] {
        check = readAll(u"Select o.PriceID,Sum(o.ItemNum),Sum(o.ShouldMoney),Sum(o.RecvMoney),o.Depart_Name,p.PriceName,p.Depart_Name"
                        " From Orders o Join Prices p On p.PriceID=o.PriceID Where o.RecvTime>=? And o.RecvTime<=?"
                        " Group By o.PriceID,o.Depart_Name,p.PriceName,p.Depart_Name"_s,
                        {kFromText, kToText});
    });
    std::printf("by department: %d grid rows, %.3f s beside the grouped query %.3f s (checksum %lld)\n",
                w.grid()->rowCount(), run, bare, check);
    benchResult("salesreports_department", run, run / bare, 3.0);
}
}

int main(int argc, char **argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    Messages::setScripted(true);
    ReportEngine::setReportFolder(QStringLiteral(QB_REPORT_DIR));
    ReportEngine::setPreviewHook([](const ReportEngine &) { ++g_printed; });
    Database &db = DBConn();
    db.openSqlite(BenchData::busyMonth());
    g().LoginUserCode = u"bench"_s;
    groupSummary();
    departmentSummary();
    db.exec(u"Delete From RptAllSum Where UserCode='bench'"_s);
    db.close();
    return 0;
}
