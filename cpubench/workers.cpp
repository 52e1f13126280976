#include "workers.h"

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <climits>
#include <cstdint>
#include <ctime>
#include <type_traits>

#include "check.h"
#include "clockprobe.h"
#include "fpenvironment.h"
#include "formulas.h"
#include "kernels.h"
#include "passhooks.h"
#include "processors.h"
#include "timer.h"

int (*createthread)(pthread_t*, const pthread_attr_t*, void* (*)(void*), void*) = pthread_create;

// The pass loop over count words from first. The operation count is recorded
// once the passes are done, so that the workers do not contend for the row's
// cache line on every pass.
static void passloop(rowrun* row, int32_t first, int32_t count, bool last) {
    const workerrun run = hookedworkerrun(row->passes, count, last);
    const int ops = computeslice(row->data, first, run.count, run.passes, row->testnum);
    if (ops) __atomic_store_n(&row->opsword, ops, __ATOMIC_RELAXED);
}

int computeslice(tarnel::word* data, int32_t first, int32_t count, int32_t passes, int32_t testnum) {
    if (passes <= 0) return 0;
    const int ops = hookedcompute(data + first, count, passes, testnum) ? formulatable[testnum].ops
                                                                         : kernelpasses(testnum, passes, count, data + first);
    hookedslicedone(data, first, count);
    return ops;
}

// Binds the calling thread to slot's processor and notes where it starts.
static void bindslot(slotplaces* p, int32_t slot) {
    p->bound[slot] = pinthread(p->wanted[slot]);
    p->atstart[slot] = currentprocessor();
}

bool slotmoved(const slotplaces& p, int slot) {
    return !p.bound[slot] || p.atstart[slot] != p.wanted[slot] || p.atend[slot] != p.wanted[slot];
}

int32_t slicewords(int32_t words, int32_t nthreads) {
    const int32_t even = words / nthreads;
    // 16 words are a 64-byte line, and every array starts on one: no two
    // workers share a line, and every slice starts on a vector.
    return even - even % 16;
}

// The words of worker t's slice; the last also takes the words left over.
static int32_t slicecount(const rowrun& row, int32_t t) {
    const bool last = t == row.nthreads - 1;
    return last ? row.words - t * row.slice : row.slice;
}

// The workers' count of those done, which a sampling main thread waits on.
struct finishline {
    pthread_mutex_t lock = PTHREAD_MUTEX_INITIALIZER;
    pthread_cond_t changed = PTHREAD_COND_INITIALIZER;
    int done = 0;
    ~finishline() {
        pthread_cond_destroy(&changed);
        pthread_mutex_destroy(&lock);
    }
};

struct sampledrow {
    rowrun* row;
    finishline finish;
};

static void passworker(void* context, int32_t t) {
    rowrun* row = static_cast<rowrun*>(context);
    enterkernelthreadarithmetic();  // the thread ends with the row
    if (row->places) bindslot(row->places, t);
    passloop(row, t * row->slice, slicecount(*row, t), t == row->nthreads - 1);
    if (row->places) row->places->atend[t] = currentprocessor();
}

static void sampledpassworker(void* context, int32_t t) {
    sampledrow* s = static_cast<sampledrow*>(context);
    passworker(s->row, t);
    pthread_mutex_lock(&s->finish.lock);
    s->finish.done++;
    pthread_cond_signal(&s->finish.changed);
    pthread_mutex_unlock(&s->finish.lock);
}

void fillslice(const rowrun& row, int32_t first, int32_t count) {
    if (!row.from.starts) {
        fillstart(row.data + first, count);
        return;
    }
    for (int32_t i = first; i < first + count; i++) row.data[i] = startof(row.from, i);
}

static void fillworker(void* context, int32_t t) {
    rowrun* row = static_cast<rowrun*>(context);
    if (row->places) pinthread(row->places->wanted[t]);
    fillslice(*row, t * row->slice, slicecount(*row, t));
}

static void* startslot(void* slot) {
    const workerslot* s = static_cast<const workerslot*>(slot);
    s->body(s->context, s->index);
    return nullptr;
}

int startworkers(workerteam* team, int count, workerbody body, void* context, int* error) {
    // The workers keep the system's default stack: smaller ones, which a
    // thousand workers would spare address space with, made the short rows
    // of many workers slower (their threads start more slowly).
    team->created = 0;
    *error = 0;
    for (; team->created < count; team->created++) {
        workerslot* slot = &team->slots[team->created];
        *slot = {body, context, team->created};
        *error = createthread(&team->threads[team->created], nullptr, startslot, slot);
        if (*error) break;
    }
    return team->created;
}

void joinworkers(workerteam* team) {
    for (int t = 0; t < team->created; t++) pthread_join(team->threads[t], nullptr);
    team->created = 0;
}

