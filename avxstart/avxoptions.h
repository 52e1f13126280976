// avxstart's option rules: the passes, threads, minutes and seed it hands to kestrel.
#pragma once

struct avxoptions {
    int passes;
    int threads;
    int minutes;
    // Values typed beyond the int range (nullptr for none): kestrel gets them
    // as typed, gives them the same value and names them in its log.
    const char* rangedpasses;
    const char* rangedthreads;
    const char* rangedminutes;
    // D as typed: given (with its value, nullptr for none), handed on as it is.
    bool seedgiven;
    const char* seed;
};

// argv as avxstart received it; cpucount from the processor identification.
avxoptions computeavxoptions(int argc, char** argv, int cpucount);
