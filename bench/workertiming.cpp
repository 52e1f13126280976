// The pass hooks of the CPU benchmark (runkit/passhooks.h) as a stand-in
// that changes no word and records each worker's run: when it began and
// ended (after its thread started, before it ended), its words and the
// processors it began and ended on. bench/rowworkers links a program with it
// in place of runkit/passhooks.cpp; the records go to the file WORKERTIMING
// names when the program ends, one line a worker:
//   ARRAY FIRST COUNT START END CPUSTART CPUEND   (seconds, CLOCK_MONOTONIC)
// A row's workers share its array and end before the next row's begin.
#include <sched.h>
#include <time.h>

#include <atomic>
#include <cstdio>
#include <cstdlib>

#include "passhooks.h"

namespace {

struct record {
    const void* data;
    int first, count;
    double start, end;
    int cpustart, cpuend;
};
constexpr int most = 1 << 16;
record records[most];
std::atomic<int> used{0};
thread_local double started;
thread_local int startcpu;

double now() {
    timespec t;
    clock_gettime(CLOCK_MONOTONIC, &t);
    return double(t.tv_sec) + double(t.tv_nsec) * 1e-9;
}

void done(const void* data, int first, int count) {
    const double end = now();
    const int i = used.fetch_add(1);
    if (i < most) records[i] = {data, first, count, started, end, startcpu, sched_getcpu()};
}

struct writer {
    ~writer() {
        const char* path = getenv("WORKERTIMING");
        FILE* out = path ? fopen(path, "w") : nullptr;
        if (!out) return;
        const int n = used.load() < most ? used.load() : most;
        for (int i = 0; i < n; i++) {
            const record& r = records[i];
            fprintf(out, "%p %d %d %.9f %.9f %d %d\n", r.data, r.first, r.count, r.start, r.end, r.cpustart, r.cpuend);
        }
        fclose(out);
    }
} atexit;

}  // namespace

workerrun hookedworkerrun(int passes, int count, bool) {
    started = now();
    startcpu = sched_getcpu();
    return {passes, count};
}
void hookedslicedone(float* data, int first, int count) { done(data, first, count); }
void hookedslicedone(double* data, int first, int count) { done(data, first, count); }
bool hookedcompute(float*, int, int, int) { return false; }
bool hookedcompute(double*, int, int, int) { return false; }
int hookedpasses(int passes) { return passes; }
int hookedwords(int words) { return words; }
