#include "clockworkers.h"

#include <sched.h>

#include <cstdint>

#include "clockprobe.h"
#include "workers.h"

namespace {

struct alignas(64) workerclock {
    double mhz;
};

workerclock clocks[maxthreads];
int go = 0;

void* clockworker(void* index) {
    // The workers start together, so that every processor is loaded while
    // each one counts its cycles.
    while (!__atomic_load_n(&go, __ATOMIC_ACQUIRE)) sched_yield();
    clocks[intptr_t(index)].mhz = threadclockmhz(clockwindows);
    return nullptr;
}

}  // namespace

clockmeasure measureworkersclock(int nthreads) {
    clockmeasure m = {0, nthreads < 1 ? 1 : nthreads, 0, 0};
    if (nthreads < 1) {
        m.mhz = threadclockmhz(clockwindows);
        return m;
    }
    __atomic_store_n(&go, 0, __ATOMIC_RELEASE);
    const int created = startworkers(nthreads, clockworker, &m.error);
    __atomic_store_n(&go, 1, __ATOMIC_RELEASE);
    joinworkers(created);
    if (m.error) {
        m.threadindex = created;
        return m;
    }
    static double values[maxthreads];
    int measured = 0;
    for (int t = 0; t < nthreads; t++)
        if (clocks[t].mhz > 0) values[measured++] = clocks[t].mhz;
    if (measured > 0) m.mhz = medianclock(values, measured);
    return m;
}
