#include "quorv.h"

#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "bothstreams.h"
#include "buildbanner.h"
#include "check.h"
#include "console.h"
#include "fpenvironment.h"
#include "hostinfo.h"
#include "knownanswer.h"
#include "loglines.h"
#include "machinestate.h"
#include "optiontable.h"
#include "options.h"
#include "parallelrange.h"
#include "platform.h"
#include "programhelp.h"
#include "textformat.h"
#include "qkernels.h"
#include "runcontrol.h"
#include "teamclock.h"
#include "timer.h"

static const char* const title = loglines::quorvname;
static const char logname[] = "QuorvLog.txt";

static const int teamsizes[] = {1, 2, 4, 8, 16};

// quorv's options; a value that is no number reads as 0.
static const optiondef optiontable[3] = {
    {.letter = 'R', .name = "passes", .start = 2500, .unreadable = nonnumber::readszero,
     .usage = "passes over the smallest array (default 2500); the larger arrays\nget a tenth and a hundredth"},
    {.letter = 'T', .name = "threads", .start = 4, .choices = teamsizes, .nchoices = 5, .unreadable = nonnumber::readszero,
     .usage = "1, 2, 4, 8 or 16 (default 4); another value is named and 4 used"},
    {.letter = 'W', .name = "words", .start = 100000, .highest = maxquorvwords, .unreadable = nonnumber::readszero,
     .usage = "words of the smallest array (default 100000, at most 21474836)"},
};

quorvoptions readquorvoptions(int argc, char** argv) {
    optionvalue v[3];
    readoptiontable(argc, argv, 3, optiontable, 3, v);
    return {.passes = v[0].value,
            .words = v[2].value,
            .nthreads = v[1].value,
            .tvalue = v[1].read,
            .badthreads = v[1].invalid,
            .wvalue = v[2].read > maxquorvwords ? v[2].read : 0,
            .rangedpasses = v[0].ranged,
            .rangedthreads = v[1].ranged,
            .rangedwords = v[2].ranged};
}

// The run: its log and what the rows' checks found.
struct quorvrun {
    runlog log;
    rowchecks checks;
    quorvstate q;  // the row in progress: its words, passes, kernel and team
    hostrecord host;
    machinetrack machine;  // started before the first row
    fastestrow fastest;
};

// Ends the run after a failure that leaves no further row: the message on
// the console and in the log, what the checks collected so far, the wait.
// Returns the exit status.
static int stoprun(quorvrun* run, const char* message) {
    writeboth(run->log.file, order::logfirst, "%s", message);
    reportchecks(run->checks, run->log.file, stdout);
    writeerrorend(run->log.file, runstatus(run->log, 1));
    closerunlog(&run->log);
    releasestops();
    printf(" Press any key\n");
    waitkey();
    return runstatus(run->log, 1);
}

// The runtime calls this from inside a pass, with the run whose team it was
// creating; it may not return to the runtime.
static void teamfailure(void* context, int error) {
    quorvrun* teamrun = static_cast<quorvrun*>(context);
    char message[160];
    snprintf(message, sizeof message, " ERROR WILL EXIT - cannot start the %d threads: %s\n", teamrun->q.nthreads,
             strerror(error));
    exit(stoprun(teamrun, message));
}

static const char usagetext[] =
    "Usage: quorv [R passes] [T 1|2|4|8|16] [W words]\n"
    "\n"
    "64 Bit Qpar Zorbin 1: the CPU MFLOPS benchmark whose every pass the OpenMP\n"
    "runtime divides among the threads. Nine rows: 2, 8 and 32 operations per word\n"
    "over W, 10 W and 100 W words, every word checked bit for bit and against the\n"
    "known answer. Options come in pairs, a word whose first letter counts (any\n"
    "case) and a number; up to three pairs are read.\n"
    "\n"
    "%s"
    "\n"
    "The OMP_* and GOMP_* environment variables are ignored. Appends to\n"
    "QuorvLog.txt in the current directory and waits for a key at the end. The\n"
    "default table takes about a second on a typical machine. A stop (Ctrl-C)\n"
    "lets the row in progress finish.\n"
    "\n";

static std::string usage() {
    return textf(usagetext, optionusage(optiontable, 3).c_str()) +
           exitstatuswords("an array or the threads could not be had, or the clock failed", "a row failed its check", nullptr, false);
}

// The option messages, named as typed where a value lay beyond the int
// range, on the log and the console.
static void optionmessages(FILE* log, const quorvoptions& o) {
    char typed[48];
    if (o.badthreads) {
        if (o.rangedthreads)
            snprintf(typed, sizeof typed, "%s", typednumber(o.rangedthreads).c_str());
        else
            snprintf(typed, sizeof typed, "%d", o.tvalue);
        writeboth(log, order::logfirst, loglines::quorvthreadsnote, typed, o.nthreads);
    }
    if (o.wvalue) {
        if (o.rangedwords)
            snprintf(typed, sizeof typed, "%s", typednumber(o.rangedwords).c_str());
        else
            snprintf(typed, sizeof typed, "%d", o.wvalue);
        writeboth(log, order::logfirst, loglines::quorvwordsnote, typed, maxquorvwords, maxquorvwords);
    }
    if (o.rangedpasses) {
        char text[160] = "";
        noterange(text, sizeof text, 'R', o.rangedpasses, o.passes, "passes");
        writeboth(log, order::logfirst, "%s", text);
    }
}

