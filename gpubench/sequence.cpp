#include "sequence.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "bothstreams.h"
#include "console.h"
#include "dispatcher.h"
#include "runending.h"
#include "gpuanswer.h"
#include "gpudevice.h"
#include "gpustate.h"
#include "loglines.h"
#include "machinelines.h"
#include "platform.h"
#include "runcontrol.h"
#include "timer.h"



// A host or device array that cannot be had.
[[noreturn]] static void allocationfailure(const char* where, size_t bytes, const char* why) {
    char message[200];
    snprintf(message, sizeof message, " ERROR - cannot allocate %zu bytes of %s memory: %s\n", bytes, where, why);
    resourcefailure(message);
}

void setuparrays(gpustaterecord& gpustate) {
    const int64_t padded = int64_t(gpustate.threads) * ((int64_t(gpustate.words) + gpustate.threads - 1) / gpustate.threads);
    gpustate.bufbytes = size_t(padded) * gpubuild::wordbytes;
    gpustate.blocks = int32_t(padded / gpustate.threads);
    gpustate.sharedbytes = gpustate.threads * gpubuild::wordbytes;
    gpustate.hostbuf = static_cast<gpuword*>(alignedalloc(64, gpustate.bufbytes));
    if (!gpustate.hostbuf) allocationfailure("host", gpustate.bufbytes, "no memory");
    // The padding words of the last block are computed on by the
    // shared-memory kernels: they must hold values, never garbage.
    memset(gpustate.hostbuf, 0, gpustate.bufbytes);
    int error = gpumalloc(&gpustate.devbuf, gpustate.bufbytes);
    if (error) allocationfailure("device", gpustate.bufbytes, gpuerrortext(error));
    cudasafecall(gpuprepare(gpustate.blocks, gpustate.threads, gpustate.sharedbytes, gpustate.devbuf), __FILE_NAME__,
                 __LINE__);
}

void releasearrays(gpustaterecord& gpustate) {
    alignedfree(gpustate.hostbuf);
    gpustate.hostbuf = nullptr;
    if (gpustate.devbuf) gpufree(gpustate.devbuf);
    gpustate.devbuf = nullptr;
}

void fillandsend(gpustaterecord& gpustate) {
    for (int i = 0; i < gpustate.words; i++) gpustate.hostbuf[i] = gpustartvalue;
    cudasafecall(gpucopyin(gpustate.devbuf, gpustate.hostbuf, gpustate.bufbytes), __FILE_NAME__, __LINE__);
}

void fetcharray(gpustaterecord& gpustate) {
    cudasafecall(gpucopyout(gpustate.hostbuf, gpustate.devbuf, gpustate.bufbytes), __FILE_NAME__, __LINE__);
}

void memprobe(gpustaterecord& gpustate, gpurunrecord& gpurun) {
    const int error = gpumeminfo(&gpustate.freemem, &gpustate.totalmem);
    if (error) {
        if (!gpurun.memoryerror) gpurun.memoryerror = error;
        return;
    }
    if (gpustate.freemem > gpustate.maxfree) gpustate.maxfree = gpustate.freemem;
    if (gpustate.freemem < gpustate.minfree) gpustate.minfree = gpustate.freemem;
}

double timedruntest(gpustaterecord& gpustate) {
    interval t;
    timerbegin(&t);
    runtest(gpustate);
    timerend(&t);
    return t.secs;
}

double gpumflops(int opsword, int words, double passes, double secs) {
    if (!(secs > 0)) return 0;
    typedef gpubuild::hostreal real;
    real r = real(opsword) * real(words);
    r = r * real(passes);
    r = r / real(1000000);
    return double(r / real(secs));
}

// Checks the row in hostbuf against its known answer and writes its line,
// start and the verdict, to the log in one piece and then to the console.
static void verifyrow(const gpustaterecord& gpustate, gpurunrecord& gpurun, const char* start) {
    const gpuword w0 = gpustate.hostbuf[0];
    const gpuword expected = gpuknownword(gpustate.opsword, gpustate.passes);
    const wordcheck c = checkrowinto(&gpurun.checks, gpustate.testid, gpustate.hostbuf, gpustate.words, gpustate.opsword,
                                     gpustate.passes, gpustartvalue, expected);
    if (!c.good()) {
        gpurun.failed = true;
        fprintf(gpurun.log.file, loglines::gpufailedlog, start);
        printf(loglines::gpufailedconsole, start);
    } else {
        writeboth(gpurun.log.file, order::logfirst, loglines::gpupassed, start, double(w0));
    }
    flushrunlog(&gpurun.log);
}

void standardsequence(gpustaterecord& gpustate, gpurunrecord& gpurun) {
    writeboth(gpurun.log.file, order::logfirst, loglines::gpuheading, gpubuild::wordbytes);
    const int basewords = gpustate.words, basepasses = gpustate.passes;
    int rows = 0;
    startmachinelines(gpurun);
    for (int group = 0; group <= 2 && !stoprequested(); group++) {
        gpustate.opsgroup = group;
        gpustate.words = basewords;
        gpustate.passes = basepasses;
        for (int size = 0; size <= 2 && !stoprequested(); size++) {
            setuparrays(gpustate);
            const int lasttest = group == 2 && size == 2 ? 8 : 2;
            for (int test = 0; test <= lasttest && !stoprequested(); test++) {
                gpustate.testid = test;
                fillandsend(gpustate);
                const double t = timedruntest(gpustate);
                if (t < 0) clockfault(t);
                const double rate = gpumflops(gpustate.opsword, gpustate.words, gpustate.passes, t);
                fetcharray(gpustate);
                char start[120];
                snprintf(start, sizeof start, loglines::gpurow, testnames[test], gpustate.words,
                         gpustate.opsword, gpustate.passes, t, rate);
                verifyrow(gpustate, gpurun, start);
                rows++;
                if (test == 2 && lasttest == 8) {
                    if (t > 1.5) {
                        writeboth(gpurun.log.file, order::logfirst, "%s", loglines::gpuextranotrun);
                        break;
                    }
                    writeboth(gpurun.log.file, order::logfirst, "%s", loglines::gpuextratests);
                }
                if (test == 4 || test == 6) writeboth(gpurun.log.file, order::logfirst, "\n");
            }
            memprobe(gpustate, gpurun);
            writeboth(gpurun.log.file, order::logfirst, "\n");
            releasearrays(gpustate);
            nextrowsize(&gpustate.words, &gpustate.passes);
        }
    }
    if (rows > 0) writetablemachine(gpurun);
}


