#pragma once
// The closing lines of every benchmark: one per figure, the ratio against the reference measured in
// the same run, and the target ratio its issue sets. scripts/bench collects them into one table.
#include <cstdio>

inline void benchResult(const char *name, double seconds, double ratio, double targetRatio)
{
    std::printf("RESULT %s seconds=%.4f ratio=%.3f target_ratio=%.2f\n", name, seconds, ratio, targetRatio);
    std::fflush(stdout);
}
