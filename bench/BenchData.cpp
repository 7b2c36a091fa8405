#include "BenchData.h"

#include "DemoData.h"
#include "core/data/Database.h"
#include "core/data/DbInit.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <cstdio>
#include <ctime>

using namespace Qt::StringLiterals;

namespace BenchData {

QString busyMonth(quint64 seed)
{
    const QString dir = QStringLiteral(BENCH_DATA_DIR);
    QDir().mkpath(dir);
    const QString path = QDir(dir).filePath(u"busy-seed%1.db"_s.arg(seed));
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

}
