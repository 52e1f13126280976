// The counter perfcounter() reads in the programs: the system's monotonic
// clock. Alone in its file, so that a test program defining its own
// perfcountersource() links that one instead.
#include "platform.h"

int64_t perfcountersource() { return monotonicnanoseconds(); }
