// Times the card-sharing windows over the busy demo month's cards: the local and the remote
// operation lists with their totals, each beside the bare select of the same rows, over 50,000
// operations; then the workstation statement staging 20,000 operations beside a bare prepared-insert
// loop of the same rows in one transaction, and both statement templates rendered to PDF beside their
// rows made texts and their pages drawn bare. The
// operations are written by the bench as the card-sharing client would (the month has none).
#include "BenchData.h"
#include "BenchResult.h"
#include "cardsharing/CardSharingWindows.h"
#include "cardsharing/WorkstationStatement.h"
#include "cardsharing/frmRC_OptList.h"

#include "core/data/Database.h"
#include "core/data/Globals.h"
#include "core/data/Money.h"
#include "core/data/ServerTime.h"
#include "core/data/Staging.h"
#include "core/report/ReportEngine.h"
#include "core/ui/DataGrid.h"
#include "core/ui/Messages.h"

#include <QApplication>
#include <QDateTimeEdit>
#include <QTableView>
#include <QTemporaryDir>
#include <cstdio>

using namespace Qt::StringLiterals;

namespace {
using BenchData::MonthEnd;
using BenchData::MonthStart;

// n operations on the month's cards, spread over the month: every other one executed here (site 2)
// on site 1's or 3's card, the others executed there on this site's cards; codes in turn
void fillOperations(int n)
{
    Database &db = DBConn();
    db.exec(u"DELETE FROM CardShare_Client_OptList"_s);
    db.exec(u"WITH RECURSIVE k(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM k WHERE i < ?),"
            " c(n) AS (SELECT COUNT(*) FROM Cards)"
            " INSERT INTO CardShare_Client_OptList (OptType, SourceWKID, TagWKID, CardNo, CardType, SourceRunTime, TagRunTime,"
            " ACTemplateName, ACSellPrice, UseMoney, UseGiftMoney, BrokeMoney, RecvBillID, RecvBillCode, RecvTime, UserCode)"
            " SELECT CASE i % 6 WHEN 0 THEN 81 WHEN 1 THEN 1 WHEN 2 THEN 3 WHEN 3 THEN 3 WHEN 4 THEN 2 ELSE 4 END,"
            " CASE WHEN i % 2 = 0 THEN 2 WHEN i % 4 = 1 THEN 1 ELSE 3 END,"
            " CASE WHEN i % 2 = 1 THEN 2 WHEN i % 4 = 0 THEN 1 ELSE 3 END,"
            " Cards.CardNo, '01', datetime(?, '+' || ((i * 2677) % 2678400) || ' seconds'),"
            " datetime(?, '+' || ((i * 2677) % 2678400) || ' seconds'), CASE WHEN i % 6 = 1 THEN '充500送50' END,"
            " CASE WHEN i % 6 = 1 THEN 500 ELSE 0 END, CASE WHEN i % 6 IN (2, 3) THEN (i % 300) + 0.5 ELSE 0 END,"
            " CASE WHEN i % 6 = 3 THEN 10 ELSE 0 END, 0, CASE WHEN i % 6 IN (2, 3) THEN i END,"
            " CASE WHEN i % 6 IN (2, 3) THEN 'B' || i END, datetime(?, '+' || ((i * 2677) % 2678400) || ' seconds'), '001'"
            " FROM k CROSS JOIN c JOIN Cards ON Cards.Id = 1 + i % c.n"_s,
            {n, MonthStart.toString(ServerTime::kFormat), MonthStart.toString(ServerTime::kFormat),
             MonthStart.toString(ServerTime::kFormat)});
    std::printf("%d operations written, %s to %s\n", db.scalar(u"SELECT COUNT(*) FROM CardShare_Client_OptList"_s).toInt(),
                qPrintable(db.scalar(u"SELECT MIN(SourceRunTime) FROM CardShare_Client_OptList"_s).toString()),
                qPrintable(db.scalar(u"SELECT MAX(SourceRunTime) FROM CardShare_Client_OptList"_s).toString()));
}

void list(frmRC_OptList *w, const char *result)
{
    w->periodPicker(0)->setDateTime(MonthStart);
    w->periodPicker(1)->setDateTime(MonthEnd);
    const QueryCondition c = w->condition();
    const BenchData::InTurn t({{[w] {
                                   w->dispatchTool(w->toolAction(u"view"_s));
                                   w->grid()->view()->viewport()->repaint();
                               }},
                               {[&c] { Recordset rs = DBConn().query(u"select * from CardShare_Client_OptList"_s + c.where(), c.params); }}});
    const double shown = t.best(0), bare = t.best(1);
    std::printf("%s: %d rows, window with totals %.1f ms, bare select %.1f ms\n", result, w->grid()->rowCount(),
                shown * 1000, bare * 1000);
    benchResult(result, shown, t.ratio({0}, {1}));
}

void statement()
{
    fillOperations(20000);
    WorkstationStatement::Input in;
    in.from = MonthStart.toString(ServerTime::kFormat);
    in.to = MonthEnd.toString(ServerTime::kFormat);
    in.ownId = 2;
    in.sites = {{1, u"一号店"_s}, {2, u"二号店"_s}, {3, u"三号店"_s}};
    WorkstationStatement::Result r;
    // the same rows, read and inserted one at a time through one prepared statement
    int written = 0;
    const BenchData::InTurn t({{[&] { r = StageWorkstationStatement(in); }}, {[&] {
        Database &db = DBConn();
        Transaction tx;
        db.exec(u"DELETE FROM RptAllSum WHERE UserCode='bare'"_s);
        PreparedStatement insert(db, u"INSERT INTO RptAllSum (UserCode,BillID,PriceID,Tno,CurrencyId,Group_Name,M0,M1,M2,M3,"
                                      "Remark,ModiTime) VALUES ('bare',?,?,?,?,?,?,?,?,?,?,?)"_s);
        written = 0;
        for (const int kind : {1, 2}) {
            Recordset rs = db.query(u"SELECT OptType,CardNo,%1,ACTemplateName,ACSellPrice,UseMoney,UseGiftMoney,BrokeMoney,"
                                    "SourceRunTime FROM CardShare_Client_OptList WHERE SourceRunTime>=? AND SourceRunTime<=? "
                                    "AND %2=? ORDER BY ID"_s.arg(kind == 1 ? u"TagWKID"_s : u"SourceWKID"_s,
                                                                 kind == 1 ? u"SourceWKID"_s : u"TagWKID"_s),
                                    {in.from, in.to, 2});
            for (rs.moveFirst(); !rs.eof(); rs.moveNext()) {
                insert.run({kind, rs.value(1), rs.value(2), rs.value(0).toString(), rs.value(3), rs.value(4), rs.value(5),
                            rs.value(6), rs.value(7), rs.value(8), in.from});
                ++written;
            }
        }
        tx.commit();
    }}});
    const double staged = t.best(0), bare = t.best(1);
    std::printf("statement: %d rows staged in %.1f ms, bare prepared loop of %d rows %.1f ms\n", r.rows, staged * 1000,
                written, bare * 1000);
    benchResult("cardsharing_statement", staged, t.ratio({0}, {1}));

    QTemporaryDir dir;
    for (const QString &name : {WorkstationStatement::DetailTemplate, WorkstationStatement::SummaryTemplate}) {
        ReportEngine report;
        report.setTemplate(ReportEngine::templatePath(name));
        report.setSelectionFormula(Staging(u"RptAllSum"_s).selectionFormula());
        report.setFormula(0, u"SumTitle='"_s + r.title + u'\'');
        report.printToPdf(dir.filePath(name + u".pdf"_s));
        // beside the least any print of its rows costs, in turn: the rows it read made texts, its pages
        // drawn bare
        const BenchData::InTurn p({{[&] { report.printToPdf(dir.filePath(name + u".pdf"_s)); }},
                                   {[&] { BenchData::everyValueAsText(report.rows()); }},
                                   {[&] { BenchData::drawPagesBare(report.pages(), report.pageLayout(), dir.filePath(u"bare.pdf"_s)); }}});
        std::printf("%s: %d pages to PDF in %.1f ms, its rows made texts %.1f ms, drawn bare %.1f ms\n", qPrintable(name),
                    int(report.pages().size()), p.best(0) * 1000, p.best(1) * 1000, p.best(2) * 1000);
        benchResult(name == WorkstationStatement::DetailTemplate ? "cardsharing_detail_pdf" : "cardsharing_summary_pdf",
                    p.best(0), p.ratio({0}, {1, 2}));
    }
}
}

