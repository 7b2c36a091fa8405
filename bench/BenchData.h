#pragma once
#include <QString>

// The busy demo month that report benchmarks open: made once with demodata's generator and kept
// under the build folder by seed and the version of the generator and schema, so later runs only
// open it.
namespace BenchData {

// the path of the busy month of the seed, made when missing (a minute on an optimised build)
QString busyMonth(quint64 seed = 1);

// CPU time of this thread, less disturbed than the wall clock on a busy machine
double cpuSeconds();

}
