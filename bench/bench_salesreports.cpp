// Times the sales summaries over the busy demo month, click to grid and rendered report, each in turn
// with the best grouped queries of the same figures.
#include "BenchData.h"
#include "BenchResult.h"
#include "salesreports/ChargeList.h"
#include "salesreports/ContractReports.h"
#include "salesreports/frmRptSumPrice_AcDepart.h"
#include "salesreports/frmRptSumPrice_Group.h"
#include "salesreports/RoomItemSummary.h"
#include "salesreports/frmRptSum_Multi_Time.h"

#include "core/data/Database.h"
#include "core/data/Globals.h"
#include "core/data/Staging.h"
#include "core/report/ReportEngine.h"
#include "core/ui/Messages.h"

#include <QApplication>
#include <QDateTimeEdit>
#include <QListWidget>
#include <QRadioButton>
#include <algorithm>
#include <cstdio>
#include <functional>

using namespace Qt::StringLiterals;

namespace {
// The same two instants exist twice, as QDateTime for the window pickers and as text for the SQL
// parameters. Change both pairs together, or the windows and their reference queries cover
// different periods.
const QDateTime kFrom(QDate(2025, 3, 1), QTime(8, 0));
const QDateTime kTo(QDate(2025, 4, 1), QTime(7, 59, 59));
const QString kFromText = u"2025-03-01 08:00:00"_s;
const QString kToText = u"2025-04-01 07:59:59"_s;

// Runs a reference query and walks its whole result, so that reading the rows is part of the time.
// It adds up the second column and then the number of rows: three rows holding 2, 5 and 0 give 7 +
// 3 = 10. Each query passed in therefore needs at least two columns, and a value that does not
// convert to a number counts as 0. The result is printed as a checksum and compared with nothing.
qint64 readAll(const QString &sql, const QVariantList &params)
{
    Recordset r = DBConn().query(sql, params);
    qint64 sum = 0;
    for (r.moveFirst(); !r.eof(); r.moveNext())
        sum += r.value(1).toLongLong();
    return sum + r.recordCount();
}

// Raised by the preview hook that main installs, and not reset between benchmarks. A count for one
// stretch of work has to be taken as a difference, as timeBands does; groupSummary can print it
// directly because it runs first.
int g_printed = 0;

// click to grid and rendered report of one window
BenchData::Timed clickToReport(ItemSummaryWindow &w)
{
    // The pickers are set once here, outside the returned lambda, so setting them is not part of
    // what is timed. The lambda holds the window by reference, so the caller's window has to
    // outlive the measurement.
    w.picker(0)->setDateTime(kFrom);
    w.picker(1)->setDateTime(kTo);
    return {[&w] {
        w.runStatistics();
        w.printReport();
    }};
}

void groupSummary()
{
    frmRptSumPrice_Group w;
    const QVariantList p{kFromText, kToText};
    // One condition text fills every %1 of the query below, so an order counts as walk-in in both
    // the quantity and the money column or in neither.
    const QString walkIn = DBConn().dialect().blank(u"BookingNo"_s) + u"=''"_s;
    qint64 check = 0;
    const auto [run, bare, ratio] = BenchData::beside(clickToReport(w), {[&] {
        // The three results are assigned to check as one sum rather than added to it, so repeated
        // runs leave the checksum of a single run.
        check = readAll(u"Select PriceID,Sum(Case When %1 Then ItemNum Else 0 End),Sum(Case When %1 Then RecvMoney Else 0 End),"
                        "Sum(Case When %1 Then 0 Else ItemNum End),Sum(Case When %1 Then 0 Else RecvMoney End),"
                        "Sum(Group_TcMoney) From Orders Where RecvTime>=? And RecvTime<=? Group By PriceID"_s.arg(walkIn),
                        p)
              + readAll(u"Select bc.PayMentCode,Sum(bc.Cy_Money) From Bills b Join Bills_Currency bc On bc.BillID=b.BillID"
                        " Where b.RecvTime>=? And b.RecvTime<=? Group By bc.PayMentCode,bc.CurrencyId"_s,
                        p)
              + readAll(u"Select PayMentCode,Sum(Item_Money) From Card_ACList Where ModiTime>=? And ModiTime<=? Group By PayMentCode"_s,
                        p);
    }});
    std::printf("walk-in and group: %d grid rows, %d prints, %.3f s beside the grouped queries %.3f s (checksum %lld)\n",
                w.grid()->rowCount(), g_printed, run, bare, check);
    benchResult("salesreports_group", run, ratio);
}

void departmentSummary()
{
    frmRptSumPrice_AcDepart w;
    qint64 check = 0;
    const auto [run, bare, ratio] = BenchData::beside(clickToReport(w), {[&] {
        // Both the order's department and the item's own department are grouping columns. An item
        // sold under two departments gives two rows, each with its own sums.
        check = readAll(u"Select o.PriceID,Sum(o.ItemNum),Sum(o.ShouldMoney),Sum(o.RecvMoney),o.Depart_Name,p.PriceName,p.Depart_Name"
                        " From Orders o Join Prices p On p.PriceID=o.PriceID Where o.RecvTime>=? And o.RecvTime<=?"
                        " Group By o.PriceID,o.Depart_Name,p.PriceName,p.Depart_Name"_s,
                        {kFromText, kToText});
    }});
    std::printf("by department: %d grid rows, %.3f s beside the grouped query %.3f s (checksum %lld)\n",
                w.grid()->rowCount(), run, bare, check);
    benchResult("salesreports_department", run, ratio);
}

// each contract report kind for every contract: stage and render, beside the grouped query of its figures
void contractReports()
{
    const QVariantList p{kFromText, kToText};
    // Shared tail of all the reference queries here. It starts with a space and Where, so it must
    // follow the last Join, and each query must call Bills b. Its two placeholders are filled by p
    // in the order start, end.
    const QString w = u" Where b.ContractID>0 And b.RecvTime>=? And b.RecvTime<=?"_s;
    // The join repeats a bill once for each of its order lines, so a bill with three lines would
    // count as 3 without Distinct. The sums are taken from the order lines themselves and are not
    // multiplied by the join.
    const QString summary = u"Select b.ContractID,Count(Distinct b.BillID),Sum(o.ShouldMoney),Sum(o.RecvMoney) From Bills b"
                            " Join Orders o On o.BillID=b.BillID"_s + w + u" Group By b.ContractID"_s;
    const QString bills = u"Select b.ContractID,b.BillID,b.BillCode,b.RecvTime,b.Remark,b.Cliens,b.ShouldMoney,b.RecvMoney From Bills b"_s + w;
    const QString pays = u"Select b.ContractID,bc.PayMentCode,Count(Distinct bc.BillID),Sum(bc.Cy_Money),Sum(bc.Left_Money) From Bills b"
                         " Join Bills_Currency bc On bc.BillID=b.BillID"_s + w + u" Group By b.ContractID,bc.PayMentCode"_s;
    // The inner join on Contracts also tests SaleUser, so bills whose contract has an empty or
    // null SaleUser drop out of the reference.
    const QString salerPays = u"Select c.SaleUser,bc.PayMentCode,Count(Distinct bc.BillID),Sum(bc.Cy_Money),Sum(bc.Left_Money) From Bills b"
                              " Join Bills_Currency bc On bc.BillID=b.BillID Join Contracts c On c.ID=b.ContractID And c.SaleUser<>''"_s
                              + w + u" Group By c.SaleUser,bc.PayMentCode"_s;
    const QString items = u"Select c.SaleUser,o.PriceID,Sum(o.ItemNum),Sum(o.ShouldMoney),Sum(o.RecvMoney) From Bills b"
                          " Join Orders o On o.BillID=b.BillID Join Contracts c On c.ID=b.ContractID And c.SaleUser<>''"_s
                          + w + u" Group By c.SaleUser,o.PriceID"_s;
    // Pairs each report kind with its result name and its reference query. The two summary kinds
    // share one reference and the two bill kinds another, so those saler reports are measured
    // against figures by contract or by bill, not by saler.
    const struct {
        ContractReports::Kind kind;
        const char *name;
        QString bare;
    } kinds[] = {{ContractReports::Summary, "salesreports_contract_summary", summary},
                 {ContractReports::Payments, "salesreports_contract_payments", pays},
                 {ContractReports::Bills, "salesreports_contract_bills", bills},
                 {ContractReports::SalerSummary, "salesreports_saler_summary", summary},
                 {ContractReports::SalerPayments, "salesreports_saler_payments", salerPays},
                 {ContractReports::SalerBills, "salesreports_saler_bills", bills},
                 {ContractReports::SalerItems, "salesreports_saler_items", items}};
    for (const auto &k : kinds) {
        int staged = 0;
        qint64 check = 0;
        const auto [run, bare, ratio] = BenchData::beside({[&] {
            // Staging has to come before rendering: the report picks its rows through the
            // selection formula of RptAllSum, the table that holds the staged rows. A new engine
            // is built in each run, so its setup is part of the time.
            staged = ContractReports::run(k.kind, {kFromText, kToText, 0}).staged;
            ReportEngine r;
            r.setTemplate(ReportEngine::templatePath(ContractReports::templateName(k.kind)));
            r.setSelectionFormula(Staging(u"RptAllSum"_s).selectionFormula());
            r.run();
        }}, {[&] { check = readAll(k.bare, p); }});
        std::printf("%s: %d rows staged and rendered %.3f s beside the grouped query %.3f s (checksum %lld)\n", k.name, staged,
                    run, bare, check);
        benchResult(k.name, run, ratio);
    }
}

// Returns the first column of at most n rows. The size is tested before each append, so five rows
// with n = 3 give three codes, while a shorter result gives fewer and an empty one an empty list.
QStringList firstCodes(const QString &sql, int n)
{
    QStringList codes;
    Recordset r = DBConn().query(sql);
    for (r.moveFirst(); !r.eof() && codes.size() < n; r.moveNext())
        codes << r.value(0).toString();
    return codes;
}

// both sources, unfiltered and with all five filters: the run and its grid beside the one grouped query
void roomItemSummary()
{
    RoomItemSummary::Params all;
    all.start = kFromText;
    all.end = kToText;
    // Copied after the period is set, so both parameter sets cover the same month and differ in
    // their filters alone.
    RoomItemSummary::Params filtered = all;
    filtered.filters[RoomItemSummary::RoomTypes] = firstCodes(u"Select HouseType From HouseTypes Order By HouseType"_s, 3);
    filtered.filters[RoomItemSummary::Departments] = firstCodes(u"Select Distinct Depart_Name From Prices Where Depart_Name<>''"_s, 3);
    filtered.filters[RoomItemSummary::ItemTypes] = firstCodes(u"Select PriceType From PricesType"_s, 20);
    filtered.filters[RoomItemSummary::Items] = firstCodes(u"Select PriceID From Prices Order By PriceID"_s, 40);
    filtered.filters[RoomItemSummary::HandTypes] = firstCodes(u"Select HandType From HandTypes Order By HandType"_s, 1);
    for (int opening = 0; opening < 2; ++opening)
        for (int f = 0; f < 2; ++f) {
            // Each of the four combinations works on its own copy, so setting byOpeningTime does
            // not carry over into the next one. The flag and the reference's table and time column
            // below follow the same loop variable and must stay matched.
            RoomItemSummary::Params p = f ? filtered : all;
            p.byOpeningTime = opening;
            int rows = 0;
            const QString table = opening ? u"Center_Orders"_s : u"Orders"_s;
            const QString time = opening ? u"o.ModiTime"_s : u"o.RecvTime"_s;
            qint64 check = 0;
            const auto [run, bare, ratio] = BenchData::beside({[&] {
                const auto r = RoomItemSummary::run(p);
                // The grid query is bound to the login user and to the stamp returned by the run
                // just made, so it has to follow that run inside the same lambda.
                Recordset grid = DBConn().query(RoomItemSummary::gridSql(), {g().LoginUserCode, r.mark.stamp});
                rows = grid.recordCount();
            }}, {[&] {
                // The filters are not applied here: a filtered run is set against the grouped
                // query of the whole period. The inner select reduces Houses to one row per
                // HouseCode; a code listed twice would otherwise double the summed quantities. The
                // left join keeps orders whose HouseCode has no match, under a null HouseType.
                check = readAll(u"Select h.HouseType,Sum(o.ItemNum),p.PriceType,p.PriceID From %1 o Join Prices p On p.PriceID=o.PriceID"
                                " Left Join (Select HouseCode,Min(HouseType) As HouseType From Houses Group By HouseCode) h"
                                " On h.HouseCode=o.HouseCode Where %2>=? And %2<=? And o.ItemNum<>0"
                                " Group By h.HouseType,p.PriceType,p.PriceID,p.PriceName,p.Depart_Name"_s.arg(table, time),
                                {kFromText, kToText});
            }});
            const QString name = u"salesreports_room_%1%2"_s.arg(opening ? u"opening"_s : u"checkout"_s, f ? u"_filtered"_s : QString());
            std::printf("%s: %d rows %.3f s beside the grouped query %.3f s (checksum %lld)\n", qPrintable(name), rows, run, bare, check);
            // The Latin-1 bytes are a temporary that lives until the end of this statement, so the
            // pointer is good for the duration of the call and no longer.
            benchResult(name.toLatin1().constData(), run, ratio);
        }
}

// the on-account charge list and its totals, with and without the method filter, beside the list's select run bare
void chargeList()
{
    for (int method = 0; method < 2; ++method) {
        ChargeList::Params p;
        p.start = kFromText;
        p.end = kToText;
        if (method)
            p.paymentCode = u"A"_s;
        int rows = 0;
        qint64 check = 0;
        // a few milliseconds each: their runs taken in turn
        const auto [run, bare, ratio] = BenchData::beside({[&] {
            const ChargeList::Query list = ChargeList::listQuery(p);
            Recordset r = DBConn().query(list.sql, list.params);
            // The totals are worked out from the recordset already loaded, without a second query.
            // They are optional, and when present they count as one more row: 40 charges with
            // totals make 41.
            const std::optional<QString> totals = ChargeList::totalsOfRows(r);
            rows = r.recordCount() + (totals ? 1 : 0);
        }}, {[&] {
            // The same reference serves both rounds, so the round with a payment code is also
            // compared with the unfiltered list.
            check = readAll(u"Select ContractID,ARMoney,BillCode,ARTime,RecvTime From Contract_ARList Where ARTime>=? And ARTime<=?"
                            " Order By ARTime"_s,
                            {kFromText, kToText});
        }});
        const char *name = method ? "salesreports_charges_method" : "salesreports_charges";
        std::printf("%s: %d rows %.3f s beside the bare list select %.3f s (checksum %lld)\n", name, rows, run, bare, check);
        benchResult(name, run, ratio);
    }
}
}

