#include "reliability.h"

#include <climits>
#include <cstdio>
#include <cstring>

#include "bothstreams.h"
#include "devicearrays.h"
#include "dispatcher.h"
#include "gpuanswer.h"
#include "gpustate.h"
#include "loglines.h"
#include "machinelines.h"
#include "runcontrol.h"
#include "runending.h"
#include "testtiming.h"
#include "timer.h"

int callsperreport(int seconds, double t1) {
    if (!(t1 > 0)) return 1;
    // At least one call: a call longer than the report (a loaded machine)
    // must not leave every report computing and checking nothing.
    gpubuild::hostreal n = gpubuild::hostreal(seconds) / gpubuild::hostreal(t1);
    return n >= gpubuild::hostreal(INT_MAX) ? INT_MAX : n < 1 ? 1 : int(n);
}

int reportcount(int minutes, int seconds) {
    gpubuild::hostreal n = gpubuild::hostreal(minutes) * 60 / gpubuild::hostreal(seconds);
    int count = n >= gpubuild::hostreal(INT_MAX) ? INT_MAX : int(n);
    return count < 1 ? 1 : count;
}

// passes x 1.75 / t, truncated into 1 .. INT_MAX.
static int scaledpasses(int passes, double t) {
    gpubuild::hostreal p = gpubuild::hostreal(passes) * gpubuild::hostreal(1.75) / gpubuild::hostreal(t);
    return p >= gpubuild::hostreal(INT_MAX) ? INT_MAX : p < 1 ? 1 : int(p);
}

// Sets passes so that one call of runtest lasts about 1.75 seconds.
static void relcalibrate(gpustaterecord& gpustate) {
    double t = 0;
    for (int attempt = 0; attempt < 16 && !stoprequested(); attempt++) {
        fillandsend(gpustate);
        t = timedruntest(gpustate);
        if (t >= 0.001) break;
        gpustate.passes = gpustate.passes > INT_MAX / 2 ? INT_MAX : gpustate.passes * 2;
    }
    if (t > 0) gpustate.passes = scaledpasses(gpustate.passes, t);
    // A call of few passes costs more per pass than a long one (its launch,
    // and words that stay in no cache between repeats), so the first estimate
    // can fall well short: measure again until a call takes 1.75 s within 10 %.
    // A time that does not follow the passes (a clock that ticks by steps)
    // ends the refinement too.
    for (int refinement = 0; refinement < 4 && t > 0 && !stoprequested(); refinement++) {
        const double previous = t;
        fillandsend(gpustate);
        t = timedruntest(gpustate);
        if (!(t > 0) || (t > 1.75 * 0.9 && t < 1.75 * 1.1)) break;
        if (t > previous * 0.9 && t < previous * 1.1) break;
        gpustate.passes = scaledpasses(gpustate.passes, t);
    }
}

void reliabilitymode(gpustaterecord& gpustate, gpurunrecord& gpurun) {
    if (gpustate.seconds / 60.0 > gpustate.minutes) gpustate.seconds = gpustate.minutes * 60;
    writeboth(gpurun.log.file, order::consolefirst, loglines::gpureliabilitytest, testnames[gpustate.reltest],
                   gpustate.minutes, gpustate.seconds);
    gpustate.opsgroup = 2;
    gpustate.testid = gpustate.reltest;
    setuparrays(gpustate);
    fillandsend(gpustate);

    relcalibrate(gpustate);
    // A stop asked for during the calibration ends the run after the call in progress.
    if (stoprequested()) {
        writeboth(gpurun.log.file, order::logfirst, "\n");
        memprobe(gpustate, gpurun);
        releasearrays(gpustate);
        return;
    }
    const double t1 = timedruntest(gpustate);
    if (t1 < 0) clockfault(t1);
    const int n = callsperreport(gpustate.seconds, t1);
    const long long totalpasses = (long long)n * gpustate.passes;
    printf(loglines::gpurepeat, gpustate.passes, t1, n);
    printf(loglines::gputests, gpustate.words,
           gpubuild::wordbytes, gpustate.opsword, totalpasses);
    printf("  Test Running ");
    fprintf(gpurun.log.file, loglines::gpurepeat, gpustate.passes, t1, n);
    fprintf(gpurun.log.file, loglines::gputests, gpustate.words,
            gpubuild::wordbytes, gpustate.opsword, totalpasses);

    flushrunlog(&gpurun.log);

    const int reports = reportcount(gpustate.minutes, gpustate.seconds);
    gpuword w = 0;
    startmachinelines(gpurun);
    for (int r = 1; r <= reports; r++) {
        if (stoprequested()) {
            printf("\n");  // ends the line that waits for the next report's dots
            break;
        }
        fillandsend(gpustate);
        interval timed;
        timerbegin(&timed);
        for (int call = 0; call < n; call++) {
            runtest(gpustate);
            printf(".");
            fflush(stdout);
        }
        timerend(&timed);
        const double t = timed.secs;
        if (t < 0) clockfault(t);
        const double rate = gpumflops(gpustate.opsword, gpustate.words, double(totalpasses), t);
        fetcharray(gpustate);
        if (r == 1) {
            w = gpustate.hostbuf[0];
            fprintf(gpurun.log.file, loglines::gpushouldbe, double(w));
            printf("\n");
            printf(loglines::gpushouldbe, double(w));
            const gpuword expected = gpuknownword(gpustate.opsword, totalpasses);
            if (memcmp(&w, &expected, sizeof w) != 0) {
                gpurun.failed = true;
                writeboth(gpurun.log.file, order::logfirst, loglines::gpunotknownanswer, totalpasses,
                               double(expected));
            }
            writeboth(gpurun.log.file, order::logfirst, "%s", loglines::gpureportheading);
        } else {
            printf("\n");
        }
        int errors = 0, firstindex = 0;
        gpuword firstvalue = 0;
        for (int i = 0; i < gpustate.words; i++) {
            if (!(gpustate.hostbuf[i] == w)) {
                if (errors == 0) {
                    firstindex = i;
                    firstvalue = gpustate.hostbuf[i];
                }
                errors++;
            }
        }
        char result[80];
        if (errors == 0)
            snprintf(result, sizeof result, "%s", loglines::gpureportnone);
        else
            snprintf(result, sizeof result, loglines::gpureportwrong, errors, firstindex, double(firstvalue));
        if (errors) gpurun.failed = true;
        char line[160];
        snprintf(line, sizeof line, loglines::gpureport, r, t, rate, result);
        fprintf(gpurun.log.file, "%s\n", line);
        flushrunlog(&gpurun.log);
        printf("%s\n", line);
        writereportmachine(gpurun, r, rate);
        if (r < reports) printf("  Test Running ");
    }
    memprobe(gpustate, gpurun);
    writeboth(gpurun.log.file, order::logfirst, "\n");
    releasearrays(gpustate);
}
