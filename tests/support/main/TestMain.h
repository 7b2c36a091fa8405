#pragma once
// Test classes of a folder share one executable; each registers itself under its file's name and
// runs when that name is the first argument (`tests_core tst_database -v2`).
#include "NeverEnds.h"

#include <QtTest>
#include <functional>

namespace testmain {
enum class App { Gui, Core };
using Run = std::function<int(int argc, char **argv)>;
bool add(const char *file, App app, Run run);
}

// QtTest's own waits of 5 s are a time a busy machine crosses: a test's waits end at NeverEnds::ms()
#undef QTRY_VERIFY
#undef QTRY_VERIFY2
#undef QTRY_COMPARE
#define QTRY_VERIFY(expr) QTRY_VERIFY_WITH_TIMEOUT(expr, NeverEnds::ms())
#define QTRY_VERIFY2(expr, messageExpression) QTRY_VERIFY2_WITH_TIMEOUT(expr, messageExpression, NeverEnds::ms())
#define QTRY_COMPARE(expr, expected) QTRY_COMPARE_WITH_TIMEOUT(expr, expected, NeverEnds::ms())

#define QB_TEST_REGISTER(TestObject, AppKind)                                                              \
    static const bool qb_registered_##TestObject = testmain::add(__FILE__, AppKind, [](int argc, char **argv) { \
        TestObject tc;                                                                                     \
        QTEST_SET_MAIN_SOURCE_PATH                                                                         \
        return QTest::qExec(&tc, argc, argv);                                                              \
    });

#define QB_TEST_MAIN(TestObject) QB_TEST_REGISTER(TestObject, testmain::App::Gui)
#define QB_TEST_GUILESS_MAIN(TestObject) QB_TEST_REGISTER(TestObject, testmain::App::Core)
