#pragma once
#include <QDateTime>
#include <QString>
#include <QtContainerFwd>
#include <functional>
#include <initializer_list>
#include <utility>
#include <vector>

// The busy demo month that report benchmarks open: made once with demodata's generator and kept
// under the build folder by seed and the version of the generator and schema, so later runs only
// open it.
class Recordset;
class QPageLayout;
struct PrintPage;

namespace BenchData {

// the path of the busy month of the seed, made when missing (a minute on an optimised build)
QString busyMonth(quint64 seed = 1);

// The plan check (support/PlanCheck) of every statement the benchmark sent since it first asked for the
// busy month, explained on the database open now (the month or its copy; the month itself when none
// is open): each full scan of a busy table printed, then the verdict and the line plan_<benchmark>
// (ratio: the scans, target none). Answers whether no statement scanned a busy table; a benchmark
// fails on it. One that sent statements and never ran it is told so as it ends, its plan line over
// target.
bool planCheck();

// While it lives, the statements the benchmark sends of its own (its fixtures, references and samples)
// stay out of its plan check: the plans checked are the program's
class Own {
public:
    Own();
    ~Own();
    Own(const Own &) = delete;
    Own &operator=(const Own &) = delete;

private:
    qsizetype m_from;
};

// CPU time of this thread, less disturbed than the wall clock on a busy machine
double cpuSeconds();

// the best of `runs` runs of f, in seconds of the wall clock or of this thread's CPU time; a run that
// takes under 50 ms is repeated until the repeats take that long and counts their mean, and runs are
// added until they have taken 0.6 s together (at most 15), so that short measures do not swing with
// the machine's load
double bestWall(const std::function<void()> &f, int runs = 3);
double bestCpu(const std::function<void()> &f, int runs = 3);
// one side of a ratio: what is timed, and what is made ready before each run of it, untimed; `once`:
// run once a round however short (what its ready makes serves one run)
struct Timed {
    std::function<void()> run;
    std::function<void()> ready = {};
    bool once = false;
};
// Measures taken in turn round by round, each run in this thread's CPU time: a run repeats its measure
// until it has taken 50 ms and counts their mean, and rounds go on past `rounds` until they have taken
// InTurnSeconds together (at most InTurnRounds). Before each run the database's journal is written
// back, untimed, so that no measure pays for another's writes. A measure's `ready` runs before each of
// its repeats.
constexpr double InTurnSeconds = 3.0;
constexpr int InTurnRounds = 25;
class InTurn {
public:
    explicit InTurn(const std::vector<Timed> &measures, int rounds = 5);
    // the measure's best run, in seconds
    double best(size_t measure) const;
    // the measures `of` (summed) beside the measures `beside` (summed): the median of the rounds'
    // ratios. A round's runs stand side by side in time, so a slow spell of the machine, which a shared
    // machine has for seconds at a time, falls on both sides of a round's ratio alike.
    double ratio(std::initializer_list<size_t> of, std::initializer_list<size_t> beside) const;
    // the median over the rounds of what `of` makes of a round's runs (each measure's, in seconds)
    double ratio(const std::function<double(const std::vector<double> &)> &of) const;

private:
    std::vector<std::vector<double>> m_runs;   // each measure's runs, a round each
};
// the middle value (the mean of the two middle ones), 0 of none
double median(std::vector<double> values);
// a measure beside its reference, in turn: the best of each and their ratio
struct Beside {
    double seconds, reference, ratio;
};
Beside beside(const Timed &measure, const Timed &reference, int rounds = 5);
// every value of the rows made a text, the least any print or list of them costs (answers their
// total length, so that the work is kept)
qint64 everyValueAsText(const Recordset &rows);
// the least of staging n rows: as many rows of a text and two amounts inserted into RptAllSum through
// one prepared statement in one transaction, then cleared
void insertAsMany(int n);

// the least of printing pages: each text and line drawn as it stands by a bare painter (no text shaped
// once for all), into a PDF at `path`
void drawPagesBare(const QList<PrintPage> &pages, const QPageLayout &layout, const QString &path);

// The floor the machine sets, in plain SQLite calls with no Qt in the loop, on the open connection.
namespace Floor {
// the rows of the selection read into plain structs: the best of `runs`, in seconds of the wall clock
// or of this thread's CPU time; the structs are kept from read to read (the first read sizes them,
// untimed), so that a single read pays no first touch of fresh memory
double read(const QString &sql, const QVariantList &params = {}, bool cpu = false, int runs = 3);
Timed reading(const QString &sql, const QVariantList &params = {});
// the rows of `table` that `where` selects (the rows a run wrote, read as the measure is made), taken
// round to `count` rows (all of them when negative), inserted through one prepared statement in one
// transaction into a table of the same columns and indexes without checks (emptied before each run,
// untimed): the best of three, in seconds
double insert(const QString &table, const QString &where, const QVariantList &params = {}, int count = -1);
Timed inserting(const QString &table, const QString &where, const QVariantList &params = {}, int count = -1);
}

// the busy month's business period: its first day 08:00 to the next month's first day 07:59:59
const QDateTime MonthStart(QDate(2025, 3, 1), QTime(8, 0));
const QDateTime MonthEnd(QDate(2025, 4, 1), QTime(7, 59, 59));

}
