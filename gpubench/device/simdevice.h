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
    multiprocessor,  // one multiprocessor of one device (simconfig) halves word 0 of every block it runs
    lost,            // every synchronise of one device (simconfig's faultdevice) reports a launch failure
};

// The device's fault: none in the programs (simfaulthook.cpp); the test
// builds link a definition of their own in its place (tests/simfaults.cpp).
simfault simdevicefault();

struct simconfig {
    int devices;
    int maxthreadsperblock;
    int sharedmemperblock;
    uint64_t totalmem;  // of each device
    // Multiprocessors of each device; 0: its share of the host's processors.
    // A launch hands block b to multiprocessor (b + launch) % count, so the
    // blocks move between multiprocessors from launch to launch, as a real
    // device's scheduler moves them.
    int multiprocessors;
    int faultdevice, faultmultiprocessor;  // where simfault::multiprocessor computes wrong, or the lost device
};

// The current settings; tests change them before the program runs.
simconfig& simsettings();
