#include "main/TestMain.h"
#include "core/ui/QtTranslation.h"

#include "core/ui/Application.h"
#include "core/data/SqlGuard.h"

#include <QApplication>
#include <QFileInfo>
#include <cstdio>
#include <map>
#include <memory>

namespace testmain {
namespace {
struct Entry {
    App app;
    Run run;
};
std::map<QString, Entry> &registry()
{
    static std::map<QString, Entry> r;
    return r;
}
}

bool add(const char *file, App app, Run run)
{
    registry().emplace(QFileInfo(QString::fromLocal8Bit(file)).completeBaseName(), Entry{app, std::move(run)});
    return true;
}
}

namespace {
int runOne(const testmain::Entry &e, int argc, char **argv)
{
    std::unique_ptr<QCoreApplication> app;
    if (e.app == testmain::App::Gui) {
        QApplication::setAttribute(Qt::AA_Use96Dpi, true);
        app = std::make_unique<Application>(argc, argv);
    } else {
        app = std::make_unique<QCoreApplication>(argc, argv);
    }
    setChineseLocale();   // as the program does at start-up
    return e.run(argc, argv);
}
}

// `tests_x NAME [QTest arguments]` runs one class; with no name, every class in turn.
int main(int argc, char **argv)
{
    auto &r = testmain::registry();
    if (argc > 1 && argv[1][0] != '-') {
        const auto it = r.find(QString::fromLocal8Bit(argv[1]));
        if (it == r.end()) {
            std::fprintf(stderr, "no test named %s; this executable has:\n", argv[1]);
            for (const auto &[name, e] : r)
                std::fprintf(stderr, "  %s\n", qPrintable(name));
            return 2;
        }
        argv[1] = argv[0];
        SqlGuard::beginRecord();   // under ctest: what the test sends, for the census of the server's values
        const int failed = runOne(it->second, argc - 1, argv + 1);
        SqlGuard::endRecord();
        return failed;
    }
    int failed = 0;
    for (const auto &[name, e] : r)
        failed += runOne(e, argc, argv) != 0;
    return failed;
}
