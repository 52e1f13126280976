#include "parallelrange.h"

#include <omp.h>
#include <pthread.h>

#include <cstdint>

#include "fpenvironment.h"
#include "platform.h"

// What no argument can carry to or from the runtime: the processors seen by
// the constructor that clears the OpenMP environment, before main and before
// the runtime starts; and the thread-failure hook with its context, which the
// runtime reaches from inside a pass, set while a run's team may be created.
static struct {
    int processorsatstart;
    void (*hook)(void* context, int error);
    void* context;
} runtimestate;

void noteprocessorsatstart(int processors) { runtimestate.processorsatstart = processors; }

void setthreadfailurehook(void (*hook)(void* context, int error), void* context) {
    runtimestate.hook = hook;
    runtimestate.context = context;
}

void parallelrange(int limit, int nthreads, rangebody body, void* captured) {
    const int steps = limit / 8;
#pragma omp parallel num_threads(nthreads)
    {
        // Contiguous shares of whole 8-word steps; a team member whose share
        // is empty makes no call.
        const int t = omp_get_thread_num(), n = omp_get_num_threads();
        // The runtime's threads start however their creator left them.
        if (t != 0) enterkernelthreadarithmetic();
        const int start = int(int64_t(steps) * t / n) * 8;
        const int end = int(int64_t(steps) * (t + 1) / n) * 8;
        if (start < end) body(start, end, captured);
    }
}

int startparallelteam(int nthreads) {
    omp_set_dynamic(0);
    const int processors = runtimestate.processorsatstart > 0 ? runtimestate.processorsatstart : threadprocessors();
    int team = 0, bound = 0;
#pragma omp parallel num_threads(nthreads) reduction(+ : bound)
    {
#pragma omp master
        team = omp_get_num_threads();
        // A member that may not run wherever the program may has been bound.
        if (threadprocessors() != processors) bound++;
    }
    return bound ? -bound : team;
}



// The runtime's thread creation passes through here (the program is linked
// with --wrap=pthread_create), so that a failure is reported in the
// program's own words.
extern "C" int __real_pthread_create(pthread_t*, const pthread_attr_t*, void* (*)(void*), void*);
extern "C" int __wrap_pthread_create(pthread_t* thread, const pthread_attr_t* attr, void* (*body)(void*),
                                     void* arg) {
    const int error = __real_pthread_create(thread, attr, body, arg);
    if (error && runtimestate.hook) runtimestate.hook(runtimestate.context, error);
    return error;
}

const char* parallelversion() {
#if _OPENMP >= 202111
    return "5.2";
#elif _OPENMP >= 202011
    return "5.1";
#elif _OPENMP >= 201811
    return "5.0";
#elif _OPENMP >= 201511
    return "4.5";
#elif _OPENMP >= 201307
    return "4.0";
#else
    return "3.x";
#endif
}
