#include "tarnel.h"

#include <cerrno>
#include <climits>
#include <cstdint>
#include <cstdio>
#include <cstring>

#include <algorithm>
#include <string>
#include <vector>

#include "bothstreams.h"
#include "buildbanner.h"
#include "cannotrun.h"
#include "check.h"
#include "clockworkers.h"
#include "console.h"
#include "fpenvironment.h"
#include "hostinfo.h"
#include "kernels.h"
#include "knownanswer.h"
#include "limitprobe.h"
#include "loglines.h"
#include "machinestate.h"
#include "options.h"
#include "outsidetext.h"
#include "tarneloptions.h"
#include "processors.h"
#include "processorwatch.h"
#include "programhelp.h"
#include "rowarray.h"
#include "runcontrol.h"
#include "tarnelbuild.h"
#include "textformat.h"
#include "vectorsupport.h"
#include "variedwords.h"
#include "workers.h"

static const char logname[] = "TarnelLog.txt";

// The build's banner: "Compiled by GCC 12.2.0 for x86-64 Linux, SSE 4-word vector kernels".
static std::string buildbanner() {
    return std::string(loglines::compiledby) + BUILDCOMPILER + " for " + BUILDTARGET + ", " + tarnel::kernelform + " kernels";
}

tarneloptions readtarneloptions(int argc, char** argv) {
    optionvalue v[tarneloptioncount];
    readoptiontable(argc, argv, 4, tarneloptiontable(tarnel::rules), tarneloptioncount, v);
    return {.passes = v[0].value,
            .rvalue = v[0].read,
            .nthreads = v[1].value,
            .tvalue = v[1].read,
            .minutes = v[2].value,
            .rangedpasses = v[0].ranged,
            .rangedthreads = v[1].ranged,
            .rangedminutes = v[2].ranged,
            .seed = readseedoption(v[3].given, v[3].text),
            .seedtyped = v[3].text};
}

void applyprocessordefaults(tarneloptions* o, int cpucount) {
    const int processors = cpucount > 0 ? cpucount : 1;
    // The thread table holds 64 workers (1024 in the wide builds), however
    // many processors there are.
    if (o->tvalue == tarnel::tunset) o->nthreads = processors < maxthreads ? processors : maxthreads;
    if (o->rvalue == 0) {
        int64_t p = int64_t(o->passes) * processors;
        o->passes = p > INT_MAX ? INT_MAX : int(p);
    }
}

void rangenotes(const tarneloptions& o, char* notes, size_t size) {
    notes[0] = 0;
    if (o.rangedpasses) noterange(notes, size, 'R', o.rangedpasses, o.passes, "passes");
    if (o.rangedthreads) {
        noterange(notes, size, 'T', o.rangedthreads, o.nthreads, "threads");
    } else if (tarnel::wide && o.tvalue > maxthreads) {
        noterange(notes, size, 'T', std::to_string(o.tvalue).c_str(), o.nthreads, "threads");
    }
    if (o.rangedminutes) noterange(notes, size, 'M', o.rangedminutes, o.minutes, "minutes");
    const size_t at = strlen(notes);
    if (o.seed.kind == seedkind::unreadable && o.seedtyped) {
        std::string typed = printable(std::string(o.seedtyped).substr(0, 40));
        snprintf(notes + at, size - at, loglines::seednote, typed.c_str());
    } else if (o.seed.varied() && o.seed.kind != seedkind::replay && o.minutes <= 0) {
        snprintf(notes + at, size - at, "%s", loglines::seedtablenote);
    }
}

tarnel::word rowanswer(int testnum, long long passes, tarnel::word start) {
    if constexpr (tarnel::wordbytes == 8) {
        return knownanswerfused(testnum, passes, start);
    } else {
        if (tarnel::x87) return knownanswerx87(testnum, passes, start);
        return tarnel::fused ? knownanswerfused(testnum, passes, start) : knownanswer(testnum, passes, start);
    }
}

