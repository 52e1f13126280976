// The fault builds' pass hooks (in place of cpubench/passhooks.cpp) and
// kernel-thread environment (in place of arithmetic/kernelthreads.cpp): the
// fault that the build's first argument names.
#include <atomic>
#include <cstdlib>
#include <cstdio>
#include <cstring>

#include "faultbuild.h"
#include "formulas.h"
#include "kconst.h"
#include "fpenvironment.h"
#include "passhooks.h"
#include "processors.h"

fault injectedfault = fault::none;
int faultyprocessor = -1;
int loadedcount = 0;
unsigned triggermask = 0, trigger = 0;
static int faultyprocessors[8];
static int faultycount = 0;

bool faultyon(int processor) {
    for (int i = 0; i < faultycount; i++)
        if (faultyprocessors[i] == processor) return true;
    return false;
}

// "5,7": the processors of a processor fault.
static void readprocessors(const char* list) {
    for (const char* at = list; *at && faultycount < 8;) {
        faultyprocessors[faultycount++] = atoi(at);
        at = strchr(at, ',');
        if (!at) break;
        at++;
    }
    faultyprocessor = faultyprocessors[0];
}

fault faultnamed(const char* name) {
    const struct {
        const char* name;
        fault f;
    } faults[] = {{"unchanged", fault::wordunchanged}, {"skipped", fault::sliceskipped},
                  {"toofew", fault::passtoofew},       {"arithmetic", fault::arithmeticleft},
                  {"word", fault::wordwrong},          {"once", fault::wrongonce}};
    if (strncmp(name, "processor:", 10) == 0) {
        readprocessors(name + 10);
        return fault::processorwrong;
    }
    if (sscanf(name, "loaded:%d:%d", &faultyprocessor, &loadedcount) == 2) {
        readprocessors(name + 7);
        return fault::loadedwrong;
    }
    if (strncmp(name, "long:", 5) == 0) {
        readprocessors(name + 5);
        return fault::longwrong;
    }
    if (strcmp(name, "stuck") == 0) return fault::stuckwrong;
    if (strcmp(name, "moving") == 0) return fault::movingwrong;
    unsigned bits = 0;
    if (sscanf(name, "data:%d:%u:%u", &faultyprocessor, &bits, &trigger) == 3 && bits >= 1 && bits <= 23) {
        triggermask = (1u << bits) - 1;
        trigger &= triggermask;
        return fault::datawrong;
    }
    for (const auto& f : faults)
        if (strcmp(name, f.name) == 0) return f.f;
    return fault::none;
}

workerrun hookedworkerrun(int passes, int count, bool last) {
    if (injectedfault == fault::passtoofew) passes--;
    if (last && injectedfault == fault::wordunchanged) count--;
    if (last && injectedfault == fault::sliceskipped) passes = 0;
    return {passes, count};
}

template <class W>
static void flip(W* word) {
    unsigned char* bytes = reinterpret_cast<unsigned char*>(word);
    bytes[0] ^= 4;  // a fraction bit: x86 is little-endian
}

// Whether a computation of a slice comes after the reliability test's
// calibration. The calibration computes every slice once, each from its own
// start; the first slice computed a second time ends it. Its words are carried
// into report 1 unchecked, and a fraction bit flipped there and again in
// report 1 may cancel out (a small error can pass through the passes
// unchanged), so the processor fault leaves the calibration alone.
static bool aftercalibration(int first) {
    constexpr int mostslices = 1024;
    static std::atomic<int> starts[mostslices];  // each slice's first word + 1; 0 is none yet
    static std::atomic<int> known{0};
    static std::atomic<bool> over{false};
    if (over.load()) return true;
    const int n = known.load();
    for (int i = 0; i < n && i < mostslices; i++)
        if (starts[i].load() == first + 1) {
            over.store(true);
            return true;
        }
    const int at = known.fetch_add(1);
    if (at < mostslices) starts[at].store(first + 1);
    return false;
}

// The computations of the loaded fault: how many run now, and how many
// started since none ran. Every worker of a report starts before any of
// them ends, so each of them ends with all of them counted, however the
// system schedules them; a computation alone starts the count again.
static std::atomic<int> running{0}, startedsinceidle{0};

