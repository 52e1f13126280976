// The counter perfcounter() reads in the programs: the performance counter.
// Alone in its file, so that a test program defining its own
// perfcountersource() links that one instead.
#include <windows.h>

#include "platform.h"

int64_t perfcountersource() {
    LARGE_INTEGER t;
    QueryPerformanceCounter(&t);
    return t.QuadPart;
}
