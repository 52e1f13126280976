// The reliability test names the processor that computes wrong: fault builds
// flip a bit of the words computed on one logical processor, of one word
// whatever processor computes it, or of one word once; each gets its
// verdict, with the rotation and the retests in the log. A worker moved off
// its processor from outside marks its report uncertain. The processor's
// place comes from a fixture of /sys/devices/system/cpu and /proc/cpuinfo
// mounted in a mount namespace where this runs as root.
#include <gtest/gtest.h>
#include <dirent.h>
#include <sched.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <fstream>
#include <regex>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "cpubuilds.h"
#include "e2epatterns.h"
#include "runprogram.h"

namespace {

std::string faulty(const std::string& program) { return std::string(TESTBINDIR) + "/" + program + "-faulty"; }

bool tworeports(const std::string& text) { return text.find("  State after report 2 ") != std::string::npos; }

// Starts program in dir, stops it (SIGINT) once its second report is in the
// log, and returns its console and log.
struct stoppedrun {
    runresult r;
    std::string log;
};
runningprogram startreliability(const std::string& path, std::vector<std::string> args, const std::string& dir) {
    args.insert(args.end(), {"T", "2", "M", "10"});
    return startprogram(path, args, dir);
}
// Runs in dirs, each stopped as soon as its log holds its second report.
std::vector<stoppedrun> stopaftertworeports(const std::vector<runningprogram>& runs, const std::vector<tempdir>& dirs) {
    std::vector<bool> stopped(runs.size(), false);
    // Generous: the test must not depend on the machine's speed.
    for (size_t left = runs.size(), polls = 0; left > 0; polls++) {
        for (size_t i = 0; i < runs.size(); i++) {
            if (stopped[i]) continue;
            siginfo_t info = {};
            // An ended run stays to be finished.
            const bool ended = waitid(P_PID, id_t(runs[i].pid), &info, WEXITED | WNOHANG | WNOWAIT) == 0 && info.si_pid == runs[i].pid;
            if (ended || polls > 6000 || tworeports(readfile(dirs[i].file("TarnelLog.txt")))) {
                if (!ended) kill(runs[i].pid, SIGINT);
                stopped[i] = true;
                left--;
            }
        }
        usleep(100000);
    }
    std::vector<stoppedrun> out;
    for (size_t i = 0; i < runs.size(); i++) {
        out.push_back({finishprogram(runs[i]), readfile(dirs[i].file("TarnelLog.txt"))});
        EXPECT_TRUE(tworeports(out.back().log)) << out.back().r.out << out.back().r.err;
    }
    return out;
}

// The lines of text that match pattern.
std::vector<std::string> matching(const std::string& text, const std::string& pattern) {
    std::vector<std::string> out;
    const std::regex re(pattern);
    for (const std::string& l : splitlines(text))
        if (std::regex_match(l, re)) out.push_back(l);
    return out;
}

// Every line the console and the log share about the processors, and the
// log reader reads every line of the log, a record for each verdict.
void expectsameprocessorlines(const stoppedrun& s, const std::string& what) {
    const std::string lines = R"(( Workers? bound| Report | Retest |  Processor |  No processor|  Words |  Core ).*)";
    EXPECT_EQ(matching(s.r.out, lines), matching(s.log, lines)) << what;
    tempdir dir;
    std::ofstream(dir.file("TarnelLog.txt")) << s.log;
    runresult r = runprogram(std::string(BINDIR) + "/zorbin-report", {"--json", "TarnelLog.txt"}, dir.path);
    EXPECT_EQ(r.status, 0) << what << ": " << r.err;
    EXPECT_EQ(r.err, "") << what;
    const size_t verdicts = matching(s.log, "  (Processor|Words|Core) .*").size();
    size_t records = 0;
    for (size_t at = 0; (at = r.out.find("\"record\": \"verdict\"", at)) != std::string::npos; at++) records++;
    EXPECT_EQ(records, verdicts) << what;
}

// A processor fault in every build that runs here: the processor the words
// went wrong on, slice by slice as the rotation moves them, retested wrong
// there and right on another, and named in the verdict.
TEST(ProcessorFaults, AProcessorThatComputesWrongIsNamedInEveryBuild) {
    const std::vector<int> cpus = allowedcpus();
    if (cpus.size() < 2) GTEST_SKIP() << "one processor: none to tell it from";
    const int bad = cpus[1], good = cpus[0];
    // Every build where this processor has what its record needs.
    std::vector<std::string> programs;
    for (const cpubuild& b : cpubuilds) {
        char why[160];
        if (vectorsmissing(b.needs, cpuidinstruction, xgetbvinstruction, why, sizeof why)) continue;
        programs.push_back(b.program);
    }
    std::vector<tempdir> dirs(programs.size());
    std::vector<runningprogram> runs;
    const std::string fault = "processor:" + std::to_string(bad);
    for (size_t i = 0; i < programs.size(); i++) runs.push_back(startreliability(faulty(programs[i]), {fault}, dirs[i].path));
    const std::vector<stoppedrun> stopped = stopaftertworeports(runs, dirs);
    for (size_t i = 0; i < programs.size(); i++) {
        const stoppedrun& s = stopped[i];
        const std::string& what = programs[i];
        EXPECT_EQ(s.r.status, 128 + SIGINT) << what;
        const std::string b = std::to_string(bad);
        EXPECT_EQ(matching(s.log, " Workers bound to .*"),
                  std::vector<std::string>{" Workers bound to processors " + std::to_string(good) + (bad == good + 1 ? "-" : ",") + b +
                                           ", the slices one processor on at each report"})
            << what;
        // Report 1: the second slice on the second processor; report 2: the first.
        const std::vector<std::string> wrong = matching(s.log, " Report .*");
        ASSERT_GE(wrong.size(), 2u) << what << "\n" << s.log;
        EXPECT_TRUE(std::regex_match(wrong[0], std::regex(" Report 1: 1 wrong word on processor " + b +
                                                          R"( \(slice 2, words ([0-9]+)-\1\), fraction bits)")))
            << what << ": " << wrong[0];
        EXPECT_TRUE(std::regex_match(wrong[1], std::regex(" Report 2: 1 wrong word on processor " + b +
                                                          R"( \(slice 1, words ([0-9]+)-\1\), fraction bits)")))
            << what << ": " << wrong[1];
        const std::vector<std::string> retests = matching(s.log, " Retest .*");
        ASSERT_GE(retests.size(), 2u) << what;
        for (const std::string& l : retests)
            EXPECT_TRUE(std::regex_match(l, std::regex(R"( Retest of report [0-9]+, words [0-9]+-[0-9]+: wrong in ([1-9][0-9]*) of \1 on processor )" + b +
                                                       R"(, in 0 of [1-9][0-9]* on processor [0-9]+ \([0-9.]+ seconds, 1 other processor loaded\))")))
                << what << ": " << l;
        const std::vector<std::string> verdicts = matching(s.log, "  (Processor|No processor) .*");
        ASSERT_EQ(verdicts.size(), 1u) << what << "\n" << s.log;
        EXPECT_TRUE(std::regex_match(verdicts[0], std::regex("  Processor " + b +
                                                             R"( \(.*\): ([0-9]+) wrong words in \1 of \1 reports, first at report 1 \([0-9.]+ minutes.*\), fraction bits; again in ([1-9][0-9]*) of \2 retests, right in ([1-9][0-9]*) of \3 on processor [0-9]+: this processor computes wrong)")))
            << what << ": " << verdicts[0];
        expectsameprocessorlines(s, what);
    }
}

// A fixture of the processors' topology: two packages, two threads per
// core; the faulty processor's die_id missing, its cluster 7 (the other's
// 65535, x86's word for none).
void writefixture(const std::string& root, int good, int bad) {
    const struct {
        int cpu, package, cluster, core;
        const char* die;
        std::string siblings;
    } cpus[] = {{good, 0, 65535, 2, "0", std::to_string(good) + "," + std::to_string(bad + 100)},
                {bad, 1, 7, 3, nullptr, std::to_string(bad > 0 ? bad - 1 : bad + 1) + "," + std::to_string(bad)}};
    for (const auto& c : cpus) {
        const std::string dir = root + "/cpu/cpu" + std::to_string(c.cpu) + "/topology";
        ASSERT_EQ(system(("mkdir -p " + dir).c_str()), 0);
        std::ofstream(dir + "/physical_package_id") << c.package << "\n";
        std::ofstream(dir + "/core_id") << c.core << "\n";
        std::ofstream(dir + "/cluster_id") << c.cluster << "\n";
        if (c.die) std::ofstream(dir + "/die_id") << c.die << "\n";
        std::ofstream(dir + "/thread_siblings_list") << c.siblings << "\n";
    }
    std::ofstream(root + "/cpuinfo") << "processor\t: " << good << "\nmicrocode\t: 0x11\n\nprocessor\t: " << bad
                                     << "\nvendor_id\t: GenuineIntel\nmicrocode\t: 0xa0b1c2\n\n";
}

// The failing processor's place as the fixture gives it, and a memory fault
// and a fault that does not come back, each with its verdict; the three
// runs go side by side.
TEST(ProcessorFaults, PlaceMemoryAndAFaultThatDoesNotComeBack) {
    const std::vector<int> cpus = allowedcpus();
    if (cpus.size() < 2) GTEST_SKIP() << "one processor: none to tell it from";
    const int good = cpus[0], bad = cpus[1];
    const bool namespaces = geteuid() == 0 && access("/usr/bin/unshare", X_OK) == 0;
    if (!namespaces) GTEST_SKIP() << "the topology fixture needs root and unshare";
    tempdir fixture;
    writefixture(fixture.path, good, bad);
    const std::string b = std::to_string(bad);
    const struct {
        std::string fault, verdict;
    } cases[] = {
        {"processor:" + b, "  Processor " + b + R"( \(package 1, cluster 7, core 3, thread 1, APIC [0-9]+, microcode 0xa0b1c2\): .*: this processor computes wrong)"},
        {"word", R"(  Words 51203 \(1 word\) wrong on processors [0-9,-]+, whichever computed them, and right on none since, in up to 2 of 2 reports, first at report 1 \(.*\), fraction bits: memory, not a processor)"},
        {"once", R"(  Processor [0-9]+ \(.*\): 1 wrong word in 1 of [0-9]+ reports, first at report 1 \(.*\), fraction bits; not reproduced \(0 of [1-9][0-9]*\))"},
    };
    std::vector<tempdir> dirs(3);
    std::vector<runningprogram> runs;
    for (size_t i = 0; i < 3; i++) {
        // The fixture replaces the system's files in this run's namespace alone.
        const std::string script = "mount --bind " + fixture.path + "/cpu /sys/devices/system/cpu && mount --bind " +
                                   fixture.path + "/cpuinfo /proc/cpuinfo && exec " + faulty("tarnel-sse") + " " +
                                   cases[i].fault + " T 2 M 10";
        runs.push_back(startprogram("/usr/bin/unshare", {"--mount", "--propagation", "private", "/bin/sh", "-c", script},
                                    dirs[i].path));
    }
    const std::vector<stoppedrun> stopped = stopaftertworeports(runs, dirs);
    for (size_t i = 0; i < 3; i++) {
        const stoppedrun& s = stopped[i];
        const std::vector<std::string> verdicts = matching(s.log, "  (Processor|No processor|Words|Core) .*");
        ASSERT_EQ(verdicts.size(), 1u) << cases[i].fault << "\n" << s.r.out << s.r.err;
        for (const std::string& v : verdicts) EXPECT_TRUE(std::regex_match(v, std::regex(cases[i].verdict))) << cases[i].fault << ": " << v;
        if (cases[i].fault == "word") {
            // The word moved from processor to processor with its slice: one line.
            EXPECT_EQ(matching(s.log, " Report 1: 1 wrong word on processor " + b + R"( \(slice 2, words 51203-51203\), fraction bits)").size(), 1u) << s.log;
            EXPECT_EQ(matching(s.log, " Report 2: 1 wrong word on processor " + std::to_string(good) + R"( \(slice 2, words 51203-51203\), fraction bits)").size(), 1u) << s.log;
        }
        expectsameprocessorlines(s, cases[i].fault);
    }
}

// A topology of four processors for the runs at more than two: each
// processor's package and core (the threads of a core share both).
struct placed {
    int cpu, package, core;
};
void writetopology(const std::string& root, const std::vector<placed>& cpus) {
    std::string cpuinfo;
    for (const placed& c : cpus) {
        std::string siblings;
        for (const placed& o : cpus)
            if (o.package == c.package && o.core == c.core) siblings += (siblings.empty() ? "" : ",") + std::to_string(o.cpu);
        const std::string dir = root + "/cpu/cpu" + std::to_string(c.cpu) + "/topology";
        ASSERT_EQ(system(("mkdir -p " + dir).c_str()), 0);
        std::ofstream(dir + "/physical_package_id") << c.package << "\n";
        std::ofstream(dir + "/core_id") << c.core << "\n";
        std::ofstream(dir + "/die_id") << "0\n";
        std::ofstream(dir + "/thread_siblings_list") << siblings << "\n";
        cpuinfo += "processor\t: " + std::to_string(c.cpu) + "\nmicrocode\t: 0x11\n\n";
    }
    std::ofstream(root + "/cpuinfo") << cpuinfo;
}

// At four workers on four processors (the rotation then tells "every
// processor" from "another processor"), each fault gets its verdict from
// all the evidence: two faulty processors are each named, and a core whose
// two threads both fail is named too, its retests on another core; a fault
// that needs every worker running is brought back by the retest, which
// keeps the other processors loaded; one that never comes back in a retest
// but follows its processor through the rotation computes wrong under load;
// words stuck at their addresses in every slice are one memory line, and
// words wrong on every processor but at other addresses each time are the
// whole run.
TEST(ProcessorFaults, AtMoreThanTwoProcessorsEachFaultGetsItsVerdict) {
    const std::vector<int> cpus = allowedcpus();
    if (cpus.size() < 4) GTEST_SKIP() << "fewer than four processors";
    if (geteuid() != 0 || access("/usr/bin/unshare", X_OK) != 0) GTEST_SKIP() << "the topology fixture needs root and unshare";
    const std::string c0 = std::to_string(cpus[0]), c1 = std::to_string(cpus[1]), c2 = std::to_string(cpus[2]);
    // Each processor a core of its own, two packages; or the first and the
    // third the two threads of one core. The rotation moves report 1's
    // slice of the first processor to the second, of the third to the fourth.
    tempdir owncores, sharedcore;
    writetopology(owncores.path, {{cpus[0], 0, 0}, {cpus[1], 0, 1}, {cpus[2], 1, 2}, {cpus[3], 1, 3}});
    writetopology(sharedcore.path, {{cpus[0], 0, 0}, {cpus[2], 0, 0}, {cpus[1], 1, 1}, {cpus[3], 1, 2}});
    const std::string wrong = R"( \(.*\): [0-9]+ wrong words? in [0-9]+ of [0-9]+ reports, first at report [0-9]+ \(.*\), fraction bits; )";
    const std::string retested = R"(again in [1-9][0-9]* of [0-9]+ retests, right in [0-9]+ of [0-9]+ on processor [0-9]+: this processor computes wrong)";
    const struct {
        std::string fault, topology;
        std::vector<std::string> verdicts;  // the end's lines, in order
    } cases[] = {
        {"processor:" + c0 + "," + c2, owncores.path, {"  Processor " + c0 + wrong + retested, "  Processor " + c2 + wrong + retested}},
        {"processor:" + c0 + "," + c2, sharedcore.path,
         {"  Processor " + c0 + wrong + retested, "  Processor " + c2 + wrong + retested,
          "  Core 0 of package 0 computes wrong, both its threads \\(processors " + c0 + "," + c2 + "\\)"}},
        {"loaded:" + c1 + ":4", owncores.path, {"  Processor " + c1 + wrong + retested}},
        {"long:" + c1, owncores.path,
         {"  Processor " + c1 + wrong +
          R"(wrong in 2 of 2 reports and right on processors? [0-9,-]+, which computed those words; not reproduced by the retest \(0 of [1-9][0-9]*\): this processor computes wrong under load)"}},
        {"moving", owncores.path,
         std::vector<std::string>(4, R"(  Processor [0-9]+ \(.*\): [0-9]+ wrong words in 2 of 2 reports, first at report 1 \(.*\), fraction bits; every slice was wrong in the same 2 reports, on every processor, at words no address kept: the whole run, not one processor)")},
        {"stuck", owncores.path,
         {R"(  Words 1203, 17587, 33971, 50355, 66739, 83123, 99507 \(7 words\) wrong on processors [0-9,-]+, whichever computed them, and right on none since, in up to 2 of 2 reports, first at report 1 \(.*\), fraction bits: memory, not a processor)"}},
    };
    const size_t n = std::size(cases);
    std::vector<tempdir> dirs(n);
    std::vector<runningprogram> runs;
    for (size_t i = 0; i < n; i++) {
        const std::string script = "mount --bind " + cases[i].topology + "/cpu /sys/devices/system/cpu && mount --bind " +
                                   cases[i].topology + "/cpuinfo /proc/cpuinfo && exec " + faulty("tarnel-sse") + " " +
                                   cases[i].fault + " T 4 M 10";
        runs.push_back(startprogram("/usr/bin/unshare", {"--mount", "--propagation", "private", "/bin/sh", "-c", script}, dirs[i].path));
    }
    const std::vector<stoppedrun> stopped = stopaftertworeports(runs, dirs);
    for (size_t i = 0; i < n; i++) {
        const stoppedrun& s = stopped[i];
        const std::string what = cases[i].fault + (cases[i].topology == sharedcore.path ? " (one core)" : "");
        const std::vector<std::string> verdicts = matching(s.log, "  (Processor|No processor|Words|Core) .*");
        ASSERT_EQ(verdicts.size(), cases[i].verdicts.size()) << what << "\n" << s.log;
        for (size_t k = 0; k < verdicts.size(); k++)
            EXPECT_TRUE(std::regex_match(verdicts[k], std::regex(cases[i].verdicts[k]))) << what << ": " << verdicts[k];
        // Every retest ran beside three loaded processors; none of them on the failing processor's own core.
        for (const std::string& l : matching(s.log, " Retest .*")) {
            EXPECT_TRUE(std::regex_match(l, std::regex(R"(.*\([0-9.]+ seconds, 3 other processors loaded\))"))) << what << ": " << l;
            if (cases[i].topology == sharedcore.path) {
                EXPECT_FALSE(std::regex_match(l, std::regex(".* on processor (" + c0 + ", .* on processor " + c2 + "|" + c2 +
                                                            ", .* on processor " + c0 + ") .*")))
                    << what << ": " << l;
            }
        }
        expectsameprocessorlines(s, what);
    }
}

// The threads of process pid but its first.
std::vector<int> otherthreads(int pid) {
    std::vector<int> out;
    DIR* d = opendir(("/proc/" + std::to_string(pid) + "/task").c_str());
    if (!d) return out;
    while (dirent* e = readdir(d)) {
        const int tid = atoi(e->d_name);
        if (tid > 0 && tid != pid) out.push_back(tid);
    }
    closedir(d);
    return out;
}

bool onereport(const std::string& text) { return text.find("  State after report 1 ") != std::string::npos; }

// Moved from outside during a report, a worker makes its report's
// attribution uncertain; the run goes on and, computing nothing wrong, says
// so at its end.
TEST(ProcessorFaults, AWorkerMovedFromOutsideMakesItsReportUncertain) {
    const std::vector<int> cpus = allowedcpus();
    if (cpus.size() < 2) GTEST_SKIP() << "one processor: nowhere to move a worker";
    std::vector<tempdir> dirs(1);
    const tempdir& dir = dirs[0];
    runningprogram run = startreliability(std::string(BINDIR) + "/tarnel-sse", {}, dir.path);
    ASSERT_TRUE(waitforfile(run, dir.file("TarnelLog.txt"), onereport));
    // Report 2's workers: every thread but the main one onto the first processor, again and again.
    cpu_set_t first;
    CPU_ZERO(&first);
    CPU_SET(cpus[0], &first);
    for (int i = 0; i < 100 && !tworeports(readfile(dir.file("TarnelLog.txt"))); i++) {
        for (int tid : otherthreads(run.pid)) sched_setaffinity(tid, sizeof first, &first);
        usleep(50000);
    }
    const stoppedrun s = stopaftertworeports({run}, dirs)[0];
    EXPECT_EQ(s.r.status, 128 + SIGINT);
    const std::vector<std::string> uncertain = matching(s.log, " Report 2: attribution uncertain, .*");
    ASSERT_FALSE(uncertain.empty()) << s.log;
    EXPECT_TRUE(std::regex_match(uncertain[0], std::regex(" Report 2: attribution uncertain, worker [12] bound to processor " +
                                                          std::to_string(cpus[1]) + " was on processor -?[0-9]+ at its start and " +
                                                          std::to_string(cpus[0]) + " at its end")))
        << uncertain[0];
    EXPECT_TRUE(matching(s.log, " Report 1: attribution uncertain.*").empty()) << s.log;
    EXPECT_EQ(matching(s.log, "  No processor computed a wrong word .*"),
              std::vector<std::string>{"  No processor computed a wrong word (2 processors, each ran at least 1 of 2 slices; 1 report uncertain)"});
    // Two workers leave the process's other processors unscreened, and say so.
    const std::vector<std::string> left = matching(s.log, " Processors .* left unscreened: .*");
    if (cpus.size() > 2) {
        ASSERT_EQ(left.size(), 1u) << s.log;
        EXPECT_TRUE(std::regex_match(left[0], std::regex(" Processors [0-9,-]+ left unscreened: 2 workers on " + std::to_string(cpus.size()) +
                                                        " processors")))
            << left[0];
    } else {
        EXPECT_TRUE(left.empty()) << s.log;
    }
    expectsameprocessorlines(s, "moved");
    // The coverage, the uncertain report and the bound processors are records of the run.
    std::ofstream(dir.file("TarnelLog.txt")) << s.log;
    const std::string report = std::string(BINDIR) + "/zorbin-report";
    const nlohmann::json doc = nlohmann::json::parse(runprogram(report, {"--json", "TarnelLog.txt"}, dir.path).out);
    ASSERT_EQ(doc["runs"].size(), 1u);
    const nlohmann::json& r = doc["runs"][0];
    EXPECT_EQ(r["coverage"], "2 processors, each ran at least 1 of 2 slices; 1 report uncertain") << r.dump();
    EXPECT_EQ(r["uncertain_reports"], 1) << r.dump();
    EXPECT_EQ(r["bound_processors"], std::to_string(cpus[0]) + (cpus[1] == cpus[0] + 1 ? "-" : ",") + std::to_string(cpus[1]));
    EXPECT_EQ(r["unscreened"].is_string(), cpus.size() > 2) << r.dump();
    ASSERT_EQ(runprogram(report, {"html", "TarnelLog.txt", "-o", "page.html"}, dir.path).status, 0);
    EXPECT_NE(readfile(dir.file("page.html")).find("<li class=\"bad\">Attribution uncertain in 1 report: a worker was found off its processor</li>"),
              std::string::npos);
}

}  // namespace
