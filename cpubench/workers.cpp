#include "workers.h"

#include <climits>
#include <cstdint>

#include "check.h"
#include "fpenvironment.h"
#include "kernels.h"
#include "passhooks.h"
#include "timer.h"

runstaterecord runstate = {102400, 2500, 0, 0, 1, 0, nullptr};
pthread_t threadtab[maxthreads];
int (*createthread)(pthread_t*, const pthread_attr_t*, void* (*)(void*), void*) = pthread_create;
threadfailure lastthreadfailure = {0, 0};

// The pass loop over count words from first. The operation count is recorded
// once the passes are done, so that the workers do not contend for the run
// state's cache line on every pass.
static void passloop(int32_t first, int32_t count, bool last) {
    float* x = runstate.data + first;
    const int32_t testnum = runstate.testnum;
    const workerrun run = hookedworkerrun(runstate.passes, count, last);
    int ops = 0;
    for (int32_t p = 0; p < run.passes; p++) ops = kernelpass(testnum, run.count, x);
    if (ops) __atomic_store_n(&runstate.opsword, ops, __ATOMIC_RELAXED);
}

void* mpworker(void* index) {
    const int32_t t = int32_t(intptr_t(index));
    int32_t count = runstate.slice;
    // The last worker also takes the words left over by the division.
    const bool last = t == runstate.nthreads - 1;
    if (last) count += runstate.words - runstate.nthreads * runstate.slice;
    enterkernelthreadarithmetic();  // the thread ends with the row
    passloop(t * runstate.slice, count, last);
    return nullptr;
}

void mpsingle() {
    const fpenvironment saved = enterkernelthreadarithmetic();
    passloop(0, runstate.words, true);
    leavekernelarithmetic(saved);
}

// Creates the workers in index order and joins them in index order.
static double threadedrun() {
    runstate.slice = runstate.words / runstate.nthreads;
    timerbegin();
    int created = 0, error = 0;
    for (; created < runstate.nthreads; created++) {
        error = createthread(&threadtab[created], nullptr, mpworker, (void*)intptr_t(created));
        if (error) break;
    }
    for (int t = 0; t < created; t++) pthread_join(threadtab[t], nullptr);
    timerend();
    lastthreadfailure = {created, error};
    return elapsedsecs;
}

double runrow() {
    if (runstate.nthreads == 0) {
        lastthreadfailure = {0, 0};
        runstate.slice = runstate.words;
        timerbegin();
        mpsingle();
        timerend();
        return elapsedsecs;
    }
    return threadedrun();
}

int32_t calibratedpasses(int32_t passes, double secs) {
#if TARNEL_BUILD == 4
    long double p = (long double)passes / secs * 15;
#else
    double p = double(passes) * 15 / secs;
#endif
    if (!(p >= 1)) return 1;  // below 1, or no number at all
    if (p >= INT32_MAX) return INT32_MAX;
    return int32_t(p);
}

double calibrate(bool refill) {
    const double secs = threadedrun();
    if (lastthreadfailure.error || !(secs > 0)) return secs;
    runstate.passes = calibratedpasses(runstate.passes, secs);
    if (refill) fillstart(runstate.data, runstate.words);
    return secs;
}
