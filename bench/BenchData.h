#pragma once
#include <QDateTime>
#include <QString>
#include <functional>

// The busy demo month that report benchmarks open: made once with demodata's generator and kept
// under the build folder by seed and the version of the generator and schema, so later runs only
// open it.
class Recordset;

namespace BenchData {

// the path of the busy month of the seed, made when missing (a minute on an optimised build)
QString busyMonth(quint64 seed = 1);

// CPU time of this thread, less disturbed than the wall clock on a busy machine
double cpuSeconds();

// the best of `runs` runs of f, in seconds of the wall clock or of this thread's CPU time
double bestWall(const std::function<void()> &f, int runs = 3);
double bestCpu(const std::function<void()> &f, int runs = 3);
// every value of the rows made a text, the least any print or list of them costs (answers their
// total length, so that the work is kept)
qint64 everyValueAsText(const Recordset &rows);
// the least of staging n rows: as many rows of a text and two amounts inserted into RptAllSum through
// one prepared statement in one transaction, then cleared
void insertAsMany(int n);

// the busy month's business period: its first day 08:00 to the next month's first day 07:59:59
const QDateTime MonthStart(QDate(2025, 3, 1), QTime(8, 0));
const QDateTime MonthEnd(QDate(2025, 4, 1), QTime(7, 59, 59));

}
