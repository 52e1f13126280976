// quorv names its team and runs that team, whatever the environment holds.
// The OpenMP runtime reads its OMP_* and GOMP_* variables once, while the
// program starts; this unit runs before the runtime does (an early
// constructor in the same program: the runtime is linked statically), clears
// them all and sets the program's own wait policy: spin a bounded time
// between passes, then sleep.
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "parallelrange.h"
#include "platform.h"

static bool ompvariable(const char* entry) {
    return strncmp(entry, "OMP_", 4) == 0 || strncmp(entry, "GOMP_", 5) == 0;
}

__attribute__((constructor(101))) static void clearompenvironment() {
    std::vector<std::string> names;
    for (char** e = environmententries(); e && *e; e++) {
        if (!ompvariable(*e)) continue;
        const char* eq = strchr(*e, '=');
        names.emplace_back(*e, eq ? size_t(eq - *e) : strlen(*e));
    }
    for (const std::string& n : names) unsetenvironment(n.c_str());
    noteprocessorsatstart(threadprocessors());
    // A waiting thread spins about a millisecond (10000 pauses), longer than
    // the gap between two passes, so that an idle machine wakes no thread
    // per pass; then it sleeps, leaving busy processors to the members still
    // computing and to other programs. Spinning without end (the ACTIVE
    // policy) made a small table on loaded processors take 80 to 200 times
    // as long; the runtime's own default (300000 pauses) 30 times. A team
    // larger than the processors spins 100 pauses, as the runtime does.
    setenvironment("GOMP_SPINCOUNT", "10000");
}
