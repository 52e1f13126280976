// The GPU benchmark programs end to end: the simulated-device builds and the
// OpenCL builds (on PoCL's CPU device) run the whole table and the
// reliability mode, the CUDA builds (where built) take the no-device path on
// this machine.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <regex>
#include <string>
#include <utility>
#include <thread>
#include <vector>

#include "e2epatterns.h"
#include "gpuformulas.h"
#include "kconst.h"
#include "runprogram.h"

namespace {

struct gpubuildinfo {
    const char* program;
    bool dp;
    bool bits32;
    bool opencl = false;
};

const gpubuildinfo simbuilds[] = {
    {"vendrel-sp-sim", false, false},
    {"vendrel-dp-sim", true, false},
    {"vendrel32-sp", false, true},
    {"vendrel32-dp", true, true},
};

const gpubuildinfo openclbuilds[] = {
    {"vendrel-sp-cl", false, false, true},
    {"vendrel-dp-cl", true, false, true},
};

void PrintTo(const gpubuildinfo& b, std::ostream* os) { *os << b.program; }

std::string buildname(const ::testing::TestParamInfo<gpubuildinfo>& info) { return testnameof(info.param.program); }

std::string program(const char* name) { return std::string(BINDIR) + "/" + name; }

template <class W>
W iterate(int ops, int passes) {
    W c[22];
    if (ops == 2) {
        c[0] = W(kconst[1]);
        c[1] = W(kconst[0]);
    } else {
        for (int i = 0; i < 22; i++) c[i] = W(kconst[i + 1]);
    }
    W z = W(0.999999f);
    for (int p = 0; p < passes; p++) z = ops == 2 ? gpucalc2(z, c) : ops == 8 ? gpucalc8(z, c) : gpucalc32(z, c);
    return z;
}

std::string firstresult(const gpubuildinfo& b, int ops, int passes) {
    char s[40];
    snprintf(s, sizeof s, "%17.13f", b.dp ? iterate<double>(ops, passes) : double(iterate<float>(ops, passes)));
    return s;
}

std::string rowpattern(const gpubuildinfo& b, int test, int words, int ops, int passes) {
    static const char* const names[9] = {"Data in & out ", "Data out only ", "Calculate only", "Calculate     ",
                                         "Shared Memory ", "Calculate     ", "Shared Memory ", "Calculate     ",
                                         "Shared Memory "};
    char prefix[80];
    snprintf(prefix, sizeof prefix, "%15s %8d %4d %7d ", names[test], words, ops, passes);
    return lit(prefix) + R"([ 0-9]{2,}\.[0-9]{6} [ 0-9]{8,} )" + lit(firstresult(b, ops, passes) + "  Yes");
}

// Whether the last "Calculate only" row of a run's output took more than
// 1.5 s, which leaves the extra tests out.
bool extrasskipped(const std::string& out) {
    return out.find("\n Extra tests not run as 2 second timeout is possible\n") != std::string::npos;
}

// From the table header to the machine's state after it; without the extra
// tests when the last "Calculate only" row took more than 1.5 s.
std::vector<std::string> tablepatterns(const gpubuildinfo& b, int words, int passes, bool skipped = false) {
    std::vector<std::string> p = {
        "", lit("  Test            " + std::to_string(b.dp ? 8 : 4) + " Byte  Ops  Repeat   Seconds   MFLOPS             First  All"),
        lit("                   Words  /Wd  Passes                              Results Same"), ""};
    const int ops[3] = {2, 8, 32};
    for (int group = 0; group < 3; group++) {
        int w = words, n = passes;
        for (int size = 0; size < 3; size++) {
            for (int test = 0; test < 3; test++) p.push_back(rowpattern(b, test, w, ops[group], n));
            if (group == 2 && size == 2 && skipped) {
                p.insert(p.end(), {"", lit(" Extra tests not run as 2 second timeout is possible"), ""});
            } else if (group == 2 && size == 2) {
                p.insert(p.end(), {"", lit(" Extra tests - loop in main CUDA Function"), ""});
                for (int test = 3; test <= 8; test++) {
                    p.push_back(rowpattern(b, test, w, ops[(test - 3) / 2], n));
                    if (test == 4 || test == 6) p.push_back("");
                }
            }
            p.push_back("");
            w *= 10;
            n = n / 10 < 1 ? 1 : n / 10;
        }
    }
    p.insert(p.end(), {statepattern("the table", 0), ""});
    return p;
}

std::string title(const gpubuildinfo& b) {
    return lit(std::string(b.opencl ? "  OpenCL " : "  CUDA 3.1 ") + (b.bits32 ? "x86 " : "x64 ") + (b.dp ? "Double" : "Single") +
               " Precision Zorbin 1.31 ") + datepattern;
}

// PoCL's device is the host CPU, and must read as one.
std::vector<std::string> devicepatterns(const gpubuildinfo& b, int threads) {
    if (b.opencl)
        return {lit("  OpenCL devices found "),
                R"(  Device 0: .+ \(CPU device of Portable Computing Language\)  with ([0-9]+) Processors \1 cores )",
                R"(  Global Memory [0-9]+ MB, Shared Memory/Block [0-9]+ B, Max Threads/Block [0-9]+)", "",
                lit("  Using " + std::to_string(threads) + " Threads")};
    return {lit("  CUDA devices found "),
            R"(  Device 0: Simulated device on the host CPU  with [0-9]+ Processors [0-9]+ cores )",
            lit("  Global Memory 4000 MB, Shared Memory/Block 49152 B, Max Threads/Block 1024"), "",
            lit("  Using " + std::to_string(threads) + " Threads")};
}

std::string memoryline(const gpubuildinfo& b) {
    return b.opencl ? R"(  [0-9]+ MB Graphics RAM, Used [0-9]+ Minimum, [0-9]+ Maximum)"
                    : R"(  4000 MB Graphics RAM, Used [0-9]+ Minimum, [0-9]+ Maximum)";
}

std::vector<std::string> consolepatterns(const gpubuildinfo& b, int words, int passes, int threads,
                                         bool skipped = false) {
    std::vector<std::string> p = {"", title(b), "", ""};
    std::vector<std::string> info = infopatterns(false, b.bits32);
    p.insert(p.end(), info.begin(), info.begin() + 9);
    p.insert(p.end(), {"", ""});
    for (const std::string& s : devicepatterns(b, threads)) p.push_back(s);
    // The OpenCL runtime compiles the kernels before the table; the console says so.
    if (b.opencl) p.push_back(R"(  Compiling the OpenCL kernels \.\.\. [0-9]+\.[0-9] seconds)");
    for (const std::string& s : tablepatterns(b, words, passes, skipped)) p.push_back(s);
    p.insert(p.end(), {memoryline(b), "", " Press any key", ""});
    return p;
}

std::vector<std::string> logpatterns(const gpubuildinfo& b, int words, int passes, int threads, bool skipped = false) {
    std::vector<std::string> p = {lit(" " + std::string(56, '*')), "", title(b), ""};
    for (const std::string& s : devicepatterns(b, threads)) p.push_back(s);
    for (const std::string& s : tablepatterns(b, words, passes, skipped)) p.push_back(s);
    std::vector<std::string> info = infopatterns(false, b.bits32);
    info[0] = lit(" Hardware  Information");
    info[4] = lit(" Windows  Information");
    p.insert(p.end(), info.begin(), info.begin() + 9);
    p.insert(p.end(), {"", memoryline(b), "", ""});
    return p;
}

struct simprogram : ::testing::TestWithParam<gpubuildinfo> {};

INSTANTIATE_TEST_SUITE_P(Builds, simprogram, ::testing::ValuesIn(simbuilds), buildname);

// The default table of the 64-bit builds; the 32-bit ones, the same code,
// run the smaller tables below.
struct simdefault : ::testing::TestWithParam<gpubuildinfo> {};

INSTANTIATE_TEST_SUITE_P(Builds, simdefault, ::testing::Values(simbuilds[0], simbuilds[1]), buildname);

TEST_P(simdefault, DefaultStandardRun) {
    const gpubuildinfo& b = GetParam();
    tempdir dir;
    runresult r = runprogram(program(b.program), {}, dir.path);
    EXPECT_EQ(r.status, 0);
    // A slow machine may take more than 1.5 s for the last calculate-only
    // row; the extra tests are then left out, as the rule says.
    const bool skipped = extrasskipped(r.out);
    std::smatch m;
    ASSERT_TRUE(std::regex_search(r.out, m, std::regex(R"( Calculate only 10000000   32      25 +([0-9.]+) )")));
    EXPECT_EQ(skipped, std::stod(m[1]) > 1.5);
    expectlines(r.out, consolepatterns(b, 100000, 2500, 256, skipped), "console");
    expectlines(readfile(dir.file("CudaLog.txt")), logpatterns(b, 100000, 2500, 256, skipped), "log");
}

TEST_P(simprogram, SmallTablesWithUnevenBlocks) {
    const gpubuildinfo& b = GetParam();
    struct args {
        std::vector<std::string> argv;
        int words, passes, threads;
    } runs[] = {{{"R", "100", "W", "1000", "T", "64"}, 1000, 100, 64},
                {{"r", "105", "w", "777"}, 777, 105, 256},
                {{"R", "100", "W", "1"}, 1, 100, 256}};
    for (const args& a : runs) {
        tempdir dir;
        runresult r = runprogram(program(b.program), a.argv, dir.path);
        EXPECT_EQ(r.status, 0);
        expectlines(r.out, consolepatterns(b, a.words, a.passes, a.threads), "console " + a.argv[3]);
        expectlines(readfile(dir.file("CudaLog.txt")), logpatterns(b, a.words, a.passes, a.threads), "log " + a.argv[3]);
    }
    // The first rows' columns as literal text, so that a changed format fails here.
    tempdir dir;
    ASSERT_EQ(runprogram(program(b.program), {"R", "100", "W", "1000", "T", "64"}, dir.path).status, 0);
    std::vector<std::string> rows;
    for (const std::string& l : splitlines(readfile(dir.file("CudaLog.txt"))))
        if (l.size() > 37 && (l.rfind(" Data ", 0) == 0 || l.rfind(" Calculate only", 0) == 0)) rows.push_back(l.substr(0, 37));
    ASSERT_GE(rows.size(), 9u);
    rows.resize(9);
    EXPECT_EQ(rows, (std::vector<std::string>{" Data in & out      1000    2     100", " Data out only      1000    2     100",
                                              " Calculate only     1000    2     100", " Data in & out     10000    2      10",
                                              " Data out only     10000    2      10", " Calculate only    10000    2      10",
                                              " Data in & out    100000    2       1", " Data out only    100000    2       1",
                                              " Calculate only   100000    2       1"}));
}

TEST(GpuProgram, ThreadAndWordLimitsAreNamed) {
    tempdir dir;
    runresult r = runprogram(program("vendrel-sp-sim"), {"T", "1024", "R", "100", "W", "400"}, dir.path);
    EXPECT_EQ(r.status, 0);
    std::string log = readfile(dir.file("CudaLog.txt"));
    for (const std::string* text : {&r.out, &log}) {
        EXPECT_NE(text->find("  Error 1024 threads specified, reduced to 512\n"), std::string::npos);
        EXPECT_NE(text->find("\n  Using 512 Threads\n"), std::string::npos);
    }
    tempdir dir2;
    r = runprogram(program("vendrel-sp-sim"), {"W", "200000", "R", "100"}, dir2.path);
    EXPECT_EQ(r.status, 0);
    EXPECT_NE(r.out.find("  Error 200000 words too high for 65535 blocksize, reduced to 167769\n"), std::string::npos);
    EXPECT_NE(r.out.find(" Data in & out    167769 "), std::string::npos);
}

TEST(GpuProgram, LogThatCannotBeOpened) {
    tempdir dir;
    ASSERT_EQ(mkdir(dir.file("CudaLog.txt").c_str(), 0755), 0);
    runresult r = runprogram(program("vendrel-dp-sim"), {}, dir.path);
    EXPECT_EQ(r.status, 1);
    EXPECT_EQ(r.out, " Cannot open results file \n\n  CudaLog.txt: Is a directory\n\n Press any key\n");
}

TEST(GpuProgram, CudaBuildsWithoutADeviceTakeTheNoDevicePath) {
    for (const char* name : {"vendrel-sp", "vendrel-dp"}) {
        if (!fileexists(program(name))) GTEST_SKIP() << "built only where nvcc is found";
        tempdir dir;
        runresult r = runprogram(program(name), {}, dir.path);
        EXPECT_EQ(r.status, 3) << name << r.err;
        // The runtime's own reason comes first: here no driver, or no device.
        const std::string lines = "\n\n  The CUDA runtime finds no device: [^\n]+ \\(error (35|100)\\)\n  No CUDA devices found \n\n";
        EXPECT_TRUE(std::regex_search(r.out, std::regex(lines + " Press any key\n$"))) << r.out;
        std::string log = readfile(dir.file("CudaLog.txt"));
        EXPECT_TRUE(std::regex_search(log, std::regex(lines.substr(1) + "$"))) << log;
        // The CUDA runtime is linked in, so the program starts without one installed.
        runresult ldd = runprogram("/usr/bin/ldd", {program(name)}, dir.path);
        EXPECT_EQ(ldd.out.find("libcudart"), std::string::npos) << ldd.out;
    }
}

// A device whose repeating kernels make one repeat too few: the host-looped
// rows pass, every extra-test row fails on its known answer alone (all its
// words agree), and the run ends with status 2.
TEST(GpuProgram, ARepeatTooFewFailsTheExtraTestsOnTheKnownAnswer) {
    for (const gpubuildinfo& b : {simbuilds[0], simbuilds[1]}) {
        tempdir dir;
        const std::string faulty = std::string(TESTBINDIR) + "/" + b.program + "-faulty";
        runresult r = runprogram(faulty, {"repeatfewer", "R", "1000", "W", "1000"}, dir.path);
        EXPECT_EQ(r.status, 2) << b.program;
        std::string log = readfile(dir.file("CudaLog.txt"));
        int good = 0, failed = 0;
        for (const std::string& l : splitlines(r.out)) {
            if (l.size() > 5 && l.substr(l.size() - 5) == "  Yes") good++;
            if (l.size() > 23 && l.substr(l.size() - 23) == "           See log   No") failed++;
        }
        EXPECT_EQ(good, 27) << r.out;
        EXPECT_EQ(failed, 6) << r.out;
        std::vector<std::string> expected = {" First Results Not The Known Answer"};
        for (int test = 3; test <= 8; test++) {
            static const char* const names[] = {"Calculate     ", "Shared Memory "};
            const int ops = test <= 4 ? 2 : test <= 6 ? 8 : 32;
            const double found = b.dp ? iterate<double>(ops, 9) : double(iterate<float>(ops, 9));
            const double want = b.dp ? iterate<double>(ops, 10) : double(iterate<float>(ops, 10));
            char line[200];
            snprintf(line, sizeof line, "%15s %8d %4d %7d word         0 was %18.16f not %18.16f", names[(test - 3) % 2],
                     100000, ops, 10, found, want);
            expected.push_back(line);
        }
        std::vector<std::string> lines = splitlines(log);
        auto at = std::find(lines.begin(), lines.end(), expected[0]);
        ASSERT_NE(at, lines.end()) << log;
        for (size_t i = 1; i < expected.size(); i++) EXPECT_EQ(at[i], expected[i]) << b.program;
        EXPECT_EQ(log.find("First Unexpected Results"), std::string::npos) << "every word agrees with word 0";
    }
}

std::string faultyprogram(const char* name) { return std::string(TESTBINDIR) + "/" + name + "-faulty"; }

// A synchronise that fails ends the run with the dispatcher's message on
// standard error and in the log, and status -1.
TEST(GpuProgram, ASynchroniseThatFailsEndsTheRun) {
    tempdir dir;
    runresult r = runprogram(faultyprogram("vendrel-sp-sim"), {"syncfails", "R", "100", "W", "1000"}, dir.path);
    EXPECT_EQ(r.status, 255);
    const std::regex message(R"(cudaSafeCall\(\) Runtime API error in file <dispatcher\.cpp>, line [0-9]+ : unspecified launch failure\.\n)");
    EXPECT_TRUE(std::regex_search(r.err, message)) << r.err;
    std::string log = readfile(dir.file("CudaLog.txt"));
    EXPECT_TRUE(std::regex_search(log, message)) << log;
    EXPECT_TRUE(std::regex_search(log, std::regex(" Run ended on an error \\(exit status 255\\)\n$"))) << log;
    EXPECT_EQ(log.find("Data in & out"), std::string::npos) << "the first launch fails";
}

// Failed queries are named as what they are, and no kernel check is blamed.
TEST(GpuProgram, FailedQueriesAreNamed) {
    tempdir dir;
    runresult r = runprogram(faultyprogram("vendrel-dp-sim"), {"queriesfail", "R", "100", "W", "1000"}, dir.path);
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(r.err, "");
    std::string log = readfile(dir.file("CudaLog.txt"));
    for (const std::string* text : {&r.out, &log}) {
        EXPECT_NE(text->find("\n  Device 0: the properties query failed: initialization error\n"), std::string::npos) << *text;
        EXPECT_NE(text->find("\n  Graphics RAM unknown: the memory query failed: initialization error\n"), std::string::npos);
        int passed = 0;
        for (const std::string& l : splitlines(*text))
            if (l.size() > 5 && l.substr(l.size() - 5) == "  Yes") passed++;
        EXPECT_EQ(passed, 33) << "every row runs and passes";
    }
}

#ifndef SANITIZED
// Host threads of 64 MB stacks: the simulated device cannot start them all in
// 300 MB of address space, and says so as the CPU benchmarks do.
TEST(GpuProgram, HostThreadsThatCannotBeCreated) {
    if (access("/usr/bin/prlimit", X_OK) != 0) GTEST_SKIP() << "prlimit not installed";
    if (processors() < 6) GTEST_SKIP() << "too few processors for the limit to bite";
    tempdir dir;
    runresult r = runprogram("/usr/bin/prlimit", {"--as=300000000", "--stack=67108864", program("vendrel-sp-sim"), "R", "100", "W", "1000"}, dir.path);
    EXPECT_EQ(r.status, 1) << r.out << r.err;
    const std::regex message(R"( ERROR - cannot create host thread [0-9]+ of [0-9]+: .+ - no result)");
    std::vector<std::string> lines = splitlines(r.out);
    ASSERT_GE(lines.size(), 4u);
    EXPECT_TRUE(std::regex_match(lines[lines.size() - 4], message)) << r.out;
    EXPECT_EQ(lines[lines.size() - 3], " Run ended on an error (exit status 1)");
    EXPECT_EQ(lines[lines.size() - 2], " Press any key");
    std::vector<std::string> loglines = splitlines(readfile(dir.file("CudaLog.txt")));
    ASSERT_GE(loglines.size(), 3u);
    EXPECT_EQ(loglines[loglines.size() - 3], lines[lines.size() - 4]);
    EXPECT_EQ(loglines[loglines.size() - 2], lines[lines.size() - 3]);
}
#endif

// Reports of a real reliability run, every 10 seconds: with the calls per
// report that the run itself printed ("Repeat former N times") of one or more,
// a stop after the second report ends it, four before its minute would; a
// machine so busy that a calibrated call outlasts a report makes calls-less
// reports, and the run ends by itself. The whole minute of reports is the
// fake clock's (gpu_test).
bool tworeports(const std::string& log) { return reports(log) >= 2; }

// Runs a reliability minute of program with reports every 10 seconds, stops
// it after the second where its reports hold calls, and checks its log.
void stoppedreliabilityrun(const char* program, std::vector<std::string> args, const char* test) {
    tempdir dir;
    args.insert(args.begin(), {"M", "1", "S", "10"});
    runningprogram run = startprogram(program, args, dir.path);
    ASSERT_TRUE(waitforfile(run, dir.file("CudaLog.txt"), calibrated)) << program;
    std::smatch m;
    std::string log = readfile(dir.file("CudaLog.txt"));
    ASSERT_TRUE(std::regex_search(log, m, std::regex(R"(Repeat former ([0-9]+) times)"))) << log;
    const int calls = std::stoi(m[1]);
    if (calls > 0) {
        ASSERT_TRUE(waitforfile(run, dir.file("CudaLog.txt"), tworeports)) << program;
        kill(run.pid, SIGINT);
    }
    runresult r = finishprogram(run);
    log = readfile(dir.file("CudaLog.txt"));
    EXPECT_EQ(r.status, calls > 0 ? 128 + SIGINT : 0) << program << "\n" << log;
    EXPECT_NE(log.find(std::string("\n  ") + test + " Reliability Test 1 minutes, report every 10 seconds\n"),
              std::string::npos) << log;
    EXPECT_TRUE(std::regex_search(log, std::regex(R"(\n  Repeat CUDA [0-9]+ times at +[0-9.]+ seconds\. Repeat former [0-9]+ times\n)")));
    EXPECT_TRUE(std::regex_search(log, std::regex(R"(  Tests - [0-9]+ [48] Byte Words, 32 Operations Per Word, [0-9]+ Repeat Passes\n)")));
    EXPECT_NE(log.find("\n  Results of all calculations should be -    0."), std::string::npos);
    EXPECT_EQ(log.find("ERROR"), std::string::npos) << log;
    // Each report is followed by the host's state, and the end sums them up.
    const std::vector<std::string> lines = splitlines(log);
    static const std::regex report(R"( +([0-9]+) +[0-9]+\.[0-9]{3} +[0-9]+   None found)");
    std::smatch n;
    for (size_t i = 0; i + 1 < lines.size(); i++) {
        if (!std::regex_match(lines[i], n, report)) continue;
        const std::string when = "report " + n[1].str() + R"( at [0-9]+\.[0-9] minutes)";
        EXPECT_TRUE(std::regex_match(lines[i + 1], std::regex(statepattern(when, 0)))) << lines[i + 1];
    }
    EXPECT_TRUE(std::regex_search(log, std::regex(R"(\n Clock under load: first [0-9]+ MHz \(report 1\), lowest )"))) << log;
    if (calls > 0) {
        EXPECT_GE(reports(log), 2) << log;
        EXPECT_LT(reports(log), 6) << log;
        EXPECT_NE(r.out.find("  Test Running ."), std::string::npos);
        EXPECT_NE(log.find(" Run stopped by SIGINT (signal 2)\n"), std::string::npos);
    } else {
        EXPECT_EQ(reports(log), 6) << log;
    }
    // The reader takes the whole log, the lines after the reports included.
    runresult reader = runprogram(::program("zorbin-report"), {"CudaLog.txt"}, dir.path);
    EXPECT_EQ(reader.status, 0) << program << "\n" << reader.out << reader.err;
    EXPECT_EQ(reader.out.find("damaged"), std::string::npos) << reader.out;
}

TEST(GpuProgram, ReliabilityReportsUntilStopped) {
    stoppedreliabilityrun(program("vendrel-sp-sim").c_str(), {"W", "1000000"}, "Calculate     ");
}

// Varied words on the GPU (D, as in the CPU builds): the seed in the log,
// every word of each report from the seed's start values and checked
// against its own known answer, so that a sound device passes and a faulty
// multiprocessor's words are found and placed; D outside the reliability
// test, or a value that is no seed, is named.
bool tworeportsofany(const std::string& log) {
    static const std::regex report(R"( +[0-9]+ +[0-9]+\.[0-9]{3} +[0-9]+ .*)");
    int n = 0;
    for (const std::string& l : splitlines(log)) n += std::regex_match(l, report);
    return n >= 2;
}

TEST(GpuProgram, VariedWordsAreEachCheckedAgainstTheirOwnKnownAnswer) {
    struct variedcase {
        std::string program;
        std::vector<std::string> args;
        bool faulty;
    } cases[] = {{program("vendrel-sp-sim"), {"M", "1", "S", "2", "W", "100000", "D", "1234"}, false},
                 {std::string(TESTBINDIR) + "/vendrel-dp-sim-faulty", {"multiprocessor:1:0:1", "M", "1", "S", "2", "W", "100000", "D", "1234"}, true}};
    for (const variedcase& c : cases) {
        tempdir dir;
        runningprogram run = startprogram(c.program, c.args, dir.path);
        ASSERT_TRUE(waitforfile(run, dir.file("CudaLog.txt"), tworeportsofany)) << c.program;
        kill(run.pid, SIGINT);
        const runresult r = finishprogram(run);
        const std::string log = readfile(dir.file("CudaLog.txt"));
        EXPECT_EQ(r.status, 128 + SIGINT) << log;
        EXPECT_NE(log.find("\n Varied words from seed 1234 (given), 2048 start values in each report, each word checked against "
                           "its own known answer\n"),
                  std::string::npos)
            << log;
        EXPECT_EQ(log.find("Results of all calculations should be"), std::string::npos) << log;
        if (c.faulty) {
            EXPECT_TRUE(std::regex_search(log, std::regex(R"(\n +1 +[0-9]+\.[0-9]{3} +[0-9]+ +[0-9]+ +[0-9]+ +[0-9.]+\n)"))) << log;
            // Every report's wrong words were each computed on multiprocessor 1 (among others).
            EXPECT_TRUE(std::regex_search(log, std::regex(R"(\n +([0-9]+) words not the known answer, computed on (.*, )?multiprocessor 1 \(\1 words\))")))
                << log;
            const faultywhere where = faultymultiprocessor(log, "", 1);
            EXPECT_TRUE(std::regex_search(log, std::regex("\n  " + where.verdict + "\n"))) << where.verdict << "\n" << log;
            EXPECT_EQ(log.find("memory, not a multiprocessor"), std::string::npos) << log;
        } else {
            EXPECT_GE(reports(log), 2) << log;
            EXPECT_EQ(log.find("not the known answer"), std::string::npos) << log;
        }
        const runresult summary = runprogram(program("zorbin-report"), {"CudaLog.txt"}, dir.path);
        EXPECT_EQ(summary.err, "");
        EXPECT_NE(summary.out.find("  words    varied from seed 1234, 2048 start values in each report\n"), std::string::npos)
            << summary.out;
    }
    for (const char* value : {"x", ""}) {
        tempdir dir;
        std::vector<std::string> args = {"W", "1000", "D"};
        if (value[0]) args.insert(args.begin(), {"M", "1", "S", "100"});
        if (value[0]) args.push_back(value);
        // A table keeps its words; a value that is no seed is named (and the run is stopped at once).
        if (!value[0]) {
            const runresult r = runprogram(program("vendrel-sp-sim"), args, dir.path);
            EXPECT_EQ(r.status, 0);
            EXPECT_NE(readfile(dir.file("CudaLog.txt")).find("  D is for the reliability test (M minutes): the table keeps its words\n"),
                      std::string::npos);
        } else {
            runningprogram run = startprogram(program("vendrel-sp-sim"), args, dir.path);
            ASSERT_TRUE(waitforfile(run, dir.file("CudaLog.txt"), calibrated));
            kill(run.pid, SIGINT);
            finishprogram(run);
            const std::string log = readfile(dir.file("CudaLog.txt"));
            EXPECT_NE(log.find("  D x is not a seed: a new seed is used\n"), std::string::npos) << log;
            EXPECT_TRUE(std::regex_search(log, std::regex(R"(\n Varied words from seed [0-9]+ \(new\), 1000 start values)"))) << log;
        }
    }
}

// The OpenCL builds on PoCL: the same table as the simulated device, with
// the same first words.
struct openclprogram : ::testing::TestWithParam<gpubuildinfo> {};

INSTANTIATE_TEST_SUITE_P(Builds, openclprogram, ::testing::ValuesIn(openclbuilds), buildname);

// The first-result column of every row of a run's table.
std::vector<std::string> firstresults(const std::string& out) {
    std::vector<std::string> words;
    const std::regex row(R"( (Data in & out |Data out only |Calculate only|Calculate     |Shared Memory ) .* ([0-9]\.[0-9]{13})  Yes)");
    std::smatch m;
    for (const std::string& l : splitlines(out))
        if (std::regex_match(l, m, row)) words.push_back(m[2]);
    return words;
}

TEST_P(openclprogram, SmallTablesAsOnTheSimulatedDevice) {
    const gpubuildinfo& b = GetParam();
    struct args {
        std::vector<std::string> argv;
        int words, passes, threads;
    } runs[] = {{{"R", "100", "W", "1000", "T", "64"}, 1000, 100, 64}, {{"R", "105", "W", "777"}, 777, 105, 256}};
    for (const args& a : runs) {
        tempdir dir;
        runresult r = runprogram(program(b.program), a.argv, dir.path);
        EXPECT_EQ(r.status, 0) << r.err;
        EXPECT_EQ(r.err, "");
        expectlines(r.out, consolepatterns(b, a.words, a.passes, a.threads), "console " + a.argv[3]);
        expectlines(readfile(dir.file("CudaLog.txt")), logpatterns(b, a.words, a.passes, a.threads), "log " + a.argv[3]);
        tempdir simdir;
        runresult sim = runprogram(program(b.dp ? "vendrel-dp-sim" : "vendrel-sp-sim"), a.argv, simdir.path);
        EXPECT_EQ(firstresults(r.out).size(), 33u);
        EXPECT_EQ(firstresults(r.out), firstresults(sim.out));
    }
}

// Reliability reports of each precision, side by side, until a stop.
TEST(OpenclProgram, ReliabilityReportsUntilStopped) {
    const std::string sp = program("vendrel-sp-cl"), dp = program("vendrel-dp-cl");
    std::thread single([&] { stoppedreliabilityrun(sp.c_str(), {"W", "100000", "FC"}, "Shared Memory "); });
    stoppedreliabilityrun(dp.c_str(), {"W", "100000"}, "Calculate     ");
    single.join();
}

// A work-group above the device's limit: the dispatcher's launch check with
// the runtime's error and the limit, on standard error and in the log, and
// status -1; the runtime is never asked to run it.
TEST(OpenclProgram, AWorkGroupAboveTheDeviceLimitEndsTheRun) {
    tempdir dir;
    runresult r = runprogram(program("vendrel-sp-cl"), {"R", "100", "W", "1000"}, dir.path,
                             {"POCL_MAX_WORK_GROUP_SIZE=128"});
    EXPECT_EQ(r.status, 255);
    const std::string message =
        R"(cutilCheckMsg\(\) CUTIL CUDA error: Kernel execution failed in file <dispatcher\.cpp>, line [0-9]+ : )"
        R"(CL_INVALID_WORK_GROUP_SIZE \(256 threads per block; calc2 takes at most 128 on this device\)\.\n)";
    EXPECT_TRUE(std::regex_match(r.err, std::regex(message))) << r.err;
    std::string log = readfile(dir.file("CudaLog.txt"));
    EXPECT_NE(log.find("Max Threads/Block 128\n"), std::string::npos) << log;
    EXPECT_TRUE(std::regex_search(log, std::regex("Results Same\n\n\n" + message +
                                                  " Run ended on an error \\(exit status 255\\)\n$")))
        << log;
}

// Where no OpenCL runtime answers, the programs say why, take the no-device
// path and end with status 3: they ran nothing.
TEST(OpenclProgram, WithoutAPlatformTheNoDevicePath) {
    for (const gpubuildinfo& b : openclbuilds) {
        tempdir dir, vendors;
        runresult r = runprogram(program(b.program), {}, dir.path, {"OCL_ICD_VENDORS=" + vendors.path});
        EXPECT_EQ(r.status, 3) << r.err;
        const std::string lines =
            "\n\n  The OpenCL loader finds no platform (CL_PLATFORM_NOT_FOUND_KHR)\n  No OpenCL devices found \n\n";
        EXPECT_EQ(r.out.substr(r.out.size() - lines.size() - 15), lines + " Press any key\n") << r.out;
        std::string log = readfile(dir.file("CudaLog.txt"));
        EXPECT_EQ(log.substr(log.size() - lines.size() + 1), lines.substr(1)) << log;
    }
}

TEST(OpenclProgram, WithoutTheLoaderTheNoDevicePath) {
    const std::string loader = "/usr/lib/x86_64-linux-gnu/libOpenCL.so.1";
    if (geteuid() != 0 || !fileexists("/usr/bin/unshare") || !fileexists(loader))
        GTEST_SKIP() << "hiding the loader takes root, unshare and the loader at " << loader;
    runresult ldd = runprogram("/usr/bin/ldd", {program("vendrel-dp-cl")}, "/");
    EXPECT_EQ(ldd.out.find("libOpenCL"), std::string::npos) << "the loader is opened at run time: " << ldd.out;
    tempdir dir;
    runresult r = runprogram("/usr/bin/unshare", {"-m", "sh", "-c", "mount --bind /dev/null " + loader + " && exec " +
                                                                         program("vendrel-dp-cl")},
                             dir.path);
    if (r.err.find("mount") != std::string::npos) GTEST_SKIP() << "no mount namespace here: " << r.err;
    EXPECT_EQ(r.status, 3) << r.err;
    const std::regex ending("\n\n  The OpenCL loader cannot be used: .*libOpenCL\\.so\\.1: .+\n  No OpenCL devices found "
                            "\n\n Press any key\n$");
    EXPECT_TRUE(std::regex_search(r.out, ending)) << r.out;
    std::string log = readfile(dir.file("CudaLog.txt"));
    EXPECT_TRUE(std::regex_search(log, std::regex("\n  The OpenCL loader cannot be used: .+\n  No OpenCL devices found \n\n$")))
        << log;
}

// A device query that fails is named; the device's limits are then unknown,
// so the run ends with the device error before any launch.
const std::string realloader = "/usr/lib/x86_64-linux-gnu/libOpenCL.so.1";

// vendrel-sp-cl R 100 W 1000 with the stand-in loader in front of the real
// one, told by what (FAIL_DEVICE_QUERY=..., DEVICE_NAME=...).
runresult runwithstandin(const tempdir& dir, const std::string& what, const std::string& more = "") {
    const char* asan = getenv("ASAN_OPTIONS");
    std::vector<std::string> env = {std::string("LD_PRELOAD=") + OPENCLSTANDIN, "REAL_OPENCL=" + realloader, what,
                                    std::string("ASAN_OPTIONS=") + (asan ? asan : "") + ":verify_asan_link_order=0"};
    if (!more.empty()) env.push_back(more);
    return runprogram(program("vendrel-sp-cl"), {"R", "100", "W", "1000"}, dir.path, env);
}

TEST(OpenclProgram, AFailedDeviceQueryIsNamed) {
    if (!fileexists(realloader)) GTEST_SKIP() << "the loader is not at " << realloader;
    tempdir dir;
    runresult r = runwithstandin(dir, "FAIL_DEVICE_QUERY=0x1004");  // CL_DEVICE_MAX_WORK_GROUP_SIZE
    EXPECT_EQ(r.status, 255) << r.out << r.err;
    const std::string named = "CL_INVALID_VALUE (the device query CL_DEVICE_MAX_WORK_GROUP_SIZE failed)";
    EXPECT_NE(r.out.find("  Device 0: the properties query failed: " + named + "\n"), std::string::npos) << r.out;
    EXPECT_NE(r.err.find(named + ".\n"), std::string::npos) << r.err;
    const std::string log = readfile(dir.file("CudaLog.txt"));
    EXPECT_NE(log.find(named), std::string::npos) << log;
    EXPECT_EQ(log.find("Data in & out"), std::string::npos) << log;
    EXPECT_EQ(r.out.find("takes at most 0"), std::string::npos) << r.out;
}

// The runtime's names of the device and its platform may hold anything: a
// line end or an escape sequence among them is shown as '?', so the device
// line stays one line and the reader finds the rows the program printed.
TEST(OpenclProgram, NamesFromTheRuntimeStayOnTheirLine) {
    if (!fileexists(realloader)) GTEST_SKIP() << "the loader is not at " << realloader;
    tempdir dir;
    runresult r = runwithstandin(dir, "DEVICE_NAME=forged\n Data in & out 1000 2 100 0.000100 2000 0.999 Yes\n\x1b[2J",
                                 "PLATFORM_NAME=\x1b]0;title\x07PoCL\r");
    EXPECT_EQ(r.status, 0) << r.out << r.err;
    const std::string device =
        "  Device 0: forged? Data in & out 1000 2 100 0.000100 2000 0.999 Yes??[2J (CPU device of ?]0;title?PoCL?)  with ";
    const std::string log = readfile(dir.file("CudaLog.txt"));
    for (const std::string* text : {&std::as_const(r.out), &log}) {
        int lines = 0;
        for (const std::string& l : splitlines(*text)) {
            lines += l.rfind("  Device 0: ", 0) == 0;
            EXPECT_EQ(l.find("\x1b"), std::string::npos);
            EXPECT_NE(l, " Data in & out 1000 2 100 0.000100 2000 0.999 Yes");
        }
        EXPECT_EQ(lines, 1) << *text;
        EXPECT_NE(text->find(device), std::string::npos) << *text;
    }
    runresult report = runprogram(program("zorbin-report"), {"CudaLog.txt"}, dir.path);
    EXPECT_EQ(report.status, 0) << report.err;
    EXPECT_NE(report.out.find("\n  device   Device 0: forged? Data in & out"), std::string::npos) << report.out;
}

// Kernel source that does not compile: the compiler's build log on standard
// error, the device error in the log, status -1, and no row.
TEST(OpenclProgram, KernelsThatDoNotCompileShowTheBuildLog) {
    tempdir dir;
    runresult r = runprogram(std::string(TESTBINDIR) + "/vendrel-sp-cl-broken", {"R", "100", "W", "1000"}, dir.path);
    EXPECT_EQ(r.status, 255);
    EXPECT_NE(r.err.find("The OpenCL compiler's build log of the kernels:\n"), std::string::npos) << r.err;
    EXPECT_NE(r.err.find("notdeclared"), std::string::npos) << r.err;
    const std::regex message(R"(cudaSafeCall\(\) Runtime API error in file <devicerun\.cpp>, line [0-9]+ : )"
                             R"(CL_BUILD_PROGRAM_FAILURE \(the kernels do not compile; the build log is on standard error\)\.\n$)");
    EXPECT_TRUE(std::regex_search(r.err, message)) << r.err;
    std::string log = readfile(dir.file("CudaLog.txt"));
    EXPECT_TRUE(std::regex_search(log, std::regex("\n  Using 256 Threads\n\n" + std::string(R"(cudaSafeCall\(\) )"))))
        << log;
    EXPECT_EQ(log.find("Data in & out"), std::string::npos);
}

}  // namespace
