// quorv names its team and runs that team, whatever the environment holds.
// The OpenMP runtime reads its OMP_* and GOMP_* variables once, while the
// program starts; this unit runs before the runtime does (an early
// constructor in the same program: the runtime is linked statically), clears
// them all and sets the program's own wait policy.
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "parallelrange.h"
#include "platform.h"
#include "quorv.h"

static bool ompvariable(const char* entry) {
    return strncmp(entry, "OMP_", 4) == 0 || strncmp(entry, "GOMP_", 5) == 0;
}

// The C library hands the program's arguments to its constructors.
__attribute__((constructor(101))) static void clearompenvironment(int givenc, char** givenv, char**) {
    int argc;
    char** argv;
    constructorarguments(givenc, givenv, &argc, &argv);
    std::vector<std::string> names;
    for (char** e = environmententries(); e && *e; e++) {
        if (!ompvariable(*e)) continue;
        const char* eq = strchr(*e, '=');
        names.emplace_back(*e, eq ? size_t(eq - *e) : strlen(*e));
    }
    for (const std::string& n : names) unsetenvironment(n.c_str());
    processorsatstart = threadprocessors();
    // A team that has a processor for every thread spins between passes: the
    // next pass comes within microseconds, sooner than a sleeping thread
    // wakes. A larger team keeps the runtime's default, which spins briefly
    // and then sleeps, so that waiting threads leave the processors to the
    // members still computing.
    if (argc > 0 && argv && readquorvoptions(argc, argv).nthreads <= processorsatstart)
        setenvironment("OMP_WAIT_POLICY", "ACTIVE");
}
