#pragma once
// How long a test waits for what a timer, a socket, the window system or another program brings about, and
// the most a piece of work that must end may take: a quarter of what QtTest's watchdog gives a test function
// (QTEST_FUNCTION_TIMEOUT, set from the test's ctest time limit in cmake/Modules.cmake). A wait ends as soon
// as its condition holds, so only what never comes reaches the bound, however busy the machine.
namespace NeverEnds {
int ms();
}
