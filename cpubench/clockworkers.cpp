#include "clockworkers.h"

#include <sched.h>

#include <cstdint>

#include "clockprobe.h"
#include "workers.h"

namespace {

struct alignas(64) workerclock {
    double mhz;
};

// One measurement: each worker's clock and the start signal.
struct clockteam {
    workerclock clocks[maxthreads];
    int go;
};

void clockworker(void* context, int32_t t) {
    clockteam* c = static_cast<clockteam*>(context);
    // The workers start together, so that every processor is loaded while
    // each one counts its cycles.
    while (!__atomic_load_n(&c->go, __ATOMIC_ACQUIRE)) sched_yield();
    c->clocks[t].mhz = threadclockmhz(clockwindows);
}

}  // namespace

clockmeasure measureworkersclock(int nthreads) {
    if (nthreads < 1) return {threadclockmhz(clockwindows), 1};
    clockteam c = {};
    int error = 0;
    workerteam team;
    startworkers(&team, nthreads, clockworker, &c, &error);
    __atomic_store_n(&c.go, 1, __ATOMIC_RELEASE);
    joinworkers(&team);
    if (error) return {0, nthreads};
    double values[maxthreads];
    for (int t = 0; t < nthreads; t++) values[t] = c.clocks[t].mhz;
    return {medianclock(values, nthreads), nthreads};
}
