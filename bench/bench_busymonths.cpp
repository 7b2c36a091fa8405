// The busy month of seeds 1 to 8, made as the benchmarks make theirs (kept under the build folder) and
// held to every rule of demodata's check: too long a month for the tests' build, so it is checked here.
// Its line counts the rules broken over all the seeds (the target is none), and the check's seconds.
#include "BenchData.h"
#include "BenchResult.h"
#include "DemoData.h"

#include "core/data/Database.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <cstdio>

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    int broken = 0;
    double seconds = 0;
    for (quint64 seed = 1; seed <= 8; ++seed) {
        DBConn().openSqlite(BenchData::busyMonth(seed));
        Database::setStatementLog(false);   // the check's scans are no plan of the program's
        QElapsedTimer t;
        t.start();
        const QList<DemoData::RuleResult> rules = DemoData::check(DBConn());
        seconds += t.nsecsElapsed() / 1e9;
        for (const DemoData::RuleResult &r : rules)
            if (r.broken) {
                std::printf("seed %llu broken: %s: %lld\n", static_cast<unsigned long long>(seed), qPrintable(r.rule),
                            r.broken);
                ++broken;
            }
        DBConn().close();
    }
    benchResult("busy_months_rules_broken", seconds, broken);
    return broken ? 1 : 0;
}
