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
    if (nthreads < 1) return {threadclockmhz(clockwindows), 1};
    __atomic_store_n(&go, 0, __ATOMIC_RELEASE);
    int error = 0;
    const int created = startworkers(nthreads, clockworker, &error);
    __atomic_store_n(&go, 1, __ATOMIC_RELEASE);
    joinworkers(created);
    if (error) return {0, nthreads};
    static double values[maxthreads];
    for (int t = 0; t < nthreads; t++) values[t] = clocks[t].mhz;
    return {medianclock(values, nthreads), nthreads};
}
