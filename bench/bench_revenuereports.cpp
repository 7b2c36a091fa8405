// Times the revenue reports over the busy demo month, each in turn with the best single SQL query for
// the same figures.
#include "BenchData.h"
#include "BenchResult.h"
#include "revenuereports/BusinessSummary.h"
#include "revenuereports/CashierSettlement.h"
#include "revenuereports/MonthReport.h"
#include "revenuereports/SoldStatistics.h"

#include "core/data/Database.h"
#include "core/data/Globals.h"
#include "core/data/Staging.h"
#include "core/report/GridPrintPreview.h"
#include "core/ui/GridModelInfo.h"
#include "core/ui/DataGrid.h"
#include "core/ui/Messages.h"

#include <QApplication>
#include <QPrinter>
#include <QTableView>
#include <QSet>
#include <QTemporaryDir>
#include <algorithm>
#include <cstdio>
#include <functional>

using namespace Qt::StringLiterals;

namespace {
// The business day starts at 08:00, so March runs until 07:59:59 on 1 April. The end is inclusive
// and belongs with <=; times in this format compare correctly as text.
const QString kFrom = u"2025-03-01 08:00:00"_s;
const QString kTo = u"2025-04-01 07:59:59"_s;

// Reads column 1 of every row and adds the row count, so the work includes fetching the result,
// not just running the statement. The statement must have at least two columns; text that isn't a
// number adds 0. The checksum is printed for information and is not compared with the report's
// figures.
qint64 readAll(const QString &sql, const QVariantList &params)
{
    const BenchData::Own own;   // a reference
    Recordset r = DBConn().query(sql, params);
    qint64 sum = 0;
    for (r.moveFirst(); !r.eof(); r.moveNext())
        sum += r.value(1).toLongLong();
    return sum + r.recordCount();
}

// A user counts when both the role's ShouYin and the user's own Availability are non-zero.
// COALESCE turns a NULL into 0, which excludes the user, and the inner join drops users whose role
// doesn't exist.
QStringList cashiers()
{
    QStringList out;
    Recordset r = DBConn().query(u"Select Users.UserCode From Users Inner Join Roles On Users.RoleID=Roles.RoleId"
                                 " Where COALESCE(Roles.ShouYin,0)<>0 And COALESCE(Users.Availability,0)<>0 Order By Users.UserCode"_s);
    for (r.moveFirst(); !r.eof(); r.moveNext())
        out << r.value(0).toString();
    return out;
}

// the settlement's sums in one statement: sections 1 to 4 and the gains, by cashier when asked
QString settlementSql(bool byCashier)
{
    // Without byCashier these user columns become the constant '', so both forms of the statement
    // return the same six columns.
    const QString u = byCashier ? u"b.RecvUser"_s : u"''"_s;
    const QString o = byCashier ? u"o.RecvUser"_s : u"''"_s;
    const QString gu = byCashier ? u"g.UserCode"_s : u"''"_s;
    const QString au = byCashier ? u"a.UserCode"_s : u"''"_s;
    // Builds the grouping keys: by("b.RecvUser", "bc.PayMentCode") gives
    // "b.RecvUser,bc.PayMentCode" by cashier and just "bc.PayMentCode" otherwise.
    auto by = [byCashier](const QString &user, const QString &keys) { return byCashier ? user + u',' + keys : keys; };
    // Each of the five parts takes a start and an end, ten parameters in text order, which
    // periods(5) supplies. The left join in part 2 keeps receipts whose SourceID matches no card.
    // In part 6 the join on card and time can match a usage row more than once; Distinct with u.ID
    // keeps it from being summed twice for the same user, while two different usages with equal
    // amounts both stay. Its third sum, Gain_JiFen, travels in the column that holds a name
    // elsewhere.
    return u"Select 1 As S,Sum(bc.Cy_Money) As M,Sum(bc.Left_Money) As L,bc.PayMentCode As K,'' As N,%1 As U From Bills b"
           " Inner Join Bills_Currency bc On b.BillID=bc.BillID Where b.RecvTime>=? And b.RecvTime<=? Group By %2"
           " Union All Select 2,Sum(o.Cy_Money),Sum(o.Left_Money),o.PayMentCode,k.CardName,%3 From Other_RecvList o Left Join"
           " (Select a.ID As AcID,ct.CardName As CardName From Card_ACList a Inner Join Cards c On c.CardNo=a.CardNo"
           " Inner Join CardTypes ct On ct.CardType=c.CardType) k On k.AcID=o.SourceID"
           " Where o.RecvTime>=? And o.RecvTime<=? And (o.RecvType='贵宾卡发行' Or o.RecvType='贵宾卡充值') Group By %4"
           " Union All Select 3,Sum(o.Cy_Money),Sum(o.Left_Money),o.PayMentCode,o.RecvType,%3 From Other_RecvList o"
           " Where o.RecvTime>=? And o.RecvTime<=? And o.RecvType<>'贵宾卡发行' And o.RecvType<>'贵宾卡充值' Group By %5"
           " Union All Select 4,Sum(g.Pay_Money),0,g.PayMentCode,'',%6 From Group_TC_PayMoney g"
           " Where g.ModiTime>=? And g.ModiTime<=? Group By %7"
           " Union All Select 6,Sum(x.Gain_Money),Sum(x.Gain_GiftMoney),'',Sum(x.Gain_JiFen),x.U From"
           " (Select Distinct u.ID,u.Gain_Money,u.Gain_GiftMoney,u.Gain_JiFen,%8 As U From Card_UseList u Inner Join Card_ACList a"
           " On a.CardNo=u.CardNo And a.ModiTime=u.RecvTime Where a.ModiTime>=? And a.ModiTime<=? And a.Cancel_Time Is Null) x"
           " Group By x.U"_s.arg(u, by(u"b.RecvUser"_s, u"bc.PayMentCode"_s), o, by(u"o.RecvUser"_s, u"k.CardName,o.PayMentCode"_s),
                                 by(u"o.RecvUser"_s, u"o.RecvType,o.PayMentCode"_s), gu, by(u"g.UserCode"_s, u"g.PayMentCode"_s), au);
}

// Gives n start and end pairs, one for each part of a union; periods(5) returns ten values.
QVariantList periods(int n)
{
    QVariantList p;
    for (int i = 0; i < n; ++i)
        p << kFrom << kTo;
    return p;
}

// Times the calculation in three forms: all cashiers in one call, one call per cashier, and one
// call per cashier followed by the cross-tab. It needs the open connection and the login code that
// main sets up first.
void settlement()
{
    using namespace CashierSettlement;
    // Read once before any timing, so the lookup of the cashiers is in none of the figures.
    const QStringList codes = cashiers();
    Input in;
    in.start = kFrom;
    in.end = kTo;
    for (const QString &c : codes)
        in.cashiers << Cashier{c, true};
    // With this set, the combined run below passes an empty cashier code and makes a single call.
    in.allCashiers = true;
    in.byCardType = true;
    Staging staging(u"LoginUserRecv"_s);
    qint64 check = 0;
    // Clearing and committing are part of the timed work. The clear also keeps rows staged by one
    // round from piling up in the next.
    const BenchData::InTurn c({{[&] {
                                   Transaction tx;
                                   staging.clear();
                                   CalcCashierSettlement(in, QString());
                                   tx.commit();
                               }},
                               {[&] { check = readAll(settlementSql(false), periods(5)); }}});
    // Index 0 is the report and 1 the query. The ratio is the first over the second, so above 1
    // the report is the slower one.
    const double combined = c.best(0), bare = c.best(1);
    std::printf("settlement, all cashiers together by card type: %.3f s beside the grouped query %.3f s (checksum %lld)\n",
                combined, bare, check);
    benchResult("revenuereports_settlement_combined", combined, c.ratio({0}, {1}));

    // one by one; and the window's run per cashier with its cross-tab by cashier; beside the grouped
    // query by cashier, in turn
    Input window = in;
    // Only the copy changes: the one-by-one run keeps using in, with allCashiers still set, while
    // the cross-tab run uses window.
    window.allCashiers = false;
    window.crossTab = true;
    // The grouped query at index 1 is the reference for both the plain run at 0 and the cross-tab
    // run at 2, so all three take turns in the same rounds.
    const BenchData::InTurn e({{[&] {
                                   Transaction tx;
                                   staging.clear();
                                   for (const QString &c : codes)
                                       CalcCashierSettlement(in, c);
                                   tx.commit();
                               }},
                               {[&] { check = readAll(settlementSql(true), periods(5)); }},
                               {[&] {
                                   {
                                       // The inner block ends this transaction before the
                                       // cross-tab is staged, so the cross-tab works on committed
                                       // rows.
                                       Transaction tx;
                                       staging.clear();
                                       for (const QString &c : codes)
                                           CalcCashierSettlement(window, c);
                                       tx.commit();
                                   }
                                   // Outside the transaction but inside the timed entry, so its
                                   // cost counts in the cross-tab figure.
                                   CashierSettlement::stageCrossTab(kTo);
                               }}});
    const double each = e.best(0), bareEach = e.best(1);
    std::printf("settlement, %d cashiers one by one: %.3f s beside the grouped query by cashier %.3f s (checksum %lld)\n",
                int(codes.size()), each, bareEach, check);
    benchResult("revenuereports_settlement_per_cashier", each, e.ratio({0}, {1}));
    std::printf("settlement per cashier with the cross-tab: %.3f s beside the grouped query by cashier %.3f s\n", e.best(2),
                bareEach);
    benchResult("revenuereports_settlement_crosstab", e.best(2), e.ratio({2}, {1}));
}

// the brief summary over the demo month's last business day, its month and year, keys of the year
void businessSummary()
{
    BusinessSummary::Input in;
    // Together with the end this is a single business day, 31 March 08:00 to 1 April 07:59:59.
    in.start = u"2025-03-31 08:00:00"_s;
    in.end = kTo;
    in.periodKeysOnly = false;
    in.otherReceipts = true;
    in.stamp = kTo;
    int staged = 0;
    // Supplies the starts of the period, month and year and the common end, which the reference
    // below takes as parameters, so both sides cover the same windows.
    const BusinessSummary::Windows w = BusinessSummary::windowsOf(in);
    // every family over the year window, the period and the month as conditional sums
    auto sums = [](const QString &time, const QStringList &figures) {
        // Each figure becomes three columns: the sum from the first start, the sum from the
        // second, and the sum over all rows. The last needs no condition because the Where clause
        // already limits the rows to the year. A figure takes two parameters, the period start and
        // then the month start.
        QStringList out;
        for (const QString &f : figures)
            out << u"Sum(Case When %1>=? Then %2 Else 0 End),Sum(Case When %1>=? Then %2 Else 0 End),Sum(%2)"_s.arg(time, f);
        return out.join(u',');
    };
    // A union needs equal column counts, here eleven: a part number, a key and nine figures, with
    // zeros filling up the parts that have fewer. Part 1 first reduces the order lines to one row
    // per bill, HandCode and type with the latest time, so several lines under one HandCode count
    // once, in the windows that hold the latest of them.
    const QString sql =
        u"Select 0,PriceID,"_s + sums(u"RecvTime"_s, {u"ItemNum"_s, u"ShouldMoney"_s, u"RecvMoney"_s})
        + u" From Orders Where RecvTime>=? And RecvTime<=? Group By PriceID"
          " Union All Select 1,x.T,Sum(Case When x.R>=? Then 1 Else 0 End),Sum(Case When x.R>=? Then 1 Else 0 End),Count(*),0,0,0,0,0,0"
          " From (Select Orders.BillID As B,Orders.HandCode As H,COALESCE(HandTypes.TypeName,'') As T,Max(Orders.RecvTime) As R"
          " From Orders Left Join HandKeys On HandKeys.HandCode=Orders.HandCode Left Join HandTypes On HandTypes.HandType=HandKeys.HandType"
          " Where Orders.RecvTime>=? And Orders.RecvTime<=? And Orders.ItemNum>0 And Orders.HandCode<>''"
          " Group By Orders.BillID,Orders.HandCode,COALESCE(HandTypes.TypeName,'')) x Group By x.T"
          " Union All Select 2,bc.PayMentCode,"_s + sums(u"b.RecvTime"_s, {u"bc.Cy_Money"_s})
        + u",0,0,0,0,0,0 From Bills b Inner Join Bills_Currency bc On b.BillID=bc.BillID Where b.RecvTime>=? And b.RecvTime<=?"
          " Group By bc.PayMentCode"
          " Union All Select 3,RecvType||PayMentCode,"_s + sums(u"RecvTime"_s, {u"Cy_Money"_s})
        + u",0,0,0,0,0,0 From Other_RecvList Where RecvTime>=? And RecvTime<=? Group By RecvType,PayMentCode"_s;
    // The order follows the question marks in the text: part 0 has three figures with two starts
    // each and then its range, eight values; the other three parts take four each, twenty in all.
    QVariantList params;
    for (int i = 0; i < 3; ++i)
        params << w.period << w.month;
    params << w.year << w.end;
    for (int f = 0; f < 3; ++f)
        params << w.period << w.month << w.year << w.end;
    qint64 check = 0;
    const BenchData::InTurn t({{[&] { staged = BusinessSummary::run(in); }}, {[&] { check = readAll(sql, params); }}});
    const double run = t.best(0), bare = t.best(1);
    std::printf("brief summary: %d rows, %.3f s beside the grouped query %.3f s (checksum %lld)\n", staged, run, bare, check);
    benchResult("revenuereports_business_summary", run, t.ratio({0}, {1}));
}

// the monthly report over the 31 days of the demo month
void monthReport()
{
    const MonthReport::Input in{QDate(2025, 3, 1), QDate(2025, 3, 31), kTo};
    int staged = 0;
    // Takes 8 hours (28,800 seconds) off before cutting to the date, so a receipt of 2 March 07:30
    // counts for 1 March, as the business day requires.
    const QString day = u"date(%1,'-28800 seconds')"_s;
    // The inner selects name the shifted day and the key once, so the outer ones can group by
    // them. The left join keeps orders whose PriceID has no match, under an empty department.
    const QString sql =
        u"Select 1,x.D,x.K,Sum(x.M) From (Select "_s + day.arg(u"o.RecvTime"_s)
        + u" As D,o.RecvMoney As M,COALESCE(p.Depart_Name,'') As K From Orders o Left Join Prices p On o.PriceID=p.PriceID"
          " Where o.RecvTime>=? And o.RecvTime<?) x Group By x.D,x.K"
          " Union All Select 2,x.D,x.K,Sum(x.M) From (Select "_s + day.arg(u"b.RecvTime"_s)
        + u" As D,bc.Cy_Money As M,bc.PayMentCode As K From Bills b Inner Join Bills_Currency bc On b.BillID=bc.BillID"
          " Where b.RecvTime>=? And b.RecvTime<?) x Group By x.D,x.K"
          " Union All Select 3,x.D,x.K,Sum(x.M) From (Select "_s + day.arg(u"RecvTime"_s)
        + u" As D,Cy_Money As M,RecvType||PayMentCode As K From Other_RecvList Where RecvTime>=? And RecvTime<?) x Group By x.D,x.K"_s;
    QVariantList params;
    // The end is exclusive here and goes with the < in the statement; for times in whole seconds
    // this is the same span as kFrom to kTo.
    for (int i = 0; i < 3; ++i)
        params << kFrom << u"2025-04-01 08:00:00"_s;
    qint64 check = 0;
    const BenchData::InTurn t({{[&] { staged = MonthReport::CalcMonthReport(in).rows; }}, {[&] { check = readAll(sql, params); }}});
    const double run = t.best(0), bare = t.best(1);
    std::printf("monthly report: %d rows, %.3f s beside the grouped query %.3f s (checksum %lld)\n", staged, run, bare, check);
    benchResult("revenuereports_month_report", run, t.ratio({0}, {1}));

    // the grid printed as the window prints it: every figure whole, pages across, to PDF
    DataGrid grid;
    QList<GridColumn> cols{GridColumn(u"Tno"_s, u"Tno"_s).hidden().width(0), GridColumn(u"项目"_s, u"项目"_s).width(133),
                           GridColumn(u"合计"_s, u"合计"_s).width(80)};
    // One column a day, headed by its date and bound to M1, M2 and so on: 03-01 reads M1 and 03-31
    // reads M31, as the day difference starts at 0.
    for (QDate d = in.start; d <= in.end; d = d.addDays(1))
        cols << GridColumn(d.toString(u"MM-dd"_s), u"M%1"_s.arg(in.start.daysTo(d) + 1)).width(53);
    grid.setColumns(cols);
    grid.setRecordset(MonthReport::ShowMonthReport(in));
    GridPrintSettings s;
    s.header = u"营业情况月报表"_s;
    s.numberFormat = u"0.00"_s;   // as the window prints its figures
    // The PDF files go here and are removed with the directory at the end of the function.
    QTemporaryDir dir;
    // This layout is made once, untimed, and serves the first-page run, the bare drawing and the
    // check of the figures; the timed print to PDF starts from the grid itself.
    const GridPrint print = gridPrint(grid.view(), s);
    const int pages = int(print.pages.size());
    // in turn: the print to PDF; the grid's rows read; the first page alone; the pages as a bare painter
    // draws them
    const BenchData::InTurn t2({{[&] { gridToPdf(grid.view(), s, dir.filePath(u"month.pdf"_s)); }},
                                {[&] { grid.setRecordset(MonthReport::ShowMonthReport(in)); }},
                                {[&] {
                                    QPrinter printer(QPrinter::HighResolution);
                                    printer.setOutputFormat(QPrinter::PdfFormat);
                                    printer.setOutputFileName(dir.filePath(u"first.pdf"_s));
                                    // The same page layout as the full print, so the first page is
                                    // drawn at the same size and the two times can be compared.
                                    printer.setPageLayout(print.layout());
                                    paintPages(&printer, {print.pages.first()});
                                }},
                                {[&] { BenchData::drawPagesBare(print.pages, print.layout(), dir.filePath(u"bare.pdf"_s)); }}});
    const double pdf = t2.best(0), show = t2.best(1), first = t2.best(2);
    // every figure of the grid a text of its own on the pages
    QSet<QString> printed;
    // Gathers the texts of all pages, since columns continue across pages and a figure may stand
    // on any of them.
    for (const PrintPage &p : print.pages)
        for (const PrintText &t : p.texts)
            printed.insert(t.text);
    // Empty cells don't count. A figure is broken when no text on the pages equals it exactly, so
    // "1234.50" drawn as two pieces or cut short is counted as such.
    int figures = 0, broken = 0;
    for (int r = 0; r < grid.rowCount(); ++r)
        for (int c : gridVisibleColumns(grid.view()))
            if (const QString v = gridPrintText(grid.view()->model(), r, c, s.numberFormat); !v.isEmpty()) {
                ++figures;
                broken += printed.contains(v) ? 0 : 1;
            }
    // Taking the first page's time off removes the fixed cost of starting a PDF: 5 pages in 0.30 s
    // with the first in 0.10 s give 4 / 0.20 = 20 pages/s. With one page, or no measurable
    // difference, 0 is printed instead of dividing by zero.
    std::printf("monthly report printed: %d rows (shown in %.4f s) on %d pages to PDF in %.4f s, the first page alone %.4f s "
                "(%.0f pages/s after it); %d of %d figures not printed whole\n",
                grid.rowCount(), show, pages, pdf, first, pages > 1 && pdf > first ? (pages - 1) / (pdf - first) : 0.0, broken,
                figures);
    std::printf("the pages drawn bare: %.4f s\n", t2.best(3));
    // the print (its layout and drawing) beside the grid's rows read and its pages drawn bare, as the other
    // print beside its bare drawing (clockstats_merged_everything)
    benchResult("revenuereports_month_report_pdf", pdf, t2.ratio({0}, {1, 3}));
}

// the per-item statistics over the whole demo month, all items and cashiers
void soldStatistics()
{
    const SoldStatistics::Input in{kFrom, kTo, QString(), QString(), u"2025-04-01 08:00"_s};
    int staged = 0;
    // All five parts have eight columns, padded with zeros. Part 1 counts an item once per bill
    // and HandCode however many lines it has. Part 4 splits the lines of Center_Orders without an
    // OrderID into those within the period and those before it, and sums all lines of the period
    // beside them.
    const QString sql =
        u"Select 1,x.P,Count(*),0,0,0,0,0 From (Select Distinct BillID As B,HandCode As H,PriceID As P From Orders"
        " Where RecvTime>=? And RecvTime<=? And ItemNum>0) x Group By x.P"
        " Union All Select 2,PriceID,Sum(ItemNum),Sum(ShouldMoney),Sum(RecvMoney),0,0,0 From Orders Where RecvTime>=? And RecvTime<=?"
        " Group By PriceID"
        " Union All Select 3,o.PriceID,Sum(o.ItemNum),Sum(o.RecvMoney),0,0,0,0 From Orders o Inner Join Center_Orders c On o.OrderID=c.OrderID"
        " Where o.RecvTime>=? And o.RecvTime<=? And c.ModiTime>=? And c.ModiTime<=? Group By o.PriceID"
        " Union All Select 4,c.PriceID,Sum(Case When c.ModiTime>=? And COALESCE(c.OrderID,0)=0 Then c.ItemNum Else 0 End),"
        "Sum(Case When c.ModiTime<? And COALESCE(c.OrderID,0)=0 Then c.ItemNum Else 0 End),"
        "Sum(Case When c.ModiTime>=? Then c.ItemNum Else 0 End),Sum(Case When c.ModiTime>=? Then p.Price*c.ItemNum Else 0 End),0,0"
        " From Center_Orders c Inner Join Prices p On c.PriceID=p.PriceID Where c.ModiTime>=? And c.ModiTime<=? Group By c.PriceID"
        " Union All Select 5,RecvUser||RecvType||PayMentCode,Sum(Cy_Money),Count(Cy_Money),0,0,0,0 From Other_RecvList"
        " Where RecvTime>=? And RecvTime<=? Group By RecvUser,RecvType,PayMentCode"_s;
    // Three days before the period. Part 4 starts its range here, otherwise its sum of earlier
    // lines would find no rows.
    const QString lookBack = u"2025-02-26 08:00:00"_s;
    // Sixteen values in text order: four ranges for parts 1 to 3, as part 3 limits both tables;
    // four times the period start for the conditions of part 4, then its longer range; and the
    // range of part 5.
    const QVariantList params{kFrom, kTo, kFrom, kTo, kFrom, kTo, kFrom, kTo, kFrom, kFrom, kFrom, kFrom, lookBack, kTo, kFrom, kTo};
    qint64 check = 0;
    const BenchData::InTurn t({{[&] { staged = SoldStatistics::run(in); }}, {[&] { check = readAll(sql, params); }}});
    const double run = t.best(0), bare = t.best(1);
    std::printf("per-item statistics: %d rows, %.3f s beside the grouped query %.3f s (checksum %lld)\n", staged, run, bare, check);
    benchResult("revenuereports_sold_statistics", run, t.ratio({0}, {1}));
}
}

int main(int argc, char **argv)
{
    // Has to be set before QApplication is constructed, which is when Qt loads its platform
    // plugin. A value already in the environment wins.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    // The grid is a widget, so the printing part needs a full QApplication and not just a core
    // one.
    QApplication app(argc, argv);
    Messages::setScripted(true);
    Database &db = DBConn();
    db.openSqlite(BenchData::busyMonth());
    // Set before the first report runs, as the clean-up at the end looks for the staged rows under
    // this code.
    g().LoginUserCode = u"bench"_s;
    settlement();
    businessSummary();
    monthReport();
    soldStatistics();
    // The demo database is opened in place, not as a copy, so the rows staged under this code are
    // taken out again.
    db.exec(u"Delete From LoginUserRecv Where UserCode='bench'"_s);
    db.exec(u"Delete From RptAllSum Where UserCode='bench'"_s);
    db.exec(u"Delete From RepSold Where UserCode='bench'"_s);
    // Runs while the connection is still open; its result becomes the exit code, so a failed check
    // fails the program even when all timings were printed.
    const bool plans = BenchData::planCheck();
    db.close();
    return plans ? 0 : 1;
}