// tarnel-i87 forms the rate in the x87 registers, as a product with 0.000001.
static float mflops(int opsword, int words, int passes, double secs) {
    if (tarnel::x87) return float((long double)opsword * words * passes * 0.000001L / secs);
    return rowmflops(opsword, words, passes, secs);
}

// The reliability test's words: uniform, varied from a seed, or a replay.
struct wordsmode {
    seedrequest request;
    uint64_t seed = 0;  // the seed used
};

static void writeheaders(FILE* log, const hostrecord& host, int nthreads, int minutes, const wordsmode& words, const char* date,
                         const char* notes, const char* bound, const char* unscreened) {
    writeinfoblock(log, host);
    writeboth(log, order::consolefirst, "%s", notes);
    const seedrequest& d = words.request;
    const std::string seed = std::to_string(words.seed);
    if (d.kind == seedkind::replay)
        writeboth(log, order::consolefirst, loglines::replayheading, d.report, seed.c_str(), d.first, d.last, d.passes, d.processor);
    else if (minutes > 0)
        writeboth(log, order::consolefirst, loglines::reliabilityheading, minutes);
    if (minutes > 0) {
        if (d.varied())
            writeboth(log, order::consolefirst, loglines::variedheading, seed.c_str(),
                      d.kind == seedkind::fresh || d.kind == seedkind::unreadable ? loglines::variednew : loglines::variedgiven,
                      d.kind == seedkind::replay ? poolsizefor(d.last - d.first + 1) : variedpoolsize);
        if (bound[0]) writeboth(log, order::consolefirst, nthreads <= 1 ? loglines::boundoneworker : loglines::boundworkers, bound);
        if (unscreened[0]) writeboth(log, order::consolefirst, "%s", unscreened);
    }
    const char* heading = tarnel::wordbytes == 8 ? loglines::cpuheadingdouble : loglines::cpuheading;
    fprintf(log, "\n");
    fprintf(log, loglines::cpusavailable, host.cpu.cpucount);
    fprintf(log, "\n%s\n\n", loglines::runseparator);
    fprintf(log, loglines::cputitle, tarnel::title, nthreads, date);
    if (tarnel::banner) fprintf(log, loglines::bannerline, buildbanner().c_str());
    printf("\n");
    fprintf(log, "%s", heading);
    printf("%s\n\n", loglines::runseparator);
    printf(loglines::cputitle, tarnel::title, nthreads, date);
    if (tarnel::banner) printf(loglines::bannerline, buildbanner().c_str());
    printf("%s", heading);
}

// What the table or the reliability test runs, and how far it has come.
struct tarnelrun {
    runlog log = {};
    int minutes = 0;                 // 0 for the table
    int firsttest = 0, sizes = 3;    // the table: tests 0 to 2 at three sizes; the test: test 2 at one
    int64_t iterationbound = 1;      // the table: one iteration; the test: at most minutes x 10000 + 1 rows
    bool calibrationpending = false;
    int32_t basewords = 0, basepasses = 0;
    double totalsecs = 0;      // of the measured rows
    float best32 = 0;          // the fastest 32-operation row that passed its check
    fastestrow fastest = {};   // the fastest row that passed its check, and its power
    int rows = 0;              // rows finished
    machinetrack machine = {};  // started when the headers were written
    rowchecks checks = {};      // what the rows' checks found
    rowrun row = {};            // the row in progress: its words, passes, kernel and threads
    processorwatch watch = {};  // the reliability test: which processor computed what
    bool varied = false;        // the reliability test's words drawn from seed
    uint64_t seed = 0;
    reportpool pool = {};       // varied words: the report's start values and answers
    int firstreport = 1;        // the number of the run's first report (a replay's own)
    int firstword = 0;          // the report's index of the row's first word (a replay's own)
};

// The retests after a report: so many on the processor that failed and on
// another, within about a report's time.
constexpr int retesttimes = 10;

