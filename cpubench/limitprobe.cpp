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

// One measurement: the workers' counts, the start signal, the deadline and
// the constants, shared by the workers that run it.
struct probe {
    workercount counts[maxthreads + 1];
    int go;
    int64_t deadline;  // perfcounter() ticks
    float constants[22];
};

// Steps between looks at the clock: a few microseconds of arithmetic.
constexpr int chunk = 256;

void probeworker(void* context, int32_t t) {
    probe* p = static_cast<probe*>(context);
    enterkernelthreadarithmetic();
    float state[probechains * 16];
    for (float& f : state) f = startvalue;
    while (!__atomic_load_n(&p->go, __ATOMIC_ACQUIRE)) sched_yield();
    int64_t steps = 0;
    while (perfcounter() < __atomic_load_n(&p->deadline, __ATOMIC_RELAXED)) {
        probesteps(chunk, state, p->constants);
        steps += chunk;
    }
    p->counts[t].steps = steps;
}

}  // namespace

limitmeasure measurelimit(int nthreads, double seconds) {
    probe p = {};
    gatherconstants(2, kconst, p.constants);
    const int workers = nthreads < 1 ? 1 : nthreads;
    for (int t = 0; t < workers; t++) p.counts[t].steps = 0;
    __atomic_store_n(&p.go, 0, __ATOMIC_RELEASE);
    limitmeasure m = {0, 0, 0, 0};
    workerteam team;
    const int created = startworkers(&team, nthreads < 1 ? 0 : nthreads, probeworker, &p, &m.error);
    const int64_t start = perfcounter();
    // Where a worker could not start, those that did end at once.
    __atomic_store_n(&p.deadline, m.error ? start : start + int64_t(seconds * double(perffrequency())), __ATOMIC_RELAXED);
    __atomic_store_n(&p.go, 1, __ATOMIC_RELEASE);
    if (nthreads < 1) {
        const fpenvironment saved = enterkernelthreadarithmetic();
        probeworker(&p, 0);
        leavekernelarithmetic(saved);
    }
    joinworkers(&team);
    const int64_t end = perfcounter();
    if (m.error) {
        m.threadindex = created;
        return m;
    }
    m.seconds = double(end - start) / double(perffrequency());
    int64_t steps = 0;
    for (int t = 0; t < workers; t++) steps += p.counts[t].steps;
    if (m.seconds > 0) m.mflops = double(steps) * probewords() * 32 / m.seconds / 1e6;
    return m;
}
