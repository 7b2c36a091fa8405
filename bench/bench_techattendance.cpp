// Times the monthly day grid over the busy demo month (a copy, with a month of leave and a few
// thousand audited penalties and rewards added): each build in turn with one query reading the same
// records.
#include "BenchData.h"
#include "BenchResult.h"

#include "core/data/Database.h"
#include "core/data/Globals.h"
#include "core/report/ReportEngine.h"
#include "techattendance/MonthGrid.h"

#include <QApplication>
#include <QFile>
#include <QPrinter>
#include <QTemporaryDir>
#include <algorithm>
#include <cstdio>

using namespace Qt::StringLiterals;

namespace {

// leave records and penalties for every technician of the month, where the demo has few
void addRecords(const QDate &month)
{
    Database &db = DBConn();
    Transaction tx;
    Recordset techs = db.query(u"SELECT EmpCode,EmpName FROM Employee ORDER BY EmpCode"_s);
    const QStringList kinds{u"休息"_s, u"事假"_s, u"病假"_s, u"旷工"_s};
    const QStringList reasons{u"仪容不整"_s, u"上班时间玩手机被发现"_s, u"迟到"_s, u"顾客表扬"_s};
    PreparedStatement leave(db, u"INSERT INTO PersonHoliday (EmpCode,EmpName,KindType,StartTime,EndTime,Holiday_Days)"
                                " VALUES (?,?,?,?,?,?)"_s);
    PreparedStatement penalty(db, u"INSERT INTO Emp_Penalty (EmpCode,PenaltyType,Penalty_Reason,Penalty_Money,"
                                  "Penalty_Date,Affirm_ModiTime) VALUES (?,?,?,?,?,?)"_s);
    int k = 0;
    for (techs.moveFirst(); !techs.eof(); techs.moveNext(), ++k) {
        const QString code = techs.text(u"EmpCode"_s);
        for (int r = 0; r < 4; ++r) {
            const QDateTime from(month.addDays((k * 7 + r * 8) % 27), QTime(9 + r, 0));
            leave.run({code, techs.text(u"EmpName"_s), kinds.at((k + r) % 4), from, from.addSecs(86400 + 3600 * (k % 9)),
                       r % 2 ? QVariant(1.5) : QVariant()});
        }
        for (int p = 0; p < 24; ++p) {
            const QDateTime at(month.addDays((k + p * 3) % 28), QTime(10 + p % 12, 0));
            penalty.run({code, p % 3 == 0 ? 1 : 0, reasons.at(p % 4), 5 + p % 20, at, at});
        }
    }
    tx.commit();
}

// The grid's build beside its reference, in turn. The grid stages a row a technician with a text a
// day: the reference reads the records and inserts as many rows of day texts through one prepared
// statement in one transaction.
BenchData::Beside timeBuild(MonthGrid::State &s, const QString &sql, const QVariantList &params)
{
    int rows = 0, n = 0;
    MonthGrid::BuildMonthGrid(s, nullptr, {}, &rows);   // the rows its reference inserts
    QStringList days;
    for (int d = 1; d <= 31; ++d)
        days << u"D%1"_s.arg(d, 2, 10, QLatin1Char('0'));
    const int staged = rows;
    const BenchData::Beside t = BenchData::beside({[&] { MonthGrid::BuildMonthGrid(s, nullptr, {}, &rows); }}, {[&] {
        Recordset rs = DBConn().query(sql, params);
        {
            Transaction tx;
            PreparedStatement ins(DBConn(), u"INSERT INTO C_Mon_Report (UserCode,EmpCode,"_s + days.join(u',')
                                                 + u") VALUES ('benchref',?"_s + QString(u",?"_s).repeated(31) + u')');
            for (int r = 0; r < staged; ++r) {
                QVariantList v{u"%1"_s.arg(r, 3, 10, QLatin1Char('0'))};
                for (int d = 0; d < 31; ++d)
                    v << (rs.recordCount() ? rs.valueAt((r * 31 + d) % rs.recordCount(), 0).toString() : QString());
                ins.run(v);
            }
            tx.commit();
        }
        DBConn().exec(u"DELETE FROM C_Mon_Report WHERE UserCode='benchref'"_s);
        n = 0;
        for (rs.moveFirst(); !rs.eof(); rs.moveNext())
            n += rs.value(0).isNull() ? 0 : 1;
    }});
    std::printf("%s: %d rows in %.3f s\n", s.mode == MonthGrid::Leave ? "leave grid" : "penalty grid", rows, t.seconds);
    std::printf("  reference: %d records read and %d rows inserted in %.3f s\n", n, staged, t.reference);
    return t;
}

// the penalty grid printed (c_diag.rpt, a day cell of several lines): its run and pages to PDF beside
// the select of its rows and its pages drawn bare, in turn
void penaltyPrint(const MonthGrid::State &s, const QString &pdf)
{
    ReportEngine r;
    r.setTemplate(QStringLiteral(QB_REPORT_DIR "/c_diag.rpt"));
    const QString owner = u"bench"_s + MonthGrid::ownerSuffix(s);
    r.setSelectionFormula(u"{C_Mon_Report.UserCode}='"_s + owner + u"'"_s);
    r.setFormula(0, u"ycczym='bench'"_s);
    r.setFormula(1, u"MakeTitle='员工罚款月报表'"_s);
    r.printToPdf(pdf);
    const BenchData::InTurn t({{[&] { r.printToPdf(pdf); }},
                               {[&] { const Recordset rs = DBConn().query(u"SELECT * FROM C_Mon_Report WHERE UserCode=?"_s, {owner}); }},
                               {[&] { BenchData::drawPagesBare(r.pages(), r.pageLayout(), pdf + u".bare.pdf"_s); }}});
    const int pages = int(r.pages().size());
    std::printf("penalty grid print: %d rows on %d pages to PDF in %.3f s (%.0f pages/s), select %.3f s, pages drawn bare %.3f s\n",
                r.rows().recordCount(), pages, t.best(0), pages / t.best(0), t.best(1), t.best(2));
    benchResult("monthgrid_penalty_print_pdf", t.best(0), t.ratio({0}, {1, 2}));
}

}

