// quorv: its option rules, the parallel-range contract with an instrumented
// body, the kernels over short runs, and the program end to end.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <mutex>
#include <regex>
#include <string>
#include <vector>

#include "check.h"
#include "cpureference.h"
#include "e2epatterns.h"
#include "formulas.h"
#include "kconst.h"
#include "parallelrange.h"
#include "qkernels.h"
#include "quorv.h"
#include "runprogram.h"
#include "waitpolicy.h"

namespace {

// Path of the program under test, joined from the build's BINDIR. The end-to-end tests start it as
// a separate process, so they see its exit status, its console output and the log file it leaves
// behind.
const std::string quorv = std::string(BINDIR) + "/quorv";

// Each row gives the arguments and the whole result expected from them. Out-of-range thread values
// keep the last good count while tvalue still reports the number read: T 8 T 3 gives 8 threads,
// tvalue 3 and bad set. Three pairs are read at most, so the fourth in R 9 W 50 T 2 T 16 is
// ignored and 2 threads stay. A key without a value is dropped, and an unknown key is skipped
// together with its value. The word limit is 21474836 because the largest row uses 100 times as
// many words: 2147483600 still fits an int, while 21474837 would give 2147483700.
TEST(QuorvOptions, Rules) {
    struct row {
        std::vector<const char*> args;
        int passes, words, threads, tvalue;
        bool bad;
        int wvalue;
    } rows[] = {
        {{}, 2500, 100000, 4, 0, false, 0},
        {{"R", "0"}, 2500, 100000, 4, 0, false, 0},
        {{"R", "-5"}, 2500, 100000, 4, 0, false, 0},
        {{"R", "x"}, 2500, 100000, 4, 0, false, 0},
        {{"R", "5"}, 5, 100000, 4, 0, false, 0},
        {{"T", "1"}, 2500, 100000, 1, 1, false, 0},
        {{"T", "16"}, 2500, 100000, 16, 16, false, 0},
        {{"T", "0"}, 2500, 100000, 4, 0, true, 0},
        {{"T", "3"}, 2500, 100000, 4, 3, true, 0},
        {{"T", "17"}, 2500, 100000, 4, 17, true, 0},
        {{"T", "32"}, 2500, 100000, 4, 32, true, 0},
        {{"T", "-4"}, 2500, 100000, 4, -4, true, 0},
        {{"T", "abc"}, 2500, 100000, 4, 0, true, 0},
        {{"T", "8", "T", "3"}, 2500, 100000, 8, 3, true, 0},
        {{"W", "7"}, 2500, 7, 4, 0, false, 0},
        {{"W", "-7"}, 2500, 100000, 4, 0, false, 0},
        {{"W", "21474836"}, 2500, 21474836, 4, 0, false, 0},
        {{"W", "21474837"}, 2500, 21474836, 4, 0, false, 21474837},
        {{"W", "30000000", "W", "50"}, 2500, 50, 4, 0, false, 0},
        {{"words", "50", "threads", "2", "repeat", "9"}, 9, 50, 2, 2, false, 0},
        {{"R", "9", "W", "50", "T", "2", "T", "16"}, 9, 50, 2, 2, false, 0},
        {{"R", "9", "T"}, 9, 100000, 4, 0, false, 0},
        {{"M", "9", "T", "8"}, 2500, 100000, 8, 8, false, 0},
    };
    for (const row& r : rows) {
        // The parser expects a program name in argv[0], so a placeholder goes first and the
        // options start at index 1. The casts merely fit string literals to the char* type of
        // argv.
        std::vector<char*> argv = {const_cast<char*>("quorv")};
        for (const char* a : r.args) argv.push_back(const_cast<char*>(a));
        quorvoptions o = readquorvoptions(int(argv.size()), argv.data());
        std::string what;
        for (const char* a : r.args) what += std::string(a) + " ";
        EXPECT_EQ(o.passes, r.passes) << what;
        EXPECT_EQ(o.words, r.words) << what;
        EXPECT_EQ(o.nthreads, r.threads) << what;
        EXPECT_EQ(o.tvalue, r.tvalue) << what;
        EXPECT_EQ(o.badthreads, r.bad) << what;
        // wvalue is nonzero when the last W was above the limit. A later good value clears it: W
        // 30000000 W 50 ends with 50 words and wvalue 0.
        EXPECT_EQ(o.wvalue, r.wvalue) << what;
    }
}

// A body that records its ranges and counts every index it was handed.
struct recorder {
    // Guards ranges, whose push_back may move the storage. The counts in hits are raised outside
    // the lock, which relies on the ranges handed to different threads being disjoint.
    std::mutex lock;
    std::vector<std::pair<int, int>> ranges;
    // Must be sized to the limit before the parallel range starts, because the body uses its size
    // as the bound for counting.
    std::vector<int> hits;
};

// Called from several threads at once, with arg pointing to one shared recorder. An index past the
// end of hits is not counted, so a range that is too long cannot write outside the vector; the
// range itself is still recorded as it was handed out.
void recordingbody(int start, int end, void* arg) {
    recorder& r = *static_cast<recorder*>(arg);
    for (int i = start; i < end && i < int(r.hits.size()); i++) r.hits[i]++;
    std::lock_guard<std::mutex> g(r.lock);
    r.ranges.push_back({start, end});
}

TEST(ParallelRange, CoversTheRangeOnceInNonEmptyStepsOfEight) {
    // The team is started once at the largest thread count of the loop, before any range is run;
    // the smaller counts then work with that same team.
    startparallelteam(16);
    for (int threads : {1, 2, 4, 8, 16}) {
        for (int limit : {8, 16, 24, 128, 136, 8 * 31, 8 * 1000}) {
            recorder r;
            r.hits.assign(limit, 0);
            parallelrange(limit, threads, recordingbody, &r);
            std::string what = "threads " + std::to_string(threads) + " limit " + std::to_string(limit);
            // There must be one range per thread unless there are fewer steps of eight than
            // threads: limit 24 with 16 threads gives 3 ranges. Limit 136 with 8 threads is the
            // awkward case, 17 steps: rounding the share up to 3 steps would cover everything with
            // 6 ranges and leave two threads idle, yet 8 ranges are required.
            EXPECT_EQ(int(r.ranges.size()), std::min(threads, limit / 8)) << what;
            for (auto [s, e] : r.ranges) {
                EXPECT_LT(s, e) << what;
                EXPECT_EQ(s % 8, 0) << what;
                EXPECT_EQ(e % 8, 0) << what;
            }
            // Counting the elements equal to 1 catches both errors at once, since a missed index
            // stays at 0 and one handed out twice reaches 2.
            EXPECT_EQ(std::count(r.hits.begin(), r.hits.end(), 1), limit) << what;
        }
    }
}

float reference(int testnum, int passes) { return referenceword<float>(testnum, passes); }

// The spin count is a time at the rate of this processor's spin loop: a
// pause of 29 ns (34.7 iterations a microsecond) and one of 1.4 ns give
// counts twentyfold apart for the same time, within the bounds.
TEST(WaitPolicy, TheSpinIsATimeAtTheProcessorsRate) {
    // The count is microseconds times rate, held between 100 and 1000000000. 500 at 34.7 gives
    // 17350, while 500 at 0.01 would give 5 and is raised to 100. A NaN or negative rate also
    // falls to the lower bound, and an infinite one stops at the upper.
    const struct {
        double microseconds, rate;
        long long count;
    } cases[] = {{500, 34.7, 17350},    {500, 714.3, 357150},    {500, 0.01, 100},  {0, 34.7, 100},
                 {500, NAN, 100},       {500, INFINITY, 1000000000}, {500, -1, 100}};
    for (const auto& c : cases) EXPECT_EQ(spincount(c.microseconds, c.rate), c.count) << c.microseconds << " " << c.rate;
    // The measured rate differs from machine to machine, so no value is expected here beyond a
    // finite number above zero.
    const double rate = spiniterationspermicrosecond();
    EXPECT_TRUE(std::isfinite(rate) && rate > 0) << rate;
}

// The program's environment: every OpenMP variable gone, the spin its own.
TEST(WaitPolicy, TheEnvironmentIsTakenOver) {
    setenv("OMP_NUM_THREADS", "3", 1);
    setenv("GOMP_SPINCOUNT", "infinite", 1);
    setenv("OMP_WAIT_POLICY", "active", 1);
    takeoverompenvironment("17350");
    EXPECT_EQ(getenv("OMP_NUM_THREADS"), nullptr);
    EXPECT_EQ(getenv("OMP_WAIT_POLICY"), nullptr);
    ASSERT_NE(getenv("GOMP_SPINCOUNT"), nullptr);
    EXPECT_STREQ(getenv("GOMP_SPINCOUNT"), "17350");
    // The environment belongs to the whole test process, so the variable is removed again before
    // another test can see it.
    unsetenv("GOMP_SPINCOUNT");
}

TEST(QuorvKernels, ShortAndUnevenRunsEndEqualToTheReference) {
    startparallelteam(16);
    for (int threads : {1, 4, 16}) {
        // Lengths around the step of eight: below one step (1, 7), exactly one (8), whole steps
        // with a tail (19 is 2 steps and 3 words, 1003 is 125 and 3), one step per thread plus 5
        // words (133), and one step more than 16 threads (136).
        for (int words : {1, 7, 8, 19, 8 * 16 + 5, 8 * 17, 1003}) {
            for (int test = 0; test < 3; test++) {
                // One word more than the run is allocated as a guard. It gets a value of its own,
                // and the check after the passes shows whether a kernel wrote past its last word.
                std::vector<float> x(words + 1, startvalue);
                x[words] = -1;  // beyond the run
                quorvstate q = {words, 9, threads, test, 0, x.data()};
                qpasses(&q);
                EXPECT_EQ(q.opsword, test == 0 ? 2 : test == 1 ? 8 : 32);
                // All words start from startvalue and go through the same operations, so a single
                // reference value serves for the whole array. The comparison is exact, without a
                // tolerance: the result may not depend on which thread or which part of the loop
                // handled a word.
                const float expected = reference(test, 9);
                for (int i = 0; i < words; i++)
                    ASSERT_EQ(x[i], expected) << "threads " << threads << " words " << words << " word " << i;
                EXPECT_EQ(x[words], -1);
            }
        }
    }
}

// Formats the expected value just as the First column prints it, six decimals in a width of ten,
// so it can be matched as literal text.
std::string first(int testnum, int passes) {
    char s[32];
    snprintf(s, sizeof s, "%10.6f", reference(testnum, passes));
    return s;
}

const std::string header1 = "  Test             4 Byte  Ops/   Repeat    Seconds   MFLOPS       First   All";
const std::string header2 = "                    Words  Word   Passes                         Results  Same";

// The nine rows in three groups, then the machine's state after them.
std::vector<std::string> rows(int words, int passes, int threads) {
    std::vector<std::string> p;
    static const int ops[] = {2, 8, 32};
    for (int test = 0; test < 3; test++) {
        // Each group starts again from the given size. The words grow tenfold per row while the
        // passes shrink tenfold, but never below 1: 1003 words and 105 passes become 10030 and 10,
        // then 100300 and 1. The expected First value has to be worked out with the passes of its
        // own row.
        int w = words, n = passes;
        for (int size = 0; size < 3; size++) {
            char prefix[80];
            snprintf(prefix, sizeof prefix, "%15s %9d %5d %8d ", "Data in & out ", w, ops[test], n);
            // Seconds and MFLOPS change from run to run, so just their shape is matched.
            // Everything else goes through lit() and must appear literally, including the Yes of
            // the last column.
            p.push_back(lit(prefix) + R"([ 0-9]{3,}\.[0-9]{6} [ 0-9]{8,}  )" + lit(first(test, n) + "   Yes"));
            w *= 10;
            n = std::max(n / 10, 1);
        }
        p.push_back("");
    }
    p.insert(p.end(), {statepattern("the table", threads), ""});
    return p;
}

// On the console the system information comes before the table, and the notes on replaced values
// stand between the two. Each note is followed by an empty line.
std::vector<std::string> consolepatterns(int threads, int words, int passes, const std::vector<std::string>& notes) {
    std::vector<std::string> p = {"", lit("  64 Bit Qpar Zorbin 1, " + std::to_string(threads) + " threads, ") + datepattern, "", ""};
    std::vector<std::string> info = infopatterns(true, false);
    p.insert(p.end(), info.begin(), info.begin() + 9);
    p.insert(p.end(), {"", ""});
    for (const std::string& n : notes) p.insert(p.end(), {lit(n), ""});
    p.insert(p.end(), {"", "", lit(header1), lit(header2), ""});
    for (const std::string& r : rows(words, passes, threads)) p.push_back(r);
    p.insert(p.end(), {" Press any key", ""});
    return p;
}

// The log has another order than the console: notes first, then the line of stars and the title,
// the table, and the system information last. A run that ends early therefore has no information
// block in its log.
std::vector<std::string> logpatterns(int threads, int words, int passes, const std::vector<std::string>& notes) {
    std::vector<std::string> p;
    for (const std::string& n : notes) p.insert(p.end(), {lit(n), ""});
    p.insert(p.end(), {lit(" " + std::string(56, '*')), "",
                       lit("  64 Bit Qpar Zorbin 1, " + std::to_string(threads) + " threads, ") + datepattern, "",
                       R"(  Via GCC [0-9.]+.*, OpenMP [0-9.]+, for x86-64 Linux)", "", lit(header1), lit(header2), ""});
    for (const std::string& r : rows(words, passes, threads)) p.push_back(r);
    std::vector<std::string> info = infopatterns(true, false);
    // The log words two headings differently from the console, so entries 0 and 4 of the shared
    // patterns are replaced before the first nine are copied.
    info[0] = lit(" Hardware  Information");
    info[4] = lit(" Windows  Information");
    p.insert(p.end(), info.begin(), info.begin() + 9);
    p.insert(p.end(), {"", ""});
    return p;
}

TEST(QuorvProgram, DefaultRun) {
    // Each run gets a directory of its own, because the program appends to a QuorvLog.txt it finds
    // and the patterns must match the whole file.
    tempdir dir;
    runresult r = runprogram(quorv, {}, dir.path);
    EXPECT_EQ(r.status, 0);
    expectlines(r.out, consolepatterns(4, 100000, 2500, {}), "console");
    expectlines(readfile(dir.file("QuorvLog.txt")), logpatterns(4, 100000, 2500, {}), "log");
    // The values the default rows must show, whatever the thread count.
    for (const char* v : {"0.929538", "0.992550", "0.999250", "0.957117", "0.995517", "0.999549", "0.890211",
                          "0.988082", "0.998796"})
        EXPECT_NE(r.out.find(std::string(v) + "   Yes"), std::string::npos) << v;
}

TEST(QuorvProgram, EveryThreadCountGivesTheSameResults) {
    for (const char* t : {"1", "2", "4", "8", "16"}) {
        tempdir dir;
        // 1003 words: the parallel range and a tail of three words.
        runresult r = runprogram(quorv, {"R", "105", "T", t, "W", "1003"}, dir.path);
        EXPECT_EQ(r.status, 0);
        expectlines(r.out, consolepatterns(std::stoi(t), 1003, 105, {}), std::string("T ") + t);
        // The rows' columns as literal text, so that a changed format fails here.
        std::vector<std::string> rows;
        // The first 41 columns are the label, words, operations and passes (15+1+9+1+5+1+8+1).
        // Cutting there leaves out the timings, which differ between runs.
        for (const std::string& l : splitlines(readfile(dir.file("QuorvLog.txt"))))
            if (l.rfind(" Data in & out ", 0) == 0) rows.push_back(l.substr(0, 41));
        EXPECT_EQ(rows, (std::vector<std::string>{
                            " Data in & out       1003     2      105 ", " Data in & out      10030     2       10 ",
                            " Data in & out     100300     2        1 ", " Data in & out       1003     8      105 ",
                            " Data in & out      10030     8       10 ", " Data in & out     100300     8        1 ",
                            " Data in & out       1003    32      105 ", " Data in & out      10030    32       10 ",
                            " Data in & out     100300    32        1 "}));
    }
}

TEST(QuorvProgram, InvalidValuesAreNamedAndReplaced) {
    struct row {
        std::vector<std::string> args;
        std::vector<std::string> notes;
        int words;
    } rows[] = {
        {{"T", "3", "W", "7", "R", "100"}, {"  3 Threads invalid. Must be 1, 2, 4, 8 or 16, 4 used"}, 7},
        {{"T", "many", "W", "7", "R", "100"}, {"  0 Threads invalid. Must be 1, 2, 4, 8 or 16, 4 used"}, 7},
        {{"t", "-4", "w", "9", "r", "100", "T", "1"}, {"  -4 Threads invalid. Must be 1, 2, 4, 8 or 16, 4 used"}, 9},
    };
    // All rows end with 4 threads and 100 passes. Text that is no number is reported as 0, and in
    // the last row the T 1 is a fourth pair, which is not read, so the complaint about -4 stands.
    for (const row& x : rows) {
        tempdir dir;
        runresult r = runprogram(quorv, x.args, dir.path);
        EXPECT_EQ(r.status, 0);
        expectlines(r.out, consolepatterns(4, x.words, 100, x.notes), x.notes[0]);
        expectlines(readfile(dir.file("QuorvLog.txt")), logpatterns(4, x.words, 100, x.notes), x.notes[0]);
    }
}

TEST(QuorvProgram, SecondRunAppends) {
    tempdir dir;
    ASSERT_EQ(runprogram(quorv, {"W", "64", "R", "100"}, dir.path).status, 0);
    std::string one = readfile(dir.file("QuorvLog.txt"));
    ASSERT_EQ(runprogram(quorv, {"W", "64", "R", "100", "T", "2"}, dir.path).status, 0);
    std::string both = readfile(dir.file("QuorvLog.txt"));
    // Fatal on failure, since the next step cuts the first run's text off the front and would
    // compare the wrong part if that text had changed. The second run uses 2 threads, so its title
    // differs from the first one's.
    ASSERT_EQ(both.substr(0, one.size()), one);
    expectlines(both.substr(one.size()), logpatterns(2, 64, 100, {}), "appended");
}

TEST(QuorvProgram, LogThatCannotBeOpened) {
    tempdir dir;
    // A directory under the log's name makes opening it for writing fail even for root, which
    // removing write permission would not do.
    ASSERT_EQ(mkdir(dir.file("QuorvLog.txt").c_str(), 0755), 0);
    runresult r = runprogram(quorv, {}, dir.path);
    EXPECT_EQ(r.status, 1);
    // The whole output is compared, so this also shows that neither the title nor any row is
    // printed when the log cannot be opened.
    EXPECT_EQ(r.out, " Cannot open results file \n\n  QuorvLog.txt: Is a directory\n\n Press any key\n");
}

#ifndef SANITIZED
TEST(QuorvProgram, WordsBeyondTheLimitAndArraysThatCannotBeHad) {
    if (access("/usr/bin/prlimit", X_OK) != 0) GTEST_SKIP() << "prlimit not installed";
    tempdir dir;
    // The first array (86 MB) fits in 512 MB of address space, the second does not.
    runresult r = runprogram("/usr/bin/prlimit", {"--as=512000000", quorv, "W", "30000000", "R", "1"}, dir.path);
    EXPECT_EQ(r.status, 1);
    EXPECT_NE(r.out.find("  30000000 Words invalid. Must be at most 21474836, 21474836 used\n\n"), std::string::npos);
    const std::vector<std::string> ending = {
        " ERROR - cannot allocate 858993440 bytes for 214748360 words: Cannot allocate memory", " ERROR WILL EXIT",
        " Run ended on an error (exit status 1)"};
    std::vector<std::string> lines = splitlines(r.out);
    ASSERT_GE(lines.size(), 5u);
    // The console ends with the three error lines, the key prompt and an empty string from the
    // final newline, hence the range from 5 to 2 before the end. The log has no prompt, so there
    // the same lines sit one place later.
    EXPECT_EQ(std::vector<std::string>(lines.end() - 5, lines.end() - 2), ending) << r.out;
    EXPECT_EQ(lines[lines.size() - 2], " Press any key");
    std::string log = readfile(dir.file("QuorvLog.txt"));
    EXPECT_NE(log.find("  30000000 Words invalid."), std::string::npos);
    EXPECT_EQ(log.find("Hardware  Information"), std::string::npos);
    std::vector<std::string> loglines = splitlines(log);
    ASSERT_GE(loglines.size(), 4u);
    EXPECT_EQ(std::vector<std::string>(loglines.end() - 4, loglines.end() - 1), ending) << "the log says why";
}

// Thread stacks of 32 MB: 16 of them do not fit into 200 MB of address space.
TEST(QuorvProgram, ThreadsThatCannotBeCreatedAreNamedInItsOwnWords) {
    if (access("/usr/bin/prlimit", X_OK) != 0) GTEST_SKIP() << "prlimit not installed";
    tempdir dir;
    // The stack limit is inherited by the program and becomes the default size of its thread
    // stacks. Fewer than six stacks of 33554432 bytes would fit into 200000000 bytes, so a team of
    // 16 cannot be completed.
    runresult r = runprogram("/usr/bin/prlimit", {"--as=200000000", "--stack=33554432", quorv, "T", "16", "R", "100"},
                             dir.path);
    EXPECT_EQ(r.status, 1) << r.out << r.err;
    // libgomp reports a failed thread creation on stderr under its own name and ends the process.
    // Its absence shows that the program noticed the failure first and could still write its log.
    EXPECT_EQ(r.err.find("libgomp"), std::string::npos) << r.err;
    std::vector<std::string> lines = splitlines(r.out);
    ASSERT_GE(lines.size(), 4u);
    EXPECT_TRUE(std::regex_match(lines[lines.size() - 4],
                                 std::regex(" ERROR WILL EXIT - cannot start the 16 threads: .+")))
        << r.out;
    EXPECT_EQ(lines[lines.size() - 3], " Run ended on an error (exit status 1)");
    EXPECT_EQ(lines[lines.size() - 2], " Press any key");
    std::vector<std::string> loglines = splitlines(readfile(dir.file("QuorvLog.txt")));
    ASSERT_GE(loglines.size(), 3u);
    // The log must carry the very same two lines as the console, one place nearer the end because
    // it has no key prompt.
    EXPECT_EQ(loglines[loglines.size() - 3], lines[lines.size() - 4]);
    EXPECT_EQ(loglines[loglines.size() - 2], lines[lines.size() - 3]);
}
#endif

// The OpenMP variables of the environment change neither the team nor where
// it runs: the program checks both before the first row and would end with
// status 1, and every row's words are the known answer.
TEST(QuorvProgram, TheEnvironmentDoesNotChangeTheTeam) {
    const std::vector<std::string> environments[] = {
        {"OMP_THREAD_LIMIT=1"},
        {"OMP_PROC_BIND=true", "OMP_PLACES={0}"},
        {"GOMP_CPU_AFFINITY=0"},
        {"OMP_WAIT_POLICY=passive"},
        {"OMP_DYNAMIC=true", "OMP_NUM_THREADS=1"},
    };
    for (const std::vector<std::string>& env : environments) {
        tempdir dir;
        // The variables are handed to the started program alone. Left in force, they could cut the
        // 8 requested threads to one or put them all on processor 0.
        runresult r = runprogram(quorv, {"R", "100", "T", "8", "W", "1003"}, dir.path, env);
        EXPECT_EQ(r.status, 0) << env[0] << "\n" << r.out;
        expectlines(r.out, consolepatterns(8, 1003, 100, {}), env[0]);
    }
}

std::string faultyquorv() { return std::string(TESTBINDIR) + "/quorv-faulty"; }

// Faults injected into quorv's passes: every row fails, the log says what the
// check found, and the run ends with status 2.
TEST(QuorvProgram, InjectedFaultsFailEveryRow) {
    // The first two faults are reported as unexpected words. With toofew all words agree with each
    // other, so nothing but the comparison with the known answer can find it, and the log uses the
    // other section.
    const struct {
        const char* fault;
        const char* section;
    } faults[] = {{"unchanged", " First Unexpected Results"},
                  {"skipped", " First Unexpected Results"},
                  {"toofew", " First Results Not The Known Answer"}};
    for (const auto& f : faults) {
        tempdir dir;
        // The faulty build takes the name of the fault as its first argument, ahead of the usual
        // option pairs.
        runresult r = runprogram(faultyquorv(), {f.fault, "R", "100", "W", "1003"}, dir.path);
        EXPECT_EQ(r.status, 2) << f.fault;
        int failed = 0;
        for (const std::string& l : splitlines(r.out))
            if (l.rfind(" Data in & out", 0) == 0 && l.size() > 17 && l.substr(l.size() - 17) == "   See log     No") failed++;
        // Nine is three tests at three sizes. A failed row is recognised by its last 17
        // characters; the length is tested first because the subtraction would wrap around on a
        // shorter line.
        EXPECT_EQ(failed, 9) << f.fault << "\n" << r.out;
        std::string log = readfile(dir.file("QuorvLog.txt"));
        EXPECT_NE(log.find(std::string(f.section) + "\n"), std::string::npos) << f.fault << "\n" << log;
        if (std::string(f.fault) == "toofew") {
            EXPECT_EQ(log.find("First Unexpected Results"), std::string::npos) << "every word agrees";
            char line[200];
            // This fault leaves out one pass, so the first row, printed with 100 passes, holds the
            // value of 99. The log line must show both numbers, the one found and the one wanted,
            // for word 0.
            const float found = reference(0, 99), want = reference(0, 100);
            snprintf(line, sizeof line, " Data in & out       1003     2      100 word         0 was %10.6f not %10.6f", found, want);
            EXPECT_NE(log.find(line), std::string::npos) << log;
        }
    }
}

}  // namespace
