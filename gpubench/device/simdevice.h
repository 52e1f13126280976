// Settings of the simulated device, for tests that need another device:
// its limits, its memory, no device at all, or a faulty one.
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

// The fault that a test build's first argument names ("unchanged",
// "corrupt", "repeatfewer", "syncfails", "queriesfail"); none for anything
// else.
simfault simfaultnamed(const char* name);

struct simconfig {
    int devices;
    int maxthreadsperblock;
    int sharedmemperblock;
    uint64_t totalmem;
    simfault fault;
};

// The current settings; tests change them before the program runs.
extern simconfig simsettings;
