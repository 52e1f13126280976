#include "sequence.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "bothstreams.h"
#include "console.h"
#include "devicearrays.h"
#include "dispatcher.h"
#include "gpuanswer.h"
#include "gpudevice.h"
#include "gpustate.h"
#include "loglines.h"
#include "machinelines.h"
#include "runcontrol.h"
#include "runending.h"
#include "testtiming.h"

// Checks the row in hostbuf against its known answer and writes its line,
// start and the verdict, to the log in one piece and then to the console.
static void verifyrow(const gpustaterecord& gpustate, gpurunrecord& gpurun, const char* start) {
    const gpuword w0 = gpustate.hostbuf[0];
    const gpuword expected = gpuknownword(gpustate.opsword, gpustate.passes);
    const wordcheck c = checkrowinto(&gpurun.checks, gpustate.testid, gpustate.hostbuf, gpustate.words, gpustate.opsword,
                                     gpustate.passes, gpustartvalue, expected);
    if (!c.good()) {
        gpurun.failed = true;
        // The words unlike the first, and the first itself where it is wrong.
        gpurun.wrongwords += c.differing + (c.notanswer && c.differing < gpustate.words - 1 ? 1 : 0);
        outlog(gpurun.out, loglines::gpufailedlog, start);
        outconsole(gpurun.out, loglines::gpufailedconsole, start);
    } else {
        outboth(gpurun.out, order::logfirst, loglines::gpupassed, start, double(w0));
    }
    outflush(gpurun.out);
}

void standardsequence(gpustaterecord& gpustate, gpurunrecord& gpurun) {
    outboth(gpurun.out, order::logfirst, loglines::gpuheading, gpubuild::wordbytes);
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
                gpurun.rates.push_back(rate);
                verifyrow(gpustate, gpurun, start);
                rows++;
                if (test == 2 && lasttest == 8) {
                    if (t > 1.5) {
                        outboth(gpurun.out, order::logfirst, "%s", loglines::gpuextranotrun);
                        break;
                    }
                    outboth(gpurun.out, order::logfirst, "%s", loglines::gpuextratests);
                }
                if (test == 4 || test == 6) outboth(gpurun.out, order::logfirst, "\n");
            }
            memprobe(gpustate, gpurun);
            outboth(gpurun.out, order::logfirst, "\n");
            releasearrays(gpustate);
            nextrowsize(&gpustate.words, &gpustate.passes);
        }
    }
    if (rows > 0) writetablemachine(gpustate.device, gpurun);
}


