// The timed work of one row: the array divided into one slice per worker
// thread (or the whole array on the main thread), every pass of the current
// kernel, and the calibration of the reliability test. The row is a value the
// driver owns and hands to every call; each worker gets it with its index.
#pragma once

#include <pthread.h>

#include <cstdint>
#include <cstring>
#include <vector>

#include "check.h"

#include "tarnelbuild.h"

constexpr int maxthreads = tarnel::maxthreads;

// Where each worker of a reliability row runs: the logical processor it is
// bound to, and the processor it found itself on at the start and at the
// end of its slice (-1 where the system could not say).
struct slotplaces {
    int wanted[maxthreads];
    int atstart[maxthreads];
    int atend[maxthreads];
    bool bound[maxthreads];            // the binding was granted
    const std::vector<int>* allowed;  // the process's processors, for the main thread's release
};

// The clock sampled on the main thread while a reliability row's workers
// compute: every clocksampleseconds it runs clocksamplewindows windows of
// the clock probe (about a millisecond) on whichever processor the system
// gives it, so that a report's line can say how its clock moved within it.
constexpr int clocksampleseconds = 1;
constexpr int clocksamplewindows = 3;
struct clocksamples {
    int count;
    double lowest, highest;  // MHz
};

// What a row's words start from and must end as. Word i of the row is word
// first + i of its report; it starts from starts[(offset + i) % size] and
// must end as answers[(offset + i) % size], the known answer of that start,
// but where other (the same answer computed a second time) differs, the word
// is not checked. The uniform words are one start value and its answer.
struct rowwords {
    const tarnel::word* starts = nullptr;  // nullptr: every word starts from startvalue
    const tarnel::word* answers = nullptr;
    const tarnel::word* other = nullptr;
    int32_t size = 1;
    int32_t offset = 0;
    int32_t first = 0;
};

// One row as the driver sets it up: its words, passes, kernel and threads.
struct rowrun {
    int32_t words = 0;        // words of the row
    int32_t passes = 0;       // passes of the row
    int32_t testnum = 0;      // 0 mpcalc2, 1 mpcalc8, 2 mpcalc32
    int32_t opsword = 0;      // operations per word of the kernel last run
    int32_t nthreads = 0;     // worker threads, 0 to maxthreads
    int32_t slice = 0;        // words per worker
    tarnel::word* data = nullptr;  // the row's array
    slotplaces* places = nullptr;  // reliability rows: each worker bound to its processor
    clocksamples* samples = nullptr;  // reliability rows: the clock within the timed run
    rowwords from = {};               // what its words start from and must end as
};

// Writes the start values of count words of the row from its word first.
void fillslice(const rowrun& row, int32_t first, int32_t count);
// Whether word i of the row is checked, and its known answer.
inline bool checkedword(const rowwords& w, int32_t i) {
    const int32_t j = (w.offset + i) % w.size;
    return memcmp(&w.answers[j], &w.other[j], sizeof(tarnel::word)) == 0;
}
inline tarnel::word answerof(const rowwords& w, int32_t i) { return w.answers[(w.offset + i) % w.size]; }
inline tarnel::word startof(const rowwords& w, int32_t i) {
    return w.starts ? w.starts[(w.offset + i) % w.size] : tarnel::word(startvalue);
}

// A worker's processor was not the one it was bound to, at its start or end.
bool slotmoved(const slotplaces& p, int slot);

// Thread creation, replaceable by tests that need it to fail.
extern int (*createthread)(pthread_t*, const pthread_attr_t*, void* (*)(void*), void*);

// Why a timed run could not start all of its workers.
struct threadfailure {
    int index;  // the worker that could not be created
    int error;  // its error number; 0 when every worker started
};

// Workers that run body(context, index), index 0 to count - 1.
using workerbody = void (*)(void* context, int32_t index);
struct workerslot {
    workerbody body;
    void* context;
    int32_t index;
};
struct workerteam {
    pthread_t threads[maxthreads];
    workerslot slots[maxthreads];
    int created;
};
// Creates count workers in index order; returns how many were created, the
// first failure's error in *error (0 for none). joinworkers waits for them
// in index order.
int startworkers(workerteam* team, int count, workerbody body, void* context, int* error);
void joinworkers(workerteam* team);

// What a timed run measured: its seconds, and the worker that could not be
// created (those already running are joined first).
struct rowtiming {
    double seconds;
    threadfailure failure;
};
rowtiming runrow(rowrun* row);

// Writes the start values into the row's array: each worker into its own
// slice in the wide builds (so that its pages are placed near it), the main
// thread into the whole array in the others. Untimed.
void fillrow(rowrun* row);

// Runs passes of test over count words of data from first on the calling
// thread, the way a worker runs its slice; returns the operations per word.
int computeslice(tarnel::word* data, int32_t first, int32_t count, int32_t passes, int32_t testnum);

// The words of each worker's slice but the last, which also takes the rest.
int32_t slicewords(int32_t words, int32_t nthreads);

// Runs the row once, timed, and gives the passes for a run of about 15
// seconds (clamped into 1 .. 2147483647); with refill, the array starts again
// from the start value. The passes are the row's own where a worker could not
// be created or the clock did not advance.
struct calibration {
    rowtiming timing;
    int32_t passes;
};
calibration calibrate(rowrun* row, bool refill);

// The new pass count for a calibration run of secs seconds.
int32_t calibratedpasses(int32_t passes, double secs);
