#include "clockprobe.h"

#include <algorithm>

#include "platform.h"

double chainmhz(int64_t adds, int64_t ticks, int64_t frequency) {
    if (ticks <= 0 || frequency <= 0) return 0;
    return double(adds) / (double(ticks) / double(frequency)) / 1e6;
}

static double fastestwindowmhz(int windows, int64_t (*counter)(), int64_t frequency) {
    int64_t fastest = 0;
    for (int w = 0; w < windows; w++) {
        const int64_t start = counter();
        dependentadditions(clockchainadds);
        const int64_t ticks = counter() - start;
        if (ticks > 0 && (fastest == 0 || ticks < fastest)) fastest = ticks;
    }
    return chainmhz(clockchainadds, fastest, frequency);
}

double threadclockmhz(int windows) { return fastestwindowmhz(windows, perfcounter, perffrequency()); }

double sampleclockmhz(int windows) { return fastestwindowmhz(windows, monotonicnanoseconds, 1000000000); }

double medianclock(double* mhz, int n) {
    std::sort(mhz, mhz + n);
    const double* measured = std::upper_bound(mhz, mhz + n, 0.0);
    const long count = mhz + n - measured;
    if (count == 0) return 0;
    return count % 2 ? measured[count / 2] : (measured[count / 2 - 1] + measured[count / 2]) / 2;
}