// Ends the run after a failure that leaves no row to write: the message on
// the console and in the log, what the checks collected so far, the wait.
static int stoprun(tarnelrun* run, const char* message, int status) {
    FILE* log = run->log.file;
    writeboth(log, order::consolefirst, "%s", message);
    reportchecks(run->checks, log, stdout);
    if (run->minutes > 0) writeverdicts(log, &run->watch);
    writeerrorend(log, runstatus(run->log, status));
    closerunlog(&run->log);
    releasestops();
    printf(" Press Enter\n");
    waitenter();
    return runstatus(run->log, status);
}

static std::string versiontext() { return textf("%s, %s", tarnel::title, buildbanner().c_str()); }

// What the vector builds, and the wide ones more, add to the usage.
static std::string aftertabletext() {
    if (!tarnel::vectorbuild) return "";
    // One paragraph for each kind of build, wrapped as a whole.
    const std::string measures =
        !tarnel::wide ? std::string("After the table it measures the machine's peak in its instructions\n"
                                    "(independent chains of multiplications and additions in registers on every\n"
                                    "worker at once), and writes what share of it the best 32-operation row\n"
                                    "reached.\n")
                      : textf("After the table it measures the arithmetic limit of its workers, the\n"
                              "32-operation formula on %d-word vectors held in registers, and the\n"
                              "machine's peak in its instructions (independent chains of %s\n"
                              "and additions in registers on every worker at once), and writes what share of\n"
                              "each the best 32-operation row reached.\n",
                              formvectorwords(), tarnel::fused ? "fused multiply-adds" : "multiplications");
    return textf("\n%s%s%s%s%s", measures.c_str(),
                 tarnel::wide ? "\nIt runs only where the processor and the operating system support\n" : "",
                 tarnel::wide ? tarnel::build.instructions : "",
                 tarnel::wide ? "; elsewhere it records what is missing\nin TarnelLog.txt and ends with status 3.\n" : "",
                 tarnel::fused ? "\nIts products are fused with the running sum (one rounding for each\n"
                                 "multiply-add), so its words differ from those of the unfused builds by\n"
                                 "design; each is checked against the fused known answer.\n"
                               : "");
}

static std::string usagetext() {
    return textf("Usage: %s [R passes] [T threads] [M minutes] [D seed]\n"
                 "\n"
                 "%s: the multi-threaded CPU MFLOPS benchmark, %s kernels.\n"
                 "Nine rows: 2, 8 and 32 floating-point operations per word over 102400,\n"
                 "1024000 and 10240000 words, every word checked bit for bit and against the\n"
                 "known answer. Options come in pairs, a word whose first letter counts (any\n"
                 "case) and a number; up to four pairs are read.\n"
                 "\n"
                 "%s"
                 "\n"
                 "Appends to TarnelLog.txt in the current directory and waits for Enter at the\n"
                 "end. The default table takes about %s on a typical machine. A stop\n"
                 "(Ctrl-C) lets the row in progress finish.\n"
                 "%s"
                 "\n%s",
                 tarnel::program, tarnel::title, tarnel::kernelform, optionusage(tarneloptiontable(tarnel::rules), tarneloptioncount).c_str(),
                 tarnel::defaultruntime, aftertabletext().c_str(),
                 exitstatuswords("an array or a worker thread could not be had, or the clock failed", "a row failed its check",
                                 tarnel::wide ? "this processor cannot run this build" : nullptr, false)
                     .c_str());
}

enum class rowend { finished, stopped, failed };

// The machine's state now, measured outside every timed row.
static machinereading readstate(tarnelrun* run, const clocksamples& within) {
    const clockmeasure clock = measureworkersclock(run->row.nthreads);
    // T 0 works on the main thread: one worker.
    machinereading r = readmachine(&run->machine, clock.mhz, clock.threads, std::max(1, run->row.nthreads));
    withinreport(within.count, within.lowest, within.highest, &r);
    return r;
}

