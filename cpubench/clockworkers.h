// The clock of the run's processors under load: the dependent-addition
// probe on as many worker threads as the run has, all at once, right after
// a row and outside its timed interval. A few milliseconds.
#pragma once

struct clockmeasure {
    double mhz;   // the median of the workers' clocks; 0 when not measured
    int threads;  // the workers that measured it
};

// nthreads workers (0: the main thread alone). Where a worker cannot be
// created, the clock is not measured.
clockmeasure measureworkersclock(int nthreads);
