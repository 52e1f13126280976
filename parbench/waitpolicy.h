// The OpenMP runtime's wait policy as quorv sets it: a thread of the team
// that waits for the next pass spins a fixed time, then sleeps. The runtime
// counts its spin in iterations of a loop that reads a word and pauses
// (GOMP_SPINCOUNT), and a pause takes from about one nanosecond to tens of
// nanoseconds depending on the processor, so the count is worked out from
// what an iteration costs on the processor the program starts on.
#pragma once

#include <string>

// A waiting thread spins this long. Between two passes of the default table
// the members wait well under 50 microseconds on an idle machine (a shorter
// spin, 20 microseconds, already put threads to sleep on the rows of a
// million words); 500 covers ten times that, for processors whose passes
// and wake-ups are slower, while a loaded machine gets a waiting member's
// processor back within half a millisecond.
constexpr double spinmicroseconds = 500;

// Iterations of the runtime's spin loop per microsecond on this processor:
// the fastest of a few short windows, since an interrupted window only runs
// slower.
double spiniterationspermicrosecond();

// The spin count that lasts microseconds at that rate, between 100 (what the
// runtime spins when its team outnumbers the processors) and 10^9.
long long spincount(double microseconds, double iterationspermicrosecond);

// Clears every OMP_* and GOMP_* variable of the environment, notes the
// processors the program may run on and sets GOMP_SPINCOUNT to spin. Called
// before the runtime reads its environment (which it does once, at start).
void takeoverompenvironment(const std::string& spin);