// The end of a report of the reliability test: the machine's state, the
// processors that computed its wrong words, and their retests, which
// compute each failing slice's first wrong words again from the start value.
static void endreport(tarnelrun* run, int report, const std::vector<slicefault>& faults, double secs,
                      const clocksamples& within) {
    const machinereading state = readstate(run, within);
    const double minutes =
        writereportstate(run->log.file, &run->machine, state, report, mflops(run->row.opsword, run->row.words, run->row.passes, secs));
    flushrunlog(&run->log);
    recordreport(&run->watch, run->log.file, run->row, faults, report, minutes, state);
    flushrunlog(&run->log);
    if (faults.empty()) return;
    tarnel::word answer = 0;
    if (!run->varied) {  // the retests start from the start value, whatever the report started from
        answer = rowanswer(run->row.testnum, run->row.passes, startvalue);
        run->row.from = {nullptr, &answer, &answer, 1, 0, 0};
    }
    retestfaults(&run->watch, run->log.file, run->row, faults, report, secs, retesttimes);
    run->row.from = {};
    flushrunlog(&run->log);
}

// One row of test over the run's row (its words and passes): the array, its start
// value, the calibration where it is pending, the timed run, the check and
// the row's line. A failure writes message (the run then ends on it).
static rowend runonerow(tarnelrun* run, int test, char* message, size_t size) {
    rowrun& row = run->row;
    tarnel::word* data = allocwords(row.words);
    if (!data) {
        snprintf(message, size, " ERROR - cannot allocate %zu bytes for %d words: %s\n ERROR WILL EXIT\n",
                 arraybytes(row.words), row.words, strerror(errno));
        return rowend::failed;
    }
    row.data = data;
    // A report's workers are bound before the array is filled, so that
    // each slice's pages are placed by the processor that computes it.
    const int report = run->firstreport + run->rows;  // in the reliability test
    if (run->varied) {
        drawreportpool(&run->pool, run->seed, report, run->firstword, row.words);
        row.from = poolwords(run->pool, run->firstword);
    }
    // The table's workers are bound too, one a processor in the order the
    // process may use them: left to the system, two new workers sometimes
    // start on one processor and share it for milliseconds, a large part of
    // a short row.
    placereport(&run->watch, run->minutes > 0 ? report : 0, &row);
    clocksamples within = {};
    if (run->minutes > 0) row.samples = &within;
    fillrow(&row);
    rowend end = rowend::finished;
    tarnel::word rowstart = startvalue;  // the value every word starts the measured run from
    rowtiming timed = {0, {0, 0}};
    if (run->calibrationpending && row.nthreads >= 1) {
        const int32_t calibrationpasses = row.passes;
        // Varied words start every report from its own values.
        const calibration c = calibrate(&row, tarnel::refillaftercalibration || run->varied);
        run->calibrationpending = false;
        row.passes = run->basepasses = c.passes;
        timed.failure = c.timing.failure;
        if (!c.timing.failure.error && !(c.timing.seconds > 0)) {
            clockfaultmessage(message, size, c.timing.seconds);
            end = rowend::failed;
        } else if (!c.timing.failure.error && stoprequested()) {
            end = rowend::stopped;  // a stop during the calibration: no row of 15 seconds
        } else if (!tarnel::refillaftercalibration && !run->varied) {
            rowstart = rowanswer(test, calibrationpasses, startvalue);
        }
    }
    if (end == rowend::finished && !timed.failure.error && run->varied) {
        computepoolanswers(&run->pool, &run->watch, run->log.file, row, report);
        flushrunlog(&run->log);
    }
    double watts = 0;  // over the timed row, read outside it
    if (end == rowend::finished && !timed.failure.error) {
        const rowenergymark energy = startrowenergy(&run->machine.energy);
        timed = runrow(&row);
        watts = rowwatts(&run->machine.energy, energy);
        if (!timed.failure.error && timed.seconds < 0) {
            clockfaultmessage(message, size, timed.seconds);
            end = rowend::failed;
        }
    }
    if (end == rowend::finished && timed.failure.error) {
        snprintf(message, size, " ERROR - Cannot start worker thread %d of %d: %s - no result\n", timed.failure.index + 1,
                 row.nthreads, strerror(timed.failure.error));
        end = rowend::failed;
    }
    if (end == rowend::finished) {
        const double secs = timed.seconds;
        run->totalsecs += secs;
        const float rate = mflops(row.opsword, row.words, row.passes, secs);
        char start[120];
        snprintf(start, sizeof start, loglines::cpurow, testname, row.words, row.opsword, row.passes, secs,
                 rate);
        const tarnel::word answer = rowanswer(test, row.passes, rowstart);
        const reportpool& p = run->pool;
        const bool passed =
            run->varied ? checkvariedrow(&run->checks, run->log.file, stdout, start, data, row.words, row.opsword, row.passes, p.starts.data(),
                                         p.answers.data(), p.other.data(), int(p.starts.size()), p.offset, run->firstword)
                        : checkrow(&run->checks, run->log.file, stdout, start, data, row.words, row.opsword, row.passes, answer);
        flushrunlog(&run->log);
        if (passed && row.opsword == 32 && rate > run->best32) run->best32 = rate;
        keepfastest(&run->fastest, rate, passed, watts);
        if (!run->varied) row.from = {nullptr, &answer, &answer, 1, 0, 0};
        if (run->minutes > 0) endreport(run, report, passed ? std::vector<slicefault>{} : findwrongwords(&run->watch, row), secs, within);
    }
    row.from = {};
    row.places = nullptr;
    row.samples = nullptr;
    freewords(data, row.words);
    row.data = nullptr;
    return end;
}

