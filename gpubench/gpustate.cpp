#include "gpustate.h"

#include <cstdarg>

#include "kconst.h"

gpustaterecord gpustate;
gpureport report;

const char* const testnames[9] = {"Data in & out ", "Data out only ", "Calculate only", "Calculate     ",
                                  "Shared Memory ", "Calculate     ", "Shared Memory ", "Calculate     ",
                                  "Shared Memory "};

const gpuword gpustartvalue = gpuword(0.999999f);

void resetgpustate() {
    gpustate = {};
    gpustate.words = 100000;
    gpustate.passes = 2500;
    gpustate.threads = 256;
    gpustate.seconds = 15;
    gpustate.minutes = 0;
    gpustate.reltest = 7;
    for (int i = 0; i < 23; i++) gpustate.kconst[i] = gpuword(kconst[i]);
    gpustate.minfree = UINT64_MAX;
    gpustate.maxfree = 0;
    report = {};
}

static void both(bool logfirst, const char* fmt, va_list ap) {
    va_list copy;
    va_copy(copy, ap);
    if (logfirst) {
        vfprintf(report.log, fmt, ap);
        vprintf(fmt, copy);
    } else {
        vprintf(fmt, ap);
        vfprintf(report.log, fmt, copy);
    }
    va_end(copy);
}

void logthenconsole(const char* fmt, ...) {
    va_list ap;
    va_start(ap, fmt);
    both(true, fmt, ap);
    va_end(ap);
}

void consolethenlog(const char* fmt, ...) {
    va_list ap;
    va_start(ap, fmt);
    both(false, fmt, ap);
    va_end(ap);
}

int gpumegabytes(uint64_t bytes) {
    // bytes / 1048576 in the build's host arithmetic, then / 1.024 in double.
    gpubuild::hostreal mb = gpubuild::hostreal(bytes) / gpubuild::hostreal(1048576);
    return int(mb / 1.024);
}
