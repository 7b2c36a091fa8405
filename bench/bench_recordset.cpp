// Loads 200,000 rows of 20 columns into a Recordset and steps through the same query with the bare
// SQLite C API, in turn; prints rows per second for both, their ratio, the peak memory, sort and filter
// times.
#include "BenchData.h"
#include "BenchResult.h"
#include "core/data/Database.h"
#include "core/data/Recordset.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QTemporaryDir>
#include <cstdio>
#include <sqlite3.h>

using namespace Qt::StringLiterals;

namespace {

// The fill, the row check in bareLoop and the printed bare rate share this count, so a change here
// carries through to them.
constexpr int kRows = 200000;

// The key must include its colon: its length is cut off the matching line and the first word of
// the trimmed rest is parsed, so "VmRSS:   5120 kB" gives 5120. Returns -1 when the file can't be
// opened or no line starts with the key.
long procStatusKb(const char *key)
{
    QFile f(u"/proc/self/status"_s);
    if (!f.open(QIODevice::ReadOnly))
        return -1;
    for (const QByteArray &line : f.readAll().split('\n'))
        if (line.startsWith(key))
            return line.mid(int(qstrlen(key))).trimmed().split(' ').first().toLong();
    return -1;
}

// Writing 5 to clear_refs makes Linux set the peak resident size (VmHWM) back to the current one.
// If the file can't be opened nothing happens, and the peak then still covers the fill.
void resetPeak()
{
    QFile f(u"/proc/self/clear_refs"_s);
    if (f.open(QIODevice::WriteOnly))
        f.write("5");
}

// Each value is derived from i, so every run loads the same rows. For i = 7: BillID 2, PriceID
// P007, price 48 + 7 * 10 = 118, ItemNum 1.5 and Amount 177.
void fill(Database &db)
{
    db.exec(u"create table Orders (ID integer primary key, BillID int, OrderID int, PriceID varchar(8) COLLATE CNCI, "
        "PriceName varchar(50) COLLATE CNCI, EmpCode varchar(20) COLLATE CNCI, HandCode varchar(12) COLLATE CNCI, "
        "HouseCode varchar(12) COLLATE CNCI, ItemNum REAL, Price REAL, Amount REAL, Discount REAL, "
        "WorkSele int, DZOK int, BillTime datetime, WorkStartTime datetime, UserCode varchar(12) COLLATE CNCI, "
        "Depart_Name varchar(20) COLLATE CNCI, Remark varchar(100) COLLATE CNCI, ModiTime datetime)"_s);
    static const char *names[] = {"足浴", "泰式按摩", "中式推拿", "精油开背", "修脚", "采耳", "桑拿", "茶水"};
    static const char *departs[] = {"足浴部", "按摩部", "桑拿部", "前厅"};
    // One transaction holds all the inserts; without it each row would be a commit of its own and
    // the fill would take far longer.
    Transaction tx;
    // Nineteen parameters for twenty columns: the null makes SQLite number the integer primary key
    // itself, in insert order.
    const QString sql = u"insert into Orders values (null,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?)"_s;
    const QDateTime base(QDate(2026, 3, 1), QTime(8, 0, 0));
    for (int i = 0; i < kRows; ++i) {
        // At 13 seconds a row the times spread over about 30 days.
        const QString t = base.addSecs(i * 13).toString(u"yyyy-MM-dd hh:mm:ss"_s);
        const double price = 48 + (i % 17) * 10;
        // Names repeat every 8 rows, which leaves many ties for the sort by PriceName, and nine
        // rows in ten have a NULL Remark, so both readers meet NULLs too.
        db.exec(sql, {i / 3, i, u"P%1"_s.arg(i % 40, 3, 10, QChar(u'0')), QString::fromUtf8(names[i % 8]),
                      u"E%1"_s.arg(i % 120, 3, 10, QChar(u'0')), u"H%1"_s.arg(i % 500),
                      u"R%1"_s.arg(i % 60), 1.0 + (i % 3) * 0.5, price, price * (1.0 + (i % 3) * 0.5),
                      0.9, 1 + i % 4, i % 2, t, t, u"001"_s, QString::fromUtf8(departs[i % 4]),
                      i % 10 ? QVariant() : QVariant(u"加钟"_s), t});
    }
    tx.commit();
}

// the bare loop reads every value as the Recordset does
void bareLoop(sqlite3 *h, qint64 &checksum)
{
    sqlite3_stmt *st = nullptr;
    sqlite3_prepare_v2(h, "select * from Orders", -1, &st, nullptr);
    const int n = sqlite3_column_count(st);
    int rows = 0;
    while (sqlite3_step(st) == SQLITE_ROW) {
        ++rows;
        for (int c = 0; c < n; ++c) {
            // The type is asked before a value is read, because SQLite leaves it undefined once a
            // read has converted the value. NULLs fall to the default and add nothing.
            switch (sqlite3_column_type(st, c)) {
            case SQLITE_INTEGER: checksum += sqlite3_column_int64(st, c); break;
            case SQLITE_FLOAT: checksum += qint64(sqlite3_column_double(st, c)); break;
            // Adds the length and the first byte: "P007" gives 4 + 80 = 84, and an empty text 0,
            // as its first byte is the terminating zero.
            case SQLITE_TEXT: checksum += sqlite3_column_bytes(st, c) + sqlite3_column_text(st, c)[0]; break;
            default: break;
            }
        }
    }
    sqlite3_finalize(st);
    // A different count is only reported; the timing goes on.
    if (rows != kRows)
        std::fprintf(stderr, "bare loop read %d rows\n", rows);
}

// the busy demo month's order lines: the Recordset against the bare step loop on real rows
void busyMonthRun()
{
    Database &db = DBConn();
    db.openSqlite(BenchData::busyMonth());
    Database::setStatementLog(false);   // its reads of every line are the benchmark's own, no plan of the program's
    const char *sql = "select * from Orders";
    qint64 rows = 0;
    Recordset loaded;
    // Entry 0 is the bare loop and entry 1 the load; best and ratio below refer to them by these
    // positions.
    const BenchData::InTurn t({{[&] {
                                   sqlite3_stmt *st = nullptr;
                                   sqlite3_prepare_v2(db.sqliteHandle(), sql, -1, &st, nullptr);
                                   const int n = sqlite3_column_count(st);
                                   qint64 sum = 0;
                                   // Reset on each run, otherwise the printed count would add up
                                   // over the rounds.
                                   rows = 0;
                                   while (sqlite3_step(st) == SQLITE_ROW) {
                                       ++rows;
                                       // Texts add their byte length; other values are read as
                                       // integers, so a real loses its fraction and a NULL adds 0.
                                       for (int c = 0; c < n; ++c)
                                           if (sqlite3_column_type(st, c) == SQLITE_TEXT)
                                               sum += sqlite3_column_bytes(st, c);
                                           else
                                               sum += sqlite3_column_int64(st, c);
                                   }
                                   sqlite3_finalize(st);
                                   // The sum isn't printed anywhere; this test gives it a use, so
                                   // the reads have a result that counts.
                                   if (sum == 42)
                                       std::printf(" ");
                               }},
                               {[&] { loaded = db.query(QString::fromLatin1(sql)); }, [&] { loaded = Recordset(); }}},
                              3);
    loaded = Recordset();
    const double load = t.best(1);
    std::printf("busy month: %lld order lines\n", static_cast<long long>(rows));
    benchResult("recordset_busy_orders", load, t.ratio({1}, {0}));

    // sorting by the item's Chinese name against sorting by a number column of the same lines
    Recordset lines = db.query(u"select Orders.*,Prices.PriceName from Orders inner join Prices"
                               " on Orders.PriceID=Prices.PriceID"_s);
    // each sorted by the other column first (untimed): a recordset keeps the order of its last sort
    auto sorting = [&](const QString &sort) {
        // The sort text is captured by value because both lambdas outlive the parameter; lines is
        // captured by reference, so both entries sort the same rows.
        return BenchData::Timed{[&lines, sort] { lines.setSort(sort); }, [&lines, sort] {
                                    lines.setSort(sort == u"PriceName"_s ? u"ShouldMoney"_s : u"PriceName"_s);
                                }};
    };
    const BenchData::InTurn sorts({sorting(u"ShouldMoney"_s), sorting(u"PriceName"_s)}, 3);
    const double byNumber = sorts.best(0), byName = sorts.best(1);
    std::printf("sort %d lines: by ShouldMoney %.3f s, by PriceName %.3f s (first %s)\n", lines.recordCount(),
                byNumber, byName, qPrintable(lines.text(u"PriceName"_s)));
    benchResult("recordset_busy_orders_sort_name", byName, sorts.ratio({1}, {0}));
    db.close();
}

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    QTemporaryDir dir;
    Database &db = DBConn();
    db.openSqlite(dir.filePath(u"bench.db"_s));
    QElapsedTimer t;
    t.start();
    fill(db);
    std::printf("filled %d rows x 20 columns in %.2f s\n", kRows, t.nsecsElapsed() / 1e9);