static void writeheaders(runlog* run, const hostrecord& host, const quorvoptions& o, const char* date) {
    FILE* log = run->file;
    printf("\n");
    printf(loglines::quorvtitle, title, o.nthreads, date);
    printf("\n");
    for (int i = infohardware; i <= infovirtual; i++) printf("%s\n", host.lines[i]);
    printf("\n\n");
    optionmessages(log, o);
    fprintf(log, "%s\n\n", loglines::runstars);
    fprintf(log, loglines::quorvtitle, title, o.nthreads, date);
    fprintf(log, loglines::quorvvia, BUILDCOMPILER, parallelversion(), BUILDTARGET);
    printf("\n");
    writeboth(log, order::logfirst, "\n%s", loglines::cpuheading);
    flushrunlog(run);
}

// Starts the team once, before any timed pass (the runtime keeps it).
// Returns false, with the message, when it is not the team asked for.
static bool startteam(quorvrun* run, char* text, size_t size) {
    setthreadfailurehook(teamfailure, run);
    quorvstate& q = run->q;
    const int team = startparallelteam(q.nthreads);
    if (team == q.nthreads) return true;
    if (team < 0)
        snprintf(text, size, " ERROR WILL EXIT - %d of the %d threads were bound to fewer processors\n", -team,
                 q.nthreads);
    else
        snprintf(text, size, " ERROR WILL EXIT - the runtime ran %d threads, not %d\n", team, q.nthreads);
    return false;
}

// One row of test over the run's row (its words and passes): the array, the timed
// passes, the check and the row's line. Returns false, with the message,
// on a failure that ends the run.
static bool runonerow(quorvrun* run, int test, char* text, size_t size) {
    quorvstate& q = run->q;
    const size_t bytes = (size_t(q.words) * sizeof(float) + 15) / 16 * 16;
    float* data = static_cast<float*>(alignedalloc(16, bytes));
    if (!data) {
        snprintf(text, size, " ERROR - cannot allocate %zu bytes for %d words: %s\n ERROR WILL EXIT\n", bytes,
                 q.words, strerror(errno));
        return false;
    }
    q.data = data;
    fillstart(data, q.words);
    const rowenergymark energy = startrowenergy(&run->machine.energy);
    interval timed;
    timerbegin(&timed);
    qpasses(&q);
    timerend(&timed);
    const double watts = rowwatts(&run->machine.energy, energy);
    const double secs = timed.secs;
    if (secs < 0) {
        alignedfree(data);
        q.data = nullptr;
        clockfaultmessage(text, size, secs);
        return false;
    }
    const float rate = rowmflops(q.opsword, q.words, q.passes, secs);
    char start[160];
    snprintf(start, sizeof start, loglines::cpurow, testname, q.words, q.opsword, q.passes,
             secs, rate);
    const bool passed = checkrow(&run->checks, run->log.file, stdout, start, data, q.words, q.opsword, q.passes,
                                 knownanswer(test, q.passes, startvalue));
    keepfastest(&run->fastest, rate, passed, watts);
    flushrunlog(&run->log);
    alignedfree(data);
    q.data = nullptr;
    return true;
}

// The end of the run: the information block at the end of the log, the
// checks' summary, the stop line, the key wait unless a signal stopped it.
static int endrun(quorvrun* run) {
    FILE* log = run->log.file;
    useloginfoheadings(&run->host);
    for (int i = infohardware; i <= infovirtual; i++) fprintf(log, "%s\n", run->host.lines[i]);
    fprintf(log, "\n");
    reportchecks(run->checks, log, stdout);
    reportfailedcheck(run->checks, log, stdout, "row", run->log.name, runstatus(run->log, 2));
    writestopline(run->log);
    setthreadfailurehook(nullptr, nullptr);
    return finishrun(&run->log, run->checks.failedrows > 0 ? 2 : 0, " Press any key\n", endwait::anykey);
}

int quorvmain(int argc, char** argv) {
    // The run's own arithmetic, its rates and the printing of its words
    // round to nearest, whatever the program was started with.
    enterkernelarithmetic();
    char version[200];
    snprintf(version, sizeof version, "%s, via %s, OpenMP %s, for %s", title, BUILDCOMPILER, parallelversion(),
             BUILDTARGET);
    if (answerhelp(argc, argv, usage().c_str(), version)) return 0;
    const quorvoptions o = readquorvoptions(argc, argv);
    quorvrun run = {};
    quorvstate& q = run.q;
    q = {o.words, o.passes, o.nthreads, 0, 0, nullptr};
    const int basewords = q.words, basepasses = q.passes;
    if (!openrunlog(logname, &run.log)) return cannotopenlog(run.log, true);
    FILE* log = run.log.file;
    // The run starts when the log is its own, after any wait for another run.
    char date[26];
    datetext(date);
    catchstops("row");
    run.host = hostinfo(infoform::withavx);
    writeheaders(&run.log, run.host, o, date);
    char message[240];
    if (!startteam(&run, message, sizeof message)) return stoprun(&run, message);

    bool stopped = false;
    int rowsrun = 0;
    startmachinetrack(&run.machine);
    for (int test = 0; test <= 2 && !stopped; test++) {
        q.testnum = test;
        q.words = basewords;
        q.passes = basepasses;
        int rows = 0;
        for (int size = 0; size < 3 && !(stopped = stoprequested()); size++) {
            if (!runonerow(&run, test, message, sizeof message)) return stoprun(&run, message);
            rows++;
            rowsrun++;
            nextrowsize(&q.words, &q.passes);
        }
        if (rows > 0) writeboth(log, order::logfirst, "\n");
    }
    if (rowsrun > 0) {
        // The machine's state after the table, on the team that ran it.
        writetablestate(log, &run.machine, readmachine(&run.machine, teamclockmhz(q.nthreads), q.nthreads, q.nthreads));
        writerowperwatt(log, run.fastest);
        writeboth(log, order::logfirst, "\n");
        flushrunlog(&run.log);
    }
    return endrun(&run);
}