static void computationstarts() {
    if (injectedfault != fault::loadedwrong) return;
    if (running.fetch_add(1) == 0) startedsinceidle.store(0);
    startedsinceidle.fetch_add(1);
}

// Whether a computation just ended on a faulty processor goes wrong.
static bool goeswrong(int first, int count) {
    const bool loaded = injectedfault == fault::loadedwrong && startedsinceidle.load() >= loadedcount;
    if (injectedfault == fault::loadedwrong) running.fetch_sub(1);
    const bool kind = injectedfault == fault::processorwrong || loaded || (injectedfault == fault::longwrong && count >= longwords);
    return kind && count > 0 && aftercalibration(first) && faultyon(currentprocessor());
}

template <class W>
static void slicedone(W* data, int first, int count) {
    const bool holdsword = first <= faultyword && faultyword < first + count;
    if (goeswrong(first, count)) flip(&data[first + count / 2]);
    static std::atomic<int> computations{0};
    if (injectedfault == fault::movingwrong && count > 0 && aftercalibration(first))
        flip(&data[first + (count / 3 + 7919 * computations.fetch_add(1)) % count]);
    if (injectedfault == fault::stuckwrong)
        for (int i = first + (1203 - first % 16384 + 16384) % 16384; i < first + count; i += 16384) flip(&data[i]);
    if (injectedfault == fault::wordwrong && holdsword) flip(&data[faultyword]);
    // The first computation of the word is the calibration's (or, on the
    // main thread, the first report's); the second is a checked report's.
    static int computed = 0;
    if (injectedfault == fault::wrongonce && holdsword && __atomic_add_fetch(&computed, 1, __ATOMIC_RELAXED) == 2)
        flip(&data[faultyword]);
}

void hookedslicedone(float* data, int first, int count) { slicedone(data, first, count); }
void hookedslicedone(double* data, int first, int count) { slicedone(data, first, count); }

float faultyproduct(float a, float b) {
    float p = a * b;
    uint32_t u, v;
    memcpy(&u, &a, sizeof u);
    if ((u & triggermask) == trigger) {
        memcpy(&v, &p, sizeof v);
        v ^= 1u << 20;
        memcpy(&p, &v, sizeof p);
    }
    return p;
}

namespace {
// A word of the faulty multiplier's arithmetic: the formulas' left factor
// of each product is the data's (x + a), the right a constant.
struct triggeredword {
    float v;
};
triggeredword operator+(triggeredword a, triggeredword b) { return {a.v + b.v}; }
triggeredword operator-(triggeredword a, triggeredword b) { return {a.v - b.v}; }
triggeredword operator*(triggeredword a, triggeredword b) { return {faultyproduct(a.v, b.v)}; }
}  // namespace

bool hookedcompute(float* x, int n, int passes, int testnum) {
    computationstarts();
    if (injectedfault != fault::datawrong || currentprocessor() != faultyprocessor) return false;
    triggeredword c[22];
    float k[kconstcount], g[22];
    for (int i = 0; i < kconstcount; i++) k[i] = kconst[i];
    const int count = gatherconstants(testnum, k, g);
    for (int i = 0; i < count; i++) c[i] = {g[i]};
    for (int i = 0; i < n; i++) {
        triggeredword w = {x[i]};
        for (int p = 0; p < passes; p++) w = testnum == 0 ? calc2(w, c[0], c[1]) : testnum == 1 ? calc8(w, c) : calc32(w, c);
        x[i] = w.v;
    }
    return true;
}
bool hookedcompute(double*, int, int, int) {
    computationstarts();
    return false;
}

int hookedpasses(int passes) { return injectedfault == fault::passtoofew ? passes - 1 : passes; }

// A pass over one word fewer, or without the last whole step of eight words.
int hookedwords(int words) {
    if (injectedfault == fault::wordunchanged) return words - 1;
    if (injectedfault == fault::sliceskipped && words >= 16) return words - words % 8 - 8;
    return words;
}

fpenvironment enterkernelthreadarithmetic() {
    if (injectedfault == fault::arithmeticleft) return currentfpenvironment();
    return enterkernelarithmetic();
}