    qint64 sum = 0;
    // Taken after the fill and just before the peak is reset, so that the peak and the growth
    // shown below belong to the loads alone.
    const long rssBefore = procStatusKb("VmRSS:");
    resetPeak();
    Recordset r;
    // An unset, non-numeric or non-positive BENCH_LOADS gives 3 rounds.
    const int loads = qEnvironmentVariableIntValue("BENCH_LOADS") > 0 ? qEnvironmentVariableIntValue("BENCH_LOADS") : 3;
    // the bare loop and the load in turn, in CPU time; the result of a load let go before the next, untimed
    const BenchData::InTurn turns({{[&] { bareLoop(db.sqliteHandle(), sum); }},
                                   {[&] { r = db.query(u"select * from Orders"_s); }, [&] { r = Recordset(); }}},
                                  loads);
    // Read while r still holds the last load, which is what makes the difference in RSS the size
    // of a held result.
    const long peak = procStatusKb("VmHWM:");
    const long rssAfter = procStatusKb("VmRSS:");
    const double bare = turns.best(0), load = turns.best(1);

    std::printf("bare sqlite3 step loop: %10.0f rows/s (%.3f s)\n", kRows / bare, bare);
    std::printf("Recordset load:         %10.0f rows/s (%.3f s)\n", r.recordCount() / load, load);
    std::printf("ratio load / bare:      %10.2f (CPU time)\n", turns.ratio({1}, {0}));
    benchResult("recordset_load", load, turns.ratio({1}, {0}));
    std::printf("memory: RSS before %ld MB, after %ld MB (result held: %ld MB), peak VmHWM %ld MB\n",
                rssBefore / 1024, rssAfter / 1024, (rssAfter - rssBefore) / 1024, peak / 1024);

