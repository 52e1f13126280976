// The fault builds' and in-process tests' simulated device fault (in place
// of gpubench/device/simfaulthook.cpp): the one a test sets, or the fault
// build's first argument names.
#include <cstdio>
#include <cstring>

#include "simdevice.h"
#include "simfaults.h"

simfault injectedsimfault = simfault::none;

simfault simdevicefault() { return injectedsimfault; }

simfault simfaultnamed(const char* name) {
    // "devices:N": N sound devices; "multiprocessor:N:D:M": N devices, of
    // which device D's multiprocessor M computes wrong; "lost:N:D": N
    // devices, of which device D fails every launch. Each device has sixteen
    // multiprocessors, whatever the host has.
    int count = 0, device = 0, multiprocessor = 0;
    if (sscanf(name, "devices:%d", &count) == 1 && count > 0) {
        simsettings().devices = count;
        simsettings().multiprocessors = 16;
        return simfault::none;
    }
    if (sscanf(name, "lost:%d:%d", &count, &device) == 2 && count > 0) {
        simsettings().devices = count;
        simsettings().multiprocessors = 16;
        simsettings().faultdevice = device;
        return simfault::lost;
    }
    if (sscanf(name, "multiprocessor:%d:%d:%d", &count, &device, &multiprocessor) == 3 && count > 0) {
        simsettings().devices = count;
        simsettings().multiprocessors = 16;
        simsettings().faultdevice = device;
        simsettings().faultmultiprocessor = multiprocessor;
        return simfault::multiprocessor;
    }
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
