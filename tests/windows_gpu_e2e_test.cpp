// The Windows OpenCL builds and the Windows log reader under Wine, whose
// opencl.dll hands every call to the system's loader and so to PoCL's
// processor device: the usage text, the no-loader and no-platform endings, a
// reliability run, and zorbin-report.exe reading Linux and Windows logs as
// the Linux reader does. The table rows beside the Linux builds are in
// windows_e2e_test.cpp.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/stat.h>

#include <algorithm>
#include <regex>
#include <string>
#include <vector>

#include "e2epatterns.h"
#include "runprogram.h"
#include "windowsrun.h"

namespace {

const char* const openclprograms[] = {"vendrel-sp-cl", "vendrel-dp-cl"};

// The same usage text as on Linux up to the exit statuses, whose stop
// status is the system's own.
TEST(WindowsOpenclPrograms, UsageAsOnLinux) {
    tempdir dir;
    for (const char* name : openclprograms) {
        const runresult l = runprogram(linuxprogram(name), {"--help"}, dir.path);
        const runresult w = runwindows(windowsprogram(name), {"/?"}, dir.path);
        EXPECT_EQ(w.status, 0) << name;
        const size_t end = l.out.find("\nExit status:");
        ASSERT_NE(end, std::string::npos) << l.out;
        EXPECT_EQ(w.out.substr(0, end), l.out.substr(0, end)) << name;
        EXPECT_TRUE(std::regex_search(w.out, std::regex("0xC000013A\\s+stopped\\s+by\\s+Ctrl-C"))) << w.out;
        const runresult v = runwindows(windowsprogram(name), {"--version"}, dir.path);
        EXPECT_TRUE(std::regex_search(v.out, std::regex("on an OpenCL device, built by GCC [^ ]+ for x86-64 Windows\n$")))
            << v.out;
    }
}

// Without the loader (Wine's opencl.dll disabled) or without a platform
// (the system's loader given an empty folder of vendors), the programs say
// why, take the no-device path and end with status 3; both readers read
// the log they leave.
TEST(WindowsOpenclPrograms, WithoutTheLoaderOrAPlatformTheNoDevicePath) {
    tempdir vendors;
    const struct {
        std::string environment, reason;
    } cases[] = {
        {"WINEDLLOVERRIDES=opencl=d", R"(The OpenCL loader cannot be used: OpenCL\.dll cannot be loaded: [^\n]+ \(Windows error 126\))"},
        {"OCL_ICD_VENDORS=" + vendors.path, R"(The OpenCL loader finds no platform \(CL_PLATFORM_NOT_FOUND_KHR\))"},
    };
    for (const auto& c : cases)
        for (const char* name : openclprograms) {
            tempdir dir;
            const runresult r = runwindows(windowsprogram(name), {}, dir.path, {c.environment});
            EXPECT_EQ(r.status, 3) << name << " " << c.environment << "\n" << r.out << r.err;
            const std::string ending = "\n\n  " + c.reason + "\n  No OpenCL devices found \n\n";
            EXPECT_TRUE(std::regex_search(r.out, std::regex(ending + " Press any key\n$"))) << r.out;
            const std::string log = readfile(dir.file("CudaLog.txt"));
            EXPECT_NE(log.find("\r\n"), std::string::npos);
            EXPECT_TRUE(std::regex_search(withoutcr(log), std::regex(ending + "$"))) << log;
            for (const runresult& reader : {runprogram(linuxprogram("zorbin-report"), {"CudaLog.txt"}, dir.path),
                                            runwindows(windowsprogram("zorbin-report"), {"CudaLog.txt"}, dir.path)}) {
                EXPECT_EQ(reader.status, 0) << reader.out << reader.err;
                EXPECT_EQ(reader.out.find("damaged"), std::string::npos) << reader.out;
                EXPECT_TRUE(std::regex_search(reader.out, std::regex("\n  device   none: " + c.reason + "\n"))) << reader.out;
            }
        }
}

bool tworeports(const std::string& log) { return reports(withoutcr(log)) >= 2; }

// A reliability minute with reports every 10 seconds, stopped by Ctrl-C
// after its second report where its reports hold calls: the log the Linux
// build writes, each report followed by the machine's state, and the stop.
TEST(WindowsOpenclPrograms, ReliabilityReportsUntilStopped) {
    tempdir dir;
    ASSERT_EQ(runprogram("/bin/cp", {windowsprogram("vendrel-sp-cl"), dir.file("vendrel-sp-cl.exe")}, dir.path).status, 0);
    runningprogram run = startprogram("/usr/bin/wine", {dir.file("vendrel-sp-cl.exe"), "M", "1", "S", "10", "W", "1000000"},
                                      dir.path, {"WINEDEBUG=-all"});
    ASSERT_TRUE(waitforfile(run, dir.file("CudaLog.txt"), calibrated));
    std::smatch m;
    std::string log = withoutcr(readfile(dir.file("CudaLog.txt")));
    ASSERT_TRUE(std::regex_search(log, m, std::regex(R"(Repeat former ([0-9]+) times)"))) << log;
    const int calls = std::stoi(m[1]);
    if (calls > 0) {
        ASSERT_TRUE(waitforfile(run, dir.file("CudaLog.txt"), tworeports));
        const int pid = waitwindowsprocess(dir.path, "vendrel-sp-cl.exe");
        ASSERT_GT(pid, 0) << "the Windows process";
        ASSERT_EQ(kill(pid, SIGINT), 0);
    }
    const runresult r = finishprogram(run);
    log = withoutcr(readfile(dir.file("CudaLog.txt")));
    EXPECT_EQ(r.status, calls > 0 ? 0xC000013A & 0xFF : 0) << log;
    EXPECT_NE(log.find("\n  Calculate      Reliability Test 1 minutes, report every 10 seconds\n"), std::string::npos) << log;
    EXPECT_TRUE(std::regex_search(log, std::regex(R"(\n  Repeat CUDA [0-9]+ times at +[0-9.]+ seconds\. Repeat former [0-9]+ times\n)")));
    EXPECT_NE(log.find("\n  Results of all calculations should be -    0."), std::string::npos) << log;
    EXPECT_EQ(log.find("ERROR"), std::string::npos) << log;
    const std::vector<std::string> lines = splitlines(log);
    static const std::regex report(R"( +([0-9]+) +[0-9]+\.[0-9]{3} +[0-9]+   None found)");
    std::smatch n;
    for (size_t i = 0; i + 1 < lines.size(); i++) {
        if (std::regex_match(lines[i], n, report)) {
            EXPECT_EQ(lines[i + 1].rfind("  State after report " + n[1].str() + " at ", 0), 0u) << lines[i + 1];
        }
    }
    if (calls > 0) {
        EXPECT_GE(reports(log), 2) << log;
        EXPECT_LT(reports(log), 6) << log;
        EXPECT_NE(log.find(" Run stopped by SIGINT (signal 2)\n"), std::string::npos) << log;
    } else {
        EXPECT_EQ(reports(log), 6) << log;
    }
    const runresult reader = runwindows(windowsprogram("zorbin-report"), {"CudaLog.txt"}, dir.path);
    EXPECT_EQ(reader.status, 0) << reader.out << reader.err;
    EXPECT_EQ(reader.out.find("damaged"), std::string::npos) << reader.out;
}

// Two devices at once (PoCL's processor device twice over, through Wine's
// loader): each device's rows tagged and its own, both judged at the end,
// and zorbin-report.exe reads the log as a run per device.
TEST(WindowsOpenclPrograms, TwoDevicesAtOnce) {
    tempdir dir;
    const runresult r = runwindows(windowsprogram("vendrel-sp-cl"), {"G", "all", "R", "100", "W", "1000"}, dir.path,
                                   {"POCL_DEVICES=pthread pthread"});
    const std::string log = withoutcr(readfile(dir.file("CudaLog.txt")));
    EXPECT_EQ(r.status, 0) << r.out << r.err;
    for (int n : {0, 1}) {
        const std::string tag = "GPU " + std::to_string(n) + ": ";
        int rows = 0;
        for (const std::string& l : splitlines(log)) rows += l.rfind(tag, 0) == 0 && l.size() > 5 && l.substr(l.size() - 5) == "  Yes";
        EXPECT_EQ(rows, 33) << log;
        EXPECT_TRUE(std::regex_search(log, std::regex("\n  GPU " + std::to_string(n) + R"( \([^)]*\): passed, [0-9]+ MFLOPS)")))
            << log;
    }
    const runresult reader = runwindows(windowsprogram("zorbin-report"), {"CudaLog.txt"}, dir.path);
    EXPECT_EQ(reader.status, 0) << reader.out << reader.err;
    EXPECT_NE(withoutcr(reader.out).find(", GPU 1, "), std::string::npos) << reader.out;
}

// Logs of the Linux and the Windows builds (these with CRLF line ends), read
// by zorbin-report and by zorbin-report.exe in every mode: the same output
// and status, the page the same file; one file named twice, in the two
// systems' ways, is read once.
TEST(WindowsReader, ReadsLinuxAndWindowsLogsAsTheLinuxReaderDoes) {
    tempdir dir;
    ASSERT_EQ(mkdir(dir.file("linux").c_str(), 0755), 0);
    ASSERT_EQ(mkdir(dir.file("windows").c_str(), 0755), 0);
    for (const auto& [name, args] : std::vector<std::pair<std::string, std::vector<std::string>>>{
             {"vendrel-sp-cl", {"R", "100", "W", "1000"}}, {"tarnel-sse", {"R", "100", "T", "2"}}}) {
        ASSERT_EQ(runprogram(linuxprogram(name), args, dir.file("linux")).status, 0) << name;
        ASSERT_EQ(runwindows(windowsprogram(name), args, dir.file("windows")).status, 0) << name;
    }
    ASSERT_NE(readfile(dir.file("windows/CudaLog.txt")).find("\r\n"), std::string::npos);
    const std::vector<std::string> logs = {"linux/CudaLog.txt", "windows/CudaLog.txt", "linux/TarnelLog.txt",
                                           "windows/TarnelLog.txt"};
    auto with = [&](std::vector<std::string> head, std::vector<std::string> tail = {}) {
        head.insert(head.end(), logs.begin(), logs.end());
        head.insert(head.end(), tail.begin(), tail.end());
        return head;
    };
    // The Linux reader's arguments, and the Windows reader's where they
    // differ: a backslash is a separator on Windows, part of a name on Linux.
    const std::vector<std::pair<std::vector<std::string>, std::vector<std::string>>> commands = {
        {with({}), {}},
        {with({"--csv"}), {}},
        {with({"--json"}), {}},
        {with({"compare"}), {}},
        {with({"processors"}), {}},
        {{"check", "linux/CudaLog.txt", "windows/CudaLog.txt"}, {}},
        {{"--csv", "windows/CudaLog.txt", "windows/CudaLog.txt", "./windows/CudaLog.txt"},
         {"--csv", "windows/CudaLog.txt", "windows\\CudaLog.txt", ".\\windows\\CudaLog.txt"}},
        {with({"html"}, {"-o", "linux.html"}), with({"html"}, {"-o", "windows\\windows.html"})},
        // The reader's own wildcards (cmd passes them on as typed) and a list file.
        {{"compare", "*/TarnelLog.txt", "@list.txt"}, {"compare", "*\\TarnelLog.txt", "@list.txt"}},
        {{"compare", "*/QuorvLog.txt"}, {"compare", "*\\QuorvLog.txt"}},
    };
    {
        FILE* list = fopen(dir.file("list.txt").c_str(), "wb");
        ASSERT_TRUE(list);
        fputs("windows/CudaLog.txt\r\n\r\n*/CudaLog.txt\r\n", list);
        fclose(list);
    }
    // The expanded arguments are the files in sorted order, as listed.
    const runresult listed = runprogram(linuxprogram("zorbin-report"),
                                        {"compare", "linux/TarnelLog.txt", "windows/TarnelLog.txt", "windows/CudaLog.txt", "linux/CudaLog.txt"}, dir.path);
    EXPECT_EQ(runprogram(linuxprogram("zorbin-report"), {"compare", "*/TarnelLog.txt", "@list.txt"}, dir.path).out, listed.out);
    for (const auto& [linuxargs, windowsargs] : commands) {
        std::string shown;
        for (const std::string& a : linuxargs) shown += " " + a;
        const runresult l = runprogram(linuxprogram("zorbin-report"), linuxargs, dir.path);
        const runresult w = runwindows(windowsprogram("zorbin-report"), windowsargs.empty() ? linuxargs : windowsargs, dir.path);
        EXPECT_EQ(w.status, l.status) << shown << "\n" << w.out << w.err;
        // Paths typed with backslashes come back with them (labels, files).
        std::string out = w.out;
        if (!windowsargs.empty()) std::replace(out.begin(), out.end(), '\\', '/');
        EXPECT_EQ(out, l.out) << shown;
        std::string err = w.err;  // names the files as given
        std::replace(err.begin(), err.end(), '\\', '/');
        EXPECT_EQ(err, l.err) << shown;
    }
    // The files a pattern names are written with the pattern's separator.
    const runresult lcsv = runprogram(linuxprogram("zorbin-report"), {"--csv", "*/Tarnel*.txt"}, dir.path);
    runresult wcsv = runwindows(windowsprogram("zorbin-report"), {"--csv", "*\\Tarnel*.txt"}, dir.path);
    EXPECT_NE(wcsv.out.find("\nwindows\\TarnelLog.txt,"), std::string::npos) << wcsv.out;
    std::replace(wcsv.out.begin(), wcsv.out.end(), '\\', '/');
    EXPECT_EQ(wcsv.out, lcsv.out);
    // A column's label joins its path's parts with the path's own separator.
    for (const char* d : {"x", "x/n1", "y", "y/n1"}) ASSERT_EQ(mkdir(dir.file(d).c_str(), 0755), 0);
    for (const char* d : {"x/n1", "y/n1"}) {
        FILE* copy = fopen(dir.file(std::string(d) + "/TarnelLog.txt").c_str(), "wb");
        ASSERT_TRUE(copy);
        fputs(readfile(dir.file("windows/TarnelLog.txt")).c_str(), copy);
        fclose(copy);
    }
    const runresult labels = runwindows(windowsprogram("zorbin-report"), {"compare", "?\\n1\\TarnelLog.txt"}, dir.path);
    EXPECT_NE(labels.out.find("\n  A  x\\n1: "), std::string::npos) << labels.out << labels.err;
    EXPECT_NE(labels.out.find("\n  B  y\\n1: "), std::string::npos) << labels.out;
    const std::string page = readfile(dir.file("linux.html"));
    EXPECT_NE(page.find("</html>"), std::string::npos);
    EXPECT_EQ(readfile(dir.file("windows/windows.html")), page);
    // gnuplot is on no folder of Wine's PATH: the plot says so, leaves no
    // image and no file of its own behind.
    const runresult plot = runwindows(windowsprogram("zorbin-report"), with({"plot"}, {"-o", "windows\\plot.png"}), dir.path);
    EXPECT_EQ(plot.status, 1);
    EXPECT_EQ(plot.err,
              "zorbin-report: windows\\plot.png: cannot start gnuplot: gnuplot.exe is not in any folder of the PATH\n");
    const runresult left = runprogram("/bin/ls", {"-A", dir.file("windows")}, dir.path);
    EXPECT_EQ(left.out, "CudaLog.txt\nTarnelLog.txt\nwindows.html\n");
}

}  // namespace
