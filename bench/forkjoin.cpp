// Cost of one empty OpenMP parallel region with a given team size, the floor
// under every pass that quorv hands to the runtime.
#include <omp.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>

int main(int argc, char** argv) {
    const int threads = argc > 1 ? atoi(argv[1]) : 4;
    const int regions = argc > 2 ? atoi(argv[2]) : 100000;
    omp_set_dynamic(0);
    volatile int sink = 0;
    for (int warm = 0; warm < 1000; warm++) {
#pragma omp parallel num_threads(threads)
        sink = sink + 0;
    }
    auto t0 = std::chrono::steady_clock::now();
    for (int r = 0; r < regions; r++) {
#pragma omp parallel num_threads(threads)
        {
            if (omp_get_thread_num() < 0) sink = 1;
        }
    }
    double us = std::chrono::duration<double, std::micro>(std::chrono::steady_clock::now() - t0).count();
    printf("%.3f\n", us / regions);
    return 0;
}
