// Every way a run of each program fails or ends before its end, seen as
// such in every output of zorbin-report: the summary, CSV, JSON,
// comparison, check, fleet (text, JSON and page), processors and the
// results page. Each case runs the real program (or its fault build) in a
// directory of its own, standard input from /dev/null.
#include <gtest/gtest.h>
#include <signal.h>

#include <cstdio>

#include <nlohmann/json.hpp>
#include <regex>
#include <string>
#include <vector>

#include "e2epatterns.h"
#include "runprogram.h"

namespace {

const std::string report = std::string(BINDIR) + "/zorbin-report";

struct ending {
    const char* name;
    std::string program;
    std::vector<std::string> args, env;
    const char* log;
    int stop;            // the signal sent once the log holds a finished row or report; 0 for none
    const char* result;  // how the run came out: "failed", "unfinished" or "not run"
    const char* reason;  // a part of its reason, which every output names
    // A reliability run killed after wrong words, once its first retest is
    // in the log: the processor (the first this process may use) that every
    // output names from its reports.
    bool namesprocessor = false;
    // Where rows or reports failed, the program's own last line on it, a
    // pattern (its WHERE where the wrong words are listed: the log's name on
    // the console, "above" in the log), and its exit status.
    const char* ownend = nullptr;
    int status = 0;
};

void PrintTo(const ending& e, std::ostream* os) { *os << e.name; }

std::string bin(const char* name) { return std::string(BINDIR) + "/" + name; }
std::string testbin(const char* name) { return std::string(TESTBINDIR) + "/" + name; }

const std::string noplatform = maketempdir();  // an OpenCL vendors folder with no platform in it

const ending endings[] = {
    {"tarnel_rows_failed", testbin("tarnel-sse-faulty"), {"toofew", "R", "100", "T", "2"}, {}, "TarnelLog.txt", 0, "failed",
     "9 of 9 rows failed their check", false,
     R"( FAILED: 9 of 9 rows failed the check \(9 with a first word not its known answer\); the wrong words are listed WHERE; exit status 2)", 2},
    {"tarnel_stopped", bin("tarnel-sse"), {"R", "100000", "T", "1"}, {}, "TarnelLog.txt", SIGTERM, "unfinished",
     "rows were never measured: the run was stopped by SIGTERM"},
    {"tarnel_killed", bin("tarnel-sse"), {"R", "100000", "T", "1"}, {}, "TarnelLog.txt", SIGKILL, "unfinished",
     "rows were never measured: the log ends before the run's end"},
    {"tarnel_reliability_killed", bin("tarnel-sse"), {"M", "1", "T", "2"}, {}, "TarnelLog.txt", SIGKILL, "unfinished",
     "the log ends before the run's end after 1 report, at "},
    {"tarnel_reliability_killed_after_wrong_words", testbin("tarnel-sse-faulty"), {"processor:FIRST", "M", "1", "T", "2"}, {}, "TarnelLog.txt",
     SIGKILL, "failed", "1 of 1 report failed its check", true},
    {"quorv_rows_failed", testbin("quorv-faulty"), {"toofew", "R", "100", "W", "1000"}, {}, "QuorvLog.txt", 0, "failed",
     "9 of 9 rows failed their check", false,
     R"( FAILED: 9 of 9 rows failed the check \(9 with a first word not its known answer\); the wrong words are listed WHERE; exit status 2)", 2},
    {"quorv_stopped", bin("quorv"), {"R", "100000", "T", "1"}, {}, "QuorvLog.txt", SIGHUP, "unfinished",
     "rows were never measured: the run was stopped by SIGHUP"},
    {"gpu_not_the_known_answer", testbin("vendrel-sp-sim-faulty"), {"repeatfewer", "M", "1", "S", "2"}, {}, "CudaLog.txt", SIGTERM,
     "failed", "ERROR - Not the known answer of ", false,
     // Stopped in its second report or its third.
     R"( FAILED: 1 of [23] reports failed the check \(1 with a first word not its known answer\); the wrong words are listed WHERE; exit status 143)",
     128 + SIGTERM},
    {"gpu_device_error", testbin("vendrel-sp-sim-faulty"), {"syncfails", "R", "100", "W", "1000"}, {}, "CudaLog.txt", 0, "failed",
     "the run ended on an error (exit status 255)"},
    {"gpu_stopped", bin("vendrel-sp-sim"), {"R", "20000"}, {}, "CudaLog.txt", SIGINT, "unfinished",
     "rows were never measured: the run was stopped by SIGINT"},
    {"opencl_no_platform", bin("vendrel-sp-cl"), {"R", "100", "W", "1000"}, {"OCL_ICD_VENDORS=" + noplatform}, "CudaLog.txt", 0,
     "not run", "no device: The OpenCL loader finds no platform"},
    {"avx_cannot_run", testbin("avxstart-noavx"), {}, {}, "TarnelLog.txt", 0, "not run", "Cannot run, AVX instructions not available"},
};

std::string endingname(const ::testing::TestParamInfo<ending>& info) { return info.param.name; }

bool hasfinished(const std::string& text) {
    static const std::regex row(R"( *(Data in & out|Data out only|Calculate only|Calculate     |Shared Memory ) .*(Yes|No))");
    static const std::regex gpureport(R"( +[0-9]+ +[0-9]+\.[0-9]{3} +[0-9]+ +(None found|[0-9]+ +[0-9]+ +.*))");
    for (const std::string& l : splitlines(text))
        if (std::regex_match(l, row) || std::regex_match(l, gpureport)) return true;
    return false;
}

bool has(const std::string& text, const std::string& part) { return text.find(part) != std::string::npos; }

bool hassecondreport(const std::string& text) {
    static const std::regex second(R"(\n +2 +[0-9]+\.[0-9]{3} +[0-9]+ +(None found|[0-9]+ +[0-9]+ +.*)\n)");
    return std::regex_search(text, second);
}
bool hasfirstretest(const std::string& text) { return has(text, " Retest of report 1,"); }

void writefile(const std::string& path, const std::string& text) {
    FILE* f = fopen(path.c_str(), "wb");
    ASSERT_TRUE(f);
    fwrite(text.data(), 1, text.size(), f);
    fclose(f);
}

// Text as the page writes it.
std::string escapedforpage(std::string s) {
    for (size_t at; (at = s.find('\'')) != std::string::npos;) s.replace(at, 1, "&#39;");
    return s;
}

// A baseline that every row of the log meets: each of its rows passed at 1 MFLOPS.
std::string acceptingbaseline(const nlohmann::json& doc) {
    nlohmann::json rows = nlohmann::json::array();
    for (nlohmann::json row : doc["rows"]) {
        row["passed"] = true;
        row["mflops"] = 1;
        row.erase("run_result");
        rows.push_back(row);
    }
    return nlohmann::json{{"format", "zorbin-report rows"}, {"version", 1}, {"rows", rows}}.dump();
}

struct failureoutputs : ::testing::TestWithParam<ending> {};
INSTANTIATE_TEST_SUITE_P(Endings, failureoutputs, ::testing::ValuesIn(endings), endingname);

TEST_P(failureoutputs, EveryOutputSaysTheRunDidNotPass) {
    const ending& e = GetParam();
    if (!fileexists(e.program)) GTEST_SKIP() << e.program << " is not built here";
    tempdir dir;
    const std::vector<int> cpus = allowedcpus();
    if (e.namesprocessor && cpus.size() < 2) GTEST_SKIP() << "one processor: none to tell it from";
    const std::string first = cpus.empty() ? "0" : std::to_string(cpus[0]);
    std::vector<std::string> args = e.args;
    for (std::string& a : args)
        if (a == "processor:FIRST") a = "processor:" + first;
    runresult own;
    if (e.stop) {
        runningprogram run = startprogram(e.program, args, dir.path, e.env);
        // A GPU reliability run's second report: the end's count is of two.
        bool (*ready)(const std::string&) = e.namesprocessor ? hasfirstretest : e.ownend ? hassecondreport : hasfinished;
        ASSERT_TRUE(waitforfile(run, dir.file(e.log), ready)) << e.name;
        kill(run.pid, e.stop);
        own = finishprogram(run);
    } else {
        own = runprogram(e.program, args, dir.path, e.env);
    }
    ASSERT_TRUE(fileexists(dir.file(e.log))) << e.name;
    if (e.ownend) {
        EXPECT_EQ(own.status, e.status) << e.name;
        auto ownline = [&](const char* where) {
            std::string pattern = std::string("(^|\n)") + e.ownend + "\n";
            pattern.replace(pattern.find("WHERE"), 5, where);
            return std::regex(pattern);
        };
        EXPECT_TRUE(std::regex_search(own.out, ownline((std::string("in ") + e.log).c_str()))) << e.name << ":\n" << own.out;
        EXPECT_TRUE(std::regex_search(readfile(dir.file(e.log)), ownline("above"))) << e.name;
    }
    const std::string result = std::string(e.result) + ": ";
    auto says = [&](const std::string& output, const std::string& what) {
        EXPECT_TRUE(has(output, result) && has(output, e.reason)) << e.name << ", " << what << ":\n" << output;
    };

    says(runprogram(report, {e.log}, dir.path).out, "summary");
    says(runprogram(report, {"compare", e.log}, dir.path).out, "compare");
    says(runprogram(report, {"processors", e.log}, dir.path).out, "processors");

    runresult json = runprogram(report, {"--json", e.log}, dir.path);
    const nlohmann::json doc = nlohmann::json::parse(json.out);
    ASSERT_EQ(doc["runs"].size(), 1u) << json.out;
    EXPECT_EQ(doc["runs"][0]["run_result"], e.result) << e.name;
    EXPECT_TRUE(has(doc["runs"][0]["run_reason"].get<std::string>(), e.reason)) << doc["runs"][0].dump();
    for (const nlohmann::json& row : doc["rows"]) EXPECT_EQ(row["run_result"], e.result) << e.name;

    const std::vector<std::string> csv = splitlines(runprogram(report, {"--csv", e.log}, dir.path).out);
    ASSERT_GE(csv.size(), 3u);
    const std::string runrecord = csv[csv.size() - 2];
    EXPECT_TRUE(has(runrecord, ",run,") && has(runrecord, std::string(",") + e.result + ",") && has(runrecord, e.reason))
        << e.name << ", CSV:\n" << runrecord;

    // Against a baseline every row meets, the run alone fails the check;
    // partial runs accepted, an unfinished one with rows to check passes.
    writefile(dir.file("baseline.json"), acceptingbaseline(doc));
    runresult check = runprogram(report, {"check", "baseline.json", e.log}, dir.path);
    EXPECT_EQ(check.status, 1) << e.name;
    says(check.out, "check");
    EXPECT_TRUE(has(check.out, "\n  run     " + std::string(e.log) + ":")) << check.out;
    runresult partial = runprogram(report, {"check", "baseline.json", e.log, "--accept-partial"}, dir.path);
    const bool acceptable = std::string(e.result) == "unfinished" && !doc["rows"].empty();
    EXPECT_EQ(partial.status, acceptable ? 0 : 1) << e.name << "\n" << partial.out;

    runresult fleet = runprogram(report, {"fleet", "node1=" + std::string(e.log), "--json", "nodes.json", "-o", "fleet.html"}, dir.path);
    EXPECT_TRUE(has(fleet.out, "Standing out: 1 of 1 nodes\n") && has(fleet.out, "Run again: node1\n")) << e.name << "\n" << fleet.out;
    const nlohmann::json nodes = nlohmann::json::parse(readfile(dir.file("nodes.json")));
    EXPECT_EQ(nodes["nodes"][0]["result"], e.result) << nodes.dump();
    EXPECT_EQ(nodes["nodes"][0]["stands_out"], true);
    EXPECT_NE(nodes["nodes"][0]["state"], "passed") << nodes.dump();
    EXPECT_FALSE(has(readfile(dir.file("fleet.html")), "<span class=\"passed\" title=\"node1")) << e.name;

    runprogram(report, {"html", e.log, "-o", "results.html"}, dir.path);
    const std::string page = readfile(dir.file("results.html"));
    EXPECT_TRUE(has(page, "<td class=\"text result\">" + result) && has(page, escapedforpage(e.reason))) << e.name << "\n" << page;

    if (!e.namesprocessor) return;
    // No verdict was written: each output gives the one its reports make.
    const std::string taken = "taken from the reports of an unfinished run";
    const std::string processor = "Processor " + first + ": ";
    EXPECT_TRUE(has(runprogram(report, {e.log}, dir.path).out, "  verdict  " + processor)) << "summary";
    EXPECT_TRUE(has(runprogram(report, {"processors", e.log}, dir.path).out, "on processor " + first + ", wrong in 1 report (" + taken))
        << "processors";
    ASSERT_EQ(doc["verdicts"].size(), 1u) << json.out;
    EXPECT_EQ(doc["verdicts"][0]["verdict"], "from reports");
    EXPECT_EQ(doc["verdicts"][0]["verdict_processor"], cpus[0]);
    EXPECT_TRUE(has(csv[csv.size() - 3], ",verdict," + first + ",") && has(csv[csv.size() - 3], taken)) << csv[csv.size() - 3];
    EXPECT_TRUE(has(fleet.out, "node1: failed: wrong words on processor " + first + ", wrong in 1 report (" + taken)) << fleet.out;
    EXPECT_TRUE(has(readfile(dir.file("fleet.html")), "<i>cpu " + first + "</i>")) << "fleet page";
    EXPECT_TRUE(has(page, processor)) << "results page";
}

}  // namespace
