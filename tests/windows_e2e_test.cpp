// The Windows programs end to end under Wine, each beside the Linux build of
// the same form run with the same options: the same rows with the same first
// words, the same log layout, the information block from the Windows
// services, the log that cannot be opened, and avxstart.exe starting the
// kestrel.exe beside it. Wine writes the programs' text-mode CRLF line ends;
// lines are compared without them.
#include <gtest/gtest.h>
#include <sched.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <regex>
#include <string>
#include <vector>

#include "cpuident.h"
#include "e2epatterns.h"
#include "runprogram.h"
#include "windowsrun.h"

namespace {

struct pairedrun {
    const char* program;
    std::vector<std::string> args;
    const char* log;
    int rowcount;
};

const pairedrun pairs[] = {
    {"tarnel-sse", {"R", "100", "T", "4"}, "TarnelLog.txt", 9},
    {"kestrel", {"R", "100", "T", "4"}, "TarnelLog.txt", 9},
    {"kestrel-256", {"R", "100", "T", "100"}, "TarnelLog.txt", 9},
    {"tarnel-sse1", {"R", "100", "T", "3"}, "TarnelLog.txt", 9},
    {"tarnel-i87", {"R", "100", "T", "4"}, "TarnelLog.txt", 9},
    {"quorv", {"R", "100", "W", "1000", "T", "4"}, "QuorvLog.txt", 0},
    {"vendrel-sp-sim", {"R", "100", "W", "1000"}, "CudaLog.txt", 33},
    {"vendrel-dp-sim", {"R", "100", "W", "1000"}, "CudaLog.txt", 33},
    {"vendrel32-sp", {"R", "100", "W", "1000"}, "CudaLog.txt", 33},
    {"vendrel32-dp", {"R", "100", "W", "1000"}, "CudaLog.txt", 33},
    // The OpenCL builds on the system's loader, which Wine's opencl.dll
    // calls: here PoCL's processor device.
    {"vendrel-sp-cl", {"R", "100", "W", "1000"}, "CudaLog.txt", 33},
    {"vendrel-sp-cl", {"R", "250", "W", "3000"}, "CudaLog.txt", 33},
    {"vendrel-dp-cl", {"R", "100", "W", "1000"}, "CudaLog.txt", 33},
    {"vendrel-dp-cl", {"R", "250", "W", "3000"}, "CudaLog.txt", 33},
};

struct windowsprogramrun : ::testing::TestWithParam<pairedrun> {};

void PrintTo(const pairedrun& p, std::ostream* os) { *os << p.program; }

// Named by the program and its options: one program may run with several.
std::string pairname(const ::testing::TestParamInfo<pairedrun>& info) {
    std::string name = testnameof(info.param.program);
    for (const std::string& a : info.param.args) name += "_" + a;
    return name;
}

INSTANTIATE_TEST_SUITE_P(Programs, windowsprogramrun, ::testing::ValuesIn(pairs), pairname);

// The same rows and first words as the Linux build, and the same console and
// log, line for line, but for numbers, dates and the system's version line;
// a second run appends a second record to the log.
TEST_P(windowsprogramrun, SameResultsAndLogAsOnLinux) {
    const pairedrun& p = GetParam();
    tempdir linuxdir, windowsdir;
    runresult l = runprogram(linuxprogram(p.program), p.args, linuxdir.path);
    runresult w = runwindows(windowsprogram(p.program), p.args, windowsdir.path);
    ASSERT_EQ(l.status, 0) << l.out;
    EXPECT_EQ(w.status, 0) << w.out << w.err;
    const std::vector<std::string> linuxrows = rows(l.out), windowsrows = rows(w.out);
    if (p.rowcount) {
        EXPECT_EQ(windowsrows.size(), size_t(p.rowcount)) << w.out;
    }
    for (const std::string& r : windowsrows) EXPECT_EQ(r.substr(r.size() - 3), "Yes") << r;
    EXPECT_EQ(windowsrows, linuxrows);
    expectsamelayout(l.out, w.out, std::string(p.program) + " console");
    const std::string linuxlog = readfile(linuxdir.file(p.log));
    const std::string windowslog = readfile(windowsdir.file(p.log));
    EXPECT_NE(windowslog.find("\r\n"), std::string::npos) << "a Windows program writes its log in text mode";
    expectsamelayout(linuxlog, withoutcr(windowslog), std::string(p.program) + " log");
    runresult again = runwindows(windowsprogram(p.program), p.args, windowsdir.path);
    EXPECT_EQ(again.status, 0);
    const std::vector<std::string> once = splitlines(withoutcr(windowslog));
    const std::vector<std::string> twice = splitlines(withoutcr(readfile(windowsdir.file(p.log))));
    ASSERT_EQ(twice.size(), 2 * once.size() - 1) << "the second record follows the first";
    for (size_t i = 0; i < once.size(); i++) EXPECT_EQ(masked(twice[once.size() - 1 + i]), masked(once[i])) << i;
}

// The wide builds decide as the Linux builds do whether they can run here
// (the processor's CPUID and the system's XCR0, through XGETBV): the same
// record and status 3 where they cannot, the same rows where they can; the
// fused builds' words, single and double precision, are the Linux builds'
// bit for bit (their known answers use the suite's own correctly rounded
// fma on Windows).
TEST(WindowsPrograms, WideAndFusedBuildsRunOrRecordWhyNotAsOnLinux) {
    for (const char* name : {"kestrel-512", "kestrel-fma", "kestrel-fma512-dp"}) {
        tempdir linuxdir, windowsdir;
        const std::vector<std::string> args = {"R", "100", "T", "3"};
        runresult l = runprogram(linuxprogram(name), args, linuxdir.path);
        runresult w = runwindows(windowsprogram(name), args, windowsdir.path);
        ASSERT_TRUE(l.status == 0 || l.status == 3) << l.out;
        EXPECT_EQ(w.status, l.status) << name << w.out << w.err;
        EXPECT_EQ(rows(w.out), rows(l.out)) << name;
        if (l.status == 3) {
            EXPECT_NE(w.out.find("  Cannot run, "), std::string::npos) << w.out;
        } else {
            EXPECT_EQ(rows(w.out).size(), 9u) << name;
        }
        expectsamelayout(l.out, w.out, std::string(name) + " console");
        expectsamelayout(readfile(linuxdir.file("TarnelLog.txt")), withoutcr(readfile(windowsdir.file("TarnelLog.txt"))),
                         std::string(name) + " log");
    }
}

// The information block as the Windows services give it.
TEST(WindowsPrograms, InformationBlockFromTheWindowsServices) {
    for (const char* name : {"tarnel-sse1", "tarnel-i87"}) {
        const bool bits32 = std::string(name) == "tarnel-i87";
        tempdir dir;
        runresult r = runwindows(windowsprogram(name), {"R", "100", "T", "2"}, dir.path);
        EXPECT_EQ(r.status, 0);
        std::vector<std::string> lines = splitlines(r.out);
        ASSERT_GE(lines.size(), 12u) << r.out;
        std::vector<std::string> want = infopatterns(false, bits32);
        want[6] = R"(  Windows NT  Version [0-9]+\.[0-9]+, build [0-9]+(, .*)?)";
        // A 32-bit program, large-address aware, counts up to 4 GiB - 1.
        if (bits32) want[7] = R"(  Memory ([0-9]{1,3}|[0-3][0-9]{3}|40[0-8][0-9]|409[0-6]) MB, Free [0-9]+ MB)";
        for (size_t i = 0; i < want.size(); i++)
            EXPECT_TRUE(std::regex_match(lines[i + 2], std::regex(want[i]))) << name << " [" << lines[i + 2] << "]";
    }
}

TEST(WindowsPrograms, LogThatCannotBeOpened) {
    struct logcase {
        const char* program;
        const char* log;
    } cases[] = {{"tarnel-sse", "TarnelLog.txt"}, {"tarnel-i87", "TarnelLog.txt"}, {"vendrel32-sp", "CudaLog.txt"}};
    for (const logcase& c : cases) {
        tempdir linuxdir, windowsdir;
        ASSERT_EQ(mkdir(linuxdir.file(c.log).c_str(), 0755), 0);
        ASSERT_EQ(mkdir(windowsdir.file(c.log).c_str(), 0755), 0);
        runresult l = runprogram(linuxprogram(c.program), {"R", "100"}, linuxdir.path);
        runresult w = runwindows(windowsprogram(c.program), {"R", "100"}, windowsdir.path);
        EXPECT_EQ(w.status, l.status) << c.program;
        EXPECT_FALSE(w.out.empty()) << c.program;
        expectsamelayout(l.out, w.out, c.program);
    }
}

// avxstart.exe starts the kestrel.exe beside it, directly, with its own
// arguments, and ends with its status.
TEST(WindowsPrograms, AvxstartStartsTheKestrelBesideIt) {
    tempdir dir;
    const std::string copy = dir.file("avxstart.exe");
    ASSERT_EQ(runprogram("/bin/cp", {windowsprogram("avxstart"), copy}, dir.path).status, 0);
    ASSERT_EQ(runprogram("/bin/cp", {std::string(WINTESTDIR) + "/kestrel.exe", dir.file("kestrel.exe")}, dir.path).status, 0);
    runresult r = runwindows(copy, {"R", "200", "T", "3", "M", "0"}, dir.path);
    EXPECT_EQ(r.status, 7) << r.out << r.err;
    EXPECT_NE(r.out.find("arg 1: R\narg 2: 200\narg 3: T\narg 4: 3\narg 5: M\narg 6: 0\n"), std::string::npos) << r.out;

    tempdir alone;
    ASSERT_EQ(runprogram("/bin/cp", {windowsprogram("avxstart"), alone.file("avxstart.exe")}, alone.path).status, 0);
    r = runwindows(alone.file("avxstart.exe"), {"R", "100"}, alone.path);
    EXPECT_EQ(r.status, 1);
    EXPECT_TRUE(std::regex_search(r.out, std::regex(R"( Cannot start .*\\kestrel\.exe: .+ \(Windows error 2\)\n)")))
        << r.out;

    // A folder whose name lies outside the ANSI code page.
    tempdir wide;
    const std::string folder = wide.file("Тест ж");
    ASSERT_EQ(mkdir(folder.c_str(), 0755), 0);
    ASSERT_EQ(runprogram("/bin/cp", {windowsprogram("avxstart"), folder + "/avxstart.exe"}, wide.path).status, 0);
    ASSERT_EQ(runprogram("/bin/cp", {std::string(WINTESTDIR) + "/kestrel.exe", folder + "/kestrel.exe"}, wide.path).status, 0);
    r = runwindows(folder + "/avxstart.exe", {"R", "300", "T", "2"}, wide.path);
    EXPECT_EQ(r.status, 7) << r.out << r.err;
    EXPECT_NE(r.out.find("arg 1: R\narg 2: 300\narg 3: T\narg 4: 2\n"), std::string::npos) << r.out;

    // With the real kestrel.exe beside it: kestrel's own table and status.
    tempdir real;
    runresult k = runwindows(windowsprogram("avxstart"), {"R", "100", "T", "2"}, real.path);
    EXPECT_EQ(k.status, 0) << k.out;
    EXPECT_EQ(rows(k.out).size(), 9u) << k.out;
    EXPECT_NE(readfile(real.file("TarnelLog.txt")).find("AVX"), std::string::npos);
}

bool hasfinishedrow(const std::string& text) { return text.find("   Yes") != std::string::npos; }

// Ctrl-C (Wine turns SIGINT into the console's Ctrl-C event): the row in
// progress ends, the stop line and the end of the test are written, and the
// program ends with the status of a Windows program stopped by Ctrl-C,
// 0xC000013A, of which a Linux parent sees the low byte.
TEST(WindowsPrograms, CtrlCEndsTheRunAfterTheRowInProgress) {
    tempdir dir;
    ASSERT_EQ(runprogram("/bin/cp", {windowsprogram("tarnel-sse"), dir.file("tarnel-sse.exe")}, dir.path).status, 0);
    runningprogram run = startprogram("/usr/bin/wine", {dir.file("tarnel-sse.exe"), "T", "2"}, dir.path,
                                      {"WINEDEBUG=-all"});
    ASSERT_TRUE(waitforfile(run, dir.file("TarnelLog.txt"), hasfinishedrow));
    const int pid = waitwindowsprocess(dir.path, "tarnel-sse.exe");
    ASSERT_GT(pid, 0) << "the Windows process";
    ASSERT_EQ(kill(pid, SIGINT), 0);
    runresult r = finishprogram(run);
    EXPECT_EQ(r.status, 0xC000013A & 0xFF) << r.out;
    const std::string out = withoutcr(r.out);
    EXPECT_NE(out.find("\n SIGINT - the run stops after the row in progress; a second signal ends it at once\n"),
              std::string::npos) << out;
    const std::string log = withoutcr(readfile(dir.file("TarnelLog.txt")));
    std::vector<std::string> lines = splitlines(log);
    while (!lines.empty() && lines.back().empty()) lines.pop_back();
    ASSERT_GE(lines.size(), 3u) << log;
    EXPECT_EQ(lines[lines.size() - 2], " Run stopped by SIGINT (signal 2)") << log;
    EXPECT_TRUE(std::regex_match(lines.back(), std::regex("               End of test " + datepattern))) << log;
    EXPECT_EQ(rows(out), rows(log)) << "every finished row is in the log";
    EXPECT_LT(rows(log).size(), 9u) << "the run did not go on to the end";
}

bool retested(const std::string& text) { return text.find(" Retest of report 1,") != std::string::npos; }

// The APIC id of processor n, read on it.
int apicon(int n) {
    cpu_set_t was, one;
    sched_getaffinity(0, sizeof was, &was);
    CPU_ZERO(&one);
    CPU_SET(n, &one);
    if (sched_setaffinity(0, sizeof one, &one) != 0) return -1;
    const int apic = apicidof(cpuidinstruction);
    sched_setaffinity(0, sizeof was, &was);
    return apic;
}


// The Windows services name the processor that computes wrong as Linux
// does: the fault build's words go wrong on the second processor of the
// process's set; its log binds the workers to the same processors, names
// the processor in each report and in the verdict, with its place from
// GetLogicalProcessorInformationEx and its APIC id from CPUID on it.
TEST(WindowsPrograms, TheProcessorThatComputesWrongIsNamed) {
    const std::vector<int> cpus = allowedcpus(64);
    if (cpus.size() < 2) GTEST_SKIP() << "one processor: none to tell it from";
    const std::string bad = std::to_string(cpus[1]);
    tempdir dir;
    const std::string exe = dir.file("tarnel-sse-faulty.exe");
    ASSERT_EQ(runprogram("/bin/cp", {std::string(WINTESTDIR) + "/tarnel-sse-faulty.exe", exe}, dir.path).status, 0);
    runningprogram run = startprogram("/usr/bin/wine", {exe, "processor:" + bad, "T", "2", "M", "10"}, dir.path,
                                      {"WINEDEBUG=-all"});
    ASSERT_TRUE(waitforfile(run, dir.file("TarnelLog.txt"), retested));
    const int pid = waitwindowsprocess(dir.path, "tarnel-sse-faulty.exe");
    ASSERT_GT(pid, 0) << "the Windows process";
    ASSERT_EQ(kill(pid, SIGINT), 0);
    runresult r = finishprogram(run);
    EXPECT_EQ(r.status, 0xC000013A & 0xFF) << r.out;
    const std::string log = withoutcr(readfile(dir.file("TarnelLog.txt")));
    const std::string pair = std::to_string(cpus[0]) + (cpus[1] == cpus[0] + 1 ? "-" : ",") + bad;
    EXPECT_NE(log.find("\n Workers bound to processors " + pair + ", the slices one processor on at each report\n"), std::string::npos) << log;
    EXPECT_TRUE(std::regex_search(log, std::regex("\n Report 1: 1 wrong word on processor " + bad + R"( \(slice 2, words ([0-9]+)-\1\), fraction bits\n)")))
        << log;
    std::smatch verdict;
    ASSERT_TRUE(std::regex_search(log, verdict, std::regex("\n  Processor " + bad + R"( \(package [0-9]+, core [0-9]+, thread [0-9]+, APIC ([0-9]+)\): .*: this processor computes wrong\n)")))
        << log;
    EXPECT_EQ(std::stoi(verdict[1]), apicon(cpus[1])) << "the APIC id of the processor itself";
}

// One seed's varied words on Windows as on Linux: a replay of 4096 words of
// report 3 with the data-dependent fault on one processor gives the same
// wrong words (count, indices, values and starts) on both, and without the
// fault every word is its own known answer on both, the first alike.
TEST(WindowsPrograms, VariedWordsOfASeedAsOnLinux) {
    const std::vector<int> cpus = allowedcpus(64);
    if (cpus.size() < 2) GTEST_SKIP() << "one processor: the replay's answers come from another";
    const std::string p = std::to_string(cpus[0]), value = "77/3/300/" + p + "/1000-5095";
    // The row's figures but its seconds and rate, its report's lines, the wrong words.
    auto words = [](const std::string& log) {
        std::vector<std::string> out;
        std::smatch m;
        for (const std::string& l : splitlines(withoutcr(log)))
            if (std::regex_match(l, m, std::regex(R"(( Data in & out +[0-9]+ +32 +[0-9]+) +[0-9.]+ +[0-9]+ (.*))")))
                out.push_back(m[1].str() + m[2].str());
            else if (l.rfind(" Report 3: ", 0) == 0 || l.find(" Data in & out ") == 0)
                out.push_back(l);
        return out;
    };
    for (const std::string& fault : {"data:" + p + ":9:300", std::string("none")}) {
        tempdir lin, win;
        const std::string exe = win.file("tarnel-sse-faulty.exe");
        ASSERT_EQ(runprogram("/bin/cp", {std::string(WINTESTDIR) + "/tarnel-sse-faulty.exe", exe}, win.path).status, 0);
        const runresult l = runprogram(std::string(BINDIR) + "/../tests/tarnel-sse-faulty", {fault, "D", value}, lin.path);
        const runresult w = runprogram("/usr/bin/wine", {exe, fault, "D", value}, win.path, {"WINEDEBUG=-all"});
        const int status = fault == "none" ? 0 : 2;
        EXPECT_EQ(l.status, status) << l.out;
        EXPECT_EQ(w.status, status) << w.out;
        const std::vector<std::string> linux = words(readfile(lin.file("TarnelLog.txt")));
        EXPECT_EQ(words(readfile(win.file("TarnelLog.txt"))), linux) << fault;
        EXPECT_EQ(linux.size(), fault == "none" ? 1u : 12u) << fault << ": the row, the report's wrong words, ten listed";
    }
}

bool waiting(const std::string& text) { return text.find("is being written by another run: waiting") != std::string::npos; }

// Rows after each title line of a log, in order.
std::vector<int> rowsperrun(const std::string& log) {
    std::vector<int> runs;
    for (const std::string& l : splitlines(log)) {
        if (l.find("Zorbin C2, ") != std::string::npos) runs.push_back(0);
        else if (!rows(l).empty() && !runs.empty()) runs.back()++;
    }
    return runs;
}

// A Linux run and a Windows run of one log in one folder see each other's
// lock, whichever comes first: the second waits, and the log holds the two
// runs one after the other. The first is stopped by Ctrl-C after a row.
TEST(WindowsPrograms, ALinuxAndAWindowsRunOfOneLogFollowEachOther) {
    for (bool linuxfirst : {true, false}) {
        tempdir dir;
        ASSERT_EQ(runprogram("/bin/cp", {windowsprogram("tarnel-sse"), dir.file("tarnel-sse.exe")}, dir.path).status, 0);
        const std::vector<std::string> longrun = {"R", "100000", "T", "1"}, shortrun = {"R", "100", "T", "2"};
        const std::string wine = "/usr/bin/wine", linux = linuxprogram("tarnel-sse"), exe = dir.file("tarnel-sse.exe");
        std::vector<std::string> winelong = {exe}, wineshort = {exe};
        winelong.insert(winelong.end(), longrun.begin(), longrun.end());
        wineshort.insert(wineshort.end(), shortrun.begin(), shortrun.end());
        runningprogram first = linuxfirst ? startprogram(linux, longrun, dir.path)
                                          : startprogram(wine, winelong, dir.path, {"WINEDEBUG=-all"});
        ASSERT_TRUE(waitforfile(first, dir.file("TarnelLog.txt"), hasfinishedrow));
        runningprogram second = linuxfirst ? startprogram(wine, wineshort, dir.path, {"WINEDEBUG=-all"})
                                           : startprogram(linux, shortrun, dir.path);
        ASSERT_TRUE(waitforfile(second, second.outname, waiting, 120)) << (linuxfirst ? "Windows" : "Linux") << " waits";
        int pid = first.pid;
        if (!linuxfirst) {
            pid = waitwindowsprocess(dir.path, "tarnel-sse.exe");
            ASSERT_GT(pid, 0) << "the Windows process";
        }
        ASSERT_EQ(kill(pid, SIGINT), 0);
        runresult a = finishprogram(first), b = finishprogram(second);
        EXPECT_EQ(a.status, linuxfirst ? 128 + SIGINT : int(0xC000013A & 0xFF)) << a.out;
        EXPECT_EQ(b.status, 0) << b.out;
        const std::string log = withoutcr(readfile(dir.file("TarnelLog.txt")));
        const std::vector<int> runs = rowsperrun(log);
        ASSERT_EQ(runs.size(), 2u) << log;
        EXPECT_GE(runs[0], 1) << log;
        EXPECT_LT(runs[0], 9) << log;
        EXPECT_EQ(runs[1], 9) << log;
        EXPECT_EQ(log.find(" Run stopped by SIGINT (signal 2)\n"), log.rfind(" Run stopped by SIGINT (signal 2)\n"));
        EXPECT_LT(log.find(" Run stopped by SIGINT"), log.rfind("Zorbin C2, ")) << "the stopped run ends first";
    }
}

// Ctrl-C reaches avxstart.exe and kestrel.exe through their console (here:
// SIGINT to both, which Wine turns into the console's Ctrl-C event):
// avxstart waits for kestrel, which ends after the row in progress, and ends
// with kestrel's status.
TEST(WindowsPrograms, AvxstartWaitsForKestrelAfterCtrlC) {
    tempdir dir;
    for (const char* name : {"avxstart", "kestrel"})
        ASSERT_EQ(runprogram("/bin/cp", {windowsprogram(name), dir.file(std::string(name) + ".exe")}, dir.path).status, 0);
    runningprogram run = startprogram("/usr/bin/wine", {dir.file("avxstart.exe"), "R", "100000", "T", "1"}, dir.path,
                                      {"WINEDEBUG=-all"});
    ASSERT_TRUE(waitforfile(run, dir.file("TarnelLog.txt"), hasfinishedrow));
    const int avx = waitwindowsprocess(dir.path, "avxstart.exe"), kestrel = waitwindowsprocess(dir.path, "kestrel.exe");
    ASSERT_TRUE(avx && kestrel) << "both Windows processes";
    kill(avx, SIGINT);
    kill(kestrel, SIGINT);
    runresult r = finishprogram(run);
    const std::string log = withoutcr(readfile(dir.file("TarnelLog.txt")));
    EXPECT_EQ(r.status, 0xC000013A & 0xFF) << r.out;
    EXPECT_NE(log.find(" Run stopped by SIGINT (signal 2)\n               End of test "), std::string::npos)
        << "kestrel ended before avxstart did\n" << log;
}

// The suite's Windows programs and their address widths, as the build lists
// them: "NAME:WIDTH,...".
struct windowsprogramentry {
    std::string name;
    bool bits32;
};
std::vector<windowsprogramentry> windowsprogramlist() {
    std::vector<windowsprogramentry> list;
    const std::string all = WINDOWSPROGRAMS;
    for (size_t at = 0; at < all.size();) {
        const size_t end = std::min(all.find(',', at), all.size());
        const std::string entry = all.substr(at, end - at);
        const size_t colon = entry.find(':');
        list.push_back({entry.substr(0, colon), entry.substr(colon + 1) == "32"});
        at = end + 1;
    }
    return list;
}
const std::vector<windowsprogramentry> windowsprograms = windowsprogramlist();

// The usage texts give the Windows stop status, every help word answers,
// and the default thread count is the processors the process may run on.
TEST(WindowsPrograms, UsageHelpWordsAndTheProcessAffinity) {
    tempdir dir;
    for (const char* word : {"/?", "-?", "/h", "/help", "-help"}) {
        runresult r = runwindows(windowsprogram("tarnel-sse"), {word}, dir.path);
        EXPECT_EQ(r.status, 0) << word;
        EXPECT_EQ(r.out.rfind("Usage: tarnel-sse ", 0), 0u) << word << "\n" << r.out;
    }
    runresult r = runwindows(windowsprogram("vendrel32-sp"), {"/?"}, dir.path);
    EXPECT_EQ(r.out.rfind("Usage: vendrel32-sp ", 0), 0u) << r.out;
    EXPECT_TRUE(std::regex_search(r.out, std::regex("0xC000013A\\s+stopped\\s+by\\s+Ctrl-C"))) << r.out;
    EXPECT_EQ(r.out.find("128 + n"), std::string::npos) << r.out;
    if (processors() < 3) GTEST_SKIP() << "too few processors to narrow the affinity";
    r = runprogram("/usr/bin/taskset", {"-c", "0-1", "/usr/bin/wine", windowsprogram("tarnel-sse"), "R", "100"}, dir.path,
                   {"WINEDEBUG=-all"});
    const std::string out = withoutcr(r.out);
    EXPECT_EQ(r.status, 0) << out;
    // Two processors, named as a binding where Wine shows the machine's
    // active processors beyond the affinity (it does so or not by how its
    // server was started).
    EXPECT_TRUE(std::regex_search(out, std::regex("\n  AMD64 processor architecture, 2 CPUs( |, bound to processors 0-1 \\(2 of [0-9]+ online\\))\n"))) << out;
    EXPECT_TRUE(std::regex_search(out, std::regex("  64 Bit MP SSE Zorbin C2, 2 Threads, "))) << out;
}

// Every program stands alone (it imports from Windows' own DLLs only:
// KERNEL32, msvcrt and, for the registry, ADVAPI32),
// carries the manifest that names the Windows versions it knows and a
// version resource with its name and what it does, is stripped, and the
// 32-bit ones are large-address aware; the zip holds them all.
TEST(WindowsPrograms, StandAloneWithTheirManifestAndInTheZip) {
    tempdir dir;
    for (const auto& [name, bits32] : windowsprograms) {
        const std::string exe = windowsprogram(name);
        runresult headers = runprogram("/usr/bin/x86_64-w64-mingw32-objdump", {"-p", exe}, dir.path);
        ASSERT_EQ(headers.status, 0) << exe;
        std::vector<std::string> dlls;
        std::smatch m;
        for (const std::string& l : splitlines(headers.out))
            if (std::regex_search(l, m, std::regex(R"(DLL Name: (.*))"))) dlls.push_back(m[1]);
        // ADVAPI32 (the registry, for the microcode revision) where the program reads processors' places.
        if (!dlls.empty() && dlls[0] == "ADVAPI32.dll") dlls.erase(dlls.begin());
        EXPECT_EQ(dlls, (std::vector<std::string>{"KERNEL32.dll", "msvcrt.dll"})) << name;
        if (bits32) {  // 64-bit images are large-address aware anyway
            EXPECT_NE(headers.out.find("large address aware"), std::string::npos) << name;
        }
        const std::string image = readfile(exe);
        EXPECT_NE(image.find("{8e0f7a12-bfb3-4fe8-b9a5-48fd50a15a9a}"), std::string::npos)
            << name << ": the manifest's Windows 10 entry";
        auto utf16 = [](const std::string& s) {
            std::string w;
            for (char c : s) w += std::string{c, '\0'};
            return w;
        };
        for (const std::string& text : {std::string("OriginalFilename"), std::string(name) + ".exe",
                                         std::string("FileDescription"), std::string("ProductVersion")})
            EXPECT_NE(image.find(utf16(text)), std::string::npos) << name << ": version resource " << text;
        runresult symbols = runprogram("/usr/bin/x86_64-w64-mingw32-nm", {exe}, dir.path);
        EXPECT_NE(symbols.err.find("no symbols"), std::string::npos) << name << " is stripped";
        EXPECT_EQ(headers.out.find(".debug_"), std::string::npos) << name;
    }
    runresult zip = runprogram(CMAKECOMMAND, {"-E", "tar", "tf", std::string(WINBINDIR) + "/../zorbin-windows.zip"},
                               dir.path);
    ASSERT_EQ(zip.status, 0) << zip.err;
    for (const auto& [name, bits32] : windowsprograms)
        EXPECT_NE(zip.out.find("bin/" + name + ".exe\n"), std::string::npos) << name << "\n" << zip.out;
    // The README at the top, first seen; none left among the programs.
    EXPECT_EQ(zip.out.rfind("README.txt\n", 0), 0u) << zip.out;
    EXPECT_EQ(zip.out.find("bin/README.txt"), std::string::npos) << zip.out;
}

}  // namespace
