// One build of the CPU benchmark in-process: its option rules, the division
// of the array among workers, a worker that cannot be created, the calibrated
// pass count, and the reliability loop on a fake clock. Built once per build
// (TARNEL_PROGRAM names its record); the tests that run a wide build's
// kernels are skipped, with the reason, where the processor cannot run them.
#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cfenv>
#include <climits>
#include <cstdio>
#include <cstring>
#include <numeric>
#include <regex>
#include <set>
#include <string>
#include <vector>

#include "testclock.h"
#include "check.h"
#include "kernels.h"
#include "knownanswer.h"
#include "cpubuilds.h"
#include "platform.h"
#include "processorwatch.h"
#include "runprogram.h"
#include "tarnel.h"
#include "tarnelbuild.h"
#include "vectorsupport.h"
#include "workers.h"

namespace {

std::vector<char*> argvof(std::vector<const char*> args) {
    std::vector<char*> v = {const_cast<char*>("tarnel")};
    for (const char* a : args) v.push_back(const_cast<char*>(a));
    v.push_back(nullptr);
    return v;
}

constexpr bool vec = tarnel::vectorbuild;
constexpr bool wide = tarnel::wide;

// Why this processor cannot run the build's kernels; empty where it can.
std::string cannotrunhere() {
    char why[160];
    return vectorsmissing(tarnel::needs, cpuidinstruction, xgetbvinstruction, why, sizeof why) ? why : "";
}
#define SKIP_WHERE_KERNELS_CANNOT_RUN()                             \
    do {                                                            \
        const std::string why = cannotrunhere();                    \
        if (!why.empty()) GTEST_SKIP() << tarnel::program << ": " << why; \
    } while (0)

TEST(TarnelOptions, RulesOnEightProcessors) {
    struct row {
        std::vector<const char*> args;
        int threads, passes, minutes;
    } rows[] = {
        {{}, 8, 20000, 0},
        {{"R", "50"}, 8, 100, 0},
        {{"R", "150"}, 8, 150, 0},
        {{"R", "0"}, 8, 20000, 0},
        {{"R", "-5"}, 8, 2500, 0},
        {{"R", "abc"}, 8, 20000, 0},
        {{"R", "500", "R", "abc"}, 8, 500, 0},
        {{"R", "500", "R", "0"}, 8, 4000, 0},
        {{"T", "100"}, wide ? 100 : 64, 20000, 0},
        {{"T", "5000"}, wide ? 1024 : 64, 20000, 0},
        {{"T", "-3"}, 1, 20000, 0},
        {{"T", "5", "T", "-3"}, 5, 20000, 0},
        {{"T", "0"}, vec ? 0 : 8, 20000, 0},
        {{"T", "99"}, wide ? 99 : vec ? 8 : 64, 20000, 0},
        {{"T", "abc"}, 8, 20000, 0},
        {{"M", "0"}, 8, 20000, 0},
        {{"M", "-2"}, 8, 20000, 0},
        {{"M", "3"}, 8, 20000, 3},
        {{"r", "300", "t", "4"}, 4, 300, 0},
        {{"Threads", "5", "repeat", "200"}, 5, 200, 0},
        {{"R", "200", "T", "2", "M", "0", "X", "1", "T", "7"}, 2, 200, 0},
        {{"R", "300", "T"}, 8, 300, 0},
        {{"T", "3", "M"}, 3, 20000, 0},
        {{"Q", "9", "T", "6"}, 6, 20000, 0},
    };
    for (const row& r : rows) {
        std::vector<char*> argv = argvof(r.args);
        tarneloptions o = readtarneloptions(int(argv.size()) - 1, argv.data());
        applyprocessordefaults(&o, 8);
        std::string what;
        for (const char* a : r.args) what += std::string(a) + " ";
        EXPECT_EQ(o.nthreads, r.threads) << what;
        EXPECT_EQ(o.passes, r.passes) << what;
        EXPECT_EQ(o.minutes, r.minutes) << what;
    }
}

// D in its forms: a seed of up to 64 bits, new (or nothing after it) for a
// seed from the clock, a verdict's replay; anything else is a new seed with
// a note that names it, made printable; D in a run of the table is noted.
TEST(TarnelOptions, SeedsNewSeedsAndReplays) {
    struct row {
        std::vector<const char*> args;
        seedkind kind;
        uint64_t seed;
        const char* note;
    } rows[] = {
        {{"M", "5"}, seedkind::none, 0, ""},
        {{"M", "5", "D", "42"}, seedkind::given, 42, ""},
        {{"D", "18446744073709551615", "M", "5"}, seedkind::given, UINT64_MAX, ""},
        {{"M", "5", "D", "new"}, seedkind::fresh, 0, ""},
        {{"M", "5", "D"}, seedkind::fresh, 0, ""},
        {{"M", "5", "D", "18446744073709551616"}, seedkind::unreadable, 0, "  D 18446744073709551616 is not a seed: a new seed is used\n"},
        {{"M", "5", "D", "12x\n3"}, seedkind::unreadable, 0, "  D 12x?3 is not a seed: a new seed is used\n"},
        {{"M", "5", "D", "7/3/20000/5/0-"}, seedkind::unreadable, 0, "  D 7/3/20000/5/0- is not a seed: a new seed is used\n"},
        {{"M", "5", "D", "7/3/20000/5/0-102400"}, seedkind::unreadable, 0, "  D 7/3/20000/5/0-102400 is not a seed: a new seed is used\n"},
        {{"M", "5", "D", "7/0/20000/5/0-99"}, seedkind::unreadable, 0, "  D 7/0/20000/5/0-99 is not a seed: a new seed is used\n"},
        {{"D", "7/3/20000/5/100-180"}, seedkind::replay, 7, ""},
        {{"D", "9"}, seedkind::given, 9, "  D is for the reliability test (M minutes): the table keeps its words\n"},
        {{"R", "1", "T", "2", "M", "3", "X", "1", "D", "5"}, seedkind::none, 0, ""},  // a fifth pair
    };
    for (const row& r : rows) {
        std::vector<char*> argv = argvof(r.args);
        tarneloptions o = readtarneloptions(int(argv.size()) - 1, argv.data());
        std::string what;
        for (const char* a : r.args) what += std::string(a) + " ";
        EXPECT_EQ(int(o.seed.kind), int(r.kind)) << what;
        if (r.kind == seedkind::given || r.kind == seedkind::replay) {
            EXPECT_EQ(o.seed.seed, r.seed) << what;
        }
        char notes[400];
        rangenotes(o, notes, sizeof notes);
        EXPECT_EQ(std::string(notes), r.note) << what;
    }
    char value[] = "7/3/20000/5/100-180";
    const seedrequest d = readseedoption(true, value);
    EXPECT_EQ(replayvalue(d.seed, d.report, d.passes, d.processor, d.first, d.last), value);
    EXPECT_EQ(d.report, 3);
    EXPECT_EQ(d.passes, 20000);
    EXPECT_EQ(d.processor, 5);
    EXPECT_EQ(d.first, 100);
    EXPECT_EQ(d.last, 180);
    EXPECT_NE(freshseed(), freshseed());
}

// A value beyond the int range is named as typed, with the value used; a
// later value of the same option in range takes the note away.
TEST(TarnelOptions, ValuesBeyondTheIntRangeAreNamed) {
    struct row {
        std::vector<const char*> args;
        const char* notes;
    } rows[] = {
        {{"R", "99999999999"}, "  R 99999999999 is out of range: 2147483647 passes used\n"},
        {{"R", "-99999999999", "T", "99999999999x"},
         wide ? "  R -99999999999 is out of range: 2500 passes used\n  T 99999999999 is out of range: 1024 threads used\n"
              : "  R -99999999999 is out of range: 2500 passes used\n  T 99999999999 is out of range: 64 threads used\n"},
        // What follows the number was never read, and is never echoed: no
        // typed line end can add a line to the log.
        {{"T", " \n3000000000\n Run stopped by SIGKILL"},
         wide ? "  T 3000000000 is out of range: 1024 threads used\n" : "  T 3000000000 is out of range: 64 threads used\n"},
        // Above the wide builds' 1024 workers, in range of an int: named there.
        {{"T", "2000"}, wide ? "  T 2000 is out of range: 1024 threads used\n" : ""},
        {{"T", "2000", "T", "1024"}, ""},
        {{"M", "123456789012345678901234567890"}, "  M 123456789012345678901234567890 is out of range: 2147483647 minutes used\n"},
        {{"R", "99999999999", "R", "500"}, ""},
        {{"R", "2147483647", "T", "-2147483648"}, ""},
    };
    for (const row& r : rows) {
        std::vector<char*> argv = argvof(r.args);
        tarneloptions o = readtarneloptions(int(argv.size()) - 1, argv.data());
        applyprocessordefaults(&o, 8);
        char notes[400];
        rangenotes(o, notes, sizeof notes);
        EXPECT_EQ(std::string(notes), r.notes) << r.args[0] << " " << r.args[1];
    }
}

// The default is every processor, up to the thread table's 64 workers (1024
// in the wide builds).
// The processors no worker computes on are named, with why: fewer workers
// than processors, or as many as the build runs (a narrow build names a
// wide one that runs a worker on each); none where every one computes.
TEST(TarnelProcessors, ThoseLeftUnscreenedAreNamed) {
    std::vector<int> many(size_t(tarnel::maxthreads) + 64);
    std::iota(many.begin(), many.end(), 0);
    processorwatch w;
    startwatch(&w, many, tarnel::maxthreads);
    const std::string left = " Processors " + std::to_string(tarnel::maxthreads) + "-" + std::to_string(tarnel::maxthreads + 63) +
                             " left unscreened: this build runs at most " + std::to_string(tarnel::maxthreads) + " workers";
    std::smatch m;
    const std::string capped = unscreenedline(w, true);
    if (tarnel::wide) {
        EXPECT_EQ(capped, left + "\n");
    } else {
        ASSERT_TRUE(std::regex_match(capped, m, std::regex(left + "; (.+) runs up to 1024, one on each\n"))) << capped;
        bool wide = false;
        for (const cpubuild& b : cpubuilds) wide = wide || (b.program == m[1].str() && b.wide && b.wordbytes == tarnel::wordbytes);
        EXPECT_TRUE(wide) << m[1];
    }
    startwatch(&w, {0, 1, 2, 3, 4, 5, 6, 7, 9, 12}, 4);
    EXPECT_EQ(unscreenedline(w, false), " Processors 4-7,9,12 left unscreened: 4 workers on 10 processors\n");
    startwatch(&w, {0, 1, 2, 3}, 4);
    EXPECT_EQ(unscreenedline(w, false), "");
}

TEST(TarnelOptions, ThreadsStayWithinTheTable) {
    for (int processors : {200, 5000}) {
        std::vector<char*> argv = argvof({});
        tarneloptions o = readtarneloptions(1, argv.data());
        applyprocessordefaults(&o, processors);
        EXPECT_EQ(o.nthreads, std::min(processors, wide ? 1024 : 64)) << processors;
        EXPECT_EQ(o.passes, 2500 * processors);
    }
}

tarnel::word reference(int testnum, int passes) {
    std::vector<tarnel::word> one(1, startvalue);
    for (int p = 0; p < passes; p++) kernelpass(testnum, 1, one.data());
    return one[0];
}

struct rowfixture : ::testing::Test {
    std::vector<tarnel::word> data;
    rowrun row = {};
    void prepare(int words, int passes, int testnum, int threads) {
        data.assign(words, startvalue);
        row = {words, passes, testnum, 0, threads, 0, data.data()};
    }
    void SetUp() override { SKIP_WHERE_KERNELS_CANNOT_RUN(); }
    void TearDown() override { createthread = pthread_create; }
};

// Each worker's slice: an even share in whole 16-word blocks (one 64-byte
// line each), the last taking the rest.
int32_t expectedslice(int words, int threads) {
    if (threads == 0) return words;
    return words / threads / 16 * 16;
}

TEST_F(rowfixture, EveryWordOnEveryPassWhateverTheThreadCount) {
    struct shape {
        int words, threads;
    } shapes[] = {{102400, 1}, {102400, 6}, {102400, 64}, {1000, 64}, {1003, 7}, {5, 3}, {102400, 0},
                  {102400, maxthreads}, {102401, std::min(100, maxthreads)}};
    for (const shape& r : shapes) {
        prepare(r.words, 7, 2, r.threads);
        const rowtiming t = runrow(&row);
        EXPECT_GE(t.seconds, 0);
        EXPECT_EQ(t.failure.error, 0);
        EXPECT_EQ(row.opsword, 32);
        EXPECT_EQ(row.slice, expectedslice(r.words, r.threads)) << r.words << " words, " << r.threads << " threads";
        const tarnel::word expected = reference(2, 7);
        for (int i = 0; i < r.words; i++)
            ASSERT_EQ(data[i], expected) << "words " << r.words << " threads " << r.threads << " word " << i;
    }
}

// A caller that rounds upward (a library the program loaded may leave it so,
// and new threads inherit it): the workers, the main thread's passes and the
// known answer still round to nearest, and the caller's mode is kept.
TEST_F(rowfixture, KernelsAndKnownAnswersKeepTheirArithmetic) {
    const tarnel::word expected = reference(2, 7);
    const tarnel::word answer = rowanswer(2, 7, startvalue);
    ASSERT_EQ(answer, expected);
    ASSERT_EQ(fesetround(FE_UPWARD), 0);
    ASSERT_NE(reference(2, 7), expected) << "upward rounding gives other words";
    const tarnel::word upwardanswer = rowanswer(2, 8, startvalue);  // not the one remembered
    for (int threads : {3, vec ? 0 : 1}) {
        prepare(1003, 7, 2, threads);
        ASSERT_GE(runrow(&row).seconds, 0);
        EXPECT_EQ(fegetround(), FE_UPWARD);
        for (int i = 0; i < 1003; i++) ASSERT_EQ(data[i], expected) << "threads " << threads << " word " << i;
    }
    fesetround(FE_TONEAREST);
    EXPECT_EQ(upwardanswer, rowanswer(2, 8, startvalue));
    EXPECT_EQ(upwardanswer, reference(2, 8));
}

int failat = -1, createdcount = 0;
int failingcreate(pthread_t* t, const pthread_attr_t* a, void* (*body)(void*), void* arg) {
    if (createdcount == failat) return EAGAIN;
    createdcount++;
    return pthread_create(t, a, body, arg);
}

// The start value reaches every word; in the wide builds each worker writes
// its own slice (so that its pages are placed near it), elsewhere the main
// thread writes the whole array.
TEST_F(rowfixture, FillWritesEveryWordFromTheWorkersInTheWideBuilds) {
    for (int threads : {0, 1, 7, std::min(100, maxthreads)}) {
        prepare(102401, 1, 2, threads);
        std::fill(data.begin(), data.end(), -1.0f);
        failat = -1;
        createdcount = 0;
        createthread = failingcreate;
        fillrow(&row);
        EXPECT_EQ(createdcount, wide ? threads : 0) << threads << " threads";
        for (size_t i = 0; i < data.size(); i++) ASSERT_EQ(data[i], startvalue) << threads << " threads, word " << i;
    }
    // Slices whose worker cannot start are filled all the same.
    prepare(102401, 1, 2, 4);
    std::fill(data.begin(), data.end(), -1.0f);
    failat = 1;
    createdcount = 0;
    fillrow(&row);
    for (size_t i = 0; i < data.size(); i++) ASSERT_EQ(data[i], startvalue) << "word " << i;
}

TEST_F(rowfixture, AWorkerThatCannotStartIsReportedNotSkipped) {
    prepare(4000, 3, 0, 4);
    failat = 2;
    createdcount = 0;
    createthread = failingcreate;
    const rowtiming t = runrow(&row);
    EXPECT_EQ(t.failure.index, 2);
    EXPECT_EQ(t.failure.error, EAGAIN);
    // The two workers that started finished their slices before the call returned.
    const int32_t done = 2 * expectedslice(4000, 4);
    EXPECT_EQ(data[0], reference(0, 3));
    EXPECT_EQ(data[done - 1], reference(0, 3));
    EXPECT_EQ(data[done], startvalue);
    createdcount = 0;
    const calibration c = calibrate(&row, false);
    EXPECT_EQ(c.timing.failure.error, EAGAIN);
    EXPECT_EQ(c.passes, 3) << "no calibration without all workers";
    EXPECT_EQ(row.passes, 3);
}

TEST(Calibration, PassesForFifteenSecondsClamped) {
    EXPECT_EQ(calibratedpasses(2500, 3.0), 12500);
    EXPECT_EQ(calibratedpasses(100, 7.5), 200);
    EXPECT_EQ(calibratedpasses(100, 0.0), INT32_MAX);
    EXPECT_EQ(calibratedpasses(2000000000, 0.001), INT32_MAX);
    EXPECT_EQ(calibratedpasses(100, 1e12), 1);
}

TEST_F(rowfixture, CalibrationRefillsOnlyWhenAsked) {
    prepare(1000, 100, 2, 2);
    ASSERT_GT(calibrate(&row, true).timing.seconds, 0);
    EXPECT_EQ(data[0], startvalue);
    prepare(1000, 100, 2, 2);
    ASSERT_GT(calibrate(&row, false).timing.seconds, 0);
    EXPECT_EQ(data[999], reference(2, 100));
}

// The whole driver in-process on a clock that moves 7.5 s at every reading:
// every timed run measures 7.5 s.
int64_t fakenow = 0;
int64_t fakecounter() { return fakenow += 7500000000; }

struct reliabilityfixture : ::testing::Test {
    tempdir dir;
    std::string oldcwd;
    void SetUp() override {
        SKIP_WHERE_KERNELS_CANNOT_RUN();
        char buf[4096];
        oldcwd = getcwd(buf, sizeof buf);
        ASSERT_EQ(chdir(dir.path.c_str()), 0);
        ASSERT_TRUE(freopen("/dev/null", "r", stdin));
        testclock = fakecounter;
    }
    void TearDown() override {
        testclock = nullptr;
        (void)!chdir(oldcwd.c_str());
    }
    // Runs the driver; returns the log's rows as (passes, seconds, first result).
    std::vector<std::vector<std::string>> run(std::vector<const char*> args, int* status) {
        std::vector<char*> argv = argvof(args);
        testing::internal::CaptureStdout();
        *status = tarnelmain(int(argv.size()) - 1, argv.data());
        testing::internal::GetCapturedStdout();
        std::string log = readfile(dir.file("TarnelLog.txt"));
        EXPECT_NE(log.find("\n Reliability Test around 1 Minutes\n"), std::string::npos);
        std::vector<std::vector<std::string>> rows;
        std::regex rowline(R"( Data in & out     102400    32 +([0-9]+) +([0-9.]+) +[0-9]+ +([0-9.]+)   Yes)");
        for (const std::string& line : splitlines(log)) {
            std::smatch m;
            if (std::regex_match(line, m, rowline)) rows.push_back({m[1], m[2], m[3]});
        }
        return rows;
    }
};

TEST_F(reliabilityfixture, CalibratesOnceAndEndsAfterTheTotalPassesTheMinutes) {
    int status = -1;
    auto rows = run({"R", "100", "T", "1", "M", "1"}, &status);
    EXPECT_EQ(status, 0);
    // Rows of 7.5 s: the ninth takes the total to 67.5 s, above 60.
    ASSERT_EQ(rows.size(), 9u);
    for (auto& r : rows) {
        EXPECT_EQ(r[0], "200");  // 100 passes x 15 s / 7.5 s
        EXPECT_EQ(r[1], "7.500000");
    }
    for (size_t i = 2; i < rows.size(); i++) EXPECT_EQ(rows[i][2], rows[1][2]);
    // Without a refill the first row continues from the calibration run.
    if (tarnel::refillaftercalibration)
        EXPECT_EQ(rows[0][2], rows[1][2]);
    else
        EXPECT_NE(rows[0][2], rows[1][2]);
}

// A clock that stands still cannot calibrate, and one that steps back
// cannot time a row: the run names the clock, ends on the error with status
// 1, and never blames a thread. The clock measurement of the system
// information ends as well.
int64_t stillcounter() { return 42; }
int64_t backcounter() { return fakenow -= 1000000000; }

TEST_F(reliabilityfixture, AFaultyClockIsNamed) {
    struct row {
        int64_t (*clock)();
        std::vector<const char*> args;
        const char* message;
    } rows[] = {
        {stillcounter, {"R", "100", "T", "2", "M", "1"}, " ERROR - The clock stood still during a timed run - no result"},
        {backcounter, {"R", "100", "T", "2"}, " ERROR - The clock went back 1.000000 seconds during a timed run - no result"},
    };
    for (const row& r : rows) {
        testclock = r.clock;
        std::vector<char*> argv = argvof(r.args);
        testing::internal::CaptureStdout();
        const int status = tarnelmain(int(argv.size()) - 1, argv.data());
        const std::string out = testing::internal::GetCapturedStdout();
        EXPECT_EQ(status, 1) << out;
        const std::string log = readfile(dir.file("TarnelLog.txt"));
        for (const std::string& text : {out, log}) {
            EXPECT_NE(text.find(std::string(r.message) + "\n"), std::string::npos) << text;
            EXPECT_NE(text.find(" Run ended on an error (exit status 1)\n"), std::string::npos) << text;
            EXPECT_EQ(text.find("worker thread"), std::string::npos) << text;
        }
        EXPECT_EQ(log.find("Data in & out"), std::string::npos) << "no row";
        unlink(dir.file("TarnelLog.txt").c_str());
    }
}

// Varied words in every build: the seed and the start values named in the
// heading, every report checked against its own answers and passed; the same
// seed gives the same words, a new one other words, and each report new ones.
int64_t thirtysecondcounter() { return fakenow += 30000000000; }

TEST_F(reliabilityfixture, VariedWordsFromASeedInEveryBuild) {
    testclock = thirtysecondcounter;  // three reports of 50 passes: the builds' slowest kernels too
    int status = -1;
    std::vector<std::vector<std::string>> first = run({"R", "100", "T", "2", "M", "1", "D", "4242"}, &status);
    EXPECT_EQ(status, 0);
    const std::string log = readfile(dir.file("TarnelLog.txt"));
    EXPECT_NE(log.find("\n Varied words from seed 4242 (given), 2048 start values in each report, each word checked against its own known answer\n"),
              std::string::npos)
        << log;
    ASSERT_EQ(first.size(), 3u);
    std::set<std::string> results;
    for (auto& r : first) results.insert(r[2]);
    EXPECT_GT(results.size(), 1u) << "every report starts from its own values";
    unlink(dir.file("TarnelLog.txt").c_str());
    EXPECT_EQ(run({"R", "100", "T", "2", "M", "1", "D", "4242"}, &status), first);
    unlink(dir.file("TarnelLog.txt").c_str());
    const auto fresh = run({"R", "100", "T", "2", "M", "1", "D", "new"}, &status);
    EXPECT_EQ(status, 0);
    EXPECT_NE(fresh, first);
    EXPECT_TRUE(std::regex_search(readfile(dir.file("TarnelLog.txt")), std::regex("\n Varied words from seed [0-9]+ \\(new\\), 2048 ")));
}

// The vector builds only: elsewhere T 0 means the processor count.
TEST_F(reliabilityfixture, MainThreadRunsAreNeverCalibrated) {
    if (!tarnel::vectorbuild) GTEST_SKIP() << "T 0 is the processor count in " << tarnel::program;
    int status = -1;
    auto rows = run({"R", "100", "T", "0", "M", "1"}, &status);
    EXPECT_EQ(status, 0);
    ASSERT_EQ(rows.size(), 9u);
    for (auto& r : rows) EXPECT_EQ(r[0], "100");
}

}  // namespace
