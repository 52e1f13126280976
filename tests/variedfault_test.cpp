// The reliability test's varied words against a data-dependent fault: a
// multiplier on one processor that flips a bit of a product whose
// multiplicand's low fraction bits match a trigger (the fault builds' model,
// tests/passfaults.cpp). tarnel-sse in-process, on a clock whose every timed
// run takes 30 seconds (R 100 calibrates to 50 passes; M 1 is 3 reports).
// Triggers the uniform words' one path never meets are missed by the
// uniform test and found by the varied one in its first report, the
// processor named; a seed gives the same wrong words again, its verdict's
// replay gives them at the same indices, and known answers computed wrong on
// a processor that computes no slice are named as such.
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdint>
#include <cstring>
#include <regex>
#include <set>
#include <string>
#include <vector>

#include "check.h"
#include "faultbuild.h"
#include "formulas.h"
#include "kconst.h"
#include "knownanswer.h"
#include "poolanswers.h"
#include "processors.h"
#include "runprogram.h"
#include "tarnel.h"
#include "testclock.h"

namespace {

int64_t fakenow = 0;
int64_t thirtyseconds() { return fakenow += 30000000000; }

struct runlog {
    int status;
    std::string log;
};

struct variedfixture : ::testing::Test {
    tempdir dir;
    std::string oldcwd;
    std::vector<int> cpus = allowedprocessors();
    void SetUp() override {
        unpinthread(cpus);  // a run leaves the thread where its last answers put it
        if (cpus.size() < 2) GTEST_SKIP() << "one processor: none to tell it from";
        char buf[4096];
        oldcwd = getcwd(buf, sizeof buf);
        ASSERT_EQ(chdir(dir.path.c_str()), 0);
        ASSERT_TRUE(freopen("/dev/null", "r", stdin));
        testclock = thirtyseconds;
    }
    void TearDown() override {
        testclock = nullptr;
        injectedfault = fault::none;
        unpinthread(cpus);
        if (!oldcwd.empty()) (void)!chdir(oldcwd.c_str());
    }
    // One run of the driver with fault injected; its status and log.
    runlog run(const std::string& faultname, std::vector<std::string> args) {
        injectedfault = faultnamed(faultname.c_str());
        unlink("TarnelLog.txt");
        std::vector<char*> argv = {const_cast<char*>("tarnel-sse")};
        for (std::string& a : args) argv.push_back(a.data());
        argv.push_back(nullptr);
        testing::internal::CaptureStdout();
        const int status = tarnelmain(int(argv.size()) - 1, argv.data());
        testing::internal::GetCapturedStdout();
        injectedfault = fault::none;
        return {status, readfile(dir.file("TarnelLog.txt"))};
    }
};

std::vector<std::string> matching(const std::string& text, const std::string& pattern) {
    std::vector<std::string> out;
    const std::regex re(pattern);
    for (const std::string& l : splitlines(text))
        if (std::regex_search(l, re)) out.push_back(l);
    return out;
}

// The low fraction bits of every multiplicand the uniform words meet in
// passes passes from the start value: (x + a) of each product.
std::set<uint32_t> uniformmultiplicands(int passes, uint32_t mask) {
    std::set<uint32_t> seen;
    float c[22];
    for (int k = 0; k < 22; k++) c[k] = kconst[k + 1];
    float x = startvalue;
    for (int p = 0; p < passes; p++) {
        for (int k = 0; k < 22; k += 2) {
            const float m = x + c[k];
            uint32_t u;
            std::memcpy(&u, &m, sizeof u);
            seen.insert(u & mask);
        }
        x = calc32(x, c);
    }
    return seen;
}

// Triggers of bits bits off the uniform path: drawn by a fixed sequence, so
// that the table is the same in every run.
std::vector<uint32_t> triggersoffpath(int bits, int count) {
    const uint32_t mask = (1u << bits) - 1;
    // The calibration's 100 passes and three reports of 50, report 1 after the calibration's words.
    const std::set<uint32_t> seen = uniformmultiplicands(250, mask);
    std::vector<uint32_t> out;
    EXPECT_GT(seen.size(), 0u);
    EXPECT_LT(seen.size(), size_t(mask)) << "every trigger this short is on the uniform path";
    for (uint32_t z = 12345; int(out.size()) < count; z = z * 1103515245u + 12345u) {
        const uint32_t t = (z >> 7) & mask;
        if (!seen.count(t)) out.push_back(t);
    }
    return out;
}

TEST_F(variedfixture, ADataDependentFaultTheUniformWordsMissIsFoundInOneReportAndNamed) {
    const int bad = cpus[1];
    struct trigger {
        int bits;
        uint32_t value;
    };
    std::vector<trigger> table;
    for (int bits : {12, 16})
        for (uint32_t t : triggersoffpath(bits, 3)) table.push_back({bits, t});
    for (const trigger& t : table) {
        const std::string fault = "data:" + std::to_string(bad) + ":" + std::to_string(t.bits) + ":" + std::to_string(t.value);
        const runlog uniform = run(fault, {"R", "100", "T", "2", "M", "1"});
        EXPECT_EQ(uniform.status, 0) << fault << "\n" << uniform.log;
        EXPECT_EQ(matching(uniform.log, "wrong words? on processor").size(), 0u) << fault;
        EXPECT_EQ(matching(uniform.log, "^  No processor computed a wrong word").size(), 1u) << fault;

        const runlog varied = run(fault, {"R", "100", "T", "2", "M", "1", "D", "2027"});
        EXPECT_EQ(varied.status, 2) << fault;
        EXPECT_EQ(matching(varied.log, "^ Varied words from seed 2027 \\(given\\), 2048 start values in each report").size(), 1u) << fault;
        if (cpus.size() < 3) {
            // The faulty processor computed half of every report's answers:
            // with no third to settle them, both are named, and their words
            // go unchecked.
            EXPECT_EQ(matching(varied.log, "^  Known answers differed in 3 reports .*: processor [0-9]+ or [0-9]+ computes wrong$").size(), 1u)
                << fault << "\n" << varied.log;
            EXPECT_NE(matching(varied.log, "^  Known answers differed").at(0).find(" " + std::to_string(bad) + " "), std::string::npos);
            continue;
        }
        EXPECT_EQ(matching(varied.log, "^ Report 1: [0-9]+ wrong words? on processor " + std::to_string(bad) + " ").size(), 1u)
            << fault << "\n" << varied.log;
        EXPECT_EQ(matching(varied.log, "^  Processor " + std::to_string(bad) + " \\(").size(), 1u) << fault;
        EXPECT_EQ(matching(varied.log, "^  Processor [0-9]+ \\(").size(), 1u) << fault << ": no other processor is blamed";
        // Its own share of the known answers was settled against it.
        EXPECT_EQ(matching(varied.log, "^  Processor " + std::to_string(bad) + " computed known answers wrong in ").size(), 1u) << fault;
    }
}

// The wrong words' list: index, word, answer and start of each.
std::vector<std::string> wronglist(const std::string& log) { return matching(log, "^ Data in & out .* word +[0-9]+ was "); }

TEST_F(variedfixture, ASeedGivesItsWordsAgainAndAVerdictsReplayTheSameWrongWords) {
    if (cpus.size() < 3) GTEST_SKIP() << "two processors: the faulty one's answers cannot be settled, so no verdict names it";
    const int bad = cpus[1];
    const std::string fault = "data:" + std::to_string(bad) + ":13:" + std::to_string(triggersoffpath(13, 1)[0]);
    const runlog first = run(fault, {"R", "100", "T", "2", "M", "1", "D", "99"});
    const runlog again = run(fault, {"R", "100", "T", "2", "M", "1", "D", "99"});
    const runlog other = run(fault, {"R", "100", "T", "2", "M", "1", "D", "100"});
    ASSERT_EQ(first.status, 2) << first.log;
    EXPECT_FALSE(wronglist(first.log).empty());
    EXPECT_EQ(wronglist(first.log), wronglist(again.log)) << "the same seed, the same words";
    EXPECT_EQ(matching(first.log, "^ Report "), matching(again.log, "^ Report "));
    EXPECT_NE(wronglist(first.log), wronglist(other.log)) << "another seed, other words";

    // The verdict's replay computes the first failing report's wrong words
    // again on the faulty processor: the same words wrong at the same
    // indices, the other processors' answers.
    std::smatch m;
    const std::string verdict = matching(first.log, "^  Processor " + std::to_string(bad) + " \\(").at(0);
    ASSERT_TRUE(std::regex_search(verdict, m, std::regex("; replay: tarnel-sse D ([0-9]+)/([0-9]+)/([0-9]+)/([0-9]+)/([0-9]+)-([0-9]+)$")))
        << verdict;
    EXPECT_EQ(m[1], "99");
    EXPECT_EQ(m[4], std::to_string(bad));
    const std::string value = m[1].str() + "/" + m[2].str() + "/" + m[3].str() + "/" + m[4].str() + "/" + m[5].str() + "-" + m[6].str();
    const runlog replay = run(fault, {"D", value});
    EXPECT_EQ(replay.status, 2) << replay.log;
    EXPECT_EQ(matching(replay.log, "^ Replay of report " + m[2].str() + " of seed 99: words " + m[5].str() + "-" + m[6].str() + " with " +
                                       m[3].str() + " passes on processor " + m[4].str() + "$")
                  .size(),
              1u)
        << replay.log;
    const std::string report = matching(first.log, "^ Report " + m[2].str() + ": [0-9]+ wrong word").at(0);
    const std::string replayed = matching(replay.log, "^ Report " + m[2].str() + ": [0-9]+ wrong word").at(0);
    // The same count and range; the slice is the replay's own.
    auto countandrange = [](const std::string& line) {
        std::smatch r;
        std::regex_search(line, r, std::regex(": ([0-9]+) wrong words? on processor ([0-9]+) \\(slice [0-9]+, words ([0-9-]+)\\)"));
        return r[1].str() + " " + r[2].str() + " " + r[3].str();
    };
    EXPECT_EQ(countandrange(replayed), countandrange(report)) << report << "\n" << replayed;
    // The first report's list entries in the replayed range are the replay's.
    std::vector<std::string> inrange;
    const int lo = std::stoi(m[5].str()), hi = std::stoi(m[6].str());
    for (const std::string& w : wronglist(first.log)) {
        const int at = std::stoi(w.substr(w.find(" word ") + 6));
        if (at >= lo && at <= hi && w.find(" 102400 ") != std::string::npos) inrange.push_back(w.substr(w.find(" word ")));
    }
    std::vector<std::string> replaywords;
    for (const std::string& w : wronglist(replay.log)) replaywords.push_back(w.substr(w.find(" word ")));
    ASSERT_FALSE(replaywords.empty());
    EXPECT_EQ(std::vector<std::string>(replaywords.begin(), replaywords.begin() + long(std::min(replaywords.size(), inrange.size()))),
              inrange);
}

// A processor that computes known answers but no slice: with one worker the
// answers come from two processors of different cores; a fault on the
// second gives answers that differ, settled by a third where there is one.
// The workers' words are right, and no worker is blamed; the run fails.
TEST_F(variedfixture, KnownAnswersComputedWrongAreNamedAsSuchNotAsAWorkersFault) {
    std::vector<processorplace> places;
    for (int p : cpus) places.push_back(readprocessorplace(p));
    const answerprocessors two = answerpair(cpus, places);
    ASSERT_GE(two.second, 0);
    const std::string fault = "data:" + std::to_string(two.second) + ":12:" + std::to_string(triggersoffpath(12, 1)[0]);
    const runlog r = run(fault, {"R", "100", "T", "1", "M", "1", "D", "5"});
    EXPECT_EQ(r.status, 2) << r.log;
    EXPECT_EQ(matching(r.log, "wrong words? on processor").size(), 0u) << r.log;
    EXPECT_EQ(matching(r.log, "^  Processor [0-9]+ \\(").size(), 0u) << "no worker's verdict";
    EXPECT_EQ(matching(r.log, "^ Report 1: known answers of [0-9]+ of 2048 start values differed between processors " +
                                  std::to_string(two.first) + " and " + std::to_string(two.second) + ", ")
                  .size(),
              1u)
        << r.log;
    // The reader: a run that failed though its reports passed, and why.
    const runresult summary = runprogram(std::string(BINDIR) + "/zorbin-report", {"TarnelLog.txt"}, dir.path);
    EXPECT_EQ(matching(summary.out, "^  result   failed: .*[Kk]nown answers").size(), 1u) << summary.out << summary.err;
    EXPECT_EQ(matching(summary.out, "^  words    varied from seed 5, 2048 start values in each report$").size(), 1u) << summary.out;
    if (cpus.size() >= 3) {
        EXPECT_EQ(matching(r.log, "^  Processor " + std::to_string(two.second) + " computed known answers wrong in 3 reports").size(), 1u)
            << r.log;
        const runresult processors = runprogram(std::string(BINDIR) + "/zorbin-report", {"processors", "TarnelLog.txt"}, dir.path);
        EXPECT_EQ(processors.out, "on processor " + std::to_string(two.second) + ", known answers wrong in 3 reports\n") << processors.err;
    } else {
        EXPECT_EQ(matching(r.log, "^  Known answers differed in 3 reports .*: processor " + std::to_string(two.first) + " or " +
                                      std::to_string(two.second) + " computes wrong$")
                      .size(),
                  1u)
            << r.log;
    }
}

}  // namespace
