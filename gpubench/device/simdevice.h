// Settings of the simulated device, for tests that need another device:
// its limits, its memory or no device at all; and the faults that test builds
// give it.
#pragma once

#include <cstdint>

enum class simfault {
    none,
    unchanged,  // kernels leave the array as it was
    corrupt,    // kernels compute, then change words 3, 7, 11, ... of every launch's array
    repeatfewer,  // the repeating kernels make one repeat fewer than asked
    syncfails,    // every synchronise reports a launch failure
    queriesfail,  // the property and memory queries fail
};

// The device's fault: none in the programs (simfaulthook.cpp); the test
// builds link a definition of their own in its place (tests/simfaults.cpp).
simfault simdevicefault();

struct simconfig {
    int devices;
    int maxthreadsperblock;
    int sharedmemperblock;
    uint64_t totalmem;
};

// The current settings; tests change them before the program runs.
simconfig& simsettings();