// A line after the table: what the run's workers reached all at once in
// the registers (head, formatted up to its colon), and the share of it the
// best 32-operation row reached; or, after notmeasured, why it was not
// measured.
static void writemeasuredline(tarnelrun& run, const limitmeasure& m, const char* head, const char* notmeasured, const char* what) {
    const int threads = run.row.nthreads < 1 ? 1 : run.row.nthreads;
    char loaded[160] = "";
    if (m.hasshare && m.share < lowshare) snprintf(loaded, sizeof loaded, loglines::measuredloaded, 100.0 * m.share, what);
    char line[600];
    if (m.error) {
        char why[200];
        snprintf(why, sizeof why, "cannot start worker thread %d of %d: %s", m.threadindex + 1, threads, strerror(m.error));
        snprintf(line, sizeof line, notmeasured, why);
    } else if (!(m.mflops > 0)) {
        snprintf(line, sizeof line, notmeasured, "the clock did not advance");
    } else if (run.best32 > 0) {
        snprintf(line, sizeof line, "%sbest 32-operation row %.0f%%%s\n\n", head, 100.0 * run.best32 / m.mflops, loaded);
    } else {
        snprintf(line, sizeof line, "%sno 32-operation row passed to compare%s\n\n", head, loaded);
    }
    writeboth(run.log.file, order::logfirst, "%s", line);
    flushrunlog(&run.log);
}

// A measurement of the workers in the registers, taken again (at most three
// times in all) while its workers got too little of the processors; the one
// that got the most.
static limitmeasure measureunloaded(limitmeasure (*measure)(int, double), int nthreads, double seconds) {
    limitmeasure best = measure(nthreads, seconds);
    for (int again = 0; again < 2 && !best.error && best.hasshare && best.share < lowshare; again++) {
        const limitmeasure m = measure(nthreads, seconds);
        if (m.error || !m.hasshare) return m;
        if (m.share > best.share) best = m;
    }
    return best;
}

