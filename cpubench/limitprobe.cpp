#include "limitprobe.h"

#include <sched.h>

#include <cstdint>

#include "check.h"
#include "formulas.h"
#include "fpenvironment.h"
#include "kconst.h"
#include "kernels.h"
#include "platform.h"
#include "workers.h"

namespace {

// Each worker's count on a cache line of its own.
struct alignas(64) workercount {
    int64_t steps;
};

workercount counts[maxthreads + 1];
int go = 0;
int64_t deadline = 0;  // perfcounter() ticks
float constants[22];

// Steps between looks at the clock: a few microseconds of arithmetic.
constexpr int chunk = 256;

void* probeworker(void* index) {
    const intptr_t t = intptr_t(index);
    enterkernelthreadarithmetic();
    float state[probechains * 16];
    for (float& f : state) f = startvalue;
    while (!__atomic_load_n(&go, __ATOMIC_ACQUIRE)) sched_yield();
    int64_t steps = 0;
    while (perfcounter() < __atomic_load_n(&deadline, __ATOMIC_RELAXED)) {
        probesteps(chunk, state, constants);
        steps += chunk;
    }
    counts[t].steps = steps;
    return nullptr;
}

}  // namespace

limitmeasure measurelimit(int nthreads, double seconds) {
    gatherconstants(2, kconst, constants);
    const int workers = nthreads < 1 ? 1 : nthreads;
    for (int t = 0; t < workers; t++) counts[t].steps = 0;
    __atomic_store_n(&go, 0, __ATOMIC_RELEASE);
    limitmeasure m = {0, 0, 0, 0};
    const int created = startworkers(nthreads < 1 ? 0 : nthreads, probeworker, &m.error);
    const int64_t start = perfcounter();
    // Where a worker could not start, those that did end at once.
    __atomic_store_n(&deadline, m.error ? start : start + int64_t(seconds * double(perffrequency())),
                     __ATOMIC_RELAXED);
    __atomic_store_n(&go, 1, __ATOMIC_RELEASE);
    if (nthreads < 1) {
        const fpenvironment saved = enterkernelthreadarithmetic();
        probeworker(nullptr);
        leavekernelarithmetic(saved);
    }
    joinworkers(created);
    const int64_t end = perfcounter();
    if (m.error) {
        m.threadindex = created;
        return m;
    }
    m.seconds = double(end - start) / double(perffrequency());
    int64_t steps = 0;
    for (int t = 0; t < workers; t++) steps += counts[t].steps;
    if (m.seconds > 0) m.mflops = double(steps) * probewords() * 32 / m.seconds / 1e6;
    return m;
}