// the time-band chart over the demo month by day, by month and by eight hour points: click to
// rendered chart, beside the one grouped query giving every band's turnover
void timeBands()
{
    const Dialect &d = DBConn().dialect();
    // Subtracting a null gives null, and Sum skips nulls. Without the Case, an order with
    // RecvMoney 100 and no Group_TcMoney would lose its whole 100 from the turnover.
    const QString turnover = u"Sum(o.RecvMoney - Case When o.Group_TcMoney Is Null Then 0 Else o.Group_TcMoney End)"_s;
    const QString from = u" From Orders o Join Prices p On p.PriceID=o.PriceID Where o.RecvTime Is Not Null"
                         " And o.RecvTime>=? And o.RecvTime<?"_s;
    struct Run {
        const char *name;
        int unit;
        QString grouped;
        QVariantList params;
    };
    // Parameters are bound by position in the SQL text. In the day query the dateBefore expression
    // stands in both Select and Group By, each time taking the 8 * 3600 = 28800 seconds, so that
    // value comes first and last around the period. The month query selects a constant 0 first
    // because readAll sums the second column.
    const QList<Run> runs = {
        {"salesreports_timebands_day", 1, u"Select "_s + d.dateBefore(u"o.RecvTime"_s) + u", "_s + turnover + from
                                              + u" Group By "_s + d.dateBefore(u"o.RecvTime"_s),
         {8 * 3600, kFromText, kToText, 8 * 3600}},
        // the month's one band
        {"salesreports_timebands_month", 2, u"Select 0, "_s + turnover + from, {kFromText, kToText}},
        {"salesreports_timebands_hour", 0, u"Select "_s + d.timeOfDay(u"o.RecvTime"_s) + u", "_s + turnover + from
                                               + u" Group By "_s + d.timeOfDay(u"o.RecvTime"_s),
         {kFromText, kToText}},
    };
    for (const Run &r : runs) {
        frmRptSum_Multi_Time w;
        w.startPicker()->setDateTime(kFrom);
        w.endPicker()->setDateTime(kTo);
        w.unitOption(r.unit)->setChecked(true);
        // Checks indexes 0, 6, 12 up to 42, which is eight points. Index 48 gives i / 6 = 8 and
        // stays unchecked. Every item is set one way or the other, so the list's initial state
        // does not matter.
        for (int i = 0; i < w.pointList()->count(); ++i)   // 08:00, 11:00, 14:00, ... 08:00 the next day
            w.pointList()->item(i)->setCheckState(i % 6 == 0 && i / 6 < 8 ? Qt::Checked : Qt::Unchecked);
        const int before = g_printed;
        qint64 check = 0;
        const auto [run, bare, ratio] = BenchData::beside({[&] { w.runChart(); }}, {[&] { check = readAll(r.grouped, r.params); }});
        // The literal 'bench' in the count must equal the LoginUserCode set in main, or the bands
        // staged by the window are not found.
        std::printf("%s: %d bands, %d prints, %.3f s beside the grouped query %.3f s (checksum %lld)\n", r.name,
                    DBConn().scalar(u"Select Count(*) From RptAllSum Where UserCode='bench'"_s).toInt(),
                    g_printed - before, run, bare, check);
        benchResult(r.name, run, ratio);
        w.close();
    }
}

int main(int argc, char **argv)
{
    // Must precede the QApplication, which picks its platform plugin when constructed. A value
    // already in the environment is kept, so the windows can still be shown on a real display.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    Messages::setScripted(true);
    ReportEngine::setReportFolder(QStringLiteral(QB_REPORT_DIR));
    // The hook receives each rendered report in place of a preview and just counts it.
    ReportEngine::setPreviewHook([](const ReportEngine &) { ++g_printed; });
    Database &db = DBConn();
    db.openSqlite(BenchData::busyMonth());
    g().LoginUserCode = u"bench"_s;
    groupSummary();
    departmentSummary();
    contractReports();
    roomItemSummary();
    chargeList();
    timeBands();
    // Removes the rows staged under this user code, which needs the database still open. The plan
    // check also runs before the close, and it alone decides the exit code; slow timings do not
    // fail the program.
    db.exec(u"Delete From RptAllSum Where UserCode='bench'"_s);
    const bool plans = BenchData::planCheck();
    db.close();
    return plans ? 0 : 1;
}
