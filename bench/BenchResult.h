#pragma once
// The closing lines of every benchmark: one per figure, the ratio against the reference measured in
// the same run, and the target ratio set for it. scripts/bench collects them into one table. The ratio and
// its target are printed to four places, so that the table judges a line as the benchmark did.
#include <cstdio>

inline void benchResult(const char *name, double seconds, double ratio, double targetRatio)
{
    std::printf("RESULT %s seconds=%.4f ratio=%.4f target_ratio=%.4f\n", name, seconds, ratio, targetRatio);
    std::fflush(stdout);
}
