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
    const int ops = run.passes > 0 ? kernelpasses(testnum, run.passes, run.count, x) : 0;
    if (ops) __atomic_store_n(&runstate.opsword, ops, __ATOMIC_RELAXED);
}

int32_t slicewords(int32_t words, int32_t nthreads) {
    const int32_t even = words / nthreads;
    // 16 words are a 64-byte line: the arrays start on a page.
    return tarnel::slicesbyline ? even - even % 16 : even;
}

// The words of worker t's slice; the last also takes the words left over.
static int32_t slicecount(int32_t t) {
    const bool last = t == runstate.nthreads - 1;
    return last ? runstate.words - t * runstate.slice : runstate.slice;
}

void* mpworker(void* index) {
    const int32_t t = int32_t(intptr_t(index));
    enterkernelthreadarithmetic();  // the thread ends with the row
    passloop(t * runstate.slice, slicecount(t), t == runstate.nthreads - 1);
    return nullptr;
}

static void* fillworker(void* index) {
    const int32_t t = int32_t(intptr_t(index));
    fillstart(runstate.data + t * runstate.slice, slicecount(t));
    return nullptr;
}

void mpsingle() {
    const fpenvironment saved = enterkernelthreadarithmetic();
    passloop(0, runstate.words, true);
    leavekernelarithmetic(saved);
}

int startworkers(int count, void* (*work)(void*), int* error) {
    // The workers keep the system's default stack: smaller ones, which a
    // thousand workers would spare address space with, made the short rows
    // of many workers slower (their threads start more slowly).
    int created = 0;
    *error = 0;
    for (; created < count; created++) {
        *error = createthread(&threadtab[created], nullptr, work, (void*)intptr_t(created));
        if (*error) break;
    }
    return created;
}

void joinworkers(int created) {
    for (int t = 0; t < created; t++) pthread_join(threadtab[t], nullptr);
}

// Starts the row's workers and joins them; returns how many were created.
static int runworkers(void* (*work)(void*), int* error) {
    const int created = startworkers(runstate.nthreads, work, error);
    joinworkers(created);
    return created;
}

static double threadedrun() {
    runstate.slice = slicewords(runstate.words, runstate.nthreads);
    timerbegin();
    int error = 0;
    const int created = runworkers(mpworker, &error);
    timerend();
    lastthreadfailure = {created, error};
    return elapsedsecs;
}

void fillrow() {
    if (!tarnel::slicesbyline || runstate.nthreads < 1) {
        fillstart(runstate.data, runstate.words);
        return;
    }
    runstate.slice = slicewords(runstate.words, runstate.nthreads);
    int error = 0;
    const int created = runworkers(fillworker, &error);
    // Slices whose worker could not start are filled here; the timed run
    // meets the same failure and reports it.
    for (int t = created; t < runstate.nthreads; t++) fillstart(runstate.data + t * runstate.slice, slicecount(t));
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
    if (refill) fillrow();
    return secs;
}
