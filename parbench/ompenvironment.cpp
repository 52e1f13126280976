// quorv names its team and runs that team, whatever the environment holds.
// The OpenMP runtime reads its OMP_* and GOMP_* variables once, while the
// program starts; this unit runs before the runtime does (an early
// constructor in the same program: the runtime is linked statically), clears
// them all and sets the program's own wait policy: spin spinmicroseconds
// between passes, then sleep. Spinning without end (the ACTIVE policy) made
// a small table on loaded processors take 80 to 200 times as long. A team
// larger than the processors spins 100 iterations, as the runtime does.
#include <string>

#include "waitpolicy.h"

__attribute__((constructor(101))) static void setompenvironment() {
    takeoverompenvironment(std::to_string(spincount(spinmicroseconds, spiniterationspermicrosecond())));
}
