// The GPU benchmark's option pairs M, R, S, T, W, G and the "FC" scan.
#pragma once

#include "seedoption.h"

struct gpurequests {
    bool relmode;
    int minutes;
    int passes;  // requested pass count, 0 for none
    int seconds;
    int threads;
    int words;  // requested word count, 0 for none
    int reltest;
    // G: the devices the run computes on. Without it, the first device alone,
    // untagged; with it, device (0, 1, ...) or, for -1, every device, each
    // named in the report and at the end. devicetext is the value as typed,
    // where it names neither ("G x"; devicebad).
    // D: the reliability test's varied words (runkit/seedoption.h), as in
    // the CPU builds; seedtyped is the value as typed.
    seedrequest seed;
    const char* seedtyped;
    bool choosedevices;
    int device;
    bool devicebad;
    const char* devicetext;
    // Values typed beyond the int range (nullptr for none), for the messages
    // that name them with the value used.
    const char* rangedminutes;
    const char* rangedpasses;
    const char* rangedseconds;
    const char* rangedthreads;
    const char* rangedwords;
};

gpurequests readgpuoptions(int argc, char** argv);

// The table of M, R, S, T and W, which also writes the usage's options.
struct optiondef;
constexpr int gpuoptioncount = 7;
const optiondef* gpuoptiontable();
