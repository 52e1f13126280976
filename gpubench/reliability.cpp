#include "reliability.h"

#include <algorithm>
#include <climits>
#include <map>
#include <string>
#include <vector>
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
#include "variedstart.h"
#include "whereverdict.h"

// Where the report's words that are not the known answer were computed: on
// the multiprocessors their blocks ran on in the report's launches, where
// the device records them (a word counts for each), else in their
// work-group. Kept for the device's verdict and written under the report.
static void notewhere(const gpustaterecord& gpustate, gpurunrecord& gpurun, int report, const gpuword* answers, int size) {
    std::map<int, long long> places;
    wherefinding f = {report, 0, {}, -1, -1};
    std::vector<int> ran;
    for (int i = 0; i < gpustate.words; i++) {
        if (memcmp(&gpustate.hostbuf[i], &answers[i % size], sizeof(gpuword)) == 0) continue;
        const size_t block = size_t(i / gpustate.threads);
        ran.clear();
        for (int call = 0; call < gpustate.wherecalls; call++) {
            const int32_t m = gpustate.wherehost[size_t(call) * size_t(gpustate.blocks) + block];
            if (m >= 0 && std::find(ran.begin(), ran.end(), m) == ran.end()) ran.push_back(m);
        }
        if (ran.empty()) ran.push_back(int(block));
        for (int m : ran) places[m]++;
        if (f.firstword < 0) f.firstword = i;
        f.lastword = i;
        f.words++;
    }
    if (f.words == 0) return;
    gpurun.wrongwords += f.words;
    f.places.assign(places.begin(), places.end());
    std::stable_sort(f.places.begin(), f.places.end(), [](const auto& a, const auto& b) { return a.second > b.second; });
    outboth(gpurun.out, order::logfirst, loglines::gpureportwhere, f.words, f.words == 1 ? "" : "s",
            wherelist(f.places, whereword()).c_str());
    gpurun.where.push_back(std::move(f));
}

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
    outboth(gpurun.out, order::consolefirst, loglines::gpureliabilitytest, testnames[gpustate.reltest],
                   gpustate.minutes, gpustate.seconds);
    // Varied words: each report's pool of start values, word i from pool[i %
    // size], and each start value's known answer.
    const int poolsize = gpustate.words < gpuvariedpool ? gpustate.words : gpuvariedpool;
    if (gpustate.varied)
        outboth(gpurun.out, order::consolefirst, loglines::variedheading, std::to_string(gpustate.seed).c_str(),
                gpustate.newseed ? loglines::variednew : loglines::variedgiven, poolsize);
    gpustate.opsgroup = 2;
    gpustate.testid = gpustate.reltest;
    setuparrays(gpustate);
    fillandsend(gpustate);

    relcalibrate(gpustate);
    // A stop asked for during the calibration ends the run after the call in progress.
    if (stoprequested()) {
        outboth(gpurun.out, order::logfirst, "\n");
        memprobe(gpustate, gpurun);
        releasearrays(gpustate);
        return;
    }
    const double t1 = timedruntest(gpustate);
    if (t1 < 0) clockfault(t1);
    const int n = callsperreport(gpustate.seconds, t1);
    setupwhere(gpustate, n);
    const long long totalpasses = (long long)n * gpustate.passes;
    outconsole(gpurun.out, loglines::gpurepeat, gpustate.passes, t1, n);
    outconsole(gpurun.out, loglines::gputests, gpustate.words,
           gpubuild::wordbytes, gpustate.opsword, totalpasses);
    outconsole(gpurun.out, "  Test Running ");
    outlog(gpurun.out, loglines::gpurepeat, gpustate.passes, t1, n);
    outlog(gpurun.out, loglines::gputests, gpustate.words,
            gpubuild::wordbytes, gpustate.opsword, totalpasses);

    outflush(gpurun.out);

    const int reports = reportcount(gpustate.minutes, gpustate.seconds);
    gpuword w = 0;
    const gpuword expected = gpuknownword(gpustate.opsword, totalpasses);
    std::vector<gpuword> pool(size_t(gpustate.varied ? poolsize : 0)), answers = pool;
    startmachinelines(gpurun);
    for (int r = 1; r <= reports; r++) {
        if (stoprequested()) {
            outconsole(gpurun.out, "\n");  // ends the line that waits for the next report's dots
            break;
        }
        if (gpustate.varied) {
            fillpool(pool.data(), poolsize, gpustate.seed, uint64_t(r));
            fillandsendpool(gpustate, pool.data(), poolsize);
        } else {
            fillandsend(gpustate);
        }
        interval timed;
        timerbegin(&timed);
        for (int call = 0; call < n; call++) {
            gpustate.wherecall = call;
            runtest(gpustate);
            outconsole(gpurun.out, ".");
            outshow(gpurun.out);
        }
        timerend(&timed);
        const double t = timed.secs;
        if (t < 0) clockfault(t);
        const double rate = gpumflops(gpustate.opsword, gpustate.words, double(totalpasses), t);
        fetcharray(gpustate);
        fetchwhere(gpustate);
        gpurun.rates.push_back(rate);
        bool wrongfirst = false;  // the first report's word 0 is not the known answer
        if (gpustate.varied) {
            gpuknownanswers(pool.data(), answers.data(), poolsize, gpustate.opsword, totalpasses);
            outconsole(gpurun.out, "\n");
            if (r == 1) outboth(gpurun.out, order::logfirst, "%s", loglines::gpureportheading);
        } else if (r == 1) {
            w = gpustate.hostbuf[0];
            outlog(gpurun.out, loglines::gpushouldbe, double(w));
            outconsole(gpurun.out, "\n");
            outconsole(gpurun.out, loglines::gpushouldbe, double(w));
            if (memcmp(&w, &expected, sizeof w) != 0) {
                wrongfirst = true;
                outboth(gpurun.out, order::logfirst, loglines::gpunotknownanswer, totalpasses,
                               double(expected));
            }
            outboth(gpurun.out, order::logfirst, "%s", loglines::gpureportheading);
        } else {
            outconsole(gpurun.out, "\n");
        }
        int errors = 0, firstindex = 0;
        gpuword firstvalue = 0;
        for (int i = 0; i < gpustate.words; i++) {
            // Uniform words against the first report's word 0; varied words
            // against their own known answers, bit for bit.
            const bool differs = gpustate.varied ? memcmp(&gpustate.hostbuf[i], &answers[size_t(i % poolsize)], sizeof(gpuword)) != 0
                                                 : !(gpustate.hostbuf[i] == w);
            if (differs) {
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
        if (errors || wrongfirst) gpurun.failed = true;
        // The reports counted as the table's rows are, for the run's last line.
        gpurun.checks.checkedrows++;
        gpurun.checks.wrongfirstrows += wrongfirst;
        if (errors) (gpustate.varied ? gpurun.checks.notanswerrows : gpurun.checks.unlikerows)++;
        if (errors || wrongfirst) gpurun.checks.failedrows++;
        char line[160];
        snprintf(line, sizeof line, loglines::gpureport, r, t, rate, result);
        outlog(gpurun.out, "%s\n", line);
        outflush(gpurun.out);
        outconsole(gpurun.out, "%s\n", line);
        if (gpustate.varied)
            notewhere(gpustate, gpurun, r, answers.data(), poolsize);
        else
            notewhere(gpustate, gpurun, r, &expected, 1);
        writereportmachine(gpustate.device, gpurun, r, rate);
        if (r < reports) outconsole(gpurun.out, "  Test Running ");
    }
    memprobe(gpustate, gpurun);
    outboth(gpurun.out, order::logfirst, "\n");
    releasearrays(gpustate);
}
