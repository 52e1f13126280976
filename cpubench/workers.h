// The timed work of one row: the array divided into one slice per worker
// thread (or the whole array on the main thread), every pass of the current
// kernel, and the calibration of the reliability test.
#pragma once

#include <pthread.h>

#include <cstdint>

#include "tarnelbuild.h"

struct runstaterecord {
    int32_t words;     // words of the current row
    int32_t passes;    // passes of the current row
    int32_t testnum;   // 0 mpcalc2, 1 mpcalc8, 2 mpcalc32
    int32_t opsword;   // operations per word of the kernel last run
    int32_t nthreads;  // worker threads, 0 to maxthreads
    int32_t slice;     // words per worker
    float* data;       // the row's array
};

constexpr int maxthreads = tarnel::maxthreads;
extern runstaterecord runstate;
extern pthread_t threadtab[maxthreads];

// Thread creation, replaceable by tests that need it to fail.
extern int (*createthread)(pthread_t*, const pthread_attr_t*, void* (*)(void*), void*);

// Why the last timed run could not start all of its workers.
struct threadfailure {
    int index;  // the worker that could not be created
    int error;  // its error number; 0 when every worker started
};
extern threadfailure lastthreadfailure;

// Creates count workers running work(index) in index order into threadtab;
// returns how many were created, the first failure's error in *error (0 for
// none). joinworkers waits for them in index order.
int startworkers(int count, void* (*work)(void*), int* error);
void joinworkers(int created);

// One timed run; returns its seconds as the timer measured them. When a
// worker could not be created, those already running are joined first and
// lastthreadfailure says why.
double runrow();

// Writes the start value into the row's array: each worker into its own
// slice in the wide builds (so that its pages are placed near it), the main
// thread into the whole array in the others. Untimed.
void fillrow();

// The words of each worker's slice but the last, which also takes the rest.
int32_t slicewords(int32_t words, int32_t nthreads);

// Runs the row once, timed, and sets passes so that a run takes about 15
// seconds (clamped into 1 .. 2147483647); returns the run's seconds. The
// passes stay when a worker could not be created or the clock did not
// advance.
double calibrate(bool refill);

// The new pass count for a calibration run of secs seconds.
int32_t calibratedpasses(int32_t passes, double secs);

void* mpworker(void* index);
void mpsingle();
