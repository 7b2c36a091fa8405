#pragma once
// Test classes of a folder share one executable; each registers itself under its file's name and
// runs when that name is the first argument (`tests_core tst_database -v2`).
#include <QtTest>
#include <functional>

namespace testmain {
enum class App { Gui, Core };
using Run = std::function<int(int argc, char **argv)>;
bool add(const char *file, App app, Run run);
}

#define QB_TEST_REGISTER(TestObject, AppKind)                                                              \
    static const bool qb_registered_##TestObject = testmain::add(__FILE__, AppKind, [](int argc, char **argv) { \
        TestObject tc;                                                                                     \
        QTEST_SET_MAIN_SOURCE_PATH                                                                         \
        return QTest::qExec(&tc, argc, argv);                                                              \
    });

#define QB_TEST_MAIN(TestObject) QB_TEST_REGISTER(TestObject, testmain::App::Gui)
#define QB_TEST_GUILESS_MAIN(TestObject) QB_TEST_REGISTER(TestObject, testmain::App::Core)
