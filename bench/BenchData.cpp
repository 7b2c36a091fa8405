#include "BenchData.h"

#include "DemoData.h"
#include "support/PlanCheck.h"
#include "core/data/Database.h"
#include "core/data/DbInit.h"
#include "core/data/ServerTime.h"

#include <QDir>
#include <QElapsedTimer>
#include <QCoreApplication>
#include <QFile>
#include <QFileInfo>
#include <algorithm>
#include <cstdio>
#include <ctime>

using namespace Qt::StringLiterals;

namespace BenchData {

namespace {

// the benchmarks convert local times as the program does: the zone file read once
[[maybe_unused]] const bool zoneHeld = (holdLocalZone(), true);

// the plan check of every statement the benchmark sent, printed as it ends
void planCheck()
{
    const auto statements = Database::loggedStatements();
    const QStringList scans = PlanCheck::fullScans(DBConn(), statements);
    std::printf("plan check: %lld distinct statements, %lld full scans of a busy table\n", qint64(statements.size()),
                qint64(scans.size()));
    for (const QString &s : scans)
        std::printf("PLAN full scan %s\n", qPrintable(s));
    const QString name = QFileInfo(QCoreApplication::applicationFilePath()).fileName().mid(6);   // bench_...
    std::printf("RESULT plan_%s seconds=0 ratio=%lld target_ratio=0\n", qPrintable(name), qint64(scans.size()));
    std::fflush(stdout);
}

}

QString busyMonth(quint64 seed)
{
    static bool logging = false;
    if (!logging && QCoreApplication::instance()) {
        logging = true;
        Database::setStatementLog(true);
        qAddPostRoutine(planCheck);
    }
    const QString dir = QStringLiteral(BENCH_DATA_DIR);
    QDir().mkpath(dir);
    // named by the generator's and the schema's version: a change to either makes the month again
    const QString path = QDir(dir).filePath(u"busy-seed%1-%2.db"_s.arg(seed).arg(QStringLiteral(BENCH_MONTH_KEY)));
    if (QFile::exists(path))
        return path;
    // made under another name first, so that an interrupted run leaves no half month behind
    const QString part = path + u".part"_s;
    QFile::remove(part);
    QFile::remove(part + u"-wal"_s);
    QFile::remove(part + u"-shm"_s);
    std::fprintf(stderr, "making the busy month (seed %llu) in %s ...\n", static_cast<unsigned long long>(seed), qPrintable(path));
    QElapsedTimer t;
    t.start();
    DbInit::create(part);
    DemoData::Options o;
    o.size = DemoData::Size::Busy;
    o.seed = seed;
    DemoData::generate(DBConn(), o);
    DBConn().exec(u"PRAGMA wal_checkpoint(TRUNCATE)"_s);
    DBConn().close();
    QFile::remove(part + u"-wal"_s);
    QFile::remove(part + u"-shm"_s);
    QFile::rename(part, path);
    std::fprintf(stderr, "made in %.1f s\n", t.nsecsElapsed() / 1e9);
    return path;
}

double cpuSeconds()
{
    timespec ts{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &ts);
    return double(ts.tv_sec) + ts.tv_nsec / 1e9;
}

double bestWall(const std::function<void()> &f, int runs)
{
    double b = 1e9;
    for (int k = 0; k < runs; ++k) {
        QElapsedTimer t;
        t.start();
        f();
        b = std::min(b, double(t.nsecsElapsed()) / 1e9);
    }
    return b;
}

double bestCpu(const std::function<void()> &f, int runs)
{
    double b = 1e9;
    for (int k = 0; k < runs; ++k) {
        const double c0 = cpuSeconds();
        f();
        b = std::min(b, cpuSeconds() - c0);
    }
    return b;
}

}
