#include "cpuident.h"

#include <strings.h>

#include <cstring>

#include "timer.h"

void resetcpuident(cpuidrecord* r) {
    memset(r, 0, sizeof *r);
    r->brand[0] = ' ';
}

void readvendor(cpuidfn cpuid, cpuidrecord* r) {
    uint32_t regs[4];
    cpuid(0, regs);
    memcpy(r->vendor, &regs[1], 4);      // EBX
    memcpy(r->vendor + 4, &regs[3], 4);  // EDX
    memcpy(r->vendor + 8, &regs[2], 4);  // ECX
    memset(r->vendor + 12, 0, 4);
}

int vendorcodeof(const char* vendor, int current) {
    if (strncasecmp(vendor, "GenuineIntel", 12) == 0) return 1;
    if (strncasecmp(vendor, "AuthenticAMD", 12) == 0) return 2;
    return current;
}

void readfeatures(cpuidfn cpuid, cpuidrecord* r) {
    uint32_t regs[4];
    cpuid(1, regs);
    r->modelcode = regs[0];
    r->featuresecx = regs[2];
    r->featuresedx = regs[3];
    cpuid(0x80000000u, regs);
    if (regs[0] < 0x80000000u) return;  // no extended leaves
    if (r->vendorcode == 2) {
        cpuid(0x80000001u, regs);
        r->extfeatures = regs[3];
    } else if (r->vendorcode != 1) {
        return;  // other vendors: neither extended features nor brand
    }
    cpuid(0x80000000u, regs);
    if (regs[0] < 0x80000004u) return;
    for (uint32_t i = 0; i < 3; i++) {
        cpuid(0x80000002u + i, regs);
        memcpy(r->brand + 16 * i, regs, 16);
    }
    memset(r->brand + 48, 0, 4);
}

void applyfeaturerules(cpuidrecord* r, bool withavx) {
    if (r->featuresedx & 0x00800000u) r->hasmmx = 1;
    if (r->featuresedx & 0x02000000u) r->hassse = 1;
    if (r->featuresedx & 0x04000000u) r->hassse2 = 1;
    if (r->featuresecx & 0x00000001u) r->hassse3 = 1;
    if (withavx && (r->featuresecx & 0x18000000u) == 0x18000000u) r->hasavx = 1;
    if (r->vendorcode == 2 && (r->extfeatures & 0x80000000u)) r->has3dnow = 1;
}



uint32_t tickdiff(uint32_t start, uint32_t end) { return end - start; }

int mhzof(uint32_t cycles, double secs) {
    if (!(secs > 0)) return 0;  // only a faked timer can report no time
#if defined(__i386__)  // the 32-bit programs: in the x87 registers
    return int((long double)cycles / (long double)secs * 0.000001L + 0.5L);
#else
    return int(double(cycles) / 1000000.0 / secs + 0.5);
#endif
}

// Each poll waits 1000 steps, so 10 ms take some ten thousand polls on any
// machine; a timer that has not reached them after this many stands still.
constexpr long maxpolls = 2000000;

bool measureclock(clocktrial* t) {
    t->tscstart = 0;
    t->tscend = 0;
    bool ended = false;
    timerbegin(&t->timer);
    t->tscstart = uint32_t(cyclecounter());
    for (long polls = 0;; polls++) {
        timerend(&t->timer);
        if (uint32_t(t->timer.ms) >= 10) break;
        if (polls == maxpolls) {
            t->clockcycles = 0;
            return false;
        }
        busywait();
        t->tscend = uint32_t(cyclecounter());
        ended = true;
    }
    // A trial whose first poll already passed 10 ms took no end reading;
    // it counts as 0 ticks, so it never wins the maximum.
    t->clockcycles = ended ? tickdiff(t->tscstart, t->tscend) : 0;
    return true;
}

int clockmhz() {
    int best = 0;
    for (int i = 0; i < 10; i++) {
        clocktrial t;
        if (!measureclock(&t)) return 0;  // no trial can end: no clock to measure against
        int value = mhzof(t.clockcycles, t.timer.secs);
        if (value > best) best = value;
    }
    return best;
}

int apicidof(cpuidfn cpuid) {
    uint32_t r[4];
    cpuid(0, r);
    const uint32_t maxleaf = r[0];
    if (maxleaf < 1) return -1;
    if (maxleaf >= 11) {
        uint32_t x[4];
        cpuid(11, x);
        if (x[1] != 0) return int(x[3] & 0x7FFFFFFF);  // EBX 0: the leaf is not implemented
    }
    cpuid(1, r);
    return int(r[1] >> 24);
}