// The wide builds' limit line: the arithmetic limit of the run's workers in
// the 32-operation formula, measured now.
static void writelimitline(tarnelrun& run) {
    const limitmeasure m = measureunloaded(measurelimit, run.row.nthreads, 0.1);
    const int threads = run.row.nthreads < 1 ? 1 : run.row.nthreads;
    char head[200];
    snprintf(head, sizeof head, loglines::limitline, m.mflops, formvectorwords(), threads, threads == 1 ? "" : "s");
    writemeasuredline(run, m, head, loglines::limitnotmeasured, "limit");
}

// The vector builds' peak line: the machine's peak in the build's
// instructions, measured now on the run's workers.
static void writepeakline(tarnelrun& run) {
    const limitmeasure m = measureunloaded(measurepeak, run.row.nthreads, 0.2);
    const int threads = run.row.nthreads < 1 ? 1 : run.row.nthreads;
    char head[200];
    snprintf(head, sizeof head, loglines::peakline, m.mflops,
             tarnel::fused ? "fused multiply-add and add" : "multiply and add", formvectorwords(), threads,
             threads == 1 ? "" : "s");
    writemeasuredline(run, m, head, loglines::peaknotmeasured, "peak");
}

// The end of a run: the checks' summary, the stop line, the end time, the
// wait for Enter unless a signal stopped it.
static int endrun(tarnelrun* run) {
    FILE* log = run->log.file;
    if (run->minutes > 0) writeboth(log, order::logfirst, "\n");
    reportchecks(run->checks, log, stdout);
    if (run->minutes > 0) {
        writeverdicts(log, &run->watch);
        writemachinesummary(log, run->machine);
    }
    // Known answers computed wrong are a processor's fault, whatever the rows say.
    const bool failed = run->checks.failedrows > 0 || !run->watch.answerfaults.empty();
    reportfailedcheck(run->checks, log, stdout, run->minutes > 0 ? "report" : "row", run->log.name, runstatus(run->log, 2));
    writestopline(run->log);
    char date[26];
    datetext(date);
    printf(loglines::endoftest, date);
    fprintf(log, loglines::endoftest, date);
    fprintf(log, "\n");
    return finishrun(&run->log, failed ? 2 : 0, "\n Press Enter\n", endwait::enter);
}

// The processors the workers are bound to, as ranges: "0-7,16-23"; empty
// where the system cannot say.
static void boundprocessors(const processorwatch& w, char* text, size_t size) {
    const size_t used = std::min(w.processors.size(), size_t(w.slices));
    snprintf(text, size, "%s", cpulisttext(std::vector<int>(w.processors.begin(), w.processors.begin() + long(used))).c_str());
}

