#include "waitpolicy.h"

#include <chrono>
#include <cstring>
#include <vector>

#include "parallelrange.h"
#include "platform.h"
#include "spinpause.h"

// The runtime's spin loop: a relaxed read of the word it waits on, then a
// pause. The word never changes here.
static long long spinbatch(const int* word, int iterations) {
    long long done = 0;
    for (int i = 0; i < iterations; i++) {
        if (__atomic_load_n(word, __ATOMIC_RELAXED) != 0) break;
        spinpause();
        done++;
    }
    return done;
}

double spiniterationspermicrosecond() {
    using clock = std::chrono::steady_clock;
    static const int word = 0;
    double best = 0;
    // Five windows of at least 50 microseconds each, in batches of 1024
    // iterations so that reading the clock costs little beside them.
    for (int w = 0; w < 5; w++) {
        const clock::time_point start = clock::now();
        long long iterations = 0;
        double elapsed = 0;
        do {
            iterations += spinbatch(&word, 1024);
            elapsed = std::chrono::duration<double, std::micro>(clock::now() - start).count();
        } while (elapsed < 50);
        if (iterations / elapsed > best) best = iterations / elapsed;
    }
    return best;
}

long long spincount(double microseconds, double iterationspermicrosecond) {
    const double count = microseconds * iterationspermicrosecond;
    if (!(count >= 100)) return 100;  // also a rate that is not a number
    if (count > 1e9) return 1000000000;
    return static_cast<long long>(count);
}

static bool ompvariable(const char* entry) {
    return strncmp(entry, "OMP_", 4) == 0 || strncmp(entry, "GOMP_", 5) == 0;
}

void takeoverompenvironment(const std::string& spin) {
    std::vector<std::string> names;
    for (char** e = environmententries(); e && *e; e++) {
        if (!ompvariable(*e)) continue;
        const char* eq = strchr(*e, '=');
        names.emplace_back(*e, eq ? size_t(eq - *e) : strlen(*e));
    }
    for (const std::string& n : names) unsetenvironment(n.c_str());
    noteprocessorsatstart(threadprocessors());
    setenvironment("GOMP_SPINCOUNT", spin.c_str());
}
