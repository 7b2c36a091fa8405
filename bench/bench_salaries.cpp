// Times the salary sheet calculation over the busy demo month (a copy, its staff grown to a
// thousand with both months' sheets and attendance results): the whole sheet and one row, each
// in turn with the best set-based form of the same values (one UPDATE per item, row-wise ones as a
// correlated UPDATE through the view, one transaction).
#include "BenchData.h"
#include "BenchResult.h"

#include "core/data/Database.h"
#include "core/data/Globals.h"
#include "salaries/SalaryCalc.h"

#include <QCoreApplication>
#include <QFile>
#include <QTemporaryDir>
#include <cstdio>

using namespace Qt::StringLiterals;

namespace {

constexpr int kStaff = 1000;

// Gives each new employee a row in the previous sheet, one in the current sheet and one attendance
// result. The previous year and month in s must be filled in before the call.
void growStaff(const SalaryCalc::Sheet &s)
{
    Database &db = DBConn();
    Transaction tx;
    // The three statements are prepared once and run for each employee; row serves both months.
    PreparedStatement staff(db, u"insert into S_Employee (CODE,Name,DEP_CODE,LevelB,Bank_No) values (?,?,?,?,?)"_s);
    PreparedStatement row(db, u"insert into S_Salary (year,month,EMPCODE,ItemFlag,Prof_Name,Prof_date,S0,S1,S2,S19) "
                              "values (?,?,?,?,'bench','2025-03-05 10:00',?,?,?,?)"_s);
    PreparedStatement result(db, u"insert into Emp_MonthResult (MonPeriod,员工代码,T1,T2,T21,T22) values (?,?,?,?,?,?)"_s);
    for (int k = 0; k < kStaff; ++k) {
        // Padded to five digits: B00000 to B00999.
        const QString code = u"B%1"_s.arg(k, 5, 10, QChar(u'0'));
        staff.run({code, u"员工%1"_s.arg(k), u"前厅部"_s, u"员工"_s, u"6222%1"_s.arg(k)});
        row.run({s.previousYear, s.previousMonth, code, s.itemFlag, 3000 + k % 500, 500, k % 900, k % 700});
        // Same figures as the previous month except for S19, which is NULL here. For k = 750 both
        // rows have S0 3250, S1 500 and S2 750, and the previous one has S19 50.
        row.run({s.year, s.month, code, s.itemFlag, 3000 + k % 500, 500, k % 900, QVariant()});
        result.run({u"2025-03-20 00:00:00"_s, code, k % 3, k % 2, k % 8, k % 2});
    }
    tx.commit();
}

// the same values set-based: each item one statement over the sheet (or the row)
void reference(const SalaryCalc::Sheet &s, int rowId)
{
    Database &db = DBConn();
    const Dialect &d = db.dialect();
    // A positive rowId limits every update to that row; 0 takes the whole sheet. The numbers are
    // written into the text, so the rendered formula's parameters are the only ones to bind.
    const QString sheet = rowId > 0 ? u"S_Salary.id=%1"_s.arg(rowId)
                                    : u"S_Salary.year=%1 and S_Salary.month=%2 and S_Salary.ItemFlag=%3"_s.arg(s.year).arg(s.month).arg(s.itemFlag);
    Transaction tx;
    // Items run in list order within one transaction, so a later formula reads the values that
    // earlier items have just written.
    for (const SalaryCalc::SalaryItem &it : s.items) {
        // Carry-over belongs to the whole sheet only; a single row goes straight to its formulas.
        if (rowId <= 0 && !it.carryOver.isEmpty()) {
            const SqlPiece c = SalaryCalc::render(it.carryOver, SalaryCalc::Form::RowWise, d);
            const QString prev = u"(select round(%1,2) from Q_Salary p where p.EMPCODE=S_Salary.EMPCODE and p.year=%2 and p.month=%3 "
                                 "and p.ItemFlag=%4)"_s.arg(c.text).arg(s.previousYear).arg(s.previousMonth).arg(s.itemFlag);
            // An employee without a row in the previous sheet makes the subquery NULL, and
            // coalesce then keeps the present value.
            db.exec(u"update S_Salary set %1=coalesce(%2,%1) where "_s.arg(it.code, prev) + sheet, c.params);
        }
        if (it.formula.isEmpty())
            continue;
        const SalaryCalc::Form form = SalaryCalc::formOf(it.formula);
        const SqlPiece f = SalaryCalc::render(it.formula, form, d);
        // A formula of this form can be set directly on the table. Others read the row through
        // Q_Salary by id, are rounded to 2 places and keep the old value when the result is NULL.
        if (form == SalaryCalc::Form::OneStatement)
            db.exec(u"update S_Salary set %1=%2 where "_s.arg(it.code, f.text) + sheet, f.params);
        else
            db.exec(u"update S_Salary set %1=coalesce((select round(%2,2) from Q_Salary q where q.id=S_Salary.id),%1) where "_s
                        .arg(it.code, f.text) + sheet,
                    f.params);
    }
    tx.commit();
}

}

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    QTemporaryDir dir;
    const QString path = dir.filePath(u"month.db"_s);
    // The run adds staff and rewrites salaries, so it works on a copy that goes away with the
    // temporary directory.
    QFile::copy(BenchData::busyMonth(), path);
    DBConn().openSqlite(path);
    g().LoginUserCode = u"bench"_s;

    SalaryCalc::Sheet s;
    s.year = 2025;
    s.month = 3;
    s.itemFlag = 1;
    // Must come before growStaff, which writes rows for the previous month found here.
    SalaryCalc::FindPreviousSheet(s);
    s.items = SalaryCalc::ReadSalaryItems(s.itemFlag);
    growStaff(s);
    const int rows = DBConn().scalar(u"select count(*) from S_Salary where year=2025 and month=3 and ItemFlag=1"_s).toInt();
    std::printf("sheet of %d rows, %d named items, previous sheet %d/%d\n", rows, int(s.items.size()), s.previousYear,
                s.previousMonth);

    // A fixed date keeps the calculation from depending on the day the benchmark is run.
    const QDate today(2025, 3, 25);
    // each beside its reference, in turn
    const BenchData::InTurn sheet({{[&] { SalaryCalc::RecalculateSheet(s, nullptr, today); }}, {[&] { reference(s, 0); }}});
    std::printf("sheet: %.3f s, reference %.3f s\n", sheet.best(0), sheet.best(1));
    benchResult("salary_sheet", sheet.best(0), sheet.ratio({0}, {1}));

    const int id = DBConn().scalar(u"select max(id) from S_Salary where year=2025 and month=3 and ItemFlag=1"_s).toInt();
    // One row is too quick to time well, so each side does it 20 times in one transaction and
    // shares one commit.
    const BenchData::InTurn row({{[&] {
                                     Transaction tx;
                                     for (int k = 0; k < 20; ++k)
                                         SalaryCalc::RecalculateRow(s, id);
                                     tx.commit();
                                 }},
                                 {[&] {
                                     Transaction tx;
                                     for (int k = 0; k < 20; ++k)
                                         reference(s, id);
                                     tx.commit();
                                 }}});
    std::printf("row (20 saves): %.4f s, reference %.4f s\n", row.best(0), row.best(1));
    // Divided by 20 for the time of one save: 0.020 s becomes 0.001 s. The ratio needs no such
    // step, as both sides repeat equally.
    benchResult("salary_row", row.best(0) / 20, row.ratio({0}, {1}));
    // Needs the connection still open; a failed check turns into exit code 1.
    const bool plans = BenchData::planCheck();
    DBConn().close();
    return plans ? 0 : 1;
}