int main(int argc, char **argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    QTemporaryDir dir;
    const QString path = dir.filePath(u"month.db"_s);
    QFile::copy(BenchData::busyMonth(), path);
    DBConn().openSqlite(path);
    g().LoginUserCode = u"bench"_s;
    const QDate month(2025, 3, 1);
    addRecords(month);

    MonthGrid::State s;
    s.monthText = u"2025年03月"_s;
    s.picker = QDateTime(QDate(2000, 1, 2), QTime(9, 0));
    const MonthGrid::Period p = *MonthGrid::ReportPeriod(s.monthText, 2, QTime(9, 0));

    const BenchData::Beside leave = timeBuild(s, u"SELECT * FROM PersonHoliday WHERE COALESCE(Status,0)=0 AND StartTime<? AND EndTime>=?"
                                                 " ORDER BY EmpCode,StartTime"_s,
                                              {p.lastDay.addDays(1), p.start});
    benchResult("monthgrid_leave", leave.seconds, leave.ratio);

    s.mode = MonthGrid::Penalty;
    const BenchData::Beside penalty =
        timeBuild(s, u"SELECT EmpCode,Penalty_Money,Penalty_Date,Penalty_Reason FROM Emp_Penalty"
                     " WHERE Penalty_Date>=? AND Penalty_Date<? AND PenaltyType=0 AND Affirm_ModiTime"
                     " IS NOT NULL AND Cancel_ModiTime IS NULL ORDER BY EmpCode,Penalty_Date"_s,
                  {QDateTime(p.start.date(), QTime(0, 0)), QDateTime(p.lastDay.date().addDays(1), QTime(0, 0))});
    benchResult("monthgrid_penalty", penalty.seconds, penalty.ratio);
    penaltyPrint(s, dir.filePath(u"penalty.pdf"_s));
    const bool plans = BenchData::planCheck();
    DBConn().close();
    return plans ? 0 : 1;
}
