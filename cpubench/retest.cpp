// The retest of a report's failing slices: their first wrong words computed
// again from their start values with the report's passes, in place (the same
// addresses), on the processor that failed and on the next one. A stop lets
// them finish, as it lets the report's row finish: they take a small share
// of a report.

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

// times runs over the window on processor; how many of them went wrong, in
// *done how many ran before the time ran out.
static int retestsome(const rowrun& row, retestwindow wnd, int processor, int times, interval* all, double budget, int* done) {
    *done = 0;
    if (!pinthread(processor)) return 0;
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
    return wrong;
}

// The processor after p among the watch's, or -1 where p is the only one.
static int otherthan(const processorwatch& w, int p) {
    const size_t n = w.processors.size();
    for (size_t i = 0; i < n; i++)
        if (w.processors[i] == p) return n > 1 ? w.processors[(i + 1) % n] : -1;
    return n > 0 && w.processors[0] != p ? w.processors[0] : -1;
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
        int done = 0, otherdone = 0;
        const int wrong = retestsome(row, wnd, f.processor, times, &all, budget, &done);
        const int other = otherthan(*w, f.processor);
        const int otherwrong = other >= 0 ? retestsome(row, wnd, other, times, &all, budget, &otherdone) : 0;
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
            snprintf(elsewhere, sizeof elsewhere, ", in %d of %d on processor %d", otherwrong, otherdone, other);
        const int at = row.from.first + wnd.first;
        writeboth(log, order::logfirst, loglines::retestline, report, at, at + wnd.count - 1, wrong, done,
                  f.processor, elsewhere, secondsin(&one));
    }
    leavekernelarithmetic(saved);
}
