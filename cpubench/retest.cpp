// The retest of a report's failing slices: their first wrong words computed
// again from their start values with the report's passes, in place (the same
// addresses), on the processor that failed and on a processor of another
// core, while workers on the report's other processors keep the machine as
// loaded as the report had it. A stop lets them finish, as it lets the
// report's row finish: they take a small share of a report.
#include <atomic>
#include <chrono>
#include <thread>
#include <vector>

#include "bothstreams.h"
#include "check.h"
#include "fpenvironment.h"
#include "loglines.h"
#include "processors.h"
#include "processorwatch.h"
#include "timer.h"

// Seconds since t's timerbegin.
static double secondsin(interval* t) {
    timerend(t);
    return t->secs;
}

struct retestwindow {
    int first, count;
};

// The words retested for a fault: a 64-byte-aligned run of words from its
// first wrong word, so short that all the retests take a small share of a
// report (whose workers each ran a slice), at least one line of 16 words.
static retestwindow windowof(const rowrun& row, const slicefault& f, int times) {
    const int slicewords = row.slice > 0 ? row.slice : row.words;
    int count = slicewords / (8 * 2 * (times > 0 ? times : 1));
    count = count < 16 ? 16 : count - count % 16;
    const int low = f.lowword - row.from.first;  // in the row
    int first = low - low % 16;
    if (first + count > row.words) count = row.words - first;
    return {first, count};
}

// Workers that keep the processors of a report busy while one of them
// retests: each computes a window of its own, over and over, until stopped.
struct retestload {
    std::vector<int> on;
    std::vector<std::vector<tarnel::word>> words;
    int passes, testnum;
    std::atomic<bool> stop{false};
    std::atomic<int> started{0};  // started, on their processors or not
    std::atomic<int> loaded{0};   // on their processors and computing
    workerteam team;
};

static void loadworker(void* context, int32_t t) {
    retestload* l = static_cast<retestload*>(context);
    const bool pinned = pinthread(l->on[size_t(t)]);
    if (pinned) l->loaded.fetch_add(1);
    l->started.fetch_add(1);
    if (!pinned) return;
    const fpenvironment saved = enterkernelthreadarithmetic();
    std::vector<tarnel::word>& w = l->words[size_t(t)];
    while (!l->stop.load(std::memory_order_relaxed)) {
        fillstart(w.data(), int32_t(w.size()));
        computeslice(w.data(), 0, int32_t(w.size()), l->passes, l->testnum);
    }
    leavekernelarithmetic(saved);
}

// The processors the report's workers ran on but processor, as many as
// they were less one: the load beside a retest on processor.
static std::vector<int> loadprocessors(const processorwatch& w, int processor) {
    const size_t used = std::min(w.processors.size(), size_t(w.slices));
    std::vector<int> on;
    for (int p : w.processors)
        if (p != processor && on.size() + 1 < used) on.push_back(p);
    return on;
}

static void startload(retestload* l, const std::vector<int>& on, int count, const rowrun& row) {
    l->on = on;
    l->words.assign(on.size(), std::vector<tarnel::word>(size_t(count)));
    l->passes = row.passes;
    l->testnum = row.testnum;
    int error = 0;
    const int created = startworkers(&l->team, int(on.size()), loadworker, l, &error);
    // The retest starts once the load is on; a worker the system is slow to
    // start is waited for a second at most.
    for (int ms = 0; ms < 1000 && l->started.load() < created; ms++) std::this_thread::sleep_for(std::chrono::milliseconds(1));
}

static void stopload(retestload* l) {
    l->stop.store(true);
    joinworkers(&l->team);
}

// times runs over the window on processor; how many of them went wrong, in
// *done how many ran before the time ran out, in *loaded how many other
// processors the load kept busy meanwhile.
static int retestsome(const processorwatch& w, const rowrun& row, retestwindow wnd, int processor, int times, interval* all,
                      double budget, int* done, int* loaded) {
    *done = 0;
    *loaded = 0;
    if (!pinthread(processor)) return 0;
    retestload load;
    startload(&load, loadprocessors(w, processor), wnd.count, row);
    int wrong = 0;
    for (int i = 0; i < times && secondsin(all) < budget; i++) {
        fillslice(row, wnd.first, wnd.count);
        computeslice(row.data, wnd.first, wnd.count, row.passes, row.testnum);
        for (int k = wnd.first; k < wnd.first + wnd.count; k++) {
            if (bitsof(row.data[k]) != bitsof(answerof(row.from, k)) && checkedword(row.from, k)) {
                wrong++;
                break;
            }
        }
        ++*done;
    }
    stopload(&load);
    *loaded = load.loaded.load();
    return wrong;
}

static bool computedwrong(const processorwatch& w, int p) {
    for (const processorrecord& r : w.records)
        if (r.processor == p) return true;
    return false;
}

// The retest's partner for p: never a thread of p's own core; a processor
// of another package where there is one; of those, one that has computed
// nothing wrong, the first after p in the list. -1 where there is none.
static int partnerof(processorwatch* w, int p) {
    readplaces(w);
    const processorplace me = w->placeof[p];
    const size_t n = w->processors.size();
    size_t at = 0;
    while (at < n && w->processors[at] != p) at++;
    int best = -1, bestrank = -1;
    for (size_t k = 1; k <= n; k++) {
        const int q = w->processors[(at + k) % n];
        if (q == p) continue;
        const processorplace o = w->placeof[q];
        const bool known = me.package >= 0 && o.package >= 0;
        if (known && me.core >= 0 && o.package == me.package && o.core == me.core) continue;  // p's sibling
        const int rank = 2 * (known && o.package != me.package) + !computedwrong(*w, q);
        if (rank > bestrank) {
            best = q;
            bestrank = rank;
        }
    }
    return best;
}

void retestfaults(processorwatch* w, FILE* log, const rowrun& row, const std::vector<slicefault>& faults, int report,
                  double budget, int times) {
    if (w->processors.empty()) return;
    interval all;
    timerbegin(&all);
    const fpenvironment saved = enterkernelthreadarithmetic();
    for (const slicefault& f : faults) {
        if (f.processor < 0 || secondsin(&all) >= budget) break;
        const retestwindow wnd = windowof(row, f, times);
        interval one;
        timerbegin(&one);
        int done = 0, otherdone = 0, loaded = 0, otherloaded = 0;
        const int wrong = retestsome(*w, row, wnd, f.processor, times, &all, budget, &done, &loaded);
        const int other = partnerof(w, f.processor);
        const int otherwrong = other >= 0 ? retestsome(*w, row, wnd, other, times, &all, budget, &otherdone, &otherloaded) : 0;
        unpinthread(w->processors);
        if (done == 0) break;  // the time ran out, or the processor could not be had
        for (processorrecord& r : w->records) {
            if (r.processor != f.processor) continue;
            r.retests += done;
            r.retestwrong += wrong;
            if (other >= 0 && otherdone > 0) {
                r.other = other;
                r.otherretests += otherdone;
                r.otherwrong += otherwrong;
            }
        }
        char elsewhere[120];
        if (other < 0)
            snprintf(elsewhere, sizeof elsewhere, "%s", loglines::verdictnoother);
        else
            snprintf(elsewhere, sizeof elsewhere, loglines::retestpartner, otherwrong, otherdone, other);
        const int at = row.from.first + wnd.first;
        writeboth(log, order::logfirst, loglines::retestline, report, at, at + wnd.count - 1, wrong, done,
                  f.processor, elsewhere, secondsin(&one), loaded, loaded == 1 ? "" : "s");
    }
    leavekernelarithmetic(saved);
}
