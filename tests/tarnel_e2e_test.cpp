// The six CPU benchmark builds end to end: each real program runs in a
// directory of its own with standard input from /dev/null, and its console
// and log are checked line by line. The wide builds run where the processor
// allows; where it does not, their test is the record that says so.
#include <gtest/gtest.h>
#include <sched.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <regex>
#include <string>
#include <vector>

#include "check.h"
#include "cpubuilds.h"
#include "cpureference.h"
#include "formulas.h"
#include "kconst.h"
#include "e2epatterns.h"
#include "runprogram.h"
#include "vectorsupport.h"

namespace {

struct build {
    const char* program;
    const char* title;
    bool vector;  // banner line, T 0 on the main thread, ecx/edx information line
    bool x87;
    int widebits;  // 256 or 512 for the wide builds, 0 for the others
    unsigned needs;  // the instructions it needs (vectorfeature bits)
    const char* instructions;
    bool fused;
    int wordbytes;  // 8 in double precision
};

// The builds' records: the four of 128 bits and fewer, and the wide ones.
std::vector<build> buildswhere(bool wide) {
    std::vector<build> out;
    for (const cpubuild& b : cpubuilds)
        if (b.wide == wide)
            out.push_back({b.program, b.title, b.vectorbuild, b.x87, b.wide ? b.vectorbits : 0, b.needs, b.instructions,
                           b.fused, b.wordbytes});
    return out;
}
const std::vector<build> builds = buildswhere(false);
const std::vector<build> widebuilds = buildswhere(true);

// Why this processor cannot run a build; empty where it can.
std::string cannotrun(const build& b) {
    char why[160];
    return vectorsmissing(b.needs, cpuidinstruction, xgetbvinstruction, why, sizeof why) ? why : "";
}

// The builds whose runs are tested here: those given, then the wide builds,
// each where this processor has what its record needs.
std::vector<build> runnable(const std::vector<build>& from) {
    std::vector<build> out;
    for (const std::vector<build>* list : {&from, &widebuilds})
        for (const build& b : *list)
            if (cannotrun(b).empty()) out.push_back(b);
    return out;
}

std::string program(const build& b) { return std::string(BINDIR) + "/" + b.program; }

// The word a row's words reach in build b, widened.
double referencefor(const build& b, int testnum, int passes) {
    if (b.wordbytes == 8) return referenceword<double, double>(testnum, passes, b.fused);
    return b.x87 ? referenceword<long double>(testnum, passes) : referenceword<float>(testnum, passes, b.fused);
}

// A word as the build prints it: 6 decimals, 17 in double precision.
std::string printedword(const build& b, double x) {
    char s[40];
    snprintf(s, sizeof s, b.wordbytes == 8 ? "%21.17f" : "%10.6f", x);
    return s;
}

std::string firstresult(const build& b, int testnum, int passes) { return printedword(b, referencefor(b, testnum, passes)); }

const std::string& date = datepattern;
const std::string& separator = separatorline;
// The table's heading; a double's first result takes 11 columns more.
std::string header1(const build& b) {
    return b.wordbytes == 8 ? "  Test             8 Byte  Ops/   Repeat    Seconds   MFLOPS                  First   All"
                            : "  Test             4 Byte  Ops/   Repeat    Seconds   MFLOPS       First   All";
}
std::string header2(const build& b) {
    return b.wordbytes == 8 ? "                    Words  Word   Passes                                    Results  Same"
                            : "                    Words  Word   Passes                         Results  Same";
}

std::vector<std::string> infopatterns(const build& b) { return ::infopatterns(b.vector, b.x87); }

std::string rowpattern(const build& b, int words, int testnum, int passes) {
    static const int ops[] = {2, 8, 32};
    char prefix[80];
    snprintf(prefix, sizeof prefix, "%15s %9d %5d %8d ", "Data in & out ", words, ops[testnum], passes);
    return lit(prefix) + R"([ 0-9]{3,}\.[0-9]{6} [ 0-9]{8,}  )" + lit(firstresult(b, testnum, passes) + "   Yes");
}

// The nine rows in three groups, each followed by a blank line; in the wide
// builds then the arithmetic limit of the run's workers and the share of it
// the best 32-operation row reached, in the vector builds the peak and that
// share; then the machine's state.
std::vector<std::string> tablepatterns(const build& b, int passes, int threads) {
    std::vector<std::string> p;
    for (int test = 0; test < 3; test++) {
        int words = 102400, n = passes;
        for (int size = 0; size < 3; size++) {
            p.push_back(rowpattern(b, words, test, n));
            words *= 10;
            n = n / 10 < 1 ? 1 : n / 10;
        }
        p.push_back("");
    }
    const int workers = threads < 1 ? 1 : threads;
    const std::string vectors = std::to_string(b.widebits ? b.widebits / (8 * b.wordbytes) : 4) +
                                "-word vectors in registers, " + std::to_string(workers) +
                                (workers == 1 ? " thread" : " threads") + R"(\): best 32-operation row [0-9]+%)";
    // A busy machine's measurement says so.
    auto loaded = [](const char* what) {
        return std::string(R"((, measured on a loaded machine \(processor time [0-9]+\.[0-9]%\): not this machine's )") + what + ")?";
    };
    if (b.widebits) p.insert(p.end(), {R"(  Arithmetic limit [0-9]+ MFLOPS \(32-operation formula, )" + vectors + loaded("limit"), ""});
    if (b.vector)
        p.insert(p.end(), {std::string(R"(  Peak [0-9]+ MFLOPS \()") +
                               (b.fused ? "fused multiply-add and add, " : "multiply and add, ") + vectors + loaded("peak"),
                           ""});
    p.insert(p.end(), {statepattern("the table", threads < 1 ? 1 : threads), ""});
    return p;
}

std::vector<std::string> consolepatterns(const build& b, int threads, int passes) {
    std::vector<std::string> p = {"", ""};
    for (const std::string& s : infopatterns(b)) p.push_back(s);
    p.insert(p.end(), {"", "", lit(separator), "", lit("  " + std::string(b.title) + ", " + std::to_string(threads) + " Threads, ") + date, ""});
    if (b.vector) p.insert(p.end(), {R"(        Compiled by GCC [0-9.]+.* for x86-64 Linux, .* kernels)", ""});
    p.insert(p.end(), {lit(header1(b)), lit(header2(b)), ""});
    for (const std::string& s : tablepatterns(b, passes, threads)) p.push_back(s);
    p.insert(p.end(), {"               End of test " + date, "", " Press Enter", ""});
    return p;
}

std::vector<std::string> logpatterns(const build& b, int threads, int passes, int cpus) {
    std::vector<std::string> p = {"", lit(separator), ""};
    std::vector<std::string> info = infopatterns(b);
    for (int i = 1; i < 10; i++) p.push_back(info[i] + " ");
    p.insert(p.end(), {"", " " + std::to_string(cpus) + " CPUs Available", lit(separator), "",
                       lit("  " + std::string(b.title) + ", " + std::to_string(threads) + " Threads, ") + date, ""});
    if (b.vector) p.insert(p.end(), {R"(        Compiled by GCC [0-9.]+.* for x86-64 Linux, .* kernels)", ""});
    p.insert(p.end(), {lit(header1(b)), lit(header2(b)), ""});
    for (const std::string& s : tablepatterns(b, passes, threads)) p.push_back(s);
    p.insert(p.end(), {"               End of test " + date, "", ""});
    return p;
}

void PrintTo(const build& b, std::ostream* os) { *os << b.program; }

std::string buildname(const ::testing::TestParamInfo<build>& info) { return testnameof(info.param.program); }

// Each test below runs once per build.
struct tarnelbuild : ::testing::TestWithParam<build> {};

INSTANTIATE_TEST_SUITE_P(Builds, tarnelbuild, ::testing::ValuesIn(runnable({std::begin(builds), std::end(builds)})),
                         buildname);

// The default table, whose rules (the processor count as threads and in the
// passes) the unit tests of every build check too: the x87 build, the
// slowest by far and with the rules of tarnel-sse1, is left out here.
struct tarneldefault : ::testing::TestWithParam<build> {};

INSTANTIATE_TEST_SUITE_P(Builds, tarneldefault, ::testing::ValuesIn(runnable({builds[0], builds[1], builds[2]})),
                         buildname);

TEST_P(tarnelbuild, TableWithSmallPassCounts) {
    const build& b = GetParam();
    struct args {
        std::vector<std::string> argv;
        int threads, passes;
    } runs[] = {{{"R", "100", "T", "3"}, 3, 100}, {{"r", "150", "threads", "6"}, 6, 150}};
    {
        for (const args& a : runs) {
            tempdir dir;
            runresult r = runprogram(program(b), a.argv, dir.path);
            std::string what = std::string(b.program) + " " + a.argv[0] + " " + a.argv[1];
            EXPECT_EQ(r.status, 0) << what;
            expectlines(r.out, consolepatterns(b, a.threads, a.passes), what + " console");
            expectlines(readfile(dir.file("TarnelLog.txt")), logpatterns(b, a.threads, a.passes, processors()),
                        what + " log");
        }
    }
    // The rows' columns as literal text, so that a changed format fails here.
    tempdir dir;
    ASSERT_EQ(runprogram(program(b), {"R", "100", "T", "2"}, dir.path).status, 0);
    static const char* const starts[] = {
        " Data in & out     102400     2      100 ", " Data in & out    1024000     2       10 ",
        " Data in & out   10240000     2        1 ", " Data in & out     102400     8      100 ",
        " Data in & out    1024000     8       10 ", " Data in & out   10240000     8        1 ",
        " Data in & out     102400    32      100 ", " Data in & out    1024000    32       10 ",
        " Data in & out   10240000    32        1 ",
    };
    std::vector<std::string> rows;
    for (const std::string& l : splitlines(readfile(dir.file("TarnelLog.txt"))))
        if (l.rfind(" Data in & out ", 0) == 0) rows.push_back(l);
    ASSERT_EQ(rows.size(), std::size(starts));
    for (size_t i = 0; i < rows.size(); i++) {
        EXPECT_EQ(rows[i].substr(0, strlen(starts[i])), starts[i]);
        // seconds in 10 columns with 6 decimals, MFLOPS in 8, the first word in 10 with 6 (in 21 with 17
        // in double precision), "   Yes"
        const std::string first = b.wordbytes == 8 ? R"([ 0-9]{2}[0-9]\.[0-9]{17})" : R"([ 0-9]{2}[0-9]\.[0-9]{6})";
        EXPECT_TRUE(std::regex_match(rows[i].substr(strlen(starts[i])),
                                     std::regex(R"([ 0-9]{2}[0-9]\.[0-9]{6} [ 0-9]{7}[0-9]  )" + first + "   Yes *")))
            << rows[i];
    }
}

// On a processor that three busy loops share with it, the peak's workers get
// a quarter of their time at most: the peak line says it was measured on a
// loaded machine and is no peak, and the reader keeps no peak figure.
TEST(TarnelTable, APeakMeasuredOnALoadedProcessorSaysSo) {
    const std::vector<int> cpus = allowedcpus();
    ASSERT_FALSE(cpus.empty());
    cpu_set_t one, was;
    CPU_ZERO(&one);
    CPU_SET(cpus[0], &one);
    ASSERT_EQ(sched_getaffinity(0, sizeof was, &was), 0);
    ASSERT_EQ(sched_setaffinity(0, sizeof one, &one), 0);  // the loops and the program inherit it
    std::vector<pid_t> loops;
    for (int i = 0; i < 3; i++) {
        const pid_t pid = fork();
        if (pid == 0) {
            volatile unsigned spin = 0;
            for (;;) spin = spin + 1;
        }
        loops.push_back(pid);
    }
    tempdir dir;
    runresult r = runprogram(std::string(BINDIR) + "/tarnel-sse", {"R", "20", "T", "1"}, dir.path);
    for (pid_t pid : loops) kill(pid, SIGKILL);
    for (pid_t pid : loops) waitpid(pid, nullptr, 0);
    sched_setaffinity(0, sizeof was, &was);
    EXPECT_EQ(r.status, 0);
    const std::regex peak(R"(\n  Peak [0-9]+ MFLOPS \([^)]*\): best 32-operation row [0-9]+%, measured on a loaded machine )"
                          R"(\(processor time [0-9]+\.[0-9]%\): not this machine's peak\n)");
    EXPECT_TRUE(std::regex_search(r.out, peak)) << r.out;
    EXPECT_TRUE(std::regex_search(readfile(dir.file("TarnelLog.txt")), peak));
    const runresult json = runprogram(std::string(BINDIR) + "/zorbin-report", {"--json", "TarnelLog.txt"}, dir.path);
    EXPECT_NE(json.out.find("\"peak_mflops\": null"), std::string::npos) << json.out;
    EXPECT_FALSE(std::regex_search(json.out, std::regex(R"("peak_mflops": [0-9])")));
}

TEST_P(tarneldefault, DefaultRunUsesEveryProcessorItMayRunOn) {
    if (access("/usr/bin/taskset", X_OK) != 0) GTEST_SKIP() << "taskset not installed";
    const build& b = GetParam();
    {
        tempdir dir;
        runresult r = runprogram("/usr/bin/taskset", {"-c", "0,1", program(b)}, dir.path);
        EXPECT_EQ(r.status, 0) << b.program;
        expectlines(r.out, consolepatterns(b, 2, 5000), std::string(b.program) + " default console");
        expectlines(readfile(dir.file("TarnelLog.txt")), logpatterns(b, 2, 5000, 2),
                    std::string(b.program) + " default log");
    }
}

TEST(TarnelTable, SecondRunAppendsAfterABlankLineAndTheSeparator) {
    tempdir dir;
    ASSERT_EQ(runprogram(program(builds[2]), {"R", "100", "T", "2"}, dir.path).status, 0);
    std::string first = readfile(dir.file("TarnelLog.txt"));
    ASSERT_EQ(runprogram(program(builds[0]), {"R", "100", "T", "2"}, dir.path).status, 0);
    std::string both = readfile(dir.file("TarnelLog.txt"));
    ASSERT_EQ(both.substr(0, first.size()), first);
    expectlines(both.substr(first.size()), logpatterns(builds[0], 2, 100, processors()), "appended run");
}

TEST_P(tarnelbuild, ThreadZeroMeansTheMainThreadOrTheProcessorCount) {
    const build& b = GetParam();
    {
        tempdir dir;
        runresult r = runprogram(program(b), {"R", "100", "T", "0"}, dir.path);
        EXPECT_EQ(r.status, 0);
        int threads = b.vector ? 0 : std::min(processors(), 64);
        expectlines(r.out, consolepatterns(b, threads, 100), std::string(b.program) + " T 0");
    }
}

TEST_P(tarnelbuild, LogThatCannotBeOpened) {
    const build& b = GetParam();
    {
        tempdir dir;
        ASSERT_EQ(mkdir(dir.file("TarnelLog.txt").c_str(), 0755), 0);
        runresult r = runprogram(program(b), {"R", "100"}, dir.path);
        EXPECT_EQ(r.status, 1) << b.program;
        EXPECT_EQ(r.out, "\n\n Cannot open results file \n\n  TarnelLog.txt: Is a directory\n\n Press Enter\n") << b.program;
    }
}

#ifndef SANITIZED
// Address-space limits cannot be combined with the sanitizers' shadow memory.
const char prlimit[] = "/usr/bin/prlimit";

TEST_P(tarnelbuild, ArrayThatCannotBeAllocated) {
    if (access(prlimit, X_OK) != 0) GTEST_SKIP() << "prlimit not installed";
    // 40 MB of address space hold the program and the first arrays, not the
    // 40 MB array of the third size.
    const build& b = GetParam();
    {
        tempdir dir;
        runresult r = runprogram(prlimit, {"--as=40000000", program(b), "R", "100", "T", "1"}, dir.path);
        EXPECT_EQ(r.status, 1) << b.program << r.out;
        // The array, its bytes and the reason, then the run's end on an error.
        const std::vector<std::string> ending = {
            " ERROR - cannot allocate " + std::to_string(10240000 * b.wordbytes) +
                " bytes for 10240000 words: Cannot allocate memory",
            " ERROR WILL EXIT",
            " Run ended on an error (exit status 1)"};
        std::vector<std::string> lines = splitlines(r.out);
        ASSERT_GE(lines.size(), 5u);
        EXPECT_EQ(std::vector<std::string>(lines.end() - 5, lines.end() - 2), ending) << b.program << "\n" << r.out;
        EXPECT_EQ(lines[lines.size() - 2], " Press Enter");
        // The rows already written stay in the log, and the log says why the run ended.
        std::string log = readfile(dir.file("TarnelLog.txt"));
        std::vector<std::string> loglines = splitlines(log);
        ASSERT_GE(loglines.size(), 5u);
        EXPECT_TRUE(std::regex_match(loglines[loglines.size() - 5], std::regex(rowpattern(b, 1024000, 0, 10))))
            << b.program << "\n" << log;
        EXPECT_EQ(std::vector<std::string>(loglines.end() - 4, loglines.end() - 1), ending) << log;
    }
}

int maxthreads(const build& b) { return b.widebits ? 1024 : 64; }

TEST_P(tarnelbuild, WorkerThatCannotBeCreated) {
    if (access(prlimit, X_OK) != 0) GTEST_SKIP() << "prlimit not installed";
    // Room for the arrays but not for 64 thread stacks of 8 MB (1024 in the
    // wide builds).
    const build& b = GetParam();
    {
        tempdir dir;
        const std::string threads = std::to_string(maxthreads(b));
        runresult r =
            runprogram(prlimit, {"--as=200000000", "--stack=8388608", program(b), "R", "100", "T", threads}, dir.path);
        EXPECT_EQ(r.status, 1) << b.program << r.out;
        std::vector<std::string> lines = splitlines(r.out);
        ASSERT_GE(lines.size(), 4u);
        EXPECT_TRUE(std::regex_match(lines[lines.size() - 4],
                                     std::regex(R"( ERROR - Cannot start worker thread [0-9]+ of )" + threads +
                                                ": .+ - no result")))
            << lines[lines.size() - 4];
        EXPECT_EQ(lines[lines.size() - 3], " Run ended on an error (exit status 1)");
        EXPECT_EQ(lines[lines.size() - 2], " Press Enter");
        std::string log = readfile(dir.file("TarnelLog.txt"));
        EXPECT_EQ(log.find("Data in & out"), std::string::npos) << "no row may be logged";
        EXPECT_NE(log.find(header2(b)), std::string::npos);
        std::vector<std::string> loglines = splitlines(log);
        ASSERT_GE(loglines.size(), 3u);
        EXPECT_EQ(loglines[loglines.size() - 3], lines[lines.size() - 4]) << "the log names the failure too";
        EXPECT_EQ(loglines[loglines.size() - 2], lines[lines.size() - 3]);
    }
}
#endif

// Faults injected into the passes of each build: every row fails with "No",
// the log lists what the check found, and the run ends with status 2. Only
// the known answer catches a pass too few for every word.
std::string faultyprogram(const build& b) { return std::string(TESTBINDIR) + "/" + b.program + "-faulty"; }

std::string unexpectedline(int words, int test, int passes, int index, const std::string& found, const std::string& expected) {
    static const int ops[] = {2, 8, 32};
    char line[160];
    snprintf(line, sizeof line, "%15s %9d %5d %8d word %9d was %s not %s", "Data in & out ", words, ops[test], passes,
             index, found.c_str(), expected.c_str());
    return line;
}

TEST_P(tarnelbuild, InjectedFaultsFailEveryRow) {
    const build& b = GetParam();
    for (const char* fault : {"unchanged", "skipped", "toofew"}) {
        tempdir dir;
        runresult r = runprogram(faultyprogram(b), {fault, "R", "100", "T", "2"}, dir.path);
        std::string what = std::string(b.program) + " " + fault;
        EXPECT_EQ(r.status, 2) << what;
        std::string log = readfile(dir.file("TarnelLog.txt"));
        int rows = 0;
        for (const std::string& l : splitlines(r.out))
            if (l.rfind(" Data in & out", 0) == 0) {
                rows++;
                EXPECT_TRUE(l.size() > 17 && l.substr(l.size() - 17) == "   See log     No") << what << ": " << l;
            }
        EXPECT_EQ(rows, 9) << what;
        // The first records of the list, and the known-answer lines.
        std::vector<std::string> expected;
        const std::string start = printedword(b, startvalue);
        if (std::string(fault) == "unchanged") {
            expected = {" First Unexpected Results", unexpectedline(102400, 0, 100, 102399, start, firstresult(b, 0, 100))};
        } else if (std::string(fault) == "skipped") {
            expected = {" First Unexpected Results", unexpectedline(102400, 0, 100, 51200, start, firstresult(b, 0, 100))};
        } else {
            expected = {" First Results Not The Known Answer"};
            int passes[3] = {100, 10, 1};
            for (int test = 0; test < 3; test++)
                for (int size = 0, words = 102400; size < 3; size++, words *= 10) {
                    // One pass fewer: the first word holds the answer of passes - 1.
                    const double found = referencefor(b, test, passes[size] - 1);
                    const double want = referencefor(b, test, passes[size]);
                    char bits[80];
                    if (b.wordbytes == 8)
                        snprintf(bits, sizeof bits, "%016llX not %016llX", (unsigned long long)bitsof(found),
                                 (unsigned long long)bitsof(want));
                    else
                        snprintf(bits, sizeof bits, "%08X not %08X", unsigned(bitsof(float(found))),
                                 unsigned(bitsof(float(want))));
                    static const int ops[] = {2, 8, 32};
                    char line[200];
                    snprintf(line, sizeof line, "%15s %9d %5d %8d word         0 was %s not %s, bits %s", "Data in & out ",
                             words, ops[test], passes[size], printedword(b, found).c_str(), printedword(b, want).c_str(),
                             bits);
                    expected.push_back(line);
                }
            EXPECT_EQ(log.find("First Unexpected Results"), std::string::npos) << what << ": every word agrees";
        }
        std::vector<std::string> lines = splitlines(log);
        auto at = std::find(lines.begin(), lines.end(), expected[0]);
        ASSERT_NE(at, lines.end()) << what << "\n" << log;
        for (size_t i = 1; i < expected.size(); i++) {
            ASSERT_LT(size_t(at - lines.begin()) + i, lines.size());
            EXPECT_EQ(at[i], expected[i]) << what;
        }
    }
}

// The words, passes and operations of every row of a table, in order.
std::vector<std::string> rowwords(const std::string& out) {
    std::vector<std::string> rows;
    std::regex row(R"( Data in & out +([0-9]+) +([0-9]+) +([0-9]+) +[0-9.]+ +[0-9]+ +([0-9.]+) +Yes)");
    for (const std::string& line : splitlines(out)) {
        std::smatch m;
        if (std::regex_match(line, m, row)) rows.push_back(std::string(m[1]) + " " + std::string(m[2]) + " " +
                                                          std::string(m[3]) + " " + std::string(m[4]));
    }
    return rows;
}

// The record of a wide build this processor cannot run: the information
// block, the title line, what is missing, status 3, and no row.
void expectcannotrunrecord(const build& b, const runresult& r, const std::string& log, int threads) {
    EXPECT_EQ(r.status, 3) << b.program << ": " << cannotrun(b);
    std::vector<std::string> info = infopatterns(b);
    const std::string title = lit("  " + std::string(b.title) + ", " + std::to_string(threads) + " Threads, ") + date;
    const std::string cannot = "  Cannot run, " + std::string(b.instructions) + " not available";
    const std::string missing = lit("  Missing: " + cannotrun(b));
    std::vector<std::string> console = {"", ""};
    console.insert(console.end(), info.begin(), info.end());
    console.insert(console.end(), {"", title, "", cannot, missing, "", "", " Press Enter", ""});
    expectlines(r.out, console, std::string(b.program) + " console");
    std::vector<std::string> logged = {"", lit(separator), ""};
    for (int i = 1; i < 10; i++) logged.push_back(info[i] + " ");
    logged.insert(logged.end(), {title, "", cannot, missing, "", ""});
    expectlines(log, logged, std::string(b.program) + " log");
}

// Every word of the unfused wide builds is tarnel-sse's for the same R and
// T, over slices of whole lines and slices that are not (T 7, 100); the
// fused builds' first words are the fused reference's (consolepatterns);
// where the processor cannot run a build, its record says why, with status 3.
TEST(WideBuilds, WordsOfTarnelSseOrTheRecordThatTheyCannotRun) {
    const struct {
        const char *passes, *threads;
    } runs[] = {{"100", "1"}, {"150", "7"}, {"100", "100"}};
    for (const build& b : widebuilds) {
        for (const auto& a : runs) {
            tempdir dir, sse;
            const std::string what = std::string(b.program) + " R " + a.passes + " T " + a.threads;
            runresult r = runprogram(program(b), {"R", a.passes, "T", a.threads}, dir.path);
            if (!cannotrun(b).empty()) {
                expectcannotrunrecord(b, r, readfile(dir.file("TarnelLog.txt")), std::stoi(a.threads));
                continue;
            }
            EXPECT_EQ(r.status, 0) << what;
            const int threads = std::stoi(a.threads);
            expectlines(r.out, consolepatterns(b, threads, std::stoi(a.passes)), what + " console");
            if (b.fused) continue;
            runresult reference = runprogram(program(builds[0]), {"R", a.passes, "T", a.threads}, sse.path);
            ASSERT_EQ(reference.status, 0);
            EXPECT_EQ(rowwords(r.out), rowwords(reference.out)) << what;
            EXPECT_EQ(rowwords(r.out).size(), 9u) << what;
        }
    }
}

// Above 1024 workers the wide builds say so and run 1024.
TEST(WideBuilds, ThreadsAboveTheirLimitAreNamed) {
    for (const build& b : widebuilds) {
        if (!cannotrun(b).empty()) continue;  // its record is tested above
        tempdir dir;
        runresult r = runprogram(program(b), {"R", "100", "T", "2000"}, dir.path);
        EXPECT_EQ(r.status, 0) << b.program;
        const std::string note = "  T 2000 is out of range: 1024 threads used\n";
        const std::string title = "  " + std::string(b.title) + ", 1024 Threads, ";
        const std::string log = readfile(dir.file("TarnelLog.txt"));
        for (const std::string& text : {r.out, log}) {
            EXPECT_NE(text.find(note), std::string::npos) << text;
            EXPECT_NE(text.find(title), std::string::npos) << text;
        }
        EXPECT_EQ(rowwords(r.out).size(), 9u) << r.out;
    }
}

// A real reliability test of one minute: one calibration, then rows of the
// 32-operation kernel until the measured total passes 60 seconds, each
// followed by the machine's state; at the end the summary of the clock.
TEST(TarnelReliability, OneMinute) {
    const build& b = builds[0];
    tempdir dir;
    runresult r = runprogram(program(b), {"T", "2", "M", "1"}, dir.path);
    EXPECT_EQ(r.status, 0);
    std::string log = readfile(dir.file("TarnelLog.txt"));
    for (const std::string* text : {&r.out, &log}) {
        EXPECT_NE(text->find("\n Reliability Test around 1 Minutes\n Workers bound to processors "), std::string::npos);
        std::vector<std::string> lines = splitlines(*text);
        std::regex row(R"( Data in & out     102400    32 +([0-9]+) +([0-9.]+) +[0-9]+ +[0-9.]+   Yes)");
        std::vector<double> secs;
        std::string passes;
        size_t last = 0;
        for (size_t i = 0; i < lines.size(); i++) {
            std::smatch m;
            if (!std::regex_match(lines[i], m, row)) continue;
            if (passes.empty()) passes = m[1];
            EXPECT_EQ(m[1], passes) << "every row uses the calibrated count";
            secs.push_back(std::stod(m[2]));
            if (last) {
                EXPECT_EQ(last + 2, i) << "rows follow each other, each with its state line";
            }
            ASSERT_LT(i + 1, lines.size());
            const std::string report = "report " + std::to_string(secs.size()) + " at [0-9]+\\.[0-9] minutes";
            EXPECT_TRUE(std::regex_match(lines[i + 1], std::regex(statepattern(report, 2))))
                << lines[i + 1];
            // The clock is sampled each second of the report: a report of
            // 5 seconds or more has two samples at least, and none has more
            // samples than seconds.
            std::smatch within;
            const bool sampled = std::regex_search(lines[i + 1], within, std::regex(R"(, within the report [0-9]+ to [0-9]+ MHz \(([0-9]+) samples\))"));
            if (secs.back() >= 5) {
                EXPECT_TRUE(sampled) << lines[i + 1];
            }
            if (sampled) {
                EXPECT_LE(std::stod(within[1]), secs.back() + 1) << lines[i + 1];
            }
            last = i;
        }
        // The calibration aims the reports at 15 seconds; on a loaded machine
        // one report may take the whole minute.
        ASSERT_GE(secs.size(), 1u) << *text;
        double total = 0;
        for (double s : secs) total += s;
        EXPECT_GT(total, 60.0);
        EXPECT_LE(total - secs.back(), 60.0 + 1e-5);
        EXPECT_EQ(lines[last + 2], "");
        // The workers were bound to the first two processors, and each ran both
        // slices where there were two reports.
        const std::string ran = processors() < 2      ? "1 processor, which ran every slice"
                                : secs.size() >= 2 ? "2 processors, each ran every slice"
                                                   : "2 processors, each ran at least 1 of 2 slices";
        EXPECT_EQ(lines[last + 3], "  No processor computed a wrong word (" + ran + ")");
        const std::string reports = "\\(report [0-9]+\\)";
        EXPECT_TRUE(std::regex_match(lines[last + 4], std::regex(" Clock under load: first [0-9]+ MHz \\(report 1\\), lowest [0-9]+ MHz " +
                                                                 reports + ", highest [0-9]+ MHz " + reports)))
            << lines[last + 4];
        EXPECT_TRUE(std::regex_match(lines[last + 5], std::regex(" (Hottest .+|No temperature readable.*)"))) << lines[last + 5];
        // Whether this machine's workers got their processors and its clock
        // held is its own; the lines, where there are any, say so.
        size_t end = last + 6;
        if (lines[end].rfind(" Processor time under 90%: ", 0) == 0) end++;
        if (lines[end].rfind(" Throttled: report ", 0) == 0) end++;
        EXPECT_TRUE(std::regex_match(lines[end], std::regex("               End of test " + date))) << lines[end];
    }
}

}  // namespace
