// What the machine-state line costs and what it measures: for each thread
// count, the best of ROUNDS rounds of the clock probe on that many workers
// (with the temperature and steal reads of a report), its median clock, and
// the time-stamp counter's rate from the information block beside it.
#include <cstdio>
#include <cstdlib>

#include "clockworkers.h"
#include "cpuident.h"
#include "machinestate.h"
#include "platform.h"

int main(int argc, char** argv) {
    const int rounds = argc > 1 ? atoi(argv[1]) : 5;
    const int tsc = clockmhz();
    machinetrack track;
    startmachinetrack(&track);
    printf("threads  probe ms (best)  share of a 15 s report  clock MHz (best)  TSC MHz  clock/TSC\n");
    for (int a = 2; a < argc; a++) {
        const int threads = atoi(argv[a]);
        double best = 1e9, clock = 0;
        for (int r = 0; r < rounds; r++) {
            const int64_t start = perfcounter();
            const clockmeasure m = measureworkersclock(threads);
            readmachine(&track, m.mhz, m.threads, 0);
            const double ms = double(perfcounter() - start) / double(perffrequency()) * 1000;
            if (ms < best) best = ms;
            if (m.mhz > clock) clock = m.mhz;
        }
        printf("%7d  %15.2f  %21.3f%%  %16.0f  %7d  %9.3f\n", threads, best, best / 150, clock, tsc,
               tsc ? clock / tsc : 0);
    }
    return 0;
}
