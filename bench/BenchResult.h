#pragma once
// The closing lines of every benchmark: one per figure, the ratio against the reference measured in
// the same run, and the line's target ratio from bench/targets. scripts/bench collects them into one
// table. The ratio and its target are printed to four places, so that the table judges a line as the
// benchmark did.

// prints the line with its target from bench/targets (`unlisted` for a line the file does not name);
// answers whether its ratio is within its target
bool benchResult(const char *name, double seconds, double ratio, double unlisted = 0);
