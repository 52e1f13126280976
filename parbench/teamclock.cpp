#include "teamclock.h"

#include "clockprobe.h"
#include "parallelrange.h"

namespace {

constexpr int maxteam = 16;
double clocks[maxteam];

// Each block of 8 in the range is one thread's measure: the team's threads
// run theirs at the same time.
void measureblocks(int start, int end, void*) {
    for (int i = start; i < end; i += 8) clocks[i / 8] = threadclockmhz(clockwindows);
}

}  // namespace

double teamclockmhz(int nthreads) {
    const int n = nthreads < 1 ? 1 : nthreads > maxteam ? maxteam : nthreads;
    for (double& c : clocks) c = 0;
    parallelrange(8 * n, n, measureblocks, nullptr);
    return medianclock(clocks, n);
}