    // From here on each step is timed once, by elapsed time, not as the best of several turns.
    t.restart();
    r.setSort(u"PriceName, Amount Desc"_s);
    std::printf("sort \"PriceName, Amount Desc\": %.3f s (first %s)\n", t.nsecsElapsed() / 1e9,
                qPrintable(r.text(u"PriceName"_s)));
    t.restart();
    r.setSort(u"ID Desc"_s);
    std::printf("sort \"ID Desc\": %.3f s\n", t.nsecsElapsed() / 1e9);
    t.restart();
    // EmpCode E012 comes at every 120th row, 1,667 in all. Their i is divisible by 3, so Amount
    // equals the price and passes 100 when i % 17 is 6 or more (48 + 60 = 108), which leaves 1,079
    // rows.
    r.setFilter(u"EmpCode='E012' and Amount>100"_s);
    std::printf("filter \"EmpCode='E012' and Amount>100\": %.3f s (%d rows)\n", t.nsecsElapsed() / 1e9,
                r.recordCount());
    t.restart();
    // The sort and the filter set above are still in place during this search.
    const bool found = r.find(u"BillID=60000"_s);
    std::printf("find \"BillID=60000\": %.3f s (%s)\n", t.nsecsElapsed() / 1e9, found ? "found" : "not found");
    std::printf("peak VmHWM at end: %ld MB (checksum %lld)\n", procStatusKb("VmHWM:") / 1024, sum);
    // busyMonthRun opens the shared connection on another database, so this one is closed first.
    db.close();
    busyMonthRun();
    return 0;
}
