/*
 * Supplies the defaults a run begins with, the test names and the conversion of bytes to
 * megabytes.
 */
#include "gpustate.h"

#include "kconst.h"

const char* const testnames[9] = {"Data in & out ", "Data out only ", "Calculate only", "Calculate     ",
                                  "Shared Memory ", "Calculate     ", "Shared Memory ", "Calculate     ",
                                  "Shared Memory "};

const gpuword gpustartvalue = gpuword(0.999999f);

gpustaterecord freshgpustate() {
    gpustaterecord gpustate = {};
    gpustate.words = 100000;
    gpustate.passes = 2500;
    gpustate.threads = 256;
    gpustate.seconds = 15;
    gpustate.minutes = 0;
    gpustate.reltest = 7;
    for (int i = 0; i < 23; i++) gpustate.kconst[i] = gpuword(kconst[i]);
    // Starts at the largest value so that a first reading can lower it.
    gpustate.minfree = UINT64_MAX;
    gpustate.maxfree = 0;
    return gpustate;
}

int gpumegabytes(uint64_t bytes) {
    // bytes / 1048576 in the build's host arithmetic, then / 1.024 in double.
    gpubuild::hostreal mb = gpubuild::hostreal(bytes) / gpubuild::hostreal(1048576);
    // The cast drops the fraction: 1073741824 bytes give 1024, then 1024 / 1.024 = 1000.
    return int(mb / 1.024);
}