// Starts the row's workers and joins them; returns how many were created.
static int runworkers(rowrun* row, workerbody body, int* error) {
    workerteam team;
    const int created = startworkers(&team, row->nthreads, body, row, error);
    joinworkers(&team);
    return created;
}

// Waits for the team, sampling the clock on this thread each time a second
// passes with workers still computing.
static void joinsampling(workerteam* team, finishline* finish, clocksamples* samples) {
    pthread_mutex_lock(&finish->lock);
    while (finish->done < team->created) {
        const auto wake = std::chrono::system_clock::now() + std::chrono::seconds(clocksampleseconds);
        const auto since = wake.time_since_epoch();
        const auto whole = std::chrono::duration_cast<std::chrono::seconds>(since);
        timespec until;
        until.tv_sec = time_t(whole.count());
        until.tv_nsec = long(std::chrono::duration_cast<std::chrono::nanoseconds>(since - whole).count());
        if (pthread_cond_timedwait(&finish->changed, &finish->lock, &until) != ETIMEDOUT || finish->done >= team->created)
            continue;
        pthread_mutex_unlock(&finish->lock);
        const double mhz = sampleclockmhz(clocksamplewindows);
        if (mhz > 0) {
            samples->lowest = samples->count ? std::min(samples->lowest, mhz) : mhz;
            samples->highest = samples->count ? std::max(samples->highest, mhz) : mhz;
            samples->count++;
        }
        pthread_mutex_lock(&finish->lock);
    }
    pthread_mutex_unlock(&finish->lock);
    joinworkers(team);
}

// Where the workers are bound, the main thread waits on the last worker's
// processor while it starts them, so that no worker starts on a processor
// the main thread still holds; let go after the row. Not in a reliability
// report, whose main thread samples the clock wherever the system puts it.
static bool bindsstarter(const rowrun& row) { return row.places && row.nthreads > 0 && !row.samples; }
static void bindstarter(const rowrun& row) {
    if (bindsstarter(row)) pinthread(row.places->wanted[row.nthreads - 1]);
}
static void releasestarter(const rowrun& row) {
    if (bindsstarter(row)) unpinthread(*row.places->allowed);
}

static rowtiming threadedrun(rowrun* row) {
    row->slice = slicewords(row->words, row->nthreads);
    if (row->samples) *row->samples = {};
    bindstarter(*row);
    interval timed;
    timerbegin(&timed);
    int error = 0, created;
    if (row->samples) {
        sampledrow sampled = {row, {}};
        workerteam team;
        created = startworkers(&team, row->nthreads, sampledpassworker, &sampled, &error);
        joinsampling(&team, &sampled.finish, row->samples);
    } else {
        created = runworkers(row, passworker, &error);
    }
    timerend(&timed);
    releasestarter(*row);
    return {timed.secs, {created, error}};
}

void fillrow(rowrun* row) {
    if (!tarnel::fillbyworkers || row->nthreads < 1) {
        fillslice(*row, 0, row->words);
        return;
    }
    row->slice = slicewords(row->words, row->nthreads);
    int error = 0;
    bindstarter(*row);
    const int created = runworkers(row, fillworker, &error);
    releasestarter(*row);
    // Slices whose worker could not start are filled here; the timed run
    // meets the same failure and reports it.
    for (int t = created; t < row->nthreads; t++) fillslice(*row, t * row->slice, slicecount(*row, t));
}

rowtiming runrow(rowrun* row) {
    if (row->nthreads > 0) return threadedrun(row);
    row->slice = row->words;
    // The main thread is bound, and let go, outside the timed interval.
    if (row->places) bindslot(row->places, 0);
    interval timed;
    timerbegin(&timed);
    const fpenvironment saved = enterkernelthreadarithmetic();
    passloop(row, 0, row->words, true);
    if (row->places) row->places->atend[0] = currentprocessor();
    leavekernelarithmetic(saved);
    timerend(&timed);
    if (row->places) unpinthread(*row->places->allowed);
    return {timed.secs, {0, 0}};
}

int32_t calibratedpasses(int32_t passes, double secs) {
    // tarnel-i87 forms the count in the x87 registers.
    using real = std::conditional_t<tarnel::x87, long double, double>;
    const real p = tarnel::x87 ? real(passes) / real(secs) * 15 : real(passes) * 15 / real(secs);
    if (!(p >= 1)) return 1;  // below 1, or no number at all
    if (p >= INT32_MAX) return INT32_MAX;
    return int32_t(p);
}

calibration calibrate(rowrun* row, bool refill) {
    const rowtiming t = threadedrun(row);
    if (t.failure.error || !(t.seconds > 0)) return {t, row->passes};
    const calibration c = {t, calibratedpasses(row->passes, t.seconds)};
    if (refill) fillrow(row);
    return c;
}
