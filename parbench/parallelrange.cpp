#include "parallelrange.h"

#include <omp.h>

#include <cstdint>

void parallelrange(int limit, int nthreads, rangebody body, void* captured) {
    const int steps = limit / 8;
#pragma omp parallel num_threads(nthreads)
    {
        // Contiguous shares of whole 8-word steps; a team member whose share
        // is empty makes no call.
        const int t = omp_get_thread_num(), n = omp_get_num_threads();
        const int start = int(int64_t(steps) * t / n) * 8;
        const int end = int(int64_t(steps) * (t + 1) / n) * 8;
        if (start < end) body(start, end, captured);
    }
}

void fixparallelteams() { omp_set_dynamic(0); }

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
