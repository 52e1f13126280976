// The one way a run writes what goes to both the console and its log: the
// same printf-style text, in the order the run's layout gives (the log
// first, or the console first). A log of nullptr writes the console alone.
#pragma once

#include <cstdio>

enum class order { logfirst, consolefirst };

void writeboth(FILE* log, order first, const char* format, ...) __attribute__((format(SUITE_PRINTF, 3, 4)));
