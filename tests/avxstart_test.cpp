// avxstart: the options it hands to kestrel, and the program end to end with
// the real kestrel, with a stand-in, without one, and without AVX.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <regex>
#include <string>
#include <vector>

#include "avxoptions.h"
#include "e2epatterns.h"
#include "runprogram.h"

namespace {

const std::string avxstart = std::string(BINDIR) + "/avxstart";

// Without a usable R the passes are 2500 for each processor, 20000 on eight. R 50 is raised to
// 100, T 200 is cut to 64 and T -2 raised to 1, while T 0 stays 0 and T 99 falls back to the
// processor count. A negative M becomes 0. In the last row the second T, coming fifth, does not
// replace the first.
TEST(AvxOptions, RulesOnEightProcessors) {
    struct row {
        std::vector<const char*> args;
        int passes, threads, minutes;
    } rows[] = {
        {{}, 20000, 8, 0},
        {{"R", "50"}, 100, 8, 0},
        {{"R", "-1"}, 2500, 8, 0},
        {{"R", "0"}, 20000, 8, 0},
        {{"R", "abc"}, 20000, 8, 0},
        {{"T", "200"}, 20000, 64, 0},
        {{"T", "-2"}, 20000, 1, 0},
        {{"T", "0"}, 20000, 0, 0},
        {{"T", "99"}, 20000, 8, 0},
        {{"T", "x"}, 20000, 8, 0},
        {{"M", "-3"}, 20000, 8, 0},
        {{"M", "0"}, 20000, 8, 0},
        {{"M", "30"}, 20000, 8, 30},
        {{"r", "300", "threads", "4", "minutes", "2"}, 300, 4, 2},
        {{"R", "300", "T"}, 300, 8, 0},
        {{"R", "200", "T", "2", "M", "1", "Z", "0", "T", "7"}, 200, 2, 1},
    };
    for (const row& r : rows) {
        // The program name takes index 0, as in a real command line. The vector has no closing
        // null pointer, so the count passed along is the only bound.
        std::vector<char*> argv = {const_cast<char*>("avxstart")};
        for (const char* a : r.args) argv.push_back(const_cast<char*>(a));
        avxoptions o = computeavxoptions(int(argv.size()), argv.data(), 8);
        std::string what;
        // Joins the arguments of the row so that a failure names the case.
        for (const char* a : r.args) what += std::string(a) + " ";
        EXPECT_EQ(o.passes, r.passes) << what;
        EXPECT_EQ(o.threads, r.threads) << what;
        EXPECT_EQ(o.minutes, r.minutes) << what;
    }
    char name[] = "avxstart";
    char* none[] = {name, nullptr};
    EXPECT_EQ(computeavxoptions(1, none, 100).threads, 100);  // kestrel bounds it
}

TEST(AvxStart, StartsTheRealKestrel) {
    if (!__builtin_cpu_supports("avx")) GTEST_SKIP() << "this processor has no AVX";
    tempdir dir;
    runresult r = runprogram(avxstart, {"R", "100", "T", "2"}, dir.path);
    EXPECT_EQ(r.status, 0);
    std::string log = readfile(dir.file("TarnelLog.txt"));
    // The console and the log must both carry the title, the nine passing rows and the first row.
    for (const std::string* text : {&r.out, &log}) {
        // The thread count in the title shows that T 2 got through to kestrel.
        EXPECT_TRUE(std::regex_search(*text, std::regex("\n  64 Bit MP AVX Zorbin 2, 2 Threads, " + datepattern + "\n")));
        size_t yes = 0;
        // Each search starts one character past the last match, so every "   Yes" at a line end
        // counts once.
        for (size_t at = text->find("   Yes\n"); at != std::string::npos; at = text->find("   Yes\n", at + 1)) yes++;
        EXPECT_EQ(yes, 9u);
        EXPECT_NE(text->find(" Data in & out     102400     2      100 "), std::string::npos);
    }
}

// avxstart copied into a directory of its own, with or without a kestrel.
struct copiedfixture : ::testing::Test {
    // Must be declared before bin, whose initialiser uses it.
    tempdir dir;
    std::string bin = dir.file("bin");
    void SetUp() override {
        // A skip in SetUp also keeps the test body from running.
        if (!__builtin_cpu_supports("avx")) GTEST_SKIP() << "this processor has no AVX";
        std::filesystem::create_directory(bin);
        std::filesystem::copy_file(avxstart, bin + "/avxstart");
    }
    void writekestrel(const std::string& script, mode_t mode) {
        FILE* f = fopen((bin + "/kestrel").c_str(), "w");
        fputs(script.c_str(), f);
        fclose(f);
        // Sets the mode explicitly, since fopen creates files without execute permission and the
        // umask applies to them.
        chmod((bin + "/kestrel").c_str(), mode);
    }
};

TEST_F(copiedfixture, HandsOnTheOptionsAndKestrelsStatus) {
    // The script prints its arguments and ends with 2, so the output shows what avxstart handed on
    // and the status shows that it comes through unchanged.
    writekestrel("#!/bin/sh\necho \"$*\"\nexit 2\n", 0755);
    runresult r = runprogram(bin + "/avxstart", {}, dir.path);
    EXPECT_EQ(r.status, 2);
    const int p = processors();
    // On four processors this expects "R 10000 T 4 M 0".
    EXPECT_EQ(r.out, "R " + std::to_string(2500 * p) + " T " + std::to_string(p) + " M 0\n");
    // Started from elsewhere, avxstart still finds the kestrel beside itself.
    r = runprogram(bin + "/avxstart", {"r", "50", "t", "200", "m", "3"}, "/");
    EXPECT_EQ(r.status, 2);
    EXPECT_EQ(r.out, "R 100 T 64 M 3\n");
    // A value beyond the int range goes on as typed, for kestrel to name.
    r = runprogram(bin + "/avxstart", {"R", "99999999999", "T", "-99999999999", "M", "5"}, dir.path);
    EXPECT_EQ(r.out, "R 99999999999 T -99999999999 M 5\n");
}

// Covers two ways for the start to fail: no file at all, then a file without execute permission.
// Both must give status 1 and a message with the full path and the system's reason.
TEST_F(copiedfixture, MissingOrUnstartableKestrel) {
    runresult r = runprogram(bin + "/avxstart", {}, dir.path);
    EXPECT_EQ(r.status, 1);
    EXPECT_EQ(r.out, " Cannot start " + bin + "/kestrel: No such file or directory\n");
    writekestrel("not a program\n", 0644);
    r = runprogram(bin + "/avxstart", {}, dir.path);
    EXPECT_EQ(r.status, 1);
    EXPECT_EQ(r.out, " Cannot start " + bin + "/kestrel: Permission denied\n");
    // Neither failure may leave a log behind.
    EXPECT_FALSE(fileexists(dir.file("TarnelLog.txt")));
}

// The condition for waitforfile below: true once the log holds a complete row that passed.
bool hasfinishedrow(const std::string& log) { return log.find("   Yes\n") != std::string::npos; }

// avxstart becomes kestrel: one process, so a stop signal sent to it or to
// its whole process group (a terminal's Ctrl-C from a supervisor) acts once:
// the row in progress ends, the summary and the stop line are written, and
// the status is kestrel's. Nothing is left running when it is killed.
TEST(AvxStart, BecomesKestrelSoEverySignalActsOnce) {
    if (!__builtin_cpu_supports("avx")) GTEST_SKIP() << "this processor has no AVX";
    for (bool group : {false, true}) {
        tempdir dir;
        // setsid gives the run a process group of its own, which the test signals whole.
        runningprogram run = group ? startprogram("/usr/bin/setsid", {avxstart, "R", "100000", "T", "1"}, dir.path)
                                   : startprogram(avxstart, {"R", "100000", "T", "1"}, dir.path);
        // A finished row proves that kestrel is already running, so the link read next names it
        // and the signal arrives in the middle of a run.
        ASSERT_TRUE(waitforfile(run, dir.file("TarnelLog.txt"), hasfinishedrow));
        char exe[4096] = "";
        const ssize_t n = readlink(("/proc/" + std::to_string(run.pid) + "/exe").c_str(), exe, sizeof exe - 1);
        ASSERT_GT(n, 0);
        // readlink writes no terminator; the size given above keeps one byte free for it.
        exe[n] = 0;
        EXPECT_EQ(std::string(exe), std::string(BINDIR) + "/kestrel") << "the process avxstart started as";
        const int sig = group ? SIGINT : SIGTERM;
        const std::string name = group ? "SIGINT" : "SIGTERM";
        // A negative pid addresses the whole process group with that id, which setsid has created
        // for this run.
        kill(group ? -run.pid : run.pid, sig);
        runresult r = finishprogram(run);
        // By the shell's convention SIGINT, 2, gives 130 and SIGTERM, 15, gives 143.
        EXPECT_EQ(r.status, 128 + sig) << r.out;
        std::string log = readfile(dir.file("TarnelLog.txt"));
        EXPECT_NE(log.find("\n Run stopped by " + name + " (signal " + std::to_string(sig) + ")\n               End of test "),
                  std::string::npos)
            << log;
        const std::string notice = " " + name + " - the run stops after the row in progress";
        EXPECT_NE(r.out.find(notice), std::string::npos) << r.out;
        // The first and the last position are equal only when the notice appears exactly once.
        EXPECT_EQ(r.out.find(notice), r.out.rfind(notice)) << "one signal, one stop";
    }
}

// Without /proc avxstart cannot know where it lies: it says so and never runs
// a kestrel from the current directory or the PATH.
TEST_F(copiedfixture, NoOwnPathNoKestrel) {
    if (access("/usr/bin/unshare", X_OK) != 0) GTEST_SKIP() << "unshare not installed";
    // This kestrel would print its words if started. It lies beside avxstart, is copied to the
    // current directory, and is first on the PATH through bin, so each wrong way of finding it
    // would show.
    writekestrel("#!/bin/sh\necho WRONG KESTREL\n", 0755);
    std::filesystem::copy_file(bin + "/kestrel", dir.file("kestrel"));
    // The private mount namespace keeps the unmounting of /proc away from the rest of the system.
    // The last argument, bin, becomes $0 of the shell script.
    runresult r = runprogram("/usr/bin/unshare",
                             {"--mount", "--propagation", "private", "/bin/sh", "-c",
                              "umount -l /proc || exit 99; PATH=\"$0:$PATH\" exec \"$0/avxstart\"", bin},
                             dir.path);
    // Status 99 comes from the script when umount fails. That, or unshare being refused, says
    // nothing about avxstart, so the test is skipped.
    if (r.status == 99 || r.err.find("unshare failed") != std::string::npos) GTEST_SKIP() << "no mount namespace here";
    EXPECT_EQ(r.status, 1) << r.out << r.err;
    EXPECT_EQ(r.out.find("WRONG"), std::string::npos) << r.out;
    EXPECT_NE(r.out.find(" Cannot find kestrel: the path of this program cannot be read ("), std::string::npos) << r.out;
}

TEST(AvxStartWithoutAvx, RecordsThatKestrelCannotRun) {
    tempdir dir;
    // T 3 must still show in the title as "3 Threads", although no kestrel runs.
    runresult r = runprogram(NOAVXBIN, {"T", "3", "R", "100"}, dir.path);
    EXPECT_EQ(r.status, 3) << "kestrel cannot run here";
    std::vector<std::string> info = infopatterns(true, false);
    // Index 3 is the feature line; it is replaced to demand "No AVX" whatever processor runs the
    // test.
    info[3] = R"(  Has MMX, Has SSE, Has SSE2, Has SSE3, No AVX, (Has 3DNow, |No 3DNow,))";
    const std::string title = lit("  64 Bit MP AVX Zorbin 2, 3 Threads, ") + datepattern;
    const std::string cannot = "  Cannot run, AVX instructions not available";
    std::vector<std::string> console = {"", ""};
    console.insert(console.end(), info.begin(), info.end());
    console.insert(console.end(), {"", title, "", cannot, "", "", " Press Enter", ""});
    expectlines(r.out, console, "console");
    std::vector<std::string> log = {"", lit(separatorline), ""};
    // The log leaves out the line at index 0 and has a space after each of the others, unlike the
    // console.
    for (int i = 1; i < 10; i++) log.push_back(info[i] + " ");
    log.insert(log.end(), {title, "", cannot, "", ""});
    expectlines(readfile(dir.file("TarnelLog.txt")), log, "log");
}

TEST(AvxStartWithoutAvx, LogThatCannotBeOpened) {
    tempdir dir;
    // A directory under the log's name makes opening it for writing fail even for root, which file
    // permissions would not ensure.
    ASSERT_EQ(mkdir(dir.file("TarnelLog.txt").c_str(), 0755), 0);
    runresult r = runprogram(NOAVXBIN, {}, dir.path);
    EXPECT_EQ(r.status, 1);
    EXPECT_EQ(r.out, "\n\n Cannot open results file \n\n  TarnelLog.txt: Is a directory\n\n Press Enter\n");
}

}  // namespace
