// Times the clock-count statistics over the busy demo month: the clocks before a column's items for
// every bill and technician through BillClockIndex, beside one bare pass over the same ordered rows.
#include "BenchData.h"
#include "BenchResult.h"
#include "clockstats/ClockStatsOutput.h"
#include "clockstats/ClockStatsRun.h"
#include "clockstats/StatConditions.h"
#include "clockstats/StatTemplate.h"

#include "core/data/Database.h"
#include "core/data/Globals.h"
#include "core/ui/Messages.h"
#include "core/data/Money.h"
#include "core/data/TextUtil.h"
#include "core/report/PrintPages.h"
#include "core/report/ReportEngine.h"
#include "support/TestDb.h"

#include "clockstats/frmEmp_SumZS.h"

#include <QApplication>
#include <QPainter>
#include <QPrinter>
#include <QCheckBox>
#include <QComboBox>
#include <QDateTimeEdit>
#include <QDir>
#include <QTemporaryDir>
#include <algorithm>
#include <cstdio>
#include <memory>

using namespace Qt::StringLiterals;

namespace {

const QString kRows = u"Select BillID As SourceID,EmpCode,PriceID,ItemNum From Orders Where EmpCode<>''"
                      " Order By BillID,EmpCode,WorkStartTime,OrderID"_s;

// rows the benchmark picks of its own (items by their lines, bills): kept out of its plan check
Recordset sample(const QString &sql)
{
    const BenchData::Own own;
    return DBConn().query(sql);
}

// the read and one pass over the rows: the floor any count over them stands on
void barePass(qint64 *units)
{
    const BenchData::Own own;   // the reference
    Recordset r = DBConn().query(kRows);
    const int price = r.fieldIndex(u"PriceID"_s), num = r.fieldIndex(u"ItemNum"_s);
    qint64 sum = 0;
    for (r.moveFirst(); !r.eof(); r.moveNext())
        sum += Money::fromVariant(r.value(num)).units() + r.value(price).toString().size();
    *units = sum;
}

void clocksBefore()
{
    Database &db = DBConn();
    db.openSqlite(BenchData::busyMonth());
    QStringList top;
    Recordset codes = sample(u"Select PriceID From Orders Group By PriceID Order By Count(*) Desc"_s);
    for (codes.moveFirst(); !codes.eof() && top.size() < 3; codes.moveNext())
        top << codes.text(u"PriceID"_s);
    const QString list = u","_s + top.join(u',') + u',';

    qint64 check = 0, total = 0;
    int groups = 0, rows = 0;
    // both sides taken in turn: each takes a few hundred ms, which a busy machine swings
    const BenchData::InTurn t({{[&] { barePass(&check); }}, {[&] {
        Recordset r = db.query(kRows);
        rows = r.recordCount();
        const StatConditions::BillClockIndex idx(r);
        const int bill = r.fieldIndex(u"SourceID"_s), emp = r.fieldIndex(u"EmpCode"_s);
        total = 0;
        groups = 0;
        qint64 lastBill = -1;
        QString lastEmp;
        for (r.moveFirst(); !r.eof(); r.moveNext()) {
            const qint64 b = r.value(bill).toLongLong();
            const QString e = r.value(emp).toString();
            if (b == lastBill && e == lastEmp)
                continue;
            lastBill = b;
            lastEmp = e;
            ++groups;
            total += idx.count(b, e, list).units();
        }
    }}});
    const double bare = t.best(0), index = t.best(1);

    // the recordset form on single bills agrees with the index
    Recordset all = db.query(kRows);
    const StatConditions::BillClockIndex idx(all);
    int sampled = 0, differ = 0;
    Recordset bills = sample(u"Select Distinct BillID,EmpCode From Orders Where EmpCode<>'' And BillID % 997 = 0"_s);
    double recordsetForm = 0;
    for (bills.moveFirst(); !bills.eof(); bills.moveNext()) {
        const qint64 b = bills.value(0).toLongLong();
        const QString e = bills.value(1).toString();
        Recordset one = db.query(u"Select BillID As SourceID,EmpCode,PriceID,ItemNum From Orders Where BillID=?"
                                 " Order By WorkStartTime,OrderID"_s, {b});
        const double c0 = BenchData::cpuSeconds();
        const Money m = StatConditions::CountClocksBeforeItems(one, b, e, list);
        recordsetForm += BenchData::cpuSeconds() - c0;
        ++sampled;
        if (m != idx.count(b, e, list))
            ++differ;
    }
    std::printf("rows %d, bill groups %d, item list %s, clocks before (units) %lld, checksum %lld\n", rows, groups,
                qPrintable(list), total, check);
    std::printf("bare pass %.3f s, index %.3f s; recordset form on %d sampled bills (their reads apart) %.3f s, %d differ\n", bare, index,
                sampled, recordsetForm, differ);
    benchResult("clockstats_clocks_before_index", index, t.ratio({1}, {0}));
    db.close();
}

const QString kFrom = u"2025-03-01 08:00:00"_s, kTo = u"2025-04-01 07:59:59"_s;

// 20 item columns: head and extra windows, two starred, each guest kind, one amount column
void makeTemplate(const QStringList &top, bool withAmount)
{
    Database &db = DBConn();
    db.exec(u"Delete From System_Setup Where Main_Item=? And Sub_Item='bench'"_s, {StatTemplate::kMainItem});
    const QString a = u","_s + top.mid(0, 2).join(u',') + u',', b = u","_s + top.mid(2, 3).join(u',') + u',';
    const QStringList rules{u"0-1"_s, u"1-99"_s, u"*0-1"_s, u"*1-99"_s, u"Null"_s};
    for (int n = 0; n < 20; ++n) {
        const QString list = n % 2 ? a : b;
        const QString kinds = n % 3 == 0 ? u",1,"_s : u"Null"_s;
        const int guest = n % 3;
        const int value = withAmount && n == 19 ? 2 : 0;
        QString rule = rules.at(n % 5);
        if (rule.startsWith(u'*') && n >= 10)
            rule.remove(0, 1);   // two starred columns
        db.exec(u"Insert Into System_Setup (Main_Item,Sub_Item,Item_Value,Item_Remark) Values (?,'bench',?,?)"_s,
                {StatTemplate::kMainItem, StatTemplate::itemValueText(n),
                 u"A/c%1/Y/%2/%3/%4/%5/%6"_s.arg(n).arg(list, kinds, rule).arg(guest).arg(value)});
    }
}

QString orderedSql(int basis)
{
    return basis == 1 ? u"Select PriceID,ItemNum,ShouldMoney,RecvMoney,BillID,EmpCode,HandCode,WorkSele From Orders"
                        " Where RecvTime>=? And RecvTime<=? And EmpCode<>'' And HandCode<>''"
                        " Order By EmpCode,BillID,WorkSele,HandCode,WorkStartTime,OrderID"_s
                      : u"Select PriceID,ItemNum,SourceID,EmpCode,HandCode,WorkSele From Center_Orders"
                        " Where ModiTime>=? And ModiTime<=? And EmpCode<>'' And HandCode<>''"
                        " Order By EmpCode,SourceID,WorkSele,HandCode,ID"_s;
}

qint64 orderedRead(int basis, int *rows)
{
    Recordset r = DBConn().query(orderedSql(basis), {kFrom, kTo});
    qint64 sum = 0;
    for (r.moveFirst(); !r.eof(); r.moveNext())
        sum += r.value(1).toLongLong() + r.value(0).toString().size();
    *rows = r.recordCount();
    return sum;
}

void engine()
{
    Database &db = DBConn();
    db.openSqlite(BenchData::busyMonth());
    g().LoginUserCode = u"bench"_s;
    QStringList top;
    Recordset codes = sample(u"Select PriceID From Orders Group By PriceID Order By Count(*) Desc"_s);
    for (codes.moveFirst(); !codes.eof() && top.size() < 5; codes.moveNext())
        top << codes.text(u"PriceID"_s);
    for (int basis = 0; basis < 2; ++basis) {
        makeTemplate(top, basis == 1);
        ClockStatsParams p;
        p.templateName = u"bench"_s;
        p.basis = basis;
        const auto engineRun = [&] {
            ClockStatsState state;
            if (!RunClockStats(p, kFrom, kTo, kFrom, state))
                std::printf("  run failed: %s\n", qPrintable(Messages::lastText()));
        };
        const auto cleared = [&db] { db.exec(u"Delete From RptAllSum Where UserCode='bench'"_s); };
        cleared();
        engineRun();   // the rows it stages are what the floor inserts
        int rows = 0;
        qint64 sum = 0;
        // beside the ordered read, and the floor (the ordered read into plain structs, the rows the run
        // staged inserted bare), in turn
        const BenchData::InTurn t({{engineRun, cleared},
                                   {[&] { sum = orderedRead(basis, &rows); }},
                                   BenchData::Floor::reading(orderedSql(basis), {kFrom, kTo}),
                                   BenchData::Floor::inserting(u"RptAllSum"_s, u"UserCode='bench'"_s)});
        const double run = t.best(0), bare = t.best(1), floor = t.best(2) + t.best(3);
        std::printf("  ordered read basis %d: %d rows (checksum %lld)\n", basis, rows, sum);
        std::printf("engine basis %d: %s rows, %.3f s beside the ordered read %.3f s\n", basis,
                    qPrintable(db.scalar(u"Select Count(*) From RptAllSum Where UserCode='bench'"_s).toString()), run, bare);
        benchResult(basis ? "clockstats_engine_checkout" : "clockstats_engine_opening", run, t.ratio({0}, {1}));
        std::printf("  floor %.3f s\n", floor);
        benchResult(basis ? "clockstats_engine_checkout_floor" : "clockstats_engine_opening_floor", run, t.ratio({0}, {2, 3}));
    }
    db.exec(u"Delete From RptAllSum Where UserCode='bench'"_s);
    db.exec(u"Delete From System_Setup Where Sub_Item='bench' Or Main_Item='技师钟数-bench'"_s);
    db.close();
}

// the window's whole run over the month, in period mode and day by day, technicians without clocks added
void window()
{
    Database &db = DBConn();
    db.openSqlite(BenchData::busyMonth());
    g().LoginUserCode = u"bench"_s;
    QStringList top;
    Recordset codes = sample(u"Select PriceID From Orders Group By PriceID Order By Count(*) Desc"_s);
    for (codes.moveFirst(); !codes.eof() && top.size() < 5; codes.moveNext())
        top << codes.text(u"PriceID"_s);
    makeTemplate(top, false);
    for (int day = 0; day < 2; ++day) {
        // in turn: the window's whole run (a window made anew for each, untimed); the steps after the engine,
        // once more on the rows the run left; the engine alone over the same period. The first run after
        // opening reads the month's pages in, which is the engine's cost in either place.
        std::unique_ptr<frmEmp_SumZS> w;
        const QString stamp = kFrom;
        ClockStatsParams p;
        p.templateName = u"bench"_s;
        const BenchData::InTurn t({{[&] { w->runStatistics(); },
                                    [&] {
                                        w = std::make_unique<frmEmp_SumZS>();
                                        w->templateBox()->setCurrentIndex(w->templateBox()->findText(u"bench"_s));
                                        w->picker(0)->setDateTime(QDateTime::fromString(kFrom, u"yyyy-MM-dd HH:mm:ss"_s));
                                        w->picker(1)->setDateTime(
                                            QDateTime::fromString(day ? u"2025-04-01 08:00:00"_s : kTo, u"yyyy-MM-dd HH:mm:ss"_s));
                                        w->dayBox()->setChecked(day == 1);
                                        w->zeroBox()->setChecked(true);
                                        Messages::clear();
                                    },
                                    true},
                                   {[&] {
                                        if (day)
                                            w->dayTotals(stamp);
                                        w->addTechniciansWithoutClocks(stamp);
                                        w->ShowClockStatsRows();
                                    },
                                    [&] {
                                        if (day)
                                            db.exec(u"Delete From RptAllSum Where UserCode='bench'"_s);
                                    },
                                    true},
                                   {[&] {
                                        ClockStatsState state;
                                        RunClockStats(p, kFrom, kTo, stamp, state);
                                    },
                                    [&] { db.exec(u"Delete From RptAllSum Where UserCode='bench'"_s); },
                                    true}},
                                  5);
        const double whole = t.best(0), after = t.best(1), engineAlone = t.best(2);
        std::printf("window %s: %d engine calls, %.3f s (message %s); after the engine %.3f s; engine alone %.3f s\n",
                    day ? "day by day" : "period", int(w->engineCalls().size()), whole, qPrintable(Messages::lastText()),
                    after, engineAlone);
        benchResult(day ? "clockstats_window_days" : "clockstats_window_period", whole, t.ratio({0}, {2}));
        benchResult(day ? "clockstats_window_days_after_engine" : "clockstats_window_period_after_engine", after,
                    t.ratio({1}, {2}));
    }
    db.exec(u"Delete From RptAllSum Where UserCode In ('bench','Daybench')"_s);
    db.exec(u"Delete From System_Setup Where Sub_Item='bench' Or Main_Item='技师钟数-bench'"_s);
    db.close();
}

// The merged print after a day-by-day month: 150 technicians x 31 days and their totals, 40 printed
// counting columns whose texts continue; beside a bare loop building the same texts with one insert.
void merged()
{
    Database &db = DBConn();
    db.openSqlite(BenchData::busyMonth());
    g().LoginUserCode = u"bench"_s;
    db.exec(u"Delete From RptAllSum Where UserCode In ('bench','Daybench','benchHB','DaybenchHB','bare')"_s);
    ClockStatsState state;
    QStringList ms;
    for (int n = 0; n < 40; ++n) {
        state.captions[size_t(n)] = u"推拿足疗项目%1"_s.arg(n, 2, 10, QChar(u'0'));
        state.printed[size_t(n)] = true;
        ms << u"M%1"_s.arg(n);
    }
    state.captions[40] = u"合计"_s;
    state.printed[40] = state.isFormula[40] = true;
    state.title = u"bench"_s;
    {
        Transaction tx;
        QStringList marks(40, u"?"_s);
        PreparedStatement ins(db, u"Insert Into RptAllSum (UserCode,PriceID,PriceName,BillDate,ModiTime,%1) Values (?,?,?,?,?,%2)"_s
                                      .arg(ms.join(u','), marks.join(u',')));
        for (int day = 0; day <= 31; ++day)
            for (int t = 0; t < 150; ++t) {
                QVariantList v{day < 31 ? u"Daybench"_s : u"bench"_s, u"%1"_s.arg(t, 3, 10, QChar(u'0')), u"技师%1"_s.arg(t),
                               day < 31 ? QVariant(QDate(2025, 3, 1).addDays(day).toString(u"yyyy-MM-dd"_s)) : QVariant(), kFrom};
                for (int n = 0; n < 40; ++n)
                    v << ((t + n + day) % 7 == 0 ? 0.0 : 1.5 * ((t + n) % 5 + 1));
                ins.run(v);
            }
        tx.commit();
    }
    const auto fold = [&] { ClockStatsOutput::FoldMergedRows(state, nullptr); };
    // the bare loop: the same texts, one prepared insert
    const auto bareLoop = [&] {
        Transaction tx;
        Recordset rows = db.query(u"Select %1 From RptAllSum Where UserCode='bench' or UserCode='Daybench' Order By ID"_s.arg(ms.join(u',')));
        PreparedStatement ins(db, u"Insert Into RptAllSum (UserCode,ItemName) Values ('bare',?)"_s);
        for (rows.moveFirst(); !rows.eof(); rows.moveNext()) {
            QString text;
            for (int n = 0; n < 40; ++n)
                if (const double v = rows.value(n).toDouble(); v > 0)
                    text += state.captions[size_t(n)] + u"("_s + TextUtil::numberText(v) + u"),"_s;
            for (int at = 0; at < text.size(); at += 120)
                ins.run({text.mid(at, 120)});
        }
        tx.commit();
    };
    fold();
    const qint64 continued = db.scalar(u"Select Count(*) From RptAllSum Where UserCode In ('benchHB','DaybenchHB')"_s).toLongLong();

    QTemporaryDir dir;
    ReportEngine::setReportFolder(QDir(QStringLiteral(BENCH_SOURCE_DIR)).filePath(u"report"_s));
    ReportEngine report;
    ClockStatsOutput::placeColumns(report, state, [&state](int n) { return state.isFormula[size_t(n)]; }, state.title);
    report.setTemplate(ReportEngine::templatePath(u"EmpSumZS_HB.rpt"_s));
    report.setSelectionFormula(u"{RptAllSum.UserCode}='bench' or {RptAllSum.UserCode}='Daybench' or {RptAllSum.UserCode}='benchHB'"
                               " or {RptAllSum.UserCode}='DaybenchHB'"_s);
    // the report to PDF: the run (selection and layout), then the pages drawn
    double layout = 1e9;
    const auto print = [&] {
        const double r0 = BenchData::cpuSeconds();
        report.run();
        layout = std::min(layout, BenchData::cpuSeconds() - r0);
        QPrinter printer(QPrinter::HighResolution);
        printer.setOutputFormat(QPrinter::PdfFormat);
        printer.setOutputFileName(dir.filePath(u"merged.pdf"_s));
        printer.setPageLayout(report.pageLayout());
        paintPages(&printer, report.pages());
    };
    print();
    // in turn: the fold (its writes included), the bare loop, the print, and the floor of drawing those
    // pages: each text and line drawn as it stands by a bare painter, into a PDF
    const BenchData::InTurn t(
        {{fold},
         {bareLoop, [&db] { db.exec(u"Delete From RptAllSum Where UserCode='bare'"_s); }},
         {print},
         {[&] { BenchData::drawPagesBare(report.pages(), report.pageLayout(), dir.filePath(u"plain.pdf"_s)); }}},
        3);
    const double folded = t.best(0), bare = t.best(1), pdf = t.best(2), plain = t.best(3);
    std::printf("merged print: %lld continuation rows; fold and writes %.3f s, bare loop %.3f s, report to PDF %.3f s "
                "(%d pages: run and layout %.3f s, drawing %.0f pages/s), pages drawn bare %.3f s\n",
                continued, folded, bare, pdf, int(report.pages().size()), layout,
                pdf > layout ? report.pages().size() / (pdf - layout) : 0.0, plain);
    benchResult("clockstats_merged_fold", folded, t.ratio({0}, {1}));
    // the fold and the whole print beside the bare loop and the bare drawing, both of this run (the print
    // shapes each distinct text once, the bare drawing every text: about as long)
    benchResult("clockstats_merged_everything", folded + pdf, t.ratio({0, 2}, {1, 3}));
    db.exec(u"Delete From RptAllSum Where UserCode In ('bench','Daybench','benchHB','DaybenchHB','bare')"_s);
    db.close();
}

}

int main(int argc, char **argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    Messages::setScripted(true);
    clocksBefore();
    engine();
    window();
    merged();
    return BenchData::planCheck() ? 0 : 1;
}
