// The test programs' own clock behind perfcounter(): the function in
// testclock when one is set, else the system's monotonic clock. Linked
// into a test program, it takes the place of the platform's counter.
#pragma once

#include <cstdint>

extern int64_t (*testclock)();
