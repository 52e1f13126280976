#include "limitprobe.h"

#include <sched.h>

#include <algorithm>
#include <cstdint>

#include "check.h"
#include "cpushare.h"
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

// One measurement: what it runs (the formula's chains or the peak's), the
// workers' counts, the start signal, the deadline and the constants, shared
// by the workers that run it.
struct probe {
    bool peak;
    workercount counts[maxthreads + 1];
    int go;
    int64_t deadline;  // perfcounter() ticks
    tarnel::word constants[22];
};

// The most words a probe's chains hold: 16-word vectors, the most chains.
constexpr int mostprobewords = 16 * std::max({probechains, mostpeakmultiplychains + mostpeakaddchains, mostpeakfusedchains + mostpeakaddchains});

// Steps between looks at the clock: a few microseconds of arithmetic, long
// enough that the call, the chains' loads and stores and the clock's read
// cost under 2 % of it (a peak step is one operation a chain, a probe step
// the 32-operation formula).
constexpr int chunk = 256, peakchunk = 2048;

void probeworker(void* context, int32_t t) {
    probe* p = static_cast<probe*>(context);
    enterkernelthreadarithmetic();
    tarnel::word state[mostprobewords];
    for (tarnel::word& f : state) f = startvalue;
    // The peak's chains: multiply by the 2-operation formula's multiplier and
    // add its addend, which keeps every chain in range.
    const tarnel::word m = p->constants[1], a = p->constants[0];
    while (!__atomic_load_n(&p->go, __ATOMIC_ACQUIRE)) sched_yield();
    int64_t steps = 0;
    while (perfcounter() < __atomic_load_n(&p->deadline, __ATOMIC_RELAXED)) {
        if constexpr (tarnel::vectorbuild) {
            if (p->peak) {
                peaksteps(peakchunk, state, m, a);
                steps += peakchunk;
                continue;
            }
        }
        probesteps(chunk, state, p->constants);
        steps += chunk;
    }
    p->counts[t].steps = steps;
}

}  // namespace

// The limit or (peak) the peak.
static limitmeasure measure(int nthreads, double seconds, bool peak) {
    probe p = {};
    p.peak = peak;
    tarnel::word k[kconstcount];
    for (int i = 0; i < kconstcount; i++) k[i] = kconst[i];  // widened exactly in double precision
    // The 32-operation formula's constants; the peak takes the 2-operation one's.
    gatherconstants(peak ? 0 : 2, k, p.constants);
    const int workers = nthreads < 1 ? 1 : nthreads;
    for (int t = 0; t < workers; t++) p.counts[t].steps = 0;
    __atomic_store_n(&p.go, 0, __ATOMIC_RELEASE);
    limitmeasure m = {0, 0, 0, 0, false, 0};
    double cpubefore = 0, cpuafter = 0;
    const bool cpustart = readprocesscputime(&cpubefore);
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
    const bool cpuend = readprocesscputime(&cpuafter);
    if (m.error) {
        m.threadindex = created;
        return m;
    }
    m.seconds = double(end - start) / double(perffrequency());
    int64_t steps = 0;
    for (int t = 0; t < workers; t++) steps += p.counts[t].steps;
    if (!(m.seconds > 0)) return m;
    if (cpustart && cpuend && cpuafter >= cpubefore) {
        m.hasshare = true;
        m.share = std::min(1.0, (cpuafter - cpubefore) / (m.seconds * workers));
    }
    // The operations of one step over all of a worker's chains.
    double perstep = double(probewords()) * 32;
    if constexpr (tarnel::vectorbuild)
        if (peak) perstep = double(peakoperations());
    m.mflops = double(steps) * perstep / m.seconds / 1e6;
    return m;
}

limitmeasure measurelimit(int nthreads, double seconds) { return measure(nthreads, seconds, false); }
limitmeasure measurepeak(int nthreads, double seconds) { return measure(nthreads, seconds, true); }
