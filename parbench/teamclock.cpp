#include "teamclock.h"

#include "clockprobe.h"
#include "parallelrange.h"

namespace {

constexpr int maxteam = 16;

// Each block of 8 in the range is one thread's measure: the team's threads
// run theirs at the same time, each into its own entry of clocks.
void measureblocks(int start, int end, void* clocks) {
    for (int i = start; i < end; i += 8) static_cast<double*>(clocks)[i / 8] = threadclockmhz(clockwindows);
}

}  // namespace

double teamclockmhz(int nthreads) {
    const int n = nthreads < 1 ? 1 : nthreads > maxteam ? maxteam : nthreads;
    double clocks[maxteam] = {};
    parallelrange(8 * n, n, measureblocks, clocks);
    return medianclock(clocks, n);
}