int main(int argc, char **argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    Messages::setScripted(true);
    registerCardSharingWindows();
    ReportEngine::setReportFolder(QString::fromUtf8(QB_REPORT_DIR));
    DBConn().openSqlite(BenchData::busyMonth());
    g().LoginUserCode = u"001"_s;
    Database &db = DBConn();
    Transaction tx;   // the operations and sites are the bench's own: rolled back at the end
    db.exec(u"DELETE FROM CardShare_Client_Workstation_OwnSet"_s);
    db.exec(u"DELETE FROM CardShare_Client_WorkstationList"_s);
    db.exec(u"INSERT INTO CardShare_Client_Workstation_OwnSet (WorkStationID) VALUES (2)"_s);
    db.exec(u"INSERT INTO CardShare_Client_WorkstationList (WorkStationID,WorkStationName) VALUES "
            "(1,'一号店'),(2,'二号店'),(3,'三号店')"_s);
    fillOperations(50000);
    for (const auto side : {frmRC_OptList::Local, frmRC_OptList::Remote}) {
        auto *w = new frmRC_OptList(side);
        w->resize(1200, 800);
        w->show();
        QApplication::processEvents();
        list(w, side == frmRC_OptList::Local ? "cardsharing_local_list" : "cardsharing_remote_list");
        delete w;
    }
    statement();
    return BenchData::planCheck() ? 0 : 1;
}
