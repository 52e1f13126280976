#include "testclock.h"

#include "platform.h"

int64_t (*testclock)() = nullptr;

int64_t perfcountersource() { return testclock ? testclock() : monotonicnanoseconds(); }
