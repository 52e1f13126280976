// zorbin-report end to end: on logs the real programs write (as they are,
// with CRLF line ends, interrupted, failed), on logs with known figures, and
// on input that is no log at all.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/stat.h>

#include <algorithm>
#include <cmath>
#include <map>
#include <cstdio>
#include <nlohmann/json.hpp>
#include <fstream>
#include <regex>
#include <string>
#include <vector>

#include "e2epatterns.h"
#include "outsidetext.h"
#include "fleet.h"
#include "logmodel.h"
#include "metrics.h"
#include "runprogram.h"

namespace {

const std::string report = std::string(BINDIR) + "/zorbin-report";
std::string program(const char* name) { return std::string(BINDIR) + "/" + name; }

// zorbin-report within an address space of bytes (not in the sanitizer
// build, whose shadow memory alone exceeds any such limit).
runresult reportwithin(long long bytes, std::vector<std::string> args, const std::string& dir) {
#ifndef SANITIZED
    args.insert(args.begin(), {"--as=" + std::to_string(bytes), report});
    return runprogram("/usr/bin/prlimit", args, dir);
#else
    (void)bytes;
    return runprogram(report, args, dir);
#endif
}

void writefile(const std::string& path, const std::string& text) {
    FILE* f = fopen(path.c_str(), "wb");
    ASSERT_TRUE(f);
    fwrite(text.data(), 1, text.size(), f);
    fclose(f);
}

std::string crlf(const std::string& text) {
    std::string t;
    for (char c : text) t += c == '\n' ? std::string("\r\n") : std::string(1, c);
    return t;
}

// The rows a program printed on its console, field by field.
struct printedrow {
    std::string test, words, ops, passes, seconds, mflops, first;
    bool passed;
};
std::vector<printedrow> printedrows(const std::string& console) {
    static const std::regex row(
        R"( (Data in & out|Data out only|Calculate only|Calculate     |Shared Memory ) +([0-9]+) +([0-9]+) +([0-9]+) +([0-9.]+) +([0-9]+) +(?:([0-9.]+) +Yes|See log +No))");
    std::vector<printedrow> rows;
    for (const std::string& l : splitlines(console)) {
        std::smatch m;
        if (!std::regex_match(l, m, row)) continue;
        std::string test = m[1];
        test.erase(test.find_last_not_of(' ') + 1);
        rows.push_back({test, m[2], m[3], m[4], m[5], m[6], m[7], m[7].matched});
    }
    return rows;
}

nlohmann::json readjson(const std::string& text) { return nlohmann::json::parse(text); }

// The CSV's last columns, the verdicts' fields, and how a row's record ends in them.
const std::string verdictcolumns =
    ",record,verdict_processor,verdict_place,verdict,verdict_wrong_words,verdict_reports,verdict_of_reports,"
    "verdict_first_report,verdict_finding,peak_mflops,word_bytes,"
    "steal_percent,processor_time_percent,pressure_percent,quota_processors,throttled_percent,memory_errors,machine_checks,cpu_quota,"
    "temperature_limit_c,lost_sensors,clock_within_low_mhz,clock_within_high_mhz,run_result,run_reason,rows_missing,state_other,"
    "words_mode,seed,start_values,verdict_replay,bound_processors,coverage,uncertain_reports,unscreened,"
    "gpu,gpu_pci,gpu_uuid,gpu_outcome,gpu_where,report_where,power_watts,mflops_per_watt";
// A row's record after its state: no verdict, no peak (a reliability run's),
// and the words' bytes of a CPU run (none for the GPU); then the state
// line's shares and quota, here none, and no limit or sensor lost.
const std::string rowrecordtail = ",row,,,,,,,,,,,,,,,,0,0,,,0,,";
// A CSV record without its last twenty fields: how its run came out, a
// newer build's state items, a reliability run's words and its processors,
// a GPU run's device, the power.
std::string beforeresult(const std::string& line) {
    std::vector<size_t> commas;
    bool quoted = false;
    for (size_t i = 0; i < line.size(); i++) {
        if (line[i] == '"') quoted = !quoted;
        if (line[i] == ',' && !quoted) commas.push_back(i);
    }
    return commas.size() < 20 ? line : line.substr(0, commas[commas.size() - 20]);
}
const std::string cpurowrecordtail = ",row,,,,,,,,,,4";

// Every field the reader gives back is what the program printed.
void expectrowsasprinted(const nlohmann::json& rows, const std::vector<printedrow>& printed, const std::string& what) {
    ASSERT_EQ(rows.size(), printed.size()) << what;
    for (size_t i = 0; i < printed.size(); i++) {
        const nlohmann::json& r = rows[i];
        const printedrow& p = printed[i];
        EXPECT_EQ(r["test"], p.test) << what << " row " << i;
        EXPECT_EQ(r["words"].get<long long>(), std::stoll(p.words)) << what;
        EXPECT_EQ(r["ops"].get<int>(), std::stoi(p.ops)) << what;
        EXPECT_EQ(r["passes"].get<long long>(), std::stoll(p.passes)) << what;
        EXPECT_DOUBLE_EQ(r["seconds"].get<double>(), std::stod(p.seconds)) << what;
        EXPECT_DOUBLE_EQ(r["mflops"].get<double>(), std::stod(p.mflops)) << what;
        EXPECT_EQ(r["first"], p.first) << what;
        EXPECT_EQ(r["passed"].get<bool>(), p.passed) << what;
    }
}

struct realrun {
    const char* program;
    std::vector<std::string> args;
    const char* log;
    const char* kind;
    int threads;
};

TEST(ReportOnRealLogs, EveryFieldReadBackIsWhatTheProgramPrinted) {
    const realrun runs[] = {
        {"tarnel-sse", {"R", "100", "T", "2"}, "TarnelLog.txt", "cpu", 2},
        {"kestrel-256", {"R", "100", "T", "3"}, "TarnelLog.txt", "cpu", 3},
        {"kestrel-fma-dp", {"R", "100", "T", "2"}, "TarnelLog.txt", "cpu", 2},
        {"tarnel-i87", {"R", "100", "T", "3"}, "TarnelLog.txt", "cpu", 3},
        {"quorv", {"R", "100", "W", "1000", "T", "3"}, "QuorvLog.txt", "quorv", 4},
        {"vendrel-dp-sim", {"R", "100", "W", "1000", "T", "64"}, "CudaLog.txt", "gpu", 64},
        {"vendrel-sp-cl", {"R", "100", "W", "1000", "T", "32"}, "CudaLog.txt", "gpu", 32},
    };
    for (const realrun& x : runs) {
        tempdir dir;
        runresult r = runprogram(program(x.program), x.args, dir.path);
        if (r.status == 3 && std::string(x.program) == "kestrel-fma-dp") continue;  // a processor without AVX2 and FMA3
        ASSERT_EQ(r.status, 0) << x.program;
        const std::string log = readfile(dir.file(x.log));
        writefile(dir.file("windows.txt"), crlf(log));
        for (const char* file : {x.log, "windows.txt"}) {
            runresult j = runprogram(report, {"--json", file}, dir.path);
            const std::string what = std::string(x.program) + " " + file;
            EXPECT_EQ(j.status, 0) << what << "\n" << j.err;
            EXPECT_EQ(j.err, "") << what;
            nlohmann::json doc = readjson(j.out);
            EXPECT_EQ(doc["format"], "zorbin-report rows");
            EXPECT_EQ(doc["version"], 1);
            expectrowsasprinted(doc["rows"], printedrows(r.out), what);
            // The wide builds' arithmetic limit is a field of each of the run's rows.
            // So are the vector builds' peak, and a CPU run's words' bytes.
            // A figure measured on a loaded machine is no field: the line says it is not the machine's.
            std::smatch limit, peak;
            const bool haslimit = std::regex_search(r.out, limit, std::regex(R"(\n  Arithmetic limit ([0-9]+) MFLOPS [^\n]*\n)"));
            const bool haspeak = std::regex_search(r.out, peak, std::regex(R"(\n  Peak ([0-9]+) MFLOPS \([^\n]*\n)"));
            EXPECT_EQ(haspeak, std::string(x.kind) == "cpu" && std::string(x.program) != "tarnel-i87") << what;
            auto loaded = [](const std::smatch& m) { return m.str(0).find(", measured on a loaded machine (") != std::string::npos; };
            const bool limitfigure = haslimit && !loaded(limit), peakfigure = haspeak && !loaded(peak);
            for (const nlohmann::json& row : doc["rows"]) {
                if (limitfigure)
                    EXPECT_EQ(row["limit_mflops"].get<double>(), std::stod(limit[1])) << what;
                else
                    EXPECT_TRUE(row["limit_mflops"].is_null()) << what;
                if (peakfigure) {
                    EXPECT_EQ(row["peak_mflops"].get<double>(), std::stod(peak[1])) << what;
                } else {
                    EXPECT_TRUE(row["peak_mflops"].is_null()) << what;
                }
                if (std::string(x.kind) == "cpu") {
                    EXPECT_EQ(row["word_bytes"], std::string(x.program).find("-dp") == std::string::npos ? 4 : 8) << what;
                } else {
                    EXPECT_TRUE(row["word_bytes"].is_null()) << what;
                }
                EXPECT_EQ(row["kind"], x.kind);
                EXPECT_EQ(row["threads"].get<int>(), x.threads) << what;
                EXPECT_EQ(row["end"], "ended");
                EXPECT_EQ(row["cpus"].get<int>(), processors());
                EXPECT_NE(r.out.find(row["processor"].get<std::string>() + " Measured " +
                                     std::to_string(row["mhz"].get<int>()) + " MHz"),
                          std::string::npos)
                    << what;
                EXPECT_NE(r.out.find(row["date"].get<std::string>()), std::string::npos) << what;
                EXPECT_NE(r.out.find(row["title"].get<std::string>()), std::string::npos) << what;
            }
        }
    }
}

// The record of a wide build that cannot run here is read as such: a run
// without rows whose errors say why; where it runs, the summary carries its
// limit line.
TEST(ReportOnRealLogs, AWideBuildsRecordOrLimit) {
    tempdir dir;
    runresult r = runprogram(program("kestrel-512"), {"R", "100", "T", "2"}, dir.path);
    ASSERT_TRUE(r.status == 0 || r.status == 3) << r.status;
    runresult s = runprogram(report, {"TarnelLog.txt"}, dir.path);
    EXPECT_EQ(s.status, 0) << s.err;
    EXPECT_EQ(s.err, "");
    EXPECT_NE(s.out.find(": 64 Bit MP 512-bit AVX-512 Zorbin 2, "), std::string::npos) << s.out;
    if (r.status == 3) {
        EXPECT_NE(s.out.find("\n  rows     0, 0 passed, 0 failed\n"), std::string::npos) << s.out;
        EXPECT_NE(s.out.find("\n  error    Cannot run, 512-bit AVX-512 instructions not available\n  error    Missing: "),
                  std::string::npos)
            << s.out;
    } else {
        EXPECT_NE(s.out.find("\n  limit    Arithmetic limit "), std::string::npos) << s.out;
    }
    EXPECT_NE(s.out.find("\n  end      ended\n"), std::string::npos) << s.out;
}

TEST(ReportOnRealLogs, FailedInterruptedAndAppendedRuns) {
    tempdir dir;
    // A run whose rows fail on the known answer, then one stopped by SIGINT.
    runresult failed = runprogram(std::string(TESTBINDIR) + "/tarnel-sse-faulty", {"toofew", "R", "100", "T", "2"}, dir.path);
    ASSERT_EQ(failed.status, 2);
    runningprogram run = startprogram(program("tarnel-sse"), {"R", "100000", "T", "1"}, dir.path);
    ASSERT_TRUE(waitforfile(run, dir.file("TarnelLog.txt"), [](const std::string& t) {
        return std::count(t.begin(), t.end(), '\n') > 0 && t.rfind("   Yes\n") != std::string::npos;
    }));
    kill(run.pid, SIGINT);
    runresult stopped = finishprogram(run);
    ASSERT_EQ(stopped.status, 128 + SIGINT);
    runresult j = runprogram(report, {"--json", "TarnelLog.txt"}, dir.path);
    EXPECT_EQ(j.status, 0) << j.err;
    nlohmann::json rows = readjson(j.out)["rows"];
    std::vector<printedrow> printed = printedrows(failed.out), second = printedrows(stopped.out);
    printed.insert(printed.end(), second.begin(), second.end());
    expectrowsasprinted(rows, printed, "two runs");
    EXPECT_EQ(rows[0]["run"], 1);
    EXPECT_EQ(rows[0]["end"], "ended");
    EXPECT_EQ(rows.back()["run"], 2);
    EXPECT_EQ(rows.back()["end"], "stopped");
    EXPECT_EQ(rows.back()["stopped_by"], "SIGINT");
    runresult s = runprogram(report, {"TarnelLog.txt"}, dir.path);
    EXPECT_NE(s.out.find("  checks   9 first results not the known answer\n"), std::string::npos) << s.out;
    EXPECT_NE(s.out.find("  end      stopped by SIGINT\n"), std::string::npos) << s.out;
    EXPECT_NE(s.out.find("  rows     9, 0 passed, 9 failed\n"), std::string::npos) << s.out;
    // A run that ended on its own error (here the device's) is no run cut short.
    runresult deviceerror = runprogram(std::string(TESTBINDIR) + "/vendrel-sp-sim-faulty", {"syncfails", "R", "100", "W", "1000"}, dir.path);
    ASSERT_EQ(deviceerror.status, 255);
    s = runprogram(report, {"CudaLog.txt"}, dir.path);
    EXPECT_EQ(s.status, 0) << s.err;
    EXPECT_NE(s.out.find("  end      error\n"), std::string::npos) << s.out;
}

// Every line each program writes, in each way a run ends, is one the reader
// knows: its log is read whole, without a problem, and a run that found no
// device says why.
TEST(ReportOnRealLogs, EveryLineOfEveryEndingIsRead) {
    tempdir vendors;  // no OpenCL platform
    const struct {
        std::string path;
        std::vector<std::string> args, env;
        const char* log;
        std::vector<int> statuses;
        const char* nodevice;  // the summary's reason, or nullptr
    } cases[] = {
        {program("tarnel-sse"), {"R", "100", "T", "2"}, {}, "TarnelLog.txt", {0}, nullptr},
        {std::string(TESTBINDIR) + "/tarnel-sse-faulty", {"toofew", "R", "100", "T", "2"}, {}, "TarnelLog.txt", {2}, nullptr},
        {program("kestrel-512"), {"R", "100", "T", "2"}, {}, "TarnelLog.txt", {0, 3}, nullptr},
        {program("quorv"), {"R", "100", "W", "1000"}, {}, "QuorvLog.txt", {0}, nullptr},
        {std::string(TESTBINDIR) + "/vendrel-sp-sim-faulty", {"syncfails", "R", "100", "W", "1000"}, {}, "CudaLog.txt", {255}, nullptr},
        {program("vendrel-sp-cl"), {"R", "100", "W", "1000"}, {"OCL_ICD_VENDORS=" + vendors.path}, "CudaLog.txt", {3},
         "  device   none: The OpenCL loader finds no platform (CL_PLATFORM_NOT_FOUND_KHR)\n"},
        {program("vendrel-dp"), {"R", "100", "W", "1000"}, {}, "CudaLog.txt", {3}, "  device   none: The CUDA runtime finds no device: "},
    };
    for (const auto& c : cases) {
        if (!fileexists(c.path)) continue;  // the CUDA builds, where nvcc was found
        tempdir dir;
        runresult r = runprogram(c.path, c.args, dir.path, c.env);
        if (c.nodevice && r.status == 0) continue;  // a machine with the device
        EXPECT_NE(std::find(c.statuses.begin(), c.statuses.end(), r.status), c.statuses.end()) << c.path << " " << r.status;
        runresult s = runprogram(report, {c.log}, dir.path);
        EXPECT_EQ(s.status, 0) << c.path << "\n" << s.err;
        EXPECT_EQ(s.err, "") << c.path;
        if (c.nodevice) {
            EXPECT_NE(s.out.find(c.nodevice), std::string::npos) << s.out;
        }
    }
}

// Values typed beyond the int range are named with the value used, on the
// console and in the log, by every program; the reader takes them as notes.
TEST(ReportOnRealLogs, OptionValuesBeyondTheIntRangeAreNamedAndRead) {
    const struct {
        const char* program;
        std::vector<std::string> args;
        const char* log;
        const char* line;
    } cases[] = {
        {"tarnel-sse", {"R", "100", "T", "99999999999"}, "TarnelLog.txt", "  T 99999999999 is out of range: 64 threads used"},
        {"quorv", {"R", "100", "W", "1000", "T", "99999999999"}, "QuorvLog.txt",
         "  99999999999 Threads invalid. Must be 1, 2, 4, 8 or 16, 4 used"},
        {"vendrel-dp-sim", {"R", "100", "W", "1000", "S", "-99999999999"}, "CudaLog.txt",
         "  S -99999999999 is out of range: 15 seconds used"},
        {"vendrel-dp-sim", {"R", "100", "W", "1000", "T", "99999999999"}, "CudaLog.txt",
         "  Error 99999999999 threads specified, reduced to 512"},
        // Only the number typed is echoed: a line end after it forges no line.
        {"tarnel-sse", {"R", "100", "T", "3000000000\n Run stopped by SIGKILL"}, "TarnelLog.txt",
         "  T 3000000000 is out of range: 64 threads used"},
        {"quorv", {"R", "100", "W", "1000", "T", "99999999999\n  Run stopped by SIGKILL"}, "QuorvLog.txt",
         "  99999999999 Threads invalid. Must be 1, 2, 4, 8 or 16, 4 used"},
        {"vendrel-dp-sim", {"R", "100", "W", "1000", "T", "99999999999\n  Run stopped by SIGKILL\n"}, "CudaLog.txt",
         "  Error 99999999999 threads specified, reduced to 512"},
    };
    for (const auto& c : cases) {
        tempdir dir;
        runresult r = runprogram(program(c.program), c.args, dir.path);
        EXPECT_EQ(r.status, 0) << c.program << "\n" << r.out;
        const std::string log = readfile(dir.file(c.log));
        for (const std::string& text : {r.out, log}) {
            EXPECT_NE(text.find(std::string(c.line) + "\n"), std::string::npos) << text;
            EXPECT_EQ(text.find("stopped by"), std::string::npos) << text;
        }
        runresult s = runprogram(report, {c.log}, dir.path);
        EXPECT_EQ(s.status, 0) << c.program << "\n" << s.err;
        EXPECT_NE(s.out.find("\n  end      ended\n"), std::string::npos) << s.out;
        if (std::string(c.line).find("Error") == std::string::npos) {
            EXPECT_NE(s.out.find(std::string("  note     ") + (c.line + 2) + "\n"), std::string::npos) << s.out;
        }
    }
}

// A TarnelLog run with the given figures for its nine rows.
std::string tarnelrun(const std::string& processor, int threads, const std::vector<double>& mflops,
                      const std::string& build = "GCC 12.2.0 for x86-64 Linux, SSE 4-word vector kernels") {
    std::string t = "\n" + std::string(46, '#') + "\n\n";
    t += "  CPU GenuineIntel, ecx FFFA3203, edx 1F8BFBFF, Model 00050654 \n";
    t += "  " + processor + " Measured 2000 MHz \n";
    t += "  Has MMX, Has SSE, Has SSE2, Has SSE3, Has AVX, No 3DNow, \n";
    t += "  Windows GetSystemInfo, GetVersionEx, GlobalMemoryStatus \n";
    t += "  AMD64 processor architecture, 8 CPUs  \n";
    t += "  Linux  Version 6.1, build 0, #1 SMP \n";
    t += "  Memory 16000 MB, Free 15000 MB \n";
    t += "  User Virtual Space 134217728 MB, Free 134217000 MB \n \n";
    t += "\n 8 CPUs Available\n" + std::string(46, '#') + "\n\n";
    t += "  64 Bit MP SSE Zorbin C2, " + std::to_string(threads) + " Threads, Mon Dec 21 08:16:21 2026\n\n";
    t += "        Compiled by " + build + "\n\n";
    t += "  Test             4 Byte  Ops/   Repeat    Seconds   MFLOPS       First   All\n";
    t += "                    Words  Word   Passes                         Results  Same\n\n";
    const int ops[] = {2, 8, 32};
    for (int i = 0; i < 9; i++) {
        char line[160];
        // The seconds the figures give, so that the row is one a program could print.
        const int words = 102400 * (i % 3 == 0 ? 1 : i % 3 == 1 ? 10 : 100);
        const double seconds = double(ops[i / 3]) * words * 100 / 1e6 / mflops[i];
        snprintf(line, sizeof line, "%15s %9d %5d %8d %10.6f %8.0f %10.6f   Yes\n", "Data in & out ", words, ops[i / 3], 100,
                 seconds, mflops[i], 0.9);
        t += line;
        if (i % 3 == 2) t += "\n";
    }
    return t + "               End of test Mon Dec 21 08:16:31 2026\n\n";
}

TEST(ReportCompare, MediansCountsSpreadsAndRatios) {
    tempdir dir;
    std::vector<double> a1(9, 1000), a2(9, 1200), a3(9, 1100), b1(9, 3300);
    writefile(dir.file("old.txt"), tarnelrun("Old CPU @ 2.00GHz", 8, a1) + tarnelrun("Old CPU @ 2.00GHz", 8, a2) +
                                       tarnelrun("Old CPU @ 2.00GHz", 8, a3));
    writefile(dir.file("new.txt"), tarnelrun("New CPU @ 3.00GHz", 8, b1));
    runresult r = runprogram(report, {"compare", "old.txt", "new.txt"}, dir.path);
    EXPECT_EQ(r.status, 0) << r.err;
    std::vector<std::string> lines = splitlines(r.out);
    ASSERT_GE(lines.size(), 8u) << r.out;
    EXPECT_EQ(lines[0], "64 Bit MP SSE Zorbin C2");
    EXPECT_EQ(lines[1], "  A  old.txt: Old CPU @ 2.00GHz, 8 CPUs, 16000 MB, Linux  Version 6.1, build 0, #1 SMP, 8 threads: 3 runs");
    EXPECT_EQ(lines[2], "  B  new.txt: New CPU @ 3.00GHz, 8 CPUs, 16000 MB, Linux  Version 6.1, build 0, #1 SMP, 8 threads: 1 run");
    // Median 1100 of three runs, spread (1200 - 1000) / 1100; B is three times A.
    // One run has no spread to show.
    EXPECT_EQ(lines[5], "  Data in & out     102400    2 |       1100  3    18% |       3300  1      -   300%") << r.out;
    EXPECT_EQ(lines[13], "  Data in & out   10240000   32 |       1100  3    18% |       3300  1      -   300%") << r.out;
}

// The colour of each plotted group of an SVG gnuplot wrote, and its title
// where it has one (the key's entries), in drawing order.
struct svggroup {
    std::string colour, title;
};
std::vector<svggroup> svggroups(const std::string& text) {
    // Each group runs to the next one, so that a group drawn in no colour of
    // its own takes none of the next one's; found without a regular
    // expression over the whole text, whose recursion a long SVG overflows.
    std::vector<svggroup> groups;
    static const std::string start = "<g id=\"gnuplot_plot_";
    static const std::regex head(R"re(^<g id="gnuplot_plot_[0-9]+[a-z]*" >\s*<title>([^<]*)</title>)re");
    for (size_t at = text.find(start); at != std::string::npos;) {
        const size_t next = text.find(start, at + 1);
        const std::string group = text.substr(at, next == std::string::npos ? std::string::npos : next - at);
        at = next;
        std::smatch m;
        // A line's colour is its stroke's; points alone have a colour of their own.
        size_t stroke = group.find("stroke='rgb("), skip = 8;
        if (stroke == std::string::npos) stroke = group.find("color='rgb("), skip = 7;
        if (!std::regex_search(group, m, head) || stroke == std::string::npos) continue;
        std::string title = m[1];
        for (size_t amp; (amp = title.find("&amp;")) != std::string::npos;) title.replace(amp, 5, "&");
        const std::string colour = group.substr(stroke + skip, group.find(')', stroke) + 1 - stroke - skip);
        groups.push_back({colour, title.rfind("gnuplot_plot_", 0) == 0 ? "" : title});
    }
    return groups;
}

// A table run, a reliability run and a quorv run: every series keeps its
// colour in every panel, and one key outside the panels names each once,
// by a letter of its own: the columns' letters run on from one program to
// the next, and a column's several series are numbered.
TEST(ReportPlot, OneColourPerSeriesAndOneKey) {
    if (access("/usr/bin/gnuplot", X_OK) != 0) GTEST_SKIP() << "gnuplot not installed";
    tempdir dir;
    writefile(dir.file("a.txt"), tarnelrun("Old CPU", 8, std::vector<double>(9, 1000)) +
                                     tarnelrun("New CPU", 8, std::vector<double>(9, 2000)));
    const std::string corpus = std::string(CORPUSDIR) + "/";
    runresult svg = runprogram(report, {"plot", "a.txt", corpus + "tarnel-reliability.txt", corpus + "quorv.txt", corpus + "cuda.txt",
                                        "-o", "out.svg"},
                               dir.path);
    EXPECT_EQ(svg.status, 0) << svg.err;
    std::vector<svggroup> groups = svggroups(readfile(dir.file("out.svg")));
    std::vector<svggroup> key;
    for (const svggroup& g : groups)
        if (!g.title.empty()) key.push_back(g);
    const std::vector<std::string> titles = {
        "A a.txt: 64 Bit MP SSE Zorbin C2, Old CPU, 8 threads", "B a.txt: 64 Bit MP SSE Zorbin C2, New CPU, 8 threads",
        "C quorv.txt: 64 Bit Qpar Zorbin 1, Intel(R) Xeon(R) Processor @ 2.00GHz, 4 threads",
        "D1 cuda.txt: x64 Single Precision Zorbin 1.31, Device 0: Simulated device on the host CPU  with 2 Processors 16 cores, "
        "256 threads per block, Data in & out",
        "D2 cuda.txt: x64 Single Precision Zorbin 1.31, Device 0: Simulated device on the host CPU  with 2 Processors 16 cores, "
        "256 threads per block, Shared Memory",
        "E tarnel-reliability.txt: 64 Bit MP SSE Zorbin C2, Intel(R) Xeon(R) Processor @ 2.00GHz, 2 threads, reliability run of "
        "Mon Dec 21 13:04:08 2026"};
    ASSERT_EQ(key.size(), titles.size()) << readfile(dir.file("out.svg")).substr(0, 4000);
    for (size_t i = 0; i < titles.size(); i++) {
        EXPECT_EQ(key[i].title, titles[i]);
        for (size_t j = 0; j < i; j++) EXPECT_NE(key[i].colour, key[j].colour) << titles[i];
    }
    // The panels draw the series in the key's order and colours: the table
    // runs' two series in each of the three, the reliability run in the fourth.
    std::vector<std::string> drawn;
    for (const svggroup& g : groups)
        if (g.title.empty()) drawn.push_back(g.colour);
    ASSERT_GE(drawn.size(), 7u);
    for (int panel = 0; panel < 3; panel++) {
        EXPECT_EQ(std::count(drawn.begin(), drawn.end(), key[0].colour), 3);
        EXPECT_EQ(std::count(drawn.begin(), drawn.end(), key[1].colour), 3);
    }
    EXPECT_EQ(drawn.back(), key[5].colour);
    EXPECT_EQ(std::count(drawn.begin(), drawn.end(), key[5].colour), 1);
    runresult png = runprogram(report, {"plot", "a.txt", "-o", "out.png"}, dir.path);
    EXPECT_EQ(png.status, 0) << png.err;
    EXPECT_EQ(readfile(dir.file("out.png")).substr(0, 8), std::string("\x89PNG\r\n\x1a\n", 8));
    runresult bad = runprogram(report, {"plot", "a.txt", "-o", "out.gif"}, dir.path);
    EXPECT_EQ(bad.status, 1);
}

// An image's path of any length, a backslash in it too, is a name gnuplot
// takes as it is; a quote is refused, and nothing is written for it.
TEST(ReportPlot, AnImagePathIsPlainUnlessItHoldsAQuote) {
    if (access("/usr/bin/gnuplot", X_OK) != 0) GTEST_SKIP() << "gnuplot not installed";
    tempdir dir;
    writefile(dir.file("a.txt"), tarnelrun("Old CPU", 8, std::vector<double>(9, 1000)));
    const std::string folder = std::string(120, 'f') + "/" + std::string(120, 'g');
    ASSERT_EQ(runprogram("/bin/mkdir", {"-p", folder}, dir.path).status, 0);
    for (const std::string& image : {folder + "/long.png", std::string("back\\slash.png")}) {
        runresult r = runprogram(report, {"plot", "a.txt", "-o", image}, dir.path);
        EXPECT_EQ(r.status, 0) << image << "\n" << r.err;
        EXPECT_EQ(readfile(dir.file(image)).substr(0, 4), "\x89PNG") << image;
    }
    runresult quote = runprogram(report, {"plot", "a.txt", "-o", "it's.png"}, dir.path);
    EXPECT_EQ(quote.status, 1);
    EXPECT_EQ(quote.err, "zorbin-report: it's.png: the image's name must be plain printable text without quotes\n");
    EXPECT_FALSE(fileexists(dir.file("it's.png")));
}

bool has(const std::string& text, const std::string& part) { return text.find(part) != std::string::npos; }

// A fleet in every state a node can be in: each node's state and what shows
// it, the same in the text, the states file, the JSON and the page; the
// nodes that do not pass named first, the worst first, and in the host list
// to run again. No cut log, missing status or failed check is ever passed.
TEST(ReportFleet, EveryNodeInOneStateInEveryOutput) {
    tempdir dir;
    const std::string corpus = readfile(std::string(CORPUSDIR) + "/tarnel-processors.txt");
    // Its first run blames processor 1, its second memory.
    const size_t second = corpus.find("\n" + std::string(46, '#') + "\n", corpus.find("End of test"));
    ASSERT_NE(second, std::string::npos);
    auto figures = [](double scale, int slowrows) {
        std::vector<double> mflops(9);
        for (int i = 0; i < 9; i++) mflops[size_t(i)] = (1000 + i % 3) * (i < slowrows ? scale : 1.0);
        return mflops;
    };
    std::string failedrow = tarnelrun("Some CPU", 8, figures(1, 0));
    const size_t yes = failedrow.find("   Yes\n"), first = failedrow.rfind(' ', yes - 1);
    failedrow.replace(first + 1, yes + 7 - first - 1, "See later   No\n");
    const std::string whole = tarnelrun("Some CPU", 8, figures(1, 0));
    const std::string cut = whole.substr(0, whole.find(" Data in & out", whole.find(" Data in & out") + 1));
    std::string bound = whole;
    bound.replace(bound.find("8 CPUs  \n"), 9, "1 CPU, bound to processors 3 (1 of 8 online) \n");
    const struct {
        const char* node;
        std::string log;  // "" for none, "/" for a directory in its place
        const char* task; // the job's record: a status or a word
        const char* state;
        const char* finding;  // what follows "NODE: "
        const char* label;
    } nodes[] = {
        {"node01", whole, "0", "passed", "passed: 1.00 of the fleet median", "1.00"},
        {"node02", tarnelrun("Some CPU", 8, figures(0.7, 9)), "0", "below the fleet", "below the fleet: 0.70 of the fleet median on 9 of 9 rows", "0.70"},
        {"node03", tarnelrun("Some CPU", 8, figures(0.5, 3)), "0", "below the baseline",
         "below the baseline: 3 of 9 rows below the baseline, at most 29% below; 1.00 of the fleet median on 3 of 9 rows", "-29% base"},
        {"node04", "", "0", "no log", "no log", "no log"},
        {"node05", "/", "1", "failed", "failed: status 1: ended on an error; no log", "failed"},
        {"node06", failedrow, "2", "failed",
         "failed: 1 of 9 rows failed its check; status 2: failed a check; 1.00 of the fleet median", "failed"},
        {"node07", corpus.substr(0, second), "2", "failed",
         "failed: wrong words on processor 1 (package 0, core 1), again in 40 of 40 retests; 4 of 4 reports failed their check; "
         "status 2: failed a check", "cpu 1"},
        {"node08", corpus.substr(second), "143", "failed",
         "failed: wrong words in memory at words 51203-51203, not on a processor; 4 of 4 reports failed their check; "
         "stopped by signal 15 (status 143)", "memory"},
        {"node09", whole, "143", "stopped", "stopped: stopped by signal 15 (status 143); 1.00 of the fleet median", "stopped"},
        {"node10", cut, "nostatus", "killed or hung",
         "killed or hung: no status: its task ended without one (killed); 8 of 9 rows were never measured: the log ends before the run's "
         "end; 1.00 of the fleet median", "killed"},
        {"node11", whole, "running", "killed or hung", "killed or hung: no status: still running at the end; 1.00 of the fleet median", "hung"},
        {"node12", cut, "", "killed or hung",
         "killed or hung: no status; 8 of 9 rows were never measured: the log ends before the run's end; 1.00 of the fleet median", "killed"},
        {"node13", "", "never", "never ran", "never ran: no task started", "never ran"},
        {"node14", bound, "0", "passed", "passed: 1.00 of the fleet median; bound to processors 3 (1 of 8 online)", "1.00"},
        {"node15", whole, "never", "never ran", "never ran: no task started; a log is there that no task of this job wrote; 1.00 of the fleet median",
         "never ran"},
    };
    std::vector<std::string> args = {"fleet", "--status", "exits.txt", "--baseline", "baseline.txt", "--check", "check.txt", "--title",
                                     "Nodes of job 7: tarnel-sse R 100\n  node01: forged", "--json", "nodes.json", "--states", "statuses.txt",
                                     "-o", "fleet.html"};
    std::string exits;
    for (const auto& n : nodes) {
        const std::string folder = dir.file(n.node);
        ASSERT_EQ(mkdir(folder.c_str(), 0755), 0);
        if (n.log == "/")
            ASSERT_EQ(mkdir((folder + "/TarnelLog.txt").c_str(), 0755), 0);
        else if (!n.log.empty())
            writefile(folder + "/TarnelLog.txt", n.log);
        if (*n.task) exits += std::string(n.node) + " " + n.task + "\n";
        args.push_back(std::string(n.node) + "=" + n.node + "/TarnelLog.txt");
    }
    writefile(dir.file("exits.txt"), exits + "damaged line\nnode01 999\n");
    // A baseline the fleet beats but on node03's three slow rows.
    writefile(dir.file("baseline.txt"), tarnelrun("Some CPU", 8, figures(0.7, 9)));
    runresult r = runprogram(report, args, dir.path);
    EXPECT_EQ(r.status, 0) << r.err;
    const std::vector<std::string> lines = splitlines(r.out);
    ASSERT_GE(lines.size(), 37u) << r.out;
    EXPECT_EQ(lines[0], "Nodes of job 7: tarnel-sse R 100?  node01: forged");
    EXPECT_EQ(lines[4], "States: 4 failed, 1 stopped, 3 killed or hung, 1 no log, 2 never ran, 1 below the baseline, 1 below the fleet, "
                        "2 passed");
    EXPECT_EQ(lines[5], "Standing out: 13 of 15 nodes");
    // The worst first: failed, stopped, killed or hung, no log, never ran, below the baseline, below the fleet.
    std::vector<std::string> order;
    for (size_t i = 6; i < 19; i++) order.push_back(lines[i].substr(2, 6));
    EXPECT_EQ(order, (std::vector<std::string>{"node05", "node06", "node07", "node08", "node09", "node10", "node11", "node12", "node04",
                                                "node13", "node15", "node03", "node02"}));
    EXPECT_EQ(lines[19], "Every node:");
    for (size_t i = 0; i < std::size(nodes); i++) EXPECT_EQ(lines[20 + i], "  " + std::string(nodes[i].node) + ": " + nodes[i].finding);
    EXPECT_EQ(lines[35], "Run again: node[02-13,15]");
    EXPECT_EQ(lines[36], "Check against baseline.txt: FAILED (check.txt)");
    EXPECT_TRUE(has(readfile(dir.file("check.txt")), "\n  below   node03/TarnelLog.txt:")) << readfile(dir.file("check.txt"));

    std::string states;
    const nlohmann::json j = readjson(readfile(dir.file("nodes.json")));
    EXPECT_EQ(j["version"], 2);
    EXPECT_EQ(j["title"], "Nodes of job 7: tarnel-sse R 100?  node01: forged");
    EXPECT_EQ(j["check"], "failed");
    EXPECT_EQ(j["states"]["killed or hung"], 3);
    EXPECT_EQ(j["run_again"], "node[02-13,15]");
    ASSERT_EQ(j["nodes"].size(), std::size(nodes));
    for (size_t i = 0; i < std::size(nodes); i++) {
        const auto& n = nodes[i];
        const bool numbered = std::isdigit((unsigned char)n.task[0]);
        states += std::string(n.node) + " " + (numbered ? n.task : "-") + " " + n.state + "\n";
        const nlohmann::json& x = j["nodes"][i];
        EXPECT_EQ(x["state"], n.state) << n.node;
        EXPECT_EQ(x["finding"], n.finding) << n.node;
        EXPECT_EQ(x["label"], n.label) << n.node;
        EXPECT_EQ(x["stands_out"], std::string(n.state) != "passed") << n.node;
        EXPECT_EQ(x["status"].is_null(), !numbered) << n.node;
    }
    EXPECT_EQ(readfile(dir.file("statuses.txt")), states);
    EXPECT_EQ(j["nodes"][6]["verdicts"][0]["kind"], "processor");
    EXPECT_EQ(j["nodes"][6]["verdicts"][0]["processor"], 1);
    EXPECT_EQ(j["nodes"][9]["task"], "nostatus");
    EXPECT_EQ(j["nodes"][2]["below_baseline"], 3);
    EXPECT_EQ(j["nodes"][13]["bound"], "processors 3 (1 of 8 online)");

    // The page, as the browser lays it out in a first screen of 1280 x 800:
    // the title, then a cell per node showing its name and state, in the
    // order given; a node that does not pass links to its line, which holds
    // its verdict lines. (A copy of the page with a script that writes the
    // layout into the document.)
    const std::string page = readfile(dir.file("fleet.html"));
    EXPECT_TRUE(has(page, "<p class=\"title\">Nodes of job 7: tarnel-sse R 100?  node01: forged</p>"));
    if (access("/usr/bin/chromium", X_OK) != 0) GTEST_SKIP() << "chromium not installed";
    std::string probe = page;
    probe.insert(probe.rfind("</body>"),
                 "<script>for(const c of document.querySelectorAll('.grid > *')){const b=c.getBoundingClientRect();"
                 "c.setAttribute('data-at',Math.round(b.top)+','+Math.round(b.bottom)+','+Math.round(b.width))}</script>");
    writefile(dir.file("probe.html"), probe);
    runresult dom = runprogram("/bin/sh", {"-c", "timeout 120 chromium --headless --no-sandbox --disable-gpu --disable-dev-shm-usage "
                                                 "--window-size=1280,800 --dump-dom file://" + dir.file("probe.html") + " 2>/dev/null"},
                               dir.path);
    ASSERT_EQ(dom.status, 0);
    static const std::regex cell(R"re(<(a|span) (?:href="#([^"]+)" )?class="([a-z]+)" title="([^"]+)" data-at="(-?[0-9]+),(-?[0-9]+),([0-9]+)">(node[0-9]+)<i>([^<]*)</i></(?:a|span)>)re");
    size_t i = 0;
    for (auto it = std::sregex_iterator(dom.out.begin(), dom.out.end(), cell); it != std::sregex_iterator(); ++it, ++i) {
        const std::smatch& m = *it;
        ASSERT_LT(i, std::size(nodes));
        const auto& n = nodes[i];
        const bool passed = std::string(n.state) == "passed";
        EXPECT_EQ(m[8], n.node);
        EXPECT_EQ(m[9], n.label) << n.node;
        EXPECT_EQ(m[4], std::string(n.node) + ": " + n.finding) << n.node;
        EXPECT_EQ(m[1], passed ? "span" : "a") << n.node;
        if (!passed) {
            EXPECT_TRUE(has(dom.out, "<tr id=\"" + std::string(m[2]) + "\" class=\"" + std::string(m[3]) + "\" data-node=\"" + n.node + "\">"))
                << n.node;
        }
        EXPECT_GT(std::stoi(m[7]), 20) << n.node << ": a cell too narrow to read";
        EXPECT_LT(std::stoi(m[6]), 800) << n.node << ": below the first screen";
    }
    EXPECT_EQ(i, std::size(nodes)) << "cells found in the page as rendered";
    EXPECT_TRUE(has(dom.out, "Processor 1 (package 0, die 0, core 1, thread 0, APIC 1, microcode 0x1000065): 4 wrong words in 4 of 4 reports"));
    EXPECT_NE(dom.out.find("<code class=\"again\">node[02-13,15]</code>"), std::string::npos);
}

TEST(ReportFleet, HostLists) {
    const struct {
        std::vector<std::string> names;
        const char* list;
    } cases[] = {{{"node3", "node5"}, "node[3,5]"},
                 {{"node1", "node2", "node3", "node7"}, "node[1-3,7]"},
                 {{"node10", "node9"}, "node[9-10]"},
                 {{"n01", "n02", "n03"}, "n[01-03]"},
                 {{"gpu7"}, "gpu7"},
                 {{"node09", "node10", "node11", "node100", "node007"}, "node[09-11],node[007,100]"},
                 {{"a1", "b2", "a2", "login"}, "a[1-2],b2,login"},
                 {{}, ""}};
    for (const auto& c : cases) EXPECT_EQ(hostlist(c.names), c.list);
}

// Columns are the files' runs, labelled by the shortest distinct part of
// their paths or by the user; the same file twice is read once; builds and
// reliability runs stay apart.
TEST(ReportCompare, ColumnsAreFilesBuildsAndReliabilityRuns) {
    tempdir dir;
    ASSERT_EQ(mkdir(dir.file("node01").c_str(), 0755), 0);
    ASSERT_EQ(mkdir(dir.file("node02").c_str(), 0755), 0);
    const std::string same = tarnelrun("Same CPU", 4, std::vector<double>(9, 1000));
    writefile(dir.file("node01/TarnelLog.txt"), same + same);
    writefile(dir.file("node02/TarnelLog.txt"), same);
    writefile(dir.file("builds.txt"), same + tarnelrun("Same CPU", 4, std::vector<double>(9, 900), "Clang 14.0.6 for x86-64 Linux, SSE 4-word vector kernels"));
    runresult r = runprogram(report, {"compare", "node01/TarnelLog.txt", "node02/TarnelLog.txt", "./node01/TarnelLog.txt"}, dir.path);
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(r.err, "zorbin-report: ./node01/TarnelLog.txt: the same file as node01/TarnelLog.txt, read once\n");
    std::vector<std::string> lines = splitlines(r.out);
    ASSERT_GE(lines.size(), 6u) << r.out;
    const std::string machine = "Same CPU, 8 CPUs, 16000 MB, Linux  Version 6.1, build 0, #1 SMP, 4 threads";
    EXPECT_EQ(lines[1], "  A  node01: " + machine + ": 2 runs");
    EXPECT_EQ(lines[2], "  B  node02: " + machine + ": 1 run");
    EXPECT_EQ(lines[5], "  Data in & out     102400    2 |       1000  2     0% |       1000  1      -   100%") << r.out;
    // Two builds with one title are two columns, and say which is which.
    r = runprogram(report, {"compare", "gcc=builds.txt"}, dir.path);
    lines = splitlines(r.out);
    ASSERT_GE(lines.size(), 3u) << r.out;
    EXPECT_EQ(lines[1], "  A  gcc: " + machine + ", Compiled by GCC 12.2.0 for x86-64 Linux, SSE 4-word vector kernels: 1 run");
    EXPECT_EQ(lines[2], "  B  gcc: " + machine + ", Compiled by Clang 14.0.6 for x86-64 Linux, SSE 4-word vector kernels: 1 run");
    // A reliability run is a table of its own, beside the table run.
    r = runprogram(report, {"compare", "node02/TarnelLog.txt", std::string(CORPUSDIR) + "/tarnel-reliability.txt"}, dir.path);
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_NE(r.out.find("\n64 Bit MP SSE Zorbin C2, reliability runs\n  A  tarnel-reliability.txt: Intel(R) Xeon(R) Processor @ "
                         "2.00GHz, 2 CPUs, 24103 MB, Linux  Version 6.1, build 0, #1 SMP, 2 threads: 1 run, 1 stopped by SIGINT\n"
                         "     failed: 1 of 2 reports failed its check; ERROR WILL EXIT; the run was stopped by SIGINT after 2 reports, at 0.5 "
                         "of its 1 minutes\n\n"),
              std::string::npos)
        << r.out;
    EXPECT_NE(r.out.find("\n  Data in & out     102400   32 |      87370  1      - A 1 failed\n"), std::string::npos) << r.out;
}

// A reliability run's rows and a GPU reliability run's reports are records
// marked as such, with their number and minute.
TEST(ReportExport, ReliabilityRowsAndGpuReports) {
    tempdir dir;
    const std::string corpus = std::string(CORPUSDIR) + "/";
    writefile(dir.file("table.txt"), tarnelrun("Some CPU", 4, std::vector<double>(9, 500)));
    runresult j = runprogram(report, {"--json", "table.txt", corpus + "tarnel-reliability.txt", corpus + "cuda-reliability.txt"}, dir.path);
    nlohmann::json rows = readjson(j.out)["rows"];
    ASSERT_EQ(rows.size(), 9u + 2 + 2) << j.out;
    EXPECT_EQ(rows[0]["reliability"], false);
    EXPECT_TRUE(rows[0]["report"].is_null());
    EXPECT_TRUE(rows[0]["minutes"].is_null());
    const struct {
        size_t row;
        int report;
        double minutes, mflops;
        bool passed;
        const char* test;
        long long words, passes;
        nlohmann::json wrong;
    } expected[] = {
        {9, 1, 15.002 / 60, 87370, true, "Data in & out", 102400, 400000, nullptr},
        {10, 2, (15.002 + 15.101) / 60, 86797, false, "Data in & out", 102400, 400000, nullptr},
        {11, 1, 15.001 / 60, 225969, false, "Calculate", 10000000, 10593, 0},
        {12, 2, (15.001 + 15.002) / 60, 225954, false, "Calculate", 10000000, 10593, 3},
    };
    for (const auto& e : expected) {
        const nlohmann::json& r = rows[e.row];
        EXPECT_EQ(r["reliability"], true) << e.row;
        EXPECT_EQ(r["report"], e.report) << e.row;
        EXPECT_DOUBLE_EQ(r["minutes"].get<double>(), e.minutes) << e.row;
        EXPECT_EQ(r["mflops"].get<double>(), e.mflops) << e.row;
        EXPECT_EQ(r["passed"], e.passed) << e.row;
        EXPECT_EQ(r["test"], e.test) << e.row;
        EXPECT_EQ(r["words"], e.words) << e.row;
        EXPECT_EQ(r["ops"], 32) << e.row;
        EXPECT_EQ(r["passes"], e.passes) << e.row;
        EXPECT_EQ(r["wrong_words"], e.wrong) << e.row;
    }
    // Its reports are checked against report 1's word 0, which is not the
    // known answer: none of them passes, and none keeps a first result.
    EXPECT_EQ(rows[11]["first"], "");
    EXPECT_EQ(rows[11]["run_result"], "failed");
    EXPECT_EQ(rows[11]["run_reason"], "2 of 2 reports failed their check; ERROR - Not the known answer of 10593 passes, 0.3513404536247254; "
                                      "cudaSafeCall() Runtime API error in file <dispatcher.cpp>, line 60 : unspecified launch failure.; "
                                      "the log ends before the run's end after 2 reports, at 0.5 of its 1 minutes");
    runresult c = runprogram(report, {"--csv", corpus + "cuda-reliability.txt"}, dir.path);
    std::vector<std::string> lines = splitlines(c.out);
    ASSERT_EQ(lines.size(), 5u);  // the header, two reports, the run's record, the empty end
    EXPECT_EQ(lines[0].substr(lines[0].rfind(",limit_mflops")),
              ",limit_mflops,reliability,report,minutes,wrong_words,clock_mhz,temperature_c,temperature_label" + verdictcolumns);
    EXPECT_EQ(beforeresult(lines[2]).substr(lines[2].rfind(",cut short")), ",cut short,,,yes,2,0.50005,3,,," + rowrecordtail);
}

// The machine's state after each report goes to its row, the state after a
// table to every row of the table; a damaged state line is named and its
// row keeps no state.
TEST(ReportState, ClockAndTemperatureOfEachReportAndOfATable) {
    tempdir dir;
    const std::string burnin = readfile(std::string(CORPUSDIR) + "/burn-in.txt");
    std::string table = tarnelrun("Some CPU", 4, std::vector<double>(9, 500));
    table.insert(table.find("               End of test"), "  State after the table: clock 2900 MHz on 4 threads, no temperature readable\n\n");
    writefile(dir.file("burn-in.txt"), burnin);
    writefile(dir.file("table.txt"), table);
    runresult j = runprogram(report, {"--json", "burn-in.txt", "table.txt"}, dir.path);
    EXPECT_EQ(j.status, 0) << j.err;
    EXPECT_EQ(j.err, "");
    nlohmann::json rows = readjson(j.out)["rows"];
    ASSERT_EQ(rows.size(), 6u + 9);
    const struct {
        double clock, temperature;
        const char* label;
    } reports[] = {{3244, 61.5, "k10temp Tctl"}, {3068, 68.2, "k10temp Tctl"},  {3244, 74.0, "k10temp Tccd1"},
                   {3194, 79.8, "k10temp Tccd1"}, {3244, 81.5, "k10temp Tctl"}, {3194, 82.0, "k10temp Tctl"}};
    // A report's minutes are the log's (its state line's), not its rows' seconds summed.
    const double minutes[] = {0.2, 0.4, 0.5, 0.7, 0.9, 1.1};
    for (size_t i = 0; i < 6; i++) {
        EXPECT_EQ(rows[i]["clock_mhz"], reports[i].clock) << i;
        EXPECT_EQ(rows[i]["temperature_c"], reports[i].temperature) << i;
        EXPECT_EQ(rows[i]["temperature_label"], reports[i].label) << i;
        EXPECT_DOUBLE_EQ(rows[i]["minutes"].get<double>(), minutes[i]) << i;
    }
    for (size_t i = 6; i < rows.size(); i++) {
        EXPECT_EQ(rows[i]["clock_mhz"], 2900.0) << i;
        EXPECT_TRUE(rows[i]["temperature_c"].is_null()) << i;
        EXPECT_TRUE(rows[i]["temperature_label"].is_null()) << i;
    }
    // The summary keeps the slowest report beside the fastest, and the highest steal.
    EXPECT_NE(runprogram(report, {"burn-in.txt"}, dir.path)
                  .out.find("\n  fastest  63272 MFLOPS, Data in & out, 102400 words, 32 operations per word\n"
                            "  slowest  60815 MFLOPS, report 1 at 0.2 minutes\n"
                            "  clock    3068 to 3244 MHz under load, hottest 82.0 C (k10temp Tctl), steal up to 2.4%\n"),
              std::string::npos);
    std::vector<std::string> csv = splitlines(runprogram(report, {"--csv", "burn-in.txt"}, dir.path).out);
    ASSERT_EQ(csv.size(), 9u);  // the header, six reports, the run's record, the last line's end
    EXPECT_EQ(csv[0].substr(csv[0].rfind(",wrong_words")), ",wrong_words,clock_mhz,temperature_c,temperature_label" + verdictcolumns);
    // No wrong-word count, then the state; report 4's steal and no other share.
    const std::string tail = ",,3194.0,79.8,k10temp Tccd1" + cpurowrecordtail + ",2.4,,,,,0,0,,,0,,";
    const std::string record = beforeresult(csv[4]);
    ASSERT_GT(record.size(), tail.size());
    EXPECT_EQ(record.substr(record.size() - tail.size()), tail);

    // Damaged state lines: a clock that is no figure, a report that is not the one before.
    std::string damaged = burnin;
    damaged.replace(damaged.find("clock 3068"), 10, "clock 3O68");
    damaged.replace(damaged.find("State after report 5 "), 21, "State after report 9 ");
    writefile(dir.file("damaged.txt"), damaged);
    runresult d = runprogram(report, {"--json", "damaged.txt"}, dir.path);
    EXPECT_EQ(d.status, 1);
    EXPECT_NE(d.err.find("damaged.txt:29: damaged figure: clock \"3O68\" is not as the programs write it"), std::string::npos) << d.err;
    EXPECT_NE(d.err.find("damaged.txt:35: a state line of report 9, which is not the report before it"), std::string::npos) << d.err;
    rows = readjson(d.out)["rows"];
    ASSERT_EQ(rows.size(), 6u);
    EXPECT_TRUE(rows[1]["clock_mhz"].is_null());
    EXPECT_TRUE(rows[4]["clock_mhz"].is_null());
    EXPECT_EQ(rows[5]["clock_mhz"], 3194.0);

    // A newer build's state items: the known ones are read, each new one is
    // named once, and the log is no damaged log; a known one changed still is.
    std::string newer = burnin;
    for (size_t at = 0; (at = newer.find(", steal ", at)) != std::string::npos; at = newer.find('\n', at))
        newer.insert(newer.find('\n', at), ", cgroup throttled 0.0%");
    newer.replace(newer.find("clock 3068 MHz on 2 threads, "), 29, "clock 3068 MHz on 2 threads, fans 1500 rpm, ");
    writefile(dir.file("newer.txt"), newer);
    d = runprogram(report, {"--json", "newer.txt"}, dir.path);
    EXPECT_EQ(d.status, 0) << d.err;
    EXPECT_EQ(d.err, "zorbin-report: newer.txt:27: newer figure \"cgroup throttled 0.0%\" in a state line: not read\n"
                     "zorbin-report: newer.txt:29: newer figure \"fans 1500 rpm\" in a state line: not read\n");
    rows = readjson(d.out)["rows"];
    ASSERT_EQ(rows.size(), 6u);
    for (size_t i = 0; i < 6; i++) {
        EXPECT_EQ(rows[i]["clock_mhz"], reports[i].clock) << i;
        EXPECT_EQ(rows[i]["temperature_c"], reports[i].temperature) << i;
        EXPECT_EQ(rows[i]["temperature_label"], reports[i].label) << i;
        // Each row keeps the items as its line wrote them.
        EXPECT_EQ(rows[i]["state_other"], i == 1 ? "fans 1500 rpm, cgroup throttled 0.0%" : "cgroup throttled 0.0%") << i;
    }
    newer.replace(newer.find("steal 0.1%"), 10, "steal 0.1");
    writefile(dir.file("newer.txt"), newer);
    d = runprogram(report, {"newer.txt"}, dir.path);
    EXPECT_EQ(d.status, 1);
    EXPECT_NE(d.err.find("newer.txt:29: damaged figure: steal \"0.1\" is not as the programs write it"), std::string::npos) << d.err;

    // The processor-time items go to their report's row; one that is no share is damaged.
    struct shares {
        const char* items;
        double steal, time, pressure, quota, throttled;
        const char* damage;  // the reader's complaint, or nullptr
    } cases[] = {
        {", steal 0.1%, processor time 41.5%, pressure 12.0%, quota 2.00 processors, throttled 55.5%", 0.1, 41.5, 12.0, 2.0,
         55.5, nullptr},
        {", processor time 100.0%, quota 0.25 processors", -1, 100.0, -1, 0.25, -1, nullptr},
        {", steal 0.1%, processor time 101.0%", 0, 0, 0, 0, 0, "damaged figure: processor time \"101.0%\""},
        {", pressure 1O.0%", 0, 0, 0, 0, 0, "damaged figure: pressure \"1O.0%\""},
        {", quota 2 processors", 0, 0, 0, 0, 0, "damaged figure: quota \"2 processors\""},
        {", memory errors 2 corrected, 0 uncorrected", 0, 0, 0, 0, 0, "damaged figure: memory errors"},
        {", machine checks -1", 0, 0, 0, 0, 0, "damaged figure: machine checks"},
    };
    for (const shares& c : cases) {
        std::string log = burnin;
        log.replace(log.find(", steal 0.1%"), 12, c.items);
        writefile(dir.file("shares.txt"), log);
        d = runprogram(report, {"--json", "shares.txt"}, dir.path);
        if (c.damage) {
            EXPECT_EQ(d.status, 1) << c.items;
            EXPECT_NE(d.err.find(std::string("shares.txt:29: ") + c.damage), std::string::npos) << d.err;
            continue;
        }
        EXPECT_EQ(d.status, 0) << c.items << d.err;
        const nlohmann::json row = readjson(d.out)["rows"][1];
        const std::pair<const char*, double> fields[] = {{"steal_percent", c.steal},
                                                         {"processor_time_percent", c.time},
                                                         {"pressure_percent", c.pressure},
                                                         {"quota_processors", c.quota},
                                                         {"throttled_percent", c.throttled}};
        for (const auto& [name, value] : fields) {
            if (value < 0)
                EXPECT_TRUE(row[name].is_null()) << c.items << " " << name;
            else
                EXPECT_EQ(row[name], value) << c.items << " " << name;
        }
    }
    // Machine checks go to their report's row, and the end's line to the summary.
    std::string checked = burnin;
    checked.replace(checked.find(", steal 0.1%"), 12, ", steal 0.1%, memory errors 3 corrected and 1 uncorrected, machine checks 2");
    checked.insert(checked.find(" Clock under load"),
                   " Machine checks: 3 corrected and 1 uncorrected memory errors, 2 machine-check exceptions, the first after report 2\n");
    writefile(dir.file("checked.txt"), checked);
    d = runprogram(report, {"--json", "checked.txt"}, dir.path);
    EXPECT_EQ(d.status, 0) << d.err;
    const nlohmann::json checkedrows = readjson(d.out)["rows"];
    EXPECT_EQ(checkedrows[1]["memory_errors"], 4);
    EXPECT_EQ(checkedrows[1]["machine_checks"], 2);
    EXPECT_EQ(checkedrows[2]["memory_errors"], 0);
    EXPECT_NE(runprogram(report, {"checked.txt"}, dir.path).out.find("\n  mce      Machine checks: 3 corrected and 1 uncorrected"),
              std::string::npos);

    // A sensor's margin to its limit is no part of its label; the sensors a
    // line lost go to its row, and the end's line to the summary.
    std::string sensors = burnin;
    sensors.replace(sensors.find("(k10temp Tctl), steal 0.1%"), 26,
                    "(k10temp Tctl), sensors k10temp Tccd1 and 2 more no longer readable, steal 0.1%");
    sensors.replace(sensors.find("(k10temp Tctl), steal 0.3%"), 14, "(k10temp Tctl, 13.0 below its limit 95.0)");
    sensors.insert(sensors.find(" Clock under load"), " Sensors k10temp Tccd1 and 2 more no longer readable from report 2\n");
    writefile(dir.file("sensors.txt"), sensors);
    d = runprogram(report, {"--json", "sensors.txt"}, dir.path);
    EXPECT_EQ(d.status, 0) << d.err;
    EXPECT_EQ(d.err, "");
    const nlohmann::json sensorrows = readjson(d.out)["rows"];
    EXPECT_EQ(sensorrows[1]["lost_sensors"], 3);
    EXPECT_EQ(sensorrows[1]["steal_percent"], 0.1);
    EXPECT_EQ(sensorrows[2]["lost_sensors"], 0);
    EXPECT_EQ(sensorrows[5]["temperature_label"], "k10temp Tctl");
    EXPECT_EQ(sensorrows[5]["temperature_limit_c"], 95.0);
    EXPECT_TRUE(sensorrows[4]["temperature_limit_c"].is_null());
    const std::string summary = runprogram(report, {"sensors.txt"}, dir.path).out;
    EXPECT_NE(summary.find("\n  clock    3068 to 3244 MHz under load, hottest 82.0 C (k10temp Tctl, 13.0 below its limit 95.0), steal up to 2.4%\n"
                           "  sensors  Sensors k10temp Tccd1 and 2 more no longer readable from report 2\n"),
              std::string::npos)
        << summary;
    // Labels as the programs escape them (a backslash before each of
    // "\\(),"): read back as themselves, whatever words they hold.
    std::string escaped = burnin;
    escaped.replace(escaped.find("(k10temp Tctl), steal 0.1%"), 26,
                    "(k10temp a\\)\\, machine checks 9\\, quota 0.25 processors \\\\, 3.0 below its limit 90.0), "
                    "sensors x\\, steal 9.0% no longer readable and 1 more no longer readable, steal 0.1%");
    writefile(dir.file("escaped.txt"), escaped);
    d = runprogram(report, {"--json", "escaped.txt"}, dir.path);
    EXPECT_EQ(d.status, 0) << d.err;
    EXPECT_EQ(d.err, "");
    const nlohmann::json escapedrow = readjson(d.out)["rows"][1];
    EXPECT_EQ(escapedrow["temperature_label"], "k10temp a), machine checks 9, quota 0.25 processors \\");
    EXPECT_EQ(escapedrow["temperature_limit_c"], 90.0);
    EXPECT_EQ(escapedrow["lost_sensors"], 2);
    EXPECT_EQ(escapedrow["steal_percent"], 0.1);
    EXPECT_EQ(escapedrow["machine_checks"], 0);
    EXPECT_TRUE(escapedrow["quota_processors"].is_null());
    // The clock sampled within a report goes to its row; a range that runs
    // backwards or has one sample is damaged.
    std::string within = burnin;
    within.replace(within.find("clock 3068 MHz on 2 threads"), 27, "clock 3068 MHz on 2 threads, within the report 2950 to 3150 MHz (14 samples)");
    writefile(dir.file("within.txt"), within);
    d = runprogram(report, {"--json", "within.txt"}, dir.path);
    EXPECT_EQ(d.status, 0) << d.err;
    const nlohmann::json withinrows = readjson(d.out)["rows"];
    EXPECT_EQ(withinrows[1]["clock_within_low_mhz"], 2950.0);
    EXPECT_EQ(withinrows[1]["clock_within_high_mhz"], 3150.0);
    EXPECT_EQ(withinrows[1]["clock_mhz"], 3068.0);
    EXPECT_TRUE(withinrows[0]["clock_within_low_mhz"].is_null());
    for (const char* bad : {"2950 to 3150 MHz (1 samples)", "3150 to 2950 MHz (14 samples)", "2950 to 3150 MHz"}) {
        std::string damagedwithin = within;
        damagedwithin.replace(damagedwithin.find("2950 to 3150 MHz (14 samples)"), 29, bad);
        writefile(dir.file("within.txt"), damagedwithin);
        d = runprogram(report, {"within.txt"}, dir.path);
        EXPECT_EQ(d.status, 1) << bad;
        EXPECT_NE(d.err.find("within.txt:29: damaged figure: clock within the report"), std::string::npos) << d.err;
    }

    for (const auto& [from, to] : {std::pair<std::string, std::string>{"and 2 more no longer", "and two more no longer"},
                                   {"13.0 below its limit 95.0", "13.0 below its limit 9S.0"}}) {
        std::string damagedsensors = sensors;
        damagedsensors.replace(damagedsensors.find(from), from.size(), to);
        writefile(dir.file("sensors.txt"), damagedsensors);
        d = runprogram(report, {"sensors.txt"}, dir.path);
        EXPECT_EQ(d.status, 1) << to;
        EXPECT_NE(d.err.find("damaged figure: "), std::string::npos) << d.err;
    }
}

// The burn-in chart: a reliability run's MFLOPS, clock and temperature
// against minutes, one panel above the other, in the run's one colour.
TEST(ReportPlot, BurnInChart) {
    if (access("/usr/bin/gnuplot", X_OK) != 0) GTEST_SKIP() << "gnuplot not installed";
    tempdir dir;
    runresult r = runprogram(report, {"plot", std::string(CORPUSDIR) + "/burn-in.txt", "-o", "burn-in.svg"}, dir.path);
    ASSERT_EQ(r.status, 0) << r.err;
    const std::string svg = readfile(dir.file("burn-in.svg"));
    for (const char* title : {"Reliability runs: MFLOPS", "clock under load", "hottest processor temperature"})
        EXPECT_NE(svg.find(std::string(">") + title + "</tspan>"), std::string::npos) << title;
    // Three panels and the key in the run's colour; the rest are the marks
    // of the throttled report the corpus run names, in black.
    std::vector<svggroup> groups, all = svggroups(svg);
    for (const svggroup& g : all)
        if (g.colour != "rgb(  0,   0,   0)") groups.push_back(g);
    ASSERT_EQ(groups.size(), 4u);
    EXPECT_EQ(all.size(), 4u + 3 + 1);
    for (const svggroup& g : groups) EXPECT_EQ(g.colour, groups[0].colour);
    EXPECT_EQ(groups[3].title.rfind("A burn-in.txt: 64 Bit MP SSE Zorbin C2, AMD EPYC, 2 threads, reliability run of ", 0), 0u);
}

// The numbers an SVG writes as text: gnuplot's tick labels.
std::vector<double> svgnumbers(const std::string& svg) {
    std::vector<double> v;
    static const std::regex number(R"(>\s*(-?[0-9]+(\.[0-9]+)?)\s*</tspan>)");
    for (auto it = std::sregex_iterator(svg.begin(), svg.end(), number); it != std::sregex_iterator(); ++it)
        v.push_back(std::stod((*it)[1]));
    return v;
}

// Both charts mark the throttled reports (the one the Throttled line names
// and those after it that stayed down) and the reports short of processor
// time, and name each kind of mark once; every axis starts at 0, so that the
// plot's clock shows what the page's shows.
TEST(ReportPlot, ThrottledAndShortReportsAreMarkedOnAScaleFromZero) {
    tempdir dir;
    std::string log = readfile(std::string(CORPUSDIR) + "/burn-in.txt");
    // The corpus run's Throttled line names report 2 (3068 MHz); report 3 is back at 3244.
    log.replace(log.find(", steal 2.4%"), 12, ", steal 2.4%, processor time 55.0%");
    log.replace(log.find(", steal 0.3%"), 12, ", steal 0.3%, processor time 61.5%");
    writefile(dir.file("marked.txt"), log);
    runresult page = runprogram(report, {"html", "marked.txt", "-o", "marked.html"}, dir.path);
    ASSERT_EQ(page.status, 0) << page.err;
    const std::string html = readfile(dir.file("marked.html"));
    auto count = [](const std::string& text, const std::string& what) {
        size_t n = 0;
        for (size_t at = text.find(what); at != std::string::npos; at = text.find(what, at + 1)) n++;
        return n;
    };
    // Report 2 in the MFLOPS, clock and temperature charts; reports 4 and 6 likewise.
    EXPECT_EQ(count(html, "<g class=\"mark-throttled\""), 3u);
    EXPECT_EQ(count(html, "<g class=\"mark-lowshare\""), 6u);
    EXPECT_NE(html.find(": report at 0.4 minutes, throttled</title>"), std::string::npos);
    EXPECT_NE(html.find(": report at 0.7 minutes, short of processor time</title>"), std::string::npos);
    EXPECT_NE(html.find("<li class=\"mark-throttled\">&#9661; a throttled report</li>"), std::string::npos);
    EXPECT_NE(html.find("<li class=\"mark-lowshare\">&#9633; a report whose workers ran under 90% of their time</li>"),
              std::string::npos);
    // A run without marks names none.
    runresult plain = runprogram(report, {"html", std::string(CORPUSDIR) + "/tarnel-reliability.txt", "-o", "plain.html"}, dir.path);
    ASSERT_EQ(plain.status, 0) << plain.err;
    EXPECT_EQ(readfile(dir.file("plain.html")).find("mark-"), std::string::npos);

    if (access("/usr/bin/gnuplot", X_OK) != 0) GTEST_SKIP() << "gnuplot not installed";
    runresult r = runprogram(report, {"plot", "marked.txt", "-o", "marked.svg"}, dir.path);
    ASSERT_EQ(r.status, 0) << r.err;
    const std::string svg = readfile(dir.file("marked.svg"));
    std::vector<std::string> titles, black;
    for (const svggroup& g : svggroups(svg)) {
        if (!g.title.empty()) titles.push_back(g.title);
        if (g.colour == "rgb(  0,   0,   0)") black.push_back(g.title);
    }
    EXPECT_EQ(titles.size(), 3u);
    EXPECT_EQ(titles[1], "throttled report");
    EXPECT_EQ(titles[2], "report whose workers ran under 90% of their time");
    EXPECT_EQ(black.size(), 2u * 3 + 2) << "a throttled and a short mark in each panel, and their keys";
    // The clock (3068-3244 MHz) on an axis from 0: no tick zoomed in between.
    const std::vector<double> ticks = svgnumbers(svg);
    EXPECT_NE(std::find(ticks.begin(), ticks.end(), 0.0), ticks.end());
    for (double t : ticks) EXPECT_FALSE(t > 3000 && t < 3500) << t;
}

TEST(ReportBadInput, NamedByFileAndLineAndTheRestStillRead) {
    tempdir dir;
    const std::string good = tarnelrun("Good CPU", 4, std::vector<double>(9, 500));
    std::string damaged = good;
    damaged.replace(damaged.find(" Data in & out    1024000"), 10, "garbage!!!");
    std::string truncated = good.substr(0, good.find(" Data in & out    1024000     8") + 40);
    std::string bytes = "\x01\x02\xff\xfe binary\n\x00\x00\n";
    bytes.push_back('\0');
    writefile(dir.file("good.txt"), good);
    writefile(dir.file("damaged.txt"), damaged);
    writefile(dir.file("truncated.txt"), truncated);
    writefile(dir.file("bytes.txt"), bytes);
    writefile(dir.file("empty.txt"), "");
    writefile(dir.file("other.txt"), "just some\ntext file\n");
    runresult r = runprogram(report, {"--csv", "damaged.txt", "truncated.txt", "bytes.txt", "empty.txt", "other.txt",
                                      "missing.txt", "good.txt"},
                             dir.path);
    EXPECT_EQ(r.status, 1);
    std::vector<std::string> lines = splitlines(r.err);
    const int damagedline = 1 + int(std::count(damaged.begin(), damaged.begin() + damaged.find("garbage"), '\n'));
    const int truncatedline = 1 + int(std::count(truncated.begin(), truncated.end(), '\n'));
    for (const std::string& expected :
         {"zorbin-report: damaged.txt:" + std::to_string(damagedline) + ": not a line of a TarnelLog.txt log",
          "zorbin-report: truncated.txt:" + std::to_string(truncatedline) + ": a row cut off or damaged",
          std::string("zorbin-report: truncated.txt:2: the run that starts here was cut short: its end is missing"),
          std::string("zorbin-report: bytes.txt:1: unreadable characters"),
          std::string("zorbin-report: empty.txt: empty: no run found"),
          std::string("zorbin-report: other.txt:1: not a line of a TarnelLog.txt, QuorvLog.txt or CudaLog.txt"),
          std::string("zorbin-report: missing.txt: cannot be read: No such file or directory")})
        EXPECT_NE(std::find(lines.begin(), lines.end(), expected), lines.end()) << expected << "\n" << r.err;
    // The readable rows still come out: 8 of the damaged run, 4 of the
    // truncated one, 9 of the good one, a header, and each run's record
    // with how it came out.
    lines = splitlines(r.out);
    EXPECT_EQ(lines.size(), 1u + 8 + 4 + 9 + 3 + 1) << r.out;
    std::vector<std::string> results;
    for (size_t i = 1; i < lines.size(); i++)
        if (lines[i].find(",run,") != std::string::npos) results.push_back(lines[i].substr(beforeresult(lines[i]).size() + 1));
    EXPECT_EQ(results, (std::vector<std::string>{"unfinished,1 of 9 rows is missing from the log,1,,,,,,,,,,,,,,,,,",
                                                 "unfinished,5 of 9 rows were never measured: the log ends before the run's end,5,,,,,,,,,,,,,,,,,",
                                                 "passed,,0,,,,,,,,,,,,,,,,,"}))
        << r.out;
}

// Figures are read only as the programs print them: each damage here makes
// its line a named problem and status 1, and the row is not read.
TEST(ReportBadInput, DamagedFiguresAreNamedNotRead) {
    tempdir dir;
    const std::string good = tarnelrun("Good CPU", 4, std::vector<double>(9, 500));
    const std::string row = " Data in & out    1024000     8      100   1.638400      500   0.900000   Yes";
    ASSERT_NE(good.find(row + "\n"), std::string::npos);
    const int rowline = 1 + int(std::count(good.begin(), good.begin() + good.find(row), '\n'));
    auto csvof = [&](const std::string& log) {
        writefile(dir.file("log.txt"), log);
        return runprogram(report, {"--csv", "log.txt"}, dir.path);
    };
    struct damage {
        std::string from, to, what;
    };
    const damage cases[] = {
        {"      500   0.9", "    66e25   0.9", "damaged figure: MFLOPS \"66e25\""},
        {"      500   0.9", "      nan   0.9", "damaged figure: MFLOPS \"nan\""},
        {"      500   0.9", "      inf   0.9", "damaged figure: MFLOPS \"inf\""},
        {"      500   0.9", "  -141364   0.9", "damaged figure: MFLOPS \"-141364\""},
        {"   1.638400", "   0.0615e3", "damaged figure: seconds \"0.0615e3\""},
        {"   1.638400", "     0x1p-2", "damaged figure: seconds \"0x1p-2\""},
        {"   1.638400", "       1.64", "damaged figure: seconds \"1.64\""},
        {"   1.638400", "   1.738400", "damaged figures: MFLOPS 500 is not operations x words x passes / seconds (471 to 472)"},
        {"      500   0.9", "      050   0.9", "damaged figure: MFLOPS \"050\""},
        {"    1024000", "   -1024000", "damaged figure: words \"-1024000\""},
        {"      100   1.6", "     +100   1.6", "damaged figure: passes \"+100\""},
        {"     8      100", "     7      100", "damaged figure: operations per word \"7\""},
        {"   0.900000   Yes", "   0.9       Yes", "damaged figure: first result \"0.9\""},
        {"    1024000     8", "    1024000\t    8", "damaged figure: words \"1024000\t\""},
        {"   Yes", "   Yes  Yes", "a row cut off or damaged"},
    };
    for (const auto& c : cases) {
        std::string log = good;
        std::string damagedrow = row;
        ASSERT_NE(damagedrow.find(c.from), std::string::npos) << c.from;
        damagedrow.replace(damagedrow.find(c.from), c.from.size(), c.to);
        log.replace(log.find(row), row.size(), damagedrow);
        runresult r = csvof(log);
        EXPECT_EQ(r.status, 1) << c.to;
        EXPECT_EQ(r.err.rfind("zorbin-report: log.txt:" + std::to_string(rowline) + ": " + c.what, 0), 0u) << c.to << "\n" << r.err;
        EXPECT_EQ(splitlines(r.out).size(), 1u + 8 + 1 + 1) << c.to;  // the header, the rows, the run's record, the empty end
    }
    // Figures outside the rows: the title's threads, the clock, the memory.
    const damage lines[] = {
        {", 4 Threads,", ", 4294967297 Threads,", "damaged figure: threads \"4294967297\""},
        {"Measured 2000 MHz", "Measured -2000 MHz", "damaged figure: MHz \"-2000\""},
        {"Memory 16000 MB", "Memory 1.6e4 MB", "damaged figure: memory \"1.6e4\""},
    };
    for (const auto& c : lines) {
        std::string log = good;
        log.replace(log.find(c.from), c.from.size(), c.to);
        runresult r = csvof(log);
        EXPECT_EQ(r.status, 1) << c.to;
        EXPECT_NE(r.err.find(": " + c.what), std::string::npos) << c.to << "\n" << r.err;
    }
    // A list heading before the rows, or a row where the system line belongs,
    // takes nothing with it: every row is read.
    std::string early = good;
    early.replace(early.find("  Test  "), 0, " First Unexpected Results\n");
    std::string nosystem = good;
    nosystem.replace(nosystem.find("  Linux  Version"), 0, row + "\n");
    const struct {
        const std::string& log;
        size_t rows;
    } whole[] = {{early, 9}, {nosystem, 10}};
    for (const auto& w : whole) EXPECT_EQ(splitlines(csvof(w.log).out).size(), 1u + w.rows + 1 + 1) << w.log;  // and the run's record
}

// Input no program writes: a line of 200 000 bytes is named and skipped
// (the runs around it are read), an endless file without line ends is left
// at once, UTF-16 is named as such, and a Windows code page's byte in the
// processor's name comes out as UTF-8.
TEST(ReportBadInput, LongLinesEncodingsAndBytes) {
    tempdir dir;
    const std::string run = tarnelrun("Some CPU", 4, std::vector<double>(9, 500));
    writefile(dir.file("long.txt"), run + std::string(200000, 'x') + "\n" + run);
    runresult r = runprogram(report, {"--csv", "long.txt"}, dir.path);
    EXPECT_EQ(r.status, 1);
    const int longline = 1 + int(std::count(run.begin(), run.end(), '\n'));
    EXPECT_EQ(r.err, "zorbin-report: long.txt:" + std::to_string(longline) + ": a line longer than 65536 bytes: damaged, skipped\n");
    EXPECT_EQ(splitlines(r.out).size(), 1u + 18 + 2 + 1);  // the rows and the two runs' records
    r = runprogram(report, {"/dev/zero"}, dir.path);
    EXPECT_EQ(r.status, 1);
    EXPECT_NE(r.err.find("zorbin-report: /dev/zero: no log: its first run did not start within the first 65536 bytes"),
              std::string::npos)
        << r.err;
    std::string utf16 = "\xFF\xFE";
    for (char c : run) utf16 += std::string(1, c) + '\0';
    writefile(dir.file("unicode.txt"), utf16);
    r = runprogram(report, {"unicode.txt"}, dir.path);
    EXPECT_EQ(r.status, 1);
    EXPECT_EQ(r.err, "zorbin-report: unicode.txt: UTF-16 text (a log saved as \"Unicode\"): the programs write ASCII; convert it "
                     "first, e.g. iconv -f UTF-16 -t UTF-8\n");
    writefile(dir.file("cp1252.txt"), tarnelrun("Intel\x99 Core\xAE i7", 4, std::vector<double>(9, 500)));
    for (const char* mode : {"--csv", "--json"}) {
        r = runprogram(report, {mode, "cp1252.txt"}, dir.path);
        EXPECT_EQ(r.status, 0) << r.err;
        EXPECT_NE(r.out.find("Intel\u2122 Core\u00AE i7"), std::string::npos) << mode;
    }
}

// check: rows against the baseline's medians, from a log or its JSON.
TEST(ReportCheck, RowsBelowTheBaselineFailedRowsAndStatus) {
    tempdir dir;
    std::vector<double> slow(9, 1000);
    slow[4] = 850;  // 15 % below
    writefile(dir.file("old.txt"), tarnelrun("Some CPU", 4, std::vector<double>(9, 1000)) +
                                       tarnelrun("Some CPU", 4, std::vector<double>(9, 1040)));
    writefile(dir.file("good.txt"), tarnelrun("Some CPU", 4, std::vector<double>(9, 990)));
    writefile(dir.file("slow.txt"), tarnelrun("Some CPU", 4, slow));
    std::string failed = tarnelrun("Some CPU", 4, std::vector<double>(9, 1000));
    failed.replace(failed.find("0.900000   Yes"), 14, "See later No");
    writefile(dir.file("failed.txt"), failed);
    writefile(dir.file("other.txt"), tarnelrun("Some CPU", 8, std::vector<double>(9, 1000)));
    runresult json = runprogram(report, {"--json", "old.txt"}, dir.path);
    writefile(dir.file("old.json"), json.out);
    const std::string below =
        "  below   slow.txt:29: 64 Bit MP SSE Zorbin C2, 4 threads, Data in & out, 1024000 words, 8 ops: 850 MFLOPS, 17% below "
        "the baseline's 1020 (2 rows, tolerance 5%)";
    const struct {
        std::vector<std::string> args;
        int status;
        std::string line;  // a line the output holds
    } cases[] = {
        {{"check", "old.txt", "good.txt"}, 0, "Checked 9 rows: 0 below the baseline, 0 failed, 0 without a baseline row"},
        {{"check", "old.txt", "slow.txt"}, 1, below},
        {{"check", "old.json", "slow.txt"}, 1, below},
        {{"check", "old.txt", "slow.txt", "--tolerance", "20%"}, 0, "Checked 9 rows: 0 below the baseline, 0 failed, 0 without a baseline row"},
        {{"check", "old.txt", "failed.txt"}, 1,
         "  failed  failed.txt:24: 64 Bit MP SSE Zorbin C2, 4 threads, Data in & out, 102400 words, 2 ops: the row failed its check"},
        {{"check", "old.txt", "other.txt"}, 1, "No row of the logs has a baseline row: nothing was checked"},
        // A baseline alone is read and its passed rows counted (a fleet job
        // asks so before its nodes run); one without a passed row cannot serve.
        {{"check", "old.txt"}, 0, "Baseline old.txt: 18 passed rows"},
        {{"check", "other.txt", "--tolerance", "much"}, 2, ""},
        {{"check", "old.txt", "good.txt", "--tolerance", "much"}, 2, ""},
    };
    for (const auto& c : cases) {
        runresult r = runprogram(report, c.args, dir.path);
        EXPECT_EQ(r.status, c.status) << c.args.back() << "\n" << r.out << r.err;
        if (!c.line.empty()) {
            const std::vector<std::string> lines = splitlines(r.out);
            EXPECT_NE(std::find(lines.begin(), lines.end(), c.line), lines.end()) << c.line << "\n" << r.out;
        }
    }
    // Baselines that cannot serve: named, status 1 (2 for one that is a log
    // to check), and no row is passed against them.
    writefile(dir.file("bad.json"), "{\"format\": \"something else\"}");
    std::string negative = json.out, zero = json.out;
    negative.replace(negative.find("\"mflops\": 1000.0"), 16, "\"mflops\": -1e9");
    for (size_t at; (at = zero.find("\"mflops\": 10")) != std::string::npos;) zero.replace(at, 16, "\"mflops\": 0.0");
    writefile(dir.file("negative.json"), negative);
    writefile(dir.file("zero.json"), zero);
    std::string fraction = json.out;
    fraction.replace(fraction.find("\"threads\": 4"), 12, "\"threads\": 4.5");
    writefile(dir.file("fraction.json"), fraction);
    // Nesting no baseline has, 20 MB of it: refused at once, in little memory.
    writefile(dir.file("deep.json"), "{\"format\": \"zorbin-report rows\", \"rows\": [{\"title\": " + std::string(20 << 20, '['));
    writefile(dir.file("array.json"), "{\"format\": \"zorbin-report rows\", \"rows\": [[1, 2]]}");
    ASSERT_EQ(symlink("good.txt", dir.file("link.txt").c_str()), 0);
    const struct {
        std::vector<std::string> args;
        int status;
        std::string err;
    } refused[] = {
        {{"check", "bad.json", "good.txt"}, 1, "zorbin-report: bad.json: not the JSON of zorbin-report --json"},
        {{"check", "negative.json", "good.txt"}, 1, "zorbin-report: negative.json: row 1: mflops -1000000000.0 is not as the programs write it"},
        {{"check", "fraction.json", "good.txt"}, 1, "zorbin-report: fraction.json: row 1: threads 4.5 is not as the programs write it"},
        {{"check", "deep.json", "good.txt"}, 1, "zorbin-report: deep.json: nests deeper than the JSON of zorbin-report --json"},
        {{"check", "array.json", "good.txt"}, 1, "zorbin-report: array.json: row 1 is no object"},
        {{"check", "good.txt", "slow.txt", "good.txt"}, 2, "zorbin-report: good.txt: the baseline is also one of the logs to check (good.txt)"},
        {{"check", "link.txt", "good.txt"}, 2, "zorbin-report: link.txt: the baseline is also one of the logs to check (good.txt)"},
        // Alone, as a fleet job asks before its nodes run.
        {{"check", "bad.json"}, 1, "zorbin-report: bad.json: not the JSON of zorbin-report --json"},
        {{"check", "failed.txt"}, 1, "zorbin-report: failed.txt: holds no passed row to check against"},
    };
    for (const auto& c : refused) {
        runresult r = reportwithin(300000000, c.args, dir.path);
        EXPECT_EQ(r.status, c.status) << c.args[1] << "\n" << r.out << r.err;
        EXPECT_EQ(splitlines(r.err).empty() ? "" : splitlines(r.err)[0], c.err) << c.args[1];
        EXPECT_EQ(r.out.find("0 below the baseline"), std::string::npos) << r.out;
    }
    // A baseline whose every row measured nothing checks nothing.
    runresult r = runprogram(report, {"check", "zero.json", "good.txt"}, dir.path);
    EXPECT_EQ(r.status, 1) << r.out;
    EXPECT_NE(r.out.find("\nNo row of the logs has a baseline row: nothing was checked\n"), std::string::npos) << r.out;
}

// Every program's log is a baseline, as the log itself and as its JSON, and a
// damaged line of it is named by the number the summary gives it.
TEST(ReportCheck, EveryLogKindIsABaseline) {
    const struct {
        std::string path;
        std::vector<std::string> args;
        const char* log;
    } kinds[] = {
        {program("tarnel-sse"), {"R", "100", "T", "2"}, "TarnelLog.txt"},
        {program("quorv"), {"R", "100", "W", "1000"}, "QuorvLog.txt"},
        {program("vendrel-dp-sim"), {"R", "100", "W", "1000"}, "CudaLog.txt"},
    };
    for (const auto& k : kinds) {
        SCOPED_TRACE(k.log);
        tempdir dir;
        ASSERT_EQ(runprogram(k.path, k.args, dir.path).status, 0);
        const std::string log = readfile(dir.file(k.log));
        writefile(dir.file("run.txt"), log);
        const size_t rows = printedrows(log).size();
        ASSERT_GT(rows, 0u);
        // (A row too short to measure, 0 MFLOPS, is no baseline row.)
        const std::regex checked("Checked ([0-9]+) rows: 0 below the baseline, 0 failed, ([0-9]+) without a baseline row");
        runresult j = runprogram(report, {"--json", k.log}, dir.path);
        ASSERT_EQ(j.status, 0) << j.err;
        writefile(dir.file("base.json"), j.out);
        for (const char* base : {k.log, "base.json"}) {
            runresult r = runprogram(report, {"check", base, "run.txt"}, dir.path);
            EXPECT_EQ(r.status, 0) << base << "\n" << r.out << r.err;
            std::smatch m;
            ASSERT_TRUE(std::regex_search(r.out, m, checked)) << base << "\n" << r.out;
            EXPECT_EQ(std::stoul(m[1]) + std::stoul(m[2]), rows) << r.out;
            EXPECT_GT(std::stoul(m[1]), 0u) << r.out;
        }
        // The second row damaged: named as the summary names it, once.
        std::string damaged = log;
        const size_t row = damaged.find(" Data in & out", damaged.find(" Data in & out") + 1);
        ASSERT_NE(row, std::string::npos);
        damaged.insert(row + 1, "x");
        writefile(dir.file("damaged.txt"), damaged);
        const std::string at = "damaged.txt:" + std::to_string(std::count(damaged.begin(), damaged.begin() + long(row), '\n') + 1) + ": ";
        runresult summary = runprogram(report, {"damaged.txt"}, dir.path);
        runresult r = runprogram(report, {"check", "damaged.txt", "run.txt"}, dir.path);
        EXPECT_NE(summary.err.find(at), std::string::npos) << summary.err;
        EXPECT_NE(r.err.find(at), std::string::npos) << r.err;
        EXPECT_EQ(r.status, 1) << r.out << r.err;
    }
}

// A CSV record's fields (quoted fields may hold commas and doubled quotes).
std::vector<std::string> csvfields(const std::string& line) {
    std::vector<std::string> f(1);
    bool quoted = false;
    for (size_t i = 0; i < line.size(); i++) {
        const char c = line[i];
        if (quoted && c == '"' && i + 1 < line.size() && line[i + 1] == '"') {
            f.back() += '"';
            i++;
        } else if (c == '"') {
            quoted = !quoted;
        } else if (c == ',' && !quoted) {
            f.emplace_back();
        } else {
            f.back() += c;
        }
    }
    return f;
}

// The results page, loaded by a real browser (Debian's headless Chromium):
// the table it renders holds the medians and counts the CSV's rows give,
// failed rows and error lines are marked, and the page draws.
TEST(ReportHtml, TheRenderedPageShowsTheCsvFigures) {
    if (access("/usr/bin/chromium", X_OK) != 0) GTEST_SKIP() << "chromium not installed";
    tempdir dir;
    std::vector<double> b1(9, 3300);
    b1[3] = 2900;
    writefile(dir.file("old.txt"), tarnelrun("Old CPU", 8, std::vector<double>(9, 1000)) +
                                       tarnelrun("Old CPU", 8, {1200, 1100, 1000, 900, 800, 700, 600, 500, 400}) +
                                       tarnelrun("Old CPU", 8, std::vector<double>(9, 1100)));
    std::string fresh = tarnelrun("New CPU", 8, b1);
    fresh.replace(fresh.find("0.900000   Yes"), 14, "See later No");
    writefile(dir.file("new.txt"), fresh);
    const std::string reliability = std::string(CORPUSDIR) + "/tarnel-reliability.txt";
    runresult page = runprogram(report, {"html", "old.txt", "new.txt", reliability, "-o", "results.html"}, dir.path);
    ASSERT_EQ(page.status, 0) << page.err;
    runresult dom = runprogram("/bin/sh", {"-c", "timeout 120 chromium --headless --no-sandbox --disable-gpu --disable-dev-shm-usage "
                                                 "--dump-dom file://" + dir.file("results.html") + " 2>/dev/null"},
                               dir.path);
    ASSERT_EQ(dom.status, 0);
    ASSERT_NE(dom.out.find("</html>"), std::string::npos) << dom.out;
    // The figures from the CSV: per file and row, the median and count of the passed rows.
    runresult csv = runprogram(report, {"--csv", "old.txt", "new.txt"}, dir.path);
    std::map<std::string, std::vector<double>> passed;
    std::map<std::string, int> failed;
    std::vector<std::string> lines = splitlines(csv.out);
    const std::vector<std::string> header = csvfields(lines[0]);
    auto field = [&](const std::vector<std::string>& f, const char* name) {
        return f[size_t(std::find(header.begin(), header.end(), name) - header.begin())];
    };
    for (size_t i = 1; i + 1 < lines.size(); i++) {
        const std::vector<std::string> f = csvfields(lines[i]);
        ASSERT_EQ(f.size(), header.size()) << lines[i];
        if (field(f, "record") != "row") continue;
        const std::string key = std::string(field(f, "file") == "old.txt" ? "A" : "B") + "|" + field(f, "test") + "|" +
                                field(f, "words") + "|" + field(f, "ops");
        if (field(f, "passed") == "yes")
            passed[key].push_back(std::stod(field(f, "mflops")));
        else
            failed[key]++;
    }
    // The rendered cells, as the browser's document holds them.
    static const std::regex row(R"re(<tr data-test="([^"]*)" data-words="([0-9]+)" data-ops="([0-9]+)">([\s\S]*?)</tr>)re");
    static const std::regex cell(
        R"re(<td class="median" data-column="([A-Z]+)">([0-9-]+)( <span class="failed">([0-9]+) failed</span>)?</td><td class="n">([0-9]*)</td>)re"
        R"re(<td class="spread">[^<]*</td><td class="lowest">([0-9-]*)</td>)re");
    int cells = 0;
    const std::string table = dom.out.substr(0, dom.out.find("reliability runs</h2>"));
    for (auto r = std::sregex_iterator(table.begin(), table.end(), row); r != std::sregex_iterator(); ++r) {
        std::string test = (*r)[1];
        for (size_t at; (at = test.find("&amp;")) != std::string::npos;) test.replace(at, 5, "&");
        const std::string cellstext = (*r)[4];
        for (auto c = std::sregex_iterator(cellstext.begin(), cellstext.end(), cell); c != std::sregex_iterator(); ++c) {
            const std::string key = std::string((*c)[1]) + "|" + test + "|" + std::string((*r)[2]) + "|" + std::string((*r)[3]);
            std::vector<double> v = passed[key];
            std::sort(v.begin(), v.end());
            const std::string median = v.empty() ? "-" : std::to_string(llround(v.size() % 2 ? v[v.size() / 2] : (v[v.size() / 2 - 1] + v[v.size() / 2]) / 2));
            EXPECT_EQ((*c)[2], median) << key;
            EXPECT_EQ((*c)[5], v.empty() ? "" : std::to_string(v.size())) << key;
            EXPECT_EQ((*c)[4].matched ? std::stoi((*c)[4]) : 0, failed[key]) << key;
            // The lowest beside the median, where there is more than one run.
            EXPECT_EQ((*c)[6], v.size() > 1 ? std::to_string(llround(v.front())) : v.empty() ? "" : "-") << key;
            cells++;
        }
    }
    EXPECT_EQ(cells, 18) << table;
    EXPECT_EQ(std::count_if(failed.begin(), failed.end(), [](const auto& f) { return f.second > 0; }), 1);
    // The reliability run has its table and chart; its error line and the run are marked.
    EXPECT_NE(dom.out.find("<h2>64 Bit MP SSE Zorbin C2, reliability runs</h2>"), std::string::npos);
    EXPECT_NE(dom.out.find("<tr class=\"bad\"><td></td><td class=\"text error\" colspan=\"7\">ERROR WILL EXIT</td></tr>"), std::string::npos);
    EXPECT_NE(dom.out.find("<td class=\"text end\">stopped by SIGINT</td>"), std::string::npos);
    EXPECT_NE(dom.out.find("<svg viewBox="), std::string::npos);
    // Nothing is fetched: no address outside the page.
    EXPECT_EQ(readfile(dir.file("results.html")).find("http"), readfile(dir.file("results.html")).find("http://www.w3.org/2000/svg"));
    runresult shot = runprogram("/bin/sh", {"-c", "timeout 120 chromium --headless --no-sandbox --disable-gpu --disable-dev-shm-usage "
                                                  "--window-size=1280,1600 --screenshot=" + dir.file("page.png") + " file://" +
                                                  dir.file("results.html") + " >/dev/null 2>&1"},
                                dir.path);
    EXPECT_EQ(shot.status, 0);
    EXPECT_EQ(readfile(dir.file("page.png")).substr(0, 8), std::string("\x89PNG\r\n\x1a\n", 8));
}

// The page and the plot never replace a log they are made from (by any
// link), and a write that fails leaves the file that was there, with no
// temporary file beside it; a written one has a new file's permissions.
TEST(ReportOutputs, NoLogReplacedAndAFailedWriteLeavesTheOldFile) {
    tempdir dir;
    const std::string log = tarnelrun("Some CPU", 4, std::vector<double>(9, 500));
    writefile(dir.file("TarnelLog.txt"), log);
    writefile(dir.file("log.svg"), log);
    ASSERT_EQ(link(dir.file("TarnelLog.txt").c_str(), dir.file("hard.html").c_str()), 0);
    ASSERT_EQ(symlink("TarnelLog.txt", dir.file("soft.html").c_str()), 0);
    const struct {
        std::vector<std::string> args;
        std::string err;
    } refused[] = {
        {{"html", "TarnelLog.txt", "-o", "TarnelLog.txt"}, "zorbin-report: TarnelLog.txt: is TarnelLog.txt, one of the logs read; the output would replace it"},
        {{"html", "TarnelLog.txt", "-o", "hard.html"}, "zorbin-report: hard.html: is TarnelLog.txt, one of the logs read; the output would replace it"},
        {{"html", "TarnelLog.txt", "-o", "soft.html"}, "zorbin-report: soft.html: is TarnelLog.txt, one of the logs read; the output would replace it"},
        {{"plot", "log.svg", "-o", "log.svg"}, "zorbin-report: log.svg: is log.svg, one of the logs read; the output would replace it"},
        {{"fleet", "a=TarnelLog.txt", "--status", "log.svg", "--json", "log.svg"},
         "zorbin-report: log.svg: is log.svg, the status file read; the output would replace it"},
        {{"fleet", "a=TarnelLog.txt", "--status", "log.svg", "-o", "./log.svg"},
         "zorbin-report: ./log.svg: is log.svg, the status file read; the output would replace it"},
        {{"fleet", "a=TarnelLog.txt", "--json", "hard.html", "-o", "page.html"},
         "zorbin-report: hard.html: is TarnelLog.txt, one of the logs read; the output would replace it"},
        {{"fleet", "a=TarnelLog.txt", "--json", "nodes.json", "-o", "nodes.json"},
         "zorbin-report: nodes.json: is nodes.json, the other output; one would replace the other"},
    };
    for (const auto& c : refused) {
        runresult r = runprogram(report, c.args, dir.path);
        EXPECT_EQ(r.status, 2) << c.args[3];
        EXPECT_EQ(r.err, c.err + "\n");
    }
    EXPECT_EQ(readfile(dir.file("TarnelLog.txt")), log);
    EXPECT_EQ(readfile(dir.file("log.svg")), log);
    // A write beyond the file-size limit fails; the old page stays whole.
    writefile(dir.file("page.html"), "the old page\n");
    runresult r = runprogram("/usr/bin/prlimit", {"--fsize=4000", report, "html", "TarnelLog.txt", "-o", "page.html"}, dir.path);
    EXPECT_EQ(r.status, 1);
    EXPECT_EQ(r.err, "zorbin-report: page.html: cannot be written: File too large\n");
    EXPECT_EQ(readfile(dir.file("page.html")), "the old page\n");
    r = runprogram(report, {"html", "TarnelLog.txt", "-o", "page.html"}, dir.path);
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_NE(readfile(dir.file("page.html")).find("</html>"), std::string::npos);
    struct stat st;
    ASSERT_EQ(stat(dir.file("page.html").c_str(), &st), 0);
    const mode_t mask = umask(0);
    umask(mask);
    EXPECT_EQ(st.st_mode & 0777, 0666 & ~mask);
    runresult left = runprogram("/bin/sh", {"-c", "ls -A | grep -v capture"}, dir.path);
    EXPECT_EQ(left.out, "TarnelLog.txt\nhard.html\nlog.svg\npage.html\nsoft.html\n");
}

// Text cells are never formulas when a spreadsheet opens the CSV, and the CSV
// and the page are UTF-8 whatever bytes a log or a path holds.
TEST(ReportExport, CellsAreNoFormulasAndTheOutputsAreUtf8) {
    tempdir dir;
    const struct {
        std::string processor, shown;  // as in the log, as in the CSV's field
    } formulas[] = {
        {"=HYPERLINK(\"x\")", "'=HYPERLINK(\"x\")"}, {"+1+2", "'+1+2"}, {"-2+3", "'-2+3"}, {"@SUM(A1)", "'@SUM(A1)"},
        {"Plain CPU", "Plain CPU"},
        // A processor's name that held a forged row, as the programs write it: one line, no row.
        {"X? Data in & out 102400 2 Yes??[2J??", "X? Data in & out 102400 2 Yes??[2J??"},
    };
    std::string text;
    for (const auto& f : formulas) text += tarnelrun(f.processor, 4, std::vector<double>(9, 500));
    writefile(dir.file("=formula.txt"), text);
    runresult r = runprogram(report, {"--csv", "=formula.txt"}, dir.path);
    EXPECT_EQ(r.status, 0) << r.err;
    std::vector<std::string> lines = splitlines(r.out);
    ASSERT_EQ(lines.size(), 1u + 10 * std::size(formulas) + 1);  // each run's rows and record, the last line's end
    const std::vector<std::string> header = csvfields(lines[0]);
    const size_t processor = size_t(std::find(header.begin(), header.end(), "processor") - header.begin());
    for (size_t i = 0; i < std::size(formulas); i++) {
        const std::vector<std::string> f = csvfields(lines[1 + 10 * i]);
        EXPECT_EQ(f[0], "'=formula.txt");
        EXPECT_EQ(f[processor], formulas[i].shown);
    }
    // Bytes that look like UTF-8 but are not (overlong, a surrogate, beyond
    // U+10FFFF, F5), read as a Windows code page's; a path with a line end
    // and a byte that is no UTF-8.
    const std::string name = "bad\nname\xff.txt";
    writefile(dir.file(name), tarnelrun("Bad \xE0\x80\xBC \xED\xA0\x80 \xF4\x90\x80\x80 \xF5", 4, std::vector<double>(9, 500)));
    r = runprogram(report, {"--csv", name}, dir.path);
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_TRUE(validutf8(r.out)) << r.out;
    lines = splitlines(r.out);
    ASSERT_EQ(lines.size(), 12u);
    EXPECT_EQ(csvfields(lines[1])[0], "bad?name?.txt");
    EXPECT_EQ(csvfields(lines[1])[processor], "Bad \u00E0\u20AC\u00BC \u00ED\u00A0\u20AC \u00F4\uFFFD\u20AC\u20AC \u00F5");
    r = runprogram(report, {name}, dir.path);
    EXPECT_EQ(r.out.substr(0, 16), "bad?name?.txt:2:");
    r = runprogram(report, {"html", name, "-o", "page.html"}, dir.path);
    EXPECT_EQ(r.status, 0) << r.err;
    const std::string page = readfile(dir.file("page.html"));
    EXPECT_TRUE(validutf8(page));
    EXPECT_NE(page.find("bad?name?.txt"), std::string::npos);
    for (char c : page) EXPECT_TRUE(c == '\n' || (unsigned char)c >= 0x20) << int(c);
}

// A processor list as long as a line may be, its ranges repeated, draws each
// processor once; many runs of thousands of processors keep the page in
// proportion to their logs, in bounded memory.
TEST(ReportHtml, ProcessorListsAreBounded) {
    tempdir dir;
    const std::string run = readfile(std::string(CORPUSDIR) + "/tarnel-processors.txt");
    const std::string from = "processors 0-1, the slices";
    std::string repeated = "0-8191";
    while (repeated.size() < 63000) repeated += ",0-8191";
    std::string longlist = run;
    longlist.replace(longlist.find(from), from.size(), "processors " + repeated + ", the slices");
    writefile(dir.file("long.txt"), longlist);
    std::string many;
    for (int i = 0; i < 60; i++) many += run;
    for (size_t at; (at = many.find(from)) != std::string::npos;) many.replace(at, from.size(), "processors 0-8191, the slices");
    writefile(dir.file("many.txt"), many);
    const struct {
        const char* log;
        size_t cells, ranges;  // processors drawn alone, and ranges of them drawn as one cell
        size_t most;           // the page's largest size
    } cases[] = {
        // The first run's 8192 and the second's 2.
        {"long.txt", 8192 + 2, 0, 1 << 20},
        // 120 runs of 8192 each: the first 8 drawn whole, each of the others as
        // its two processors a verdict names and the range above them.
        {"many.txt", 8 * 8192 + 112 * 2, 112, 4 << 20},
    };
    for (const auto& c : cases) {
        runresult r = reportwithin(2000000000, {"html", c.log, "-o", "page.html"}, dir.path);
        ASSERT_EQ(r.status, 0) << c.log << "\n" << r.err;
        const std::string page = readfile(dir.file("page.html"));
        EXPECT_LT(page.size(), c.most) << c.log;
        EXPECT_NE(page.find("</html>"), std::string::npos) << c.log;
        size_t cells = 0, ranges = 0;
        for (size_t at = 0; (at = page.find("data-processor=\"", at)) != std::string::npos; at++) cells++;
        for (size_t at = 0; (at = page.find("data-processors=\"", at)) != std::string::npos; at++) ranges++;
        EXPECT_EQ(cells, c.cells) << c.log;
        EXPECT_EQ(ranges, c.ranges) << c.log;
    }
}

// In a real browser: a processor's name of 60000 characters without a blank
// wraps within the window instead of widening the page, and the burn-in
// charts name their own quantity on the axis and at every point.
TEST(ReportHtml, LongWordsWrapAndEachChartNamesItsQuantity) {
    if (access("/usr/bin/chromium", X_OK) != 0) GTEST_SKIP() << "chromium not installed";
    tempdir dir;
    writefile(dir.file("long.txt"), tarnelrun(std::string(60000, 'W'), 4, std::vector<double>(9, 500)));
    runresult r = runprogram(report, {"html", "long.txt", std::string(CORPUSDIR) + "/burn-in.txt", "-o", "results.html"}, dir.path);
    ASSERT_EQ(r.status, 0) << r.err;
    // A copy of the page that writes its own width and the window's into its body.
    std::string page = readfile(dir.file("results.html"));
    page.insert(page.rfind("</body>"), "<script>document.body.setAttribute('data-widths', "
                                       "document.documentElement.scrollWidth + ' ' + window.innerWidth)</script>");
    writefile(dir.file("measured.html"), page);
    runresult dom = runprogram("/bin/sh", {"-c", "timeout 120 chromium --headless --no-sandbox --disable-gpu --disable-dev-shm-usage "
                                                 "--window-size=1280,800 --dump-dom file://" + dir.file("measured.html") + " 2>/dev/null"},
                               dir.path);
    ASSERT_EQ(dom.status, 0);
    std::smatch m;
    ASSERT_TRUE(std::regex_search(dom.out, m, std::regex("data-widths=\"([0-9]+) ([0-9]+)\""))) << dom.out.substr(0, 2000);
    EXPECT_LE(std::stoi(m[1]), std::stoi(m[2]));
    EXPECT_GT(std::stoi(m[2]), 0);
    // Each chart: its y axis's name and its points' unit.
    const struct {
        const char* caption;
        const char* unit;
        const char* point;  // the first point's title
    } charts[] = {
        {"MFLOPS of each report against minutes", "MFLOPS", ": 0.20 minutes, 60815 MFLOPS</title>"},
        {"Clock under load (MHz) after each report", "MHz", ": 0.20 minutes, 3244 MHz</title>"},
        {"Hottest processor temperature (C) after each report", "C", ": 0.20 minutes, 61.5 C</title>"},
    };
    const std::string written = readfile(dir.file("results.html"));
    for (const auto& c : charts) {
        const size_t caption = written.find(std::string("<figcaption>") + c.caption + "</figcaption>");
        ASSERT_NE(caption, std::string::npos) << c.caption;
        const size_t start = written.rfind("<figure>", caption);
        const std::string svg = written.substr(start, caption - start);
        EXPECT_NE(svg.find(std::string("rotate(-90)\" text-anchor=\"middle\">") + c.unit + "</text>"), std::string::npos) << svg;
        EXPECT_NE(svg.find(c.point), std::string::npos) << svg;
    }
}

// A run on one processor: its block says "1 CPU", which is read as such.
TEST(ReportSummary, OneProcessor) {
    tempdir dir;
    std::string log = tarnelrun("Some CPU", 1, std::vector<double>(9, 500));
    log.replace(log.find("architecture, 8 CPUs"), 20, "architecture, 1 CPU");
    writefile(dir.file("one.txt"), log);
    runresult r = runprogram(report, {"one.txt"}, dir.path);
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(r.err, "");
    EXPECT_NE(r.out.find("\n  machine  Some CPU, measured 2000 MHz, 1 CPUs, 16000 MB\n  system   Linux  Version 6.1"), std::string::npos)
        << r.out;
}

// The summary's fastest row is a passed one: the failed row's larger figure
// is no result, and a run without a passed row has none.
TEST(ReportSummary, FastestCountsPassedRowsOnly) {
    tempdir dir;
    std::vector<double> mflops = {500, 600, 700, 800, 900, 1000, 1100, 1200, 1300};
    std::string log = tarnelrun("Some CPU", 4, mflops);
    const size_t fast = log.find("     1300   0.900000   Yes");
    ASSERT_NE(fast, std::string::npos);
    log.replace(fast, 26, "     1300   See later No");
    writefile(dir.file("one.txt"), log);
    std::string none = tarnelrun("Some CPU", 4, mflops);
    for (size_t at; (at = none.find("0.900000   Yes")) != std::string::npos;) none.replace(at, 14, "See later No");
    writefile(dir.file("none.txt"), none);
    runresult r = runprogram(report, {"one.txt"}, dir.path);
    EXPECT_NE(r.out.find("\n  fastest  1200 MFLOPS, Data in & out, 1024000 words, 32 operations per word\n"),
              std::string::npos)
        << r.out;
    r = runprogram(report, {"none.txt"}, dir.path);
    EXPECT_NE(r.out.find("\n  rows     9, 0 passed, 9 failed\n  fastest  -, no row passed\n"), std::string::npos)
        << r.out;
}

// The command line and the output: an unknown option is a wrong command
// line, "-" is standard input, a directory is named as one, and output that
// cannot be written is named with status 1.
TEST(ReportCommandLine, OptionsStandardStreamsAndDirectories) {
    tempdir dir;
    writefile(dir.file("good.txt"), tarnelrun("Some CPU", 4, std::vector<double>(9, 500)));
    ASSERT_EQ(mkdir(dir.file("sub").c_str(), 0755), 0);
    const struct {
        std::string command;
        int status;
        std::string err;  // the first line of standard error
        std::string out;  // a text standard output holds; empty for none
    } cases[] = {
        {"'" + report + "' --xml good.txt", 2, "zorbin-report: unknown option --xml", ""},
        {"'" + report + "' compare -x good.txt", 2, "zorbin-report: unknown option -x", ""},
        {"'" + report + "' - < good.txt", 0, "", "(standard input):2: 64 Bit MP SSE Zorbin C2, "},
        {"'" + report + "' sub good.txt", 1, "zorbin-report: sub: is a directory", "good.txt:2: 64 Bit MP SSE Zorbin C2, "},
        {"'" + report + "' --json good.txt > /dev/full", 1,
         "zorbin-report: cannot write standard output: No space left on device", ""},
    };
    for (const auto& c : cases) {
        runresult r = runprogram("/bin/sh", {"-c", c.command}, dir.path);
        EXPECT_EQ(r.status, c.status) << c.command << "\n" << r.err;
        const std::vector<std::string> err = splitlines(r.err);
        EXPECT_EQ(err.empty() ? "" : err[0], c.err) << c.command;
        if (c.out.empty()) {
            if (c.status == 2) {
                EXPECT_EQ(r.out, "") << c.command;
            }
        } else {
            EXPECT_NE(r.out.find(c.out), std::string::npos) << c.command << "\n" << r.out;
        }
    }
}

}  // namespace

namespace {

// A CPU reliability run's verdicts (real runs of the fault builds: a
// processor that computes wrong, then a word that goes wrong on every
// processor) in every output: the summary, records of their own in CSV and
// JSON, the comparison's columns, the check, the fleet job's phrases and the
// page's grid of processors as a browser renders it.
// A run of varied words (a data-dependent fault on processor 1) and a replay
// of its verdict's words: their mode, seed and start values, the verdict's
// replay command and the processor that computed known answers wrong, in
// every output; both failed.
TEST(ReportVerdicts, VariedWordsTheirSeedAndReplayInEveryOutput) {
    const std::string log = std::string(CORPUSDIR) + "/tarnel-varied.txt";
    tempdir dir;
    runresult s = runprogram(report, {log}, dir.path);
    EXPECT_EQ(s.status, 0) << s.err;
    EXPECT_EQ(s.err, "");
    EXPECT_NE(s.out.find("\n  words    varied from seed 31, 2048 start values in each report\n"), std::string::npos) << s.out;
    EXPECT_NE(s.out.find("\n  Replay of report 1 of seed 31: words 0-2047 with 1000 passes on processor 1\n"), std::string::npos) << s.out;
    EXPECT_TRUE(std::regex_search(s.out, std::regex("\n  result   failed: 5 of 5 reports failed their check; Processor 1 computed known "
                                                    "answers wrong in 5 reports \\(9122 start values\\)\n")))
        << s.out;

    runresult j = runprogram(report, {"--json", log}, dir.path);
    ASSERT_EQ(j.status, 0);
    const nlohmann::json doc = readjson(j.out);
    const nlohmann::json& v = doc["verdicts"];
    ASSERT_EQ(v.size(), 3u) << j.out;
    EXPECT_EQ(v[0]["verdict"], "processor");
    EXPECT_TRUE(std::regex_match(v[0]["verdict_replay"].get<std::string>(), std::regex("tarnel-sse D 31/1/[0-9]+/1/51200-102398")));
    EXPECT_EQ(v[1]["verdict"], "known answers");
    EXPECT_EQ(v[1]["verdict_processor"], 1);
    EXPECT_EQ(v[2]["words_mode"], "replay");
    for (const nlohmann::json& row : doc["rows"]) {
        EXPECT_EQ(row["seed"], "31");
        EXPECT_EQ(row["start_values"], 2048);
    }
    EXPECT_EQ(doc["rows"][0]["words_mode"], "varied");

    runresult c = runprogram(report, {"compare", log}, dir.path);
    EXPECT_NE(c.out.find(", 2 threads, varied words from seed 31, 2048 start values a report: 1 run\n"), std::string::npos) << c.out;
    EXPECT_NE(c.out.find("\n     wrong words on processor 1, known answers wrong in 5 reports\n"), std::string::npos) << c.out;
    std::ofstream(dir.file("base.txt")) << readfile(log);
    runresult k = runprogram(report, {"check", "base.txt", log}, dir.path);
    EXPECT_TRUE(std::regex_search(k.out, std::regex("\n  wrong   .*tarnel-varied.txt:[0-9]+: 64 Bit MP SSE Zorbin C2, 2 threads: on processor 1 "
                                                    "\\(package 0, core 1\\), again in 50 of 50 retests; replay: tarnel-sse D 31/1/")))
        << k.out;
    EXPECT_NE(k.out.find(", 1 threads, replay of seed 31: failed: "), std::string::npos) << k.out;
    const runresult h = runprogram(report, {"html", log, "-o", "page.html"}, dir.path);
    EXPECT_EQ(h.status, 0) << h.err;
    EXPECT_NE(readfile(dir.file("page.html")).find("64 Bit MP SSE Zorbin C2, reliability, varied words from seed 31, 2048 start values a report</td>"),
              std::string::npos);
}

// The fleet's word for each kind of verdict, from the fault builds' logs:
// the processors a core's verdicts name, memory, the whole run, and the
// processor a killed run's reports name.
TEST(ReportVerdicts, EachKindLabelsItsNodeInTheFleet) {
    tempdir dir;
    const std::string corpus = std::string(CORPUSDIR) + "/";
    const struct {
        const char *node, *log, *label, *finding;
    } nodes[] = {
        {"node1", "tarnel-core.txt", "cpu 0,2",
         "wrong words on processor 0 (package 0, core 0), again in 20 of 20 retests; on processor 2 (package 0, core 0), again in 20 of 20 "
         "retests; on core package 0, core 0, both its threads (processors 0,2)"},
        {"node2", "tarnel-memory.txt", "memory", "wrong words in memory at words 1203, 17587, 33971, 50355, 66739, 83123, 99507, not on a processor"},
        {"node3", "tarnel-wholerun.txt", "whole run", "wrong words on processor 0 (package 0, core 0): every slice was wrong in the same 2 reports"},
        {"node4", "tarnel-killed.txt", "cpu 1", "wrong words on processor 1, wrong in 2 reports (taken from the reports of an unfinished run"},
    };
    std::vector<std::string> args = {"fleet", "--json", "nodes.json"};
    for (const auto& n : nodes) args.push_back(std::string(n.node) + "=" + corpus + n.log);
    runresult r = runprogram(report, args, dir.path);
    EXPECT_EQ(r.status, 0) << r.err;
    const nlohmann::json j = readjson(readfile(dir.file("nodes.json")));
    ASSERT_EQ(j["nodes"].size(), std::size(nodes));
    for (size_t i = 0; i < std::size(nodes); i++) {
        const nlohmann::json& x = j["nodes"][i];
        EXPECT_EQ(x["state"], "failed") << nodes[i].node;
        EXPECT_EQ(x["label"], nodes[i].label) << nodes[i].node;
        EXPECT_TRUE(has(x["finding"].get<std::string>(), nodes[i].finding)) << x["finding"];
    }
}

TEST(ReportVerdicts, EveryOutputNamesTheProcessor) {
    const std::string log = std::string(CORPUSDIR) + "/tarnel-processors.txt";
    tempdir dir;
    runresult s = runprogram(report, {log}, dir.path);
    EXPECT_EQ(s.status, 0) << s.err;
    EXPECT_EQ(s.err, "");
    const std::string processor =
        "Processor 1 (package 0, die 0, core 1, thread 0, APIC 1, microcode 0x1000065): 4 wrong words in 4 of 4 reports, first at "
        "report 1 (0.3 minutes, 3553 MHz), fraction bits; again in 40 of 40 retests, right in 40 of 40 on processor 2: this "
        "processor computes wrong";
    EXPECT_NE(s.out.find("\n  bound    workers on processors 0-1\n  verdict  " + processor + "\n"), std::string::npos) << s.out;

    runresult j = runprogram(report, {"--json", log}, dir.path);
    ASSERT_EQ(j.status, 0);
    const nlohmann::json doc = readjson(j.out);
    EXPECT_EQ(doc["rows"].size(), 8u);
    for (const nlohmann::json& row : doc["rows"]) EXPECT_EQ(row["record"], "row");
    const nlohmann::json& v = doc["verdicts"];
    ASSERT_EQ(v.size(), 3u) << j.out;
    const struct {
        int run, processor, words, reports, first;
        const char* verdict;
    } want[] = {{1, 1, 4, 4, 1, "processor"}, {2, 0, 2, 2, 2, "memory"}, {2, 1, 2, 2, 1, "memory"}};
    for (size_t i = 0; i < 3; i++) {
        EXPECT_EQ(v[i]["record"], "verdict");
        EXPECT_EQ(v[i]["run"], want[i].run);
        EXPECT_EQ(v[i]["verdict_processor"], want[i].processor);
        EXPECT_EQ(v[i]["verdict_wrong_words"], want[i].words);
        EXPECT_EQ(v[i]["verdict_reports"], want[i].reports);
        EXPECT_EQ(v[i]["verdict_of_reports"], 4);
        EXPECT_EQ(v[i]["verdict_first_report"], want[i].first);
        EXPECT_EQ(v[i]["verdict"], want[i].verdict);
        EXPECT_TRUE(v[i]["test"].is_null() && v[i]["mflops"].is_null()) << "a verdict has no row's figures";
        EXPECT_EQ(v[i]["title"], "64 Bit MP SSE Zorbin C2");
    }
    EXPECT_EQ(v[0]["verdict_place"], "package 0, die 0, core 1, thread 0, APIC 1, microcode 0x1000065");

    // The CSV: the same records, the verdicts after their run's rows.
    runresult c = runprogram(report, {"--csv", log}, dir.path);
    std::vector<std::string> lines = splitlines(c.out);
    const std::vector<std::string> header = csvfields(lines[0]);
    ASSERT_EQ(header.back(), "mflops_per_watt");
    std::vector<std::string> records;
    for (size_t i = 1; i + 1 < lines.size(); i++) {
        const std::vector<std::string> f = csvfields(lines[i]);
        ASSERT_EQ(f.size(), header.size()) << lines[i];
        records.push_back(f[size_t(std::find(header.begin(), header.end(), "record") - header.begin())]);
    }
    EXPECT_EQ(records, (std::vector<std::string>{"row", "row", "row", "row", "verdict", "run", "row", "row", "row", "row", "verdict",
                                                 "verdict", "run"}));

    runresult cmp = runprogram(report, {"compare", "one=" + log}, dir.path);
    EXPECT_NE(cmp.out.find("\n     wrong words on processor 1 (package 0, core 1), again in 40 of 40 retests\n"), std::string::npos) << cmp.out;
    EXPECT_NE(cmp.out.find("\n     wrong words in memory at words 51203-51203, not on a processor\n"), std::string::npos) << cmp.out;
    runresult p = runprogram(report, {"processors", log}, dir.path);
    EXPECT_EQ(p.out, "on processor 1 (package 0, core 1), again in 40 of 40 retests\n"
                     "in memory at words 51203-51203, not on a processor\n");
    writefile(dir.file("again.txt"), readfile(log));
    runresult chk = runprogram(report, {"check", log, "again.txt"}, dir.path);
    EXPECT_NE(chk.out.find("\n  wrong   again.txt:50: 64 Bit MP SSE Zorbin C2, 2 threads: on processor 1 (package 0, core 1), again in 40 of 40 retests\n"),
              std::string::npos) << chk.out;

    // A damaged verdict is named, not read.
    std::string damaged = readfile(log);
    damaged.replace(damaged.find(": 4 wrong words in"), 5, ": x wr");
    writefile(dir.file("damaged.txt"), damaged);
    runresult d = runprogram(report, {"--json", "damaged.txt"}, dir.path);
    EXPECT_EQ(d.status, 1);
    EXPECT_EQ(d.err, "zorbin-report: damaged.txt:50: a processor's verdict cut off or damaged\n");
    EXPECT_EQ(readjson(d.out)["verdicts"].size(), 2u);

    if (access("/usr/bin/chromium", X_OK) != 0) GTEST_SKIP() << "chromium not installed: the page's grid is not rendered";
    ASSERT_EQ(runprogram(report, {"html", log, "-o", "results.html"}, dir.path).status, 0);
    runresult dom = runprogram("/bin/sh", {"-c", "timeout 120 chromium --headless --no-sandbox --disable-gpu --disable-dev-shm-usage "
                                                 "--dump-dom file://" + dir.file("results.html") + " 2>/dev/null"},
                               dir.path);
    ASSERT_EQ(dom.status, 0);
    const std::string grids = dom.out.substr(dom.out.find("<h2>Processors</h2>"));
    static const std::regex cell(R"re(<span class="cpu( wrong)?" data-processor="([0-9]+)"(?: data-verdict="([a-z ]+)")?)re");
    std::vector<std::string> cells;
    for (auto m = std::sregex_iterator(grids.begin(), grids.end(), cell); m != std::sregex_iterator(); ++m)
        cells.push_back(std::string((*m)[2]) + ((*m)[1].matched ? " " + std::string((*m)[3]) : ""));
    EXPECT_EQ(cells, (std::vector<std::string>{"0", "1 processor", "0 memory", "1 memory"})) << grids;
    EXPECT_NE(grids.find("<li class=\"bad\">" + processor + "</li>"), std::string::npos);
}

}  // namespace

// The metrics of the logs' last run of each program (each device apart):
// an earlier run of the same program leaves no series, a run cut short or
// stopped says so, a failed run names its processors, and every value of a
// label that comes from outside is escaped.
TEST(ReportMetrics, TheLastRunOfEachProgramAndHowItEnded) {
    const std::string corpus = std::string(CORPUSDIR) + "/";
    logcontents logs;
    for (const char* name : {"tarnel-processors.txt", "tarnel-killed.txt", "cuda-devices.txt"})
        readlog(name, readfile(corpus + name), &logs);
    ASSERT_GE(logs.runs.size(), 4u);
    const std::string text = metricstext(logs);
    auto count = [&](const std::string& pattern) {
        int n = 0;
        for (const std::string& l : splitlines(text)) n += std::regex_match(l, std::regex(pattern));
        return n;
    };
    EXPECT_EQ(count(R"(zorbin_run_passed\{log="tarnel-processors.txt",.*)"), 1) << text;
    // Killed after wrong words: failed, and cut short; devices stopped by a
    // signal without wrong words: unfinished, never passed.
    EXPECT_EQ(count(R"(zorbin_run_outcome\{log="tarnel-killed.txt",program="64 Bit MP SSE Zorbin C2",outcome="failed",end="cut short"\} 1)"), 1) << text;
    EXPECT_EQ(count(R"(zorbin_run_outcome\{log="cuda-devices.txt",program="x64 Single Precision Zorbin 1.31",gpu="[013]",outcome="unfinished",end="stopped"\} 1)"), 3) << text;
    EXPECT_EQ(count(R"(zorbin_run_passed\{log="cuda-devices.txt",program="x64 Single Precision Zorbin 1.31",gpu="[0-3]",mode="reliability"\} 0)"), 4);
    EXPECT_GE(count(R"(zorbin_processor_wrong_words\{log="tarnel-killed.txt",program="64 Bit MP SSE Zorbin C2",cpu="[0-9]+",kind="[a-z ]+"\} [1-9][0-9]*)"), 1) << text;
    // Each family's help and type once, before its samples.
    EXPECT_EQ(count("# TYPE zorbin_run_passed gauge"), 1);
    EXPECT_EQ(labelvalue("a\"b\\c\nd}"), "a\\\"b\\\\c\\nd}");
}

// The power items and the MFLOPS per watt in every output, the check of
// MFLOPS per watt against a baseline, and a damaged power figure named.
TEST(ReportPower, PowerAndMflopsPerWattInEveryOutput) {
    tempdir dir;
    std::string burnin = readfile(std::string(CORPUSDIR) + "/burn-in.txt");
    for (size_t at = burnin.find("  State after report "); at != std::string::npos; at = burnin.find("  State after report ", at + 1)) {
        const size_t paren = burnin.find(")", at);
        burnin.insert(paren + 1, ", power 212.4 W (package 0 118.0 W, package 1 94.4 W)");
    }
    burnin.insert(burnin.find("               End of test"),
                  " Power: 212.4 W median of 6 reports (lowest 212.4 W at report 1, highest 212.4 W at report 1), 298.0 MFLOPS per watt median\n");
    auto table = [](double perwatt, const std::string& item) {
        std::string t = tarnelrun("Some CPU", 4, std::vector<double>(9, 500));
        char line[200];
        snprintf(line, sizeof line, "  State after the table: clock 2900 MHz on 4 threads, %s\n  MFLOPS per watt: %.1f at the fastest row (500 MFLOPS, %.1f W over the row)\n\n",
                 item.c_str(), perwatt, 500 / perwatt);
        t.insert(t.find("               End of test"), line);
        return t;
    };
    writefile(dir.file("burn-in.txt"), burnin);
    writefile(dir.file("table.txt"), table(3.3, "power 150.0 W (package 0 150.0 W)"));
    writefile(dir.file("same.txt"), table(3.3, "power 150.0 W (package 0 150.0 W)"));
    writefile(dir.file("worse.txt"), table(2.0, "energy not readable: root only since Linux 5.10"));
    runresult j = runprogram(report, {"--json", "burn-in.txt", "table.txt"}, dir.path);
    EXPECT_EQ(j.status, 0) << j.err;
    const nlohmann::json rows = readjson(j.out)["rows"];
    ASSERT_EQ(rows.size(), 6u + 9);
    for (size_t i = 0; i < rows.size(); i++) {
        EXPECT_EQ(rows[i]["power_watts"], i < 6 ? 212.4 : 150.0) << i;
        EXPECT_EQ(rows[i]["mflops_per_watt"], i < 6 ? 298.0 : 3.3) << i;
    }
    const std::string summary = runprogram(report, {"burn-in.txt", "table.txt", "worse.txt"}, dir.path).out;
    for (const char* line : {"\n  power    212.4 W median of 6 reports (lowest 212.4 W at report 1, highest 212.4 W at report 1), 298.0 MFLOPS per watt median\n",
                             "\n  power    150.0 W (package 0 150.0 W) over the table\n"
                             "  power    MFLOPS per watt: 3.3 at the fastest row (500 MFLOPS, 151.5 W over the row)\n",
                             "\n  energy   not readable: root only since Linux 5.10\n"})
        EXPECT_NE(summary.find(line), std::string::npos) << line << summary;
    // The page charts the reports' power beside their clock and temperature.
    ASSERT_EQ(runprogram(report, {"html", "burn-in.txt", "-o", "page.html"}, dir.path).status, 0);
    EXPECT_NE(readfile(dir.file("page.html")).find("<figcaption>Processors' power (W) over each report</figcaption>"), std::string::npos);
    const std::string metrics = runprogram(report, {"metrics", "burn-in.txt"}, dir.path).out;
    EXPECT_NE(metrics.find("\nzorbin_power_watts{log=\"burn-in.txt\",program=\"64 Bit MP SSE Zorbin C2\"} 212.4\n"), std::string::npos) << metrics;
    EXPECT_NE(metrics.find("\nzorbin_mflops_per_watt{log=\"burn-in.txt\",program=\"64 Bit MP SSE Zorbin C2\"} 298\n"), std::string::npos) << metrics;

    // A GPU's power from its total energy, and its MFLOPS per watt.
    std::string gpu = readfile(std::string(CORPUSDIR) + "/cuda-not-known-answer.txt");
    const size_t clock = gpu.find(" Clock under load: ");
    ASSERT_NE(clock, std::string::npos);
    gpu.insert(clock, " Device power: 250.0 W median of 3 reports (lowest 240.0 W at report 2, highest 260.0 W at report 3), 48.0 MFLOPS per watt median\n");
    writefile(dir.file("gpu.txt"), gpu);
    EXPECT_NE(runprogram(report, {"gpu.txt"}, dir.path)
                  .out.find("\n  device   250.0 W median of 3 reports (lowest 240.0 W at report 2, highest 260.0 W at report 3), 48.0 MFLOPS "
                            "per watt median\n"),
              std::string::npos);
    EXPECT_EQ(readjson(runprogram(report, {"--json", "gpu.txt"}, dir.path).out)["rows"][0]["mflops_per_watt"], 48.0);

    // Against a baseline, from its log or its JSON: the same MFLOPS per watt
    // passes, 2.0 against 3.3 does not.
    writefile(dir.file("base.json"), runprogram(report, {"--json", "table.txt"}, dir.path).out);
    for (const char* base : {"table.txt", "base.json"}) {
        runresult same = runprogram(report, {"check", base, "same.txt"}, dir.path);
        EXPECT_EQ(same.status, 0) << base << same.out;
        EXPECT_NE(same.out.find("\nChecked 1 runs' MFLOPS per watt: 0 below the baseline\n"), std::string::npos) << same.out;
        runresult worse = runprogram(report, {"check", base, "worse.txt"}, dir.path);
        EXPECT_EQ(worse.status, 1) << base << worse.out;
        EXPECT_NE(worse.out.find("  watt    worse.txt:2: 64 Bit MP SSE Zorbin C2, 4 threads: 2.0 MFLOPS per watt, 39% below the baseline's 3.3"),
                  std::string::npos)
            << worse.out;
    }

    // A damaged figure in the item, or a counter's name that is not the program's.
    for (const char* bad : {"power 15O.0 W (package 0 150.0 W)", "power 150.0 W (package 0 150.0)", "power 150.0 W (package_0 150.0 W)"}) {
        writefile(dir.file("damaged.txt"), table(3.3, bad));
        runresult d = runprogram(report, {"--json", "damaged.txt"}, dir.path);
        EXPECT_EQ(d.status, 1) << bad;
        EXPECT_NE(d.err.find("damaged figure: power"), std::string::npos) << bad << d.err;
    }
}
