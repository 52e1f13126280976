// The fault builds' and in-process tests' simulated device fault (in place
// of gpubench/device/simfaulthook.cpp): the one a test sets, or the fault
// build's first argument names.
#include <cstring>

#include "simdevice.h"
#include "simfaults.h"

simfault injectedsimfault = simfault::none;

simfault simdevicefault() { return injectedsimfault; }

simfault simfaultnamed(const char* name) {
    const struct {
        const char* name;
        simfault f;
    } faults[] = {{"unchanged", simfault::unchanged},     {"corrupt", simfault::corrupt},
                  {"repeatfewer", simfault::repeatfewer}, {"syncfails", simfault::syncfails},
                  {"queriesfail", simfault::queriesfail}};
    for (const auto& f : faults)
        if (strcmp(name, f.name) == 0) return f.f;
    return simfault::none;
}
