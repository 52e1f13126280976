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

// libgomp's entry for a parallel region, the call GCC makes for "#pragma
// omp parallel": fn(data) on every member of a team of num_threads (0: the
// runtime's choice), the calling thread among them, returning when all have.
// Called directly, so that every compiler that links libgomp (clang knows
// only its own runtime's regions) hands the same region to the runtime.
extern "C" void GOMP_parallel(void (*fn)(void*), void* data, unsigned num_threads, unsigned flags);
// libgomp's team barrier, the end of a work-sharing loop ("#pragma omp for").
extern "C" void GOMP_barrier();

namespace {

struct rangeregion {
    int steps;
    rangebody body;
    void* captured;
};

// This member's contiguous share of whole 8-word steps; a member whose share
// is empty makes no call.
void share(const rangeregion& r) {
    const int t = omp_get_thread_num(), n = omp_get_num_threads();
    const int start = int(int64_t(r.steps) * t / n) * 8;
    const int end = int(int64_t(r.steps) * (t + 1) / n) * 8;
    if (start < end) r.body(start, end, r.captured);
}

void rangemember(void* p) {
    // The runtime's threads start however their creator left them.
    if (omp_get_thread_num() != 0) enterkernelthreadarithmetic();
    share(*static_cast<rangeregion*>(p));
}

struct memberregion {
    void (*member)(void*);
    void* captured;
};

void teamstart(void* p) {
    const memberregion& r = *static_cast<memberregion*>(p);
    if (omp_get_thread_num() != 0) enterkernelthreadarithmetic();
    r.member(r.captured);
}

struct teamregion {
    int processors;
    int team, bound;
};

void teammember(void* p) {
    teamregion& r = *static_cast<teamregion*>(p);
    if (omp_get_thread_num() == 0) r.team = omp_get_num_threads();
    // A member that may not run wherever the program may has been bound.
    if (threadprocessors() != r.processors) __atomic_fetch_add(&r.bound, 1, __ATOMIC_RELAXED);
}

}  // namespace

void parallelrange(int limit, int nthreads, rangebody body, void* captured) {
    rangeregion r = {limit / 8, body, captured};
    if (omp_get_level() > 0) {  // in a team's region, of one thread too
        share(r);
        GOMP_barrier();
        return;
    }
    GOMP_parallel(rangemember, &r, unsigned(nthreads > 0 ? nthreads : 1), 0);
}

void parallelteam(int nthreads, void (*member)(void*), void* captured) {
    memberregion r = {member, captured};
    GOMP_parallel(teamstart, &r, unsigned(nthreads > 0 ? nthreads : 1), 0);
}

bool teamleader() { return omp_get_thread_num() == 0; }

int startparallelteam(int nthreads) {
    omp_set_dynamic(0);
    teamregion r = {runtimestate.processorsatstart > 0 ? runtimestate.processorsatstart : threadprocessors(), 0, 0};
    GOMP_parallel(teammember, &r, unsigned(nthreads > 0 ? nthreads : 1), 0);
    return r.bound ? -r.bound : r.team;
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

// The OpenMP version of the runtime's compiler, GCC's _OPENMP (CMake gives
// it where another compiler builds: the runtime is GCC's in every build).
const char* parallelversion() {
#if SUITE_OPENMP >= 202111
    return "5.2";
#elif SUITE_OPENMP >= 202011
    return "5.1";
#elif SUITE_OPENMP >= 201811
    return "5.0";
#elif SUITE_OPENMP >= 201511
    return "4.5";
#elif SUITE_OPENMP >= 201307
    return "4.0";
#else
    return "3.x";
#endif
}
