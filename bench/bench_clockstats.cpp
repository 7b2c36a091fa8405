// Times the clock-count statistics over the busy demo month: the clocks before a column's items for
// every bill and technician through BillClockIndex, beside one bare pass over the same ordered rows.
#include "BenchData.h"
#include "BenchResult.h"
#include "clockstats/StatConditions.h"

#include "core/data/Database.h"
#include "core/data/Money.h"
#include "support/TestDb.h"

#include <QCoreApplication>
#include <cstdio>

using namespace Qt::StringLiterals;

namespace {

const QString kRows = u"Select BillID As SourceID,EmpCode,PriceID,ItemNum From Orders Where EmpCode<>''"
                      " Order By BillID,EmpCode,WorkStartTime,OrderID"_s;

// the read and one pass over the rows: the floor any count over them stands on
double barePass(qint64 *units)
{
    const double c0 = BenchData::cpuSeconds();
    Recordset r = DBConn().query(kRows);
    const int price = r.fieldIndex(u"PriceID"_s), num = r.fieldIndex(u"ItemNum"_s);
    qint64 sum = 0;
    for (r.moveFirst(); !r.eof(); r.moveNext())
        sum += Money::fromVariant(r.value(num)).units() + r.value(price).toString().size();
    *units = sum;
    return BenchData::cpuSeconds() - c0;
}

void clocksBefore()
{
    Database &db = DBConn();
    db.openSqlite(BenchData::busyMonth());
    QStringList top;
    Recordset codes = db.query(u"Select PriceID From Orders Group By PriceID Order By Count(*) Desc"_s);
    for (codes.moveFirst(); !codes.eof() && top.size() < 3; codes.moveNext())
        top << codes.text(u"PriceID"_s);
    const QString list = u","_s + top.join(u',') + u',';

    double bare = 1e9, index = 1e9;
    qint64 check = 0, total = 0;
    int groups = 0, rows = 0;
    for (int k = 0; k < 3; ++k) {
        bare = std::min(bare, barePass(&check));
        const double c0 = BenchData::cpuSeconds();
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
        index = std::min(index, BenchData::cpuSeconds() - c0);
    }

    // the recordset form on single bills agrees with the index
    Recordset all = db.query(kRows);
    const StatConditions::BillClockIndex idx(all);
    int sampled = 0, differ = 0;
    Recordset bills = db.query(u"Select Distinct BillID,EmpCode From Orders Where EmpCode<>'' And BillID % 997 = 0"_s);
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
    benchResult("clockstats_clocks_before_index", index, index / bare, 3.0);
    db.close();
}

}

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    clocksBefore();
    return 0;
}