int tarnelmain(int argc, char** argv) {
    // The run's own arithmetic, its rates and the printing of its words
    // round to nearest, whatever the program was started with.
    enterkernelarithmetic();
    if (answerhelp(argc, argv, usagetext().c_str(), versiontext().c_str())) return 0;
    tarneloptions o = readtarneloptions(argc, argv);
    const hostrecord host = hostinfo(tarnel::vectorbuild ? infoform::withavx : infoform::featurescode);
    applyprocessordefaults(&o, host.cpu.cpucount);
    char missing[160];
    if (vectorsmissing(tarnel::needs, cpuidinstruction, xgetbvinstruction, missing, sizeof missing))
        return cannotrunrecord(host, tarnel::title, o.nthreads, tarnel::build.instructions, missing);
    char notes[400];
    rangenotes(o, notes, sizeof notes);

    const seedrequest& d = o.seed;
    const bool replay = d.kind == seedkind::replay;
    if (replay) {  // one report's words on one processor, with the passes given
        o.minutes = o.minutes > 0 ? o.minutes : 1;
        o.nthreads = 1;
        o.passes = d.passes;
    }
    const bool reliability = o.minutes > 0;
    const wordsmode words = {d, d.kind == seedkind::given || replay ? d.seed : d.varied() ? freshseed() : 0};
    tarnelrun run = {.minutes = o.minutes,
                     .firsttest = reliability ? 2 : 0,
                     .sizes = reliability ? 1 : 3,
                     .iterationbound = int64_t(o.minutes) * 10000 + 1,
                     .calibrationpending = reliability,
                     .basewords = 102400,
                     .basepasses = o.passes,
                     .row = {.words = 102400, .passes = o.passes, .nthreads = o.nthreads}};
    rowrun& row = run.row;
    run.varied = reliability && d.varied();
    run.seed = words.seed;
    if (replay) {
        run.iterationbound = 1;
        run.calibrationpending = false;
        run.basewords = row.words = d.last - d.first + 1;
        run.firstreport = d.report;
        run.firstword = d.first;
    }

    printf("\n\n");
    if (!openrunlog(logname, &run.log)) return cannotopenlog(run.log, false);
    // The run starts when the log is its own, after any wait for another run.
    char date[26];
    datetext(date);
    catchstops("row");
    char bound[400] = "", unscreened[600] = "";
    const std::vector<int> allowed = allowedprocessors();
    const bool replayallowed = !replay || allowed.empty() || std::count(allowed.begin(), allowed.end(), d.processor) > 0;
    startwatch(&run.watch, replay ? std::vector<int>{d.processor} : allowed, row.nthreads);
    if (reliability) {
        run.watch.varied = run.varied;
        run.watch.seed = run.seed;
        std::vector<int> answeron;  // a replay's answers come from the other processors
        for (int p : allowed)
            if (!replay || p != d.processor) answeron.push_back(p);
        if (run.varied) watchanswers(&run.watch, answeron.empty() ? allowed : answeron);
        boundprocessors(run.watch, bound, sizeof bound);
        // As many workers as this build can run, and processors left over.
        const bool capped = run.watch.slices == maxthreads && (o.tvalue == tarnel::tunset || o.tvalue > maxthreads);
        if (!replay) snprintf(unscreened, sizeof unscreened, "%s", unscreenedline(run.watch, capped).c_str());
    }
    writeheaders(run.log.file, host, row.nthreads, run.minutes, words, date, notes, bound, unscreened);
    flushrunlog(&run.log);
    if (!replayallowed) {
        char message[240];
        snprintf(message, sizeof message, " ERROR - processor %d is not one this process may run on (%s) - no replay\n ERROR WILL EXIT\n",
                 d.processor, cpulisttext(allowed).c_str());
        return stoprun(&run, message, 1);
    }
    startmachinetrack(&run.machine);

    bool stopped = false;
    for (int64_t iteration = 0; iteration < run.iterationbound && !stopped; iteration++) {
        for (int test = run.firsttest; test <= 2 && !stopped; test++) {
            row.testnum = test;
            row.words = run.basewords;
            row.passes = run.basepasses;
            int rows = 0;
            for (int size = 0; size < run.sizes && !stopped; size++) {
                char message[240];
                const rowend end = stoprequested() ? rowend::stopped : runonerow(&run, test, message, sizeof message);
                if (end == rowend::failed) return stoprun(&run, message, 1);
                if (end == rowend::stopped) {
                    stopped = true;
                    break;
                }
                rows++;
                run.rows++;
                if (run.totalsecs > run.minutes * 60.0) iteration = run.iterationbound;
                nextrowsize(&row.words, &row.passes);
            }
            if (!reliability && rows > 0) writeboth(run.log.file, order::logfirst, "\n");
        }
    }
    if (tarnel::wide && !reliability && !stopped && !stoprequested()) writelimitline(run);
    if (tarnel::vectorbuild && !reliability && !stopped && !stoprequested()) writepeakline(run);
    if (!reliability && run.rows > 0) {
        writetablestate(run.log.file, &run.machine, readstate(&run, clocksamples{}));
        writerowperwatt(run.log.file, run.fastest);
        writeboth(run.log.file, order::logfirst, "\n");
        flushrunlog(&run.log);
    }
    return endrun(&run);
}
