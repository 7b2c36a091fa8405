/*
 * Prints one result line for each figure a benchmark reports and judges its ratio against a target
 * looked up by name. The table of targets is read from BENCH_TARGETS on the first result and kept
 * for the rest of the process.
 */
#include "BenchResult.h"

#include <QFile>
#include <QHash>
#include <QString>
#include <QStringList>
#include <cmath>
#include <cstdio>

namespace {
// "name target" a line, '#' to the end of a line a comment
const QHash<QString, double> &targets()
{
    static const QHash<QString, double> read = [] {
        QHash<QString, double> out;
        QFile f(QStringLiteral(BENCH_TARGETS));
        if (!f.open(QIODevice::ReadOnly | QIODevice::Text)) {
            std::fprintf(stderr, "bench: cannot read the targets %s\n", BENCH_TARGETS);
            return out;
        }
        while (!f.atEnd()) {
            // A line counts when, its comment cut and its blanks collapsed, it is two words with a
            // number second: "open 1.5 # note" gives open a target of 1.5, and a blank line is
            // passed over.
            const QStringList words = QString::fromUtf8(f.readLine()).section(u'#', 0, 0).simplified().split(u' ');
            bool ok = false;
            const double target = words.size() == 2 ? words.at(1).toDouble(&ok) : 0;
            if (ok)
                out.insert(words.at(0), target);
        }
        return out;
    }();
    return read;
}
}

bool benchResult(const char *name, double seconds, double ratio, double unlisted)
{
    // With no readable targets file the table is empty, and each name is judged by `unlisted`.
    const double target = targets().value(QString::fromLatin1(name), unlisted);
    std::printf("RESULT %s seconds=%.4f ratio=%.4f target_ratio=%.4f\n", name, seconds, ratio, target);
    std::fflush(stdout);
    // judged as printed, so that the line and the table agree
    return std::round(ratio * 1e4) <= std::round(target * 1e4);
}
