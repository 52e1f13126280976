// Row verification and the end-of-run report with small fixtures.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "check.h"

namespace {

// A log and a console held in memory.
struct streams {
    char* logtext = nullptr;
    size_t loglen = 0;
    char* context = nullptr;
    size_t conlen = 0;
    FILE* log = open_memstream(&logtext, &loglen);
    FILE* console = open_memstream(&context, &conlen);
    ~streams() {
        fclose(log);
        fclose(console);
        free(logtext);
        free(context);
    }
    std::string logged() {
        fflush(log);
        return std::string(logtext, loglen);
    }
    std::string shown() {
        fflush(console);
        return std::string(context, conlen);
    }
};

struct checkfixture : ::testing::Test {
    rowchecks checks = {};
};

TEST(StartValue, BitPattern) {
    uint32_t bits;
    memcpy(&bits, &startvalue, 4);
    EXPECT_EQ(bits, 0x3F7FFFEFu);
    EXPECT_STREQ(testname, "Data in & out ");
}

TEST_F(checkfixture, GoodRowEndsWithTheFirstWordAndYes) {
    streams s;
    std::vector<float> w(1000, 0.957117f);
    EXPECT_TRUE(checkrow(&checks, s.log, s.console, "", w.data(), 1000, 8, 2500, 0.957117f));
    EXPECT_EQ(s.logged(), "   0.957117   Yes\n");
    EXPECT_EQ(s.shown(), "   0.957117   Yes\n");
    reportchecks(checks, s.log, s.console);
    EXPECT_EQ(s.logged(), "   0.957117   Yes\n");  // nothing to report
    EXPECT_EQ(checks.failedrows, 0);
}

TEST_F(checkfixture, UnchangedRowGivesTheErrorLineButNoRecords) {
    streams s;
    std::vector<float> w(50, startvalue);
    EXPECT_FALSE(checkrow(&checks, s.log, s.console, "", w.data(), 50, 2, 100, 0.99799f));
    EXPECT_EQ(s.logged(), "   See later   No\n");
    EXPECT_EQ(s.shown(), "   See log     No\n");
    EXPECT_EQ(checks.mismatchcount, 0);
    reportchecks(checks, s.log, s.console);
    const std::string error = " ERROR - At least one first result of 0.999999 - no calculations?\n\n";
    // The unchanged first word is not the known answer either.
    EXPECT_EQ(s.logged(), "   See later   No\n" + error + " First Results Not The Known Answer\n" +
                              " Data in & out         50     2      100 word         0 was   0.999999 not   0.997990, "
                              "bits 3F7FFFEF not 3F7F7C46\n\n");
    EXPECT_EQ(s.shown(), "   See log     No\n" + error);
    EXPECT_EQ(checks.failedrows, 1);
}

TEST_F(checkfixture, OneWordRowChecksOnlyTheStartValue) {
    streams s;
    float one = startvalue;
    EXPECT_FALSE(checkrow(&checks, s.log, s.console, "", &one, 1, 2, 100, startvalue));
    float moved = 0.5f;
    EXPECT_TRUE(checkrow(&checks, s.log, s.console, "", &moved, 1, 2, 100, 0.5f));
    EXPECT_EQ(checks.mismatchcount, 0);
}

TEST_F(checkfixture, TenRecordsAcrossTheRunThenNoMore) {
    streams s;
    std::vector<float> w(102400, 0.9f);
    for (int i = 5; i <= 20; i++) w[i] = 0.8f;
    EXPECT_FALSE(checkrow(&checks, s.log, s.console, "", w.data(), 102400, 32, 2500, 0.9f));
    ASSERT_EQ(checks.mismatchcount, 10);
    EXPECT_EQ(checks.mismatches[0].index, 5);
    EXPECT_EQ(checks.mismatches[9].index, 14);
    // A later failing row still ends with No but adds nothing.
    std::vector<float> w2(1024000, 0.7f);
    w2[1023999] = 0.1f;
    EXPECT_FALSE(checkrow(&checks, s.log, s.console, "", w2.data(), 1024000, 32, 250, 0.7f));
    EXPECT_EQ(checks.mismatchcount, 10);
    EXPECT_EQ(checks.failedrows, 2);
    reportchecks(checks, s.log, s.console);
    std::string log = s.logged();
    std::string expected = "   See later   No\n   See later   No\n First Unexpected Results\n";
    for (int i = 5; i <= 14; i++) {
        char line[120];
        snprintf(line, sizeof line, " Data in & out     102400    32     2500 word %9d was   0.800000 not   0.900000\n", i);
        expected += line;
    }
    expected += "\n";
    EXPECT_EQ(log, expected);
    EXPECT_EQ(s.shown(), "   See log     No\n   See log     No\n");  // the list goes to the log only
}

TEST_F(checkfixture, NanFirstWordFailsAndRecordsTheOthers) {
    streams s;
    std::vector<float> w(30, 0.5f);
    w[0] = std::nanf("");
    EXPECT_FALSE(checkrow(&checks, s.log, s.console, "", w.data(), 30, 8, 100, 0.5f));
    EXPECT_EQ(checks.mismatchcount, 10);
    EXPECT_EQ(checks.mismatches[0].index, 1);
    EXPECT_TRUE(std::isnan(checks.mismatches[0].expected));
    EXPECT_EQ(checks.mismatches[0].found, 0.5f);
    EXPECT_EQ(checks.firstsame, 0);
}

TEST_F(checkfixture, ANanWordMismatches) {
    streams s;
    std::vector<float> w(30, 0.5f);
    w[17] = std::nanf("");
    EXPECT_FALSE(checkrow(&checks, s.log, s.console, "", w.data(), 30, 8, 100, 0.5f));
    ASSERT_EQ(checks.mismatchcount, 1);
    EXPECT_EQ(checks.mismatches[0].index, 17);
}

// Every word equal and moved, but not the value the passes must give: a pass
// too few, or arithmetic that rounds otherwise, which only the known answer
// shows.
TEST_F(checkfixture, FirstWordThatIsNotTheKnownAnswerFailsTheRow) {
    streams s;
    std::vector<float> w(64, 0.929538f);
    const float expected = std::nextafterf(0.929538f, 1.0f);
    EXPECT_FALSE(checkrow(&checks, s.log, s.console, "", w.data(), 64, 2, 2500, expected));
    EXPECT_EQ(s.shown(), "   See log     No\n");
    EXPECT_EQ(checks.mismatchcount, 0);
    EXPECT_EQ(checks.failedrows, 1);
    reportchecks(checks, s.log, s.console);
    uint32_t found, want;
    memcpy(&found, &w[0], 4);
    memcpy(&want, &expected, 4);
    char line[160];
    snprintf(line, sizeof line,
             " Data in & out         64     2     2500 word         0 was   0.929538 not   0.929538, bits %08X not %08X\n",
             found, want);
    EXPECT_EQ(s.logged(), "   See later   No\n First Results Not The Known Answer\n" + std::string(line) + "\n");
    EXPECT_EQ(s.shown(), "   See log     No\n");  // the list goes to the log only
}

}  // namespace

// The run's last line on its failed rows: each kind of failure counted once
// per row, the log's line pointing above, the console's to the log by name;
// nothing where every row passed.
TEST_F(checkfixture, TheEndLineCountsTheFailedRowsByWhatTheyFailed) {
    streams s;
    std::string log, console;
    std::vector<float> good(40, 0.5f);
    EXPECT_TRUE(checkrow(&checks, s.log, s.console, "", good.data(), 40, 2, 100, 0.5f));
    failedchecktext(checks, "row", "TarnelLog.txt", 0, &log, &console);
    EXPECT_EQ(log + console, "");
    std::vector<float> unlike(40, 0.5f), wrongfirst(40, 0.25f), both(40, 0.25f);
    unlike[7] = 0.4f;
    both[3] = 0.4f;
    for (std::vector<float>* w : {&unlike, &wrongfirst, &both}) checkrow(&checks, s.log, s.console, "", w->data(), 40, 2, 100, 0.5f);
    failedchecktext(checks, "row", "TarnelLog.txt", 2, &log, &console);
    const std::string line =
        " FAILED: 3 of 4 rows failed the check (2 with words unlike their first, 2 with a first word not its known answer); "
        "the wrong words are listed ";
    EXPECT_EQ(log, line + "above; exit status 2\n\n");
    EXPECT_EQ(console, line + "in TarnelLog.txt; exit status 2\n\n");
    // Varied words that are not their own answers, in a run of one report.
    rowchecks one = {};
    const float starts[2] = {0.5f, 0.6f}, answers[2] = {0.7f, 0.8f}, found[2] = {0.7f, 0.9f};
    checkvariedinto(&one, found, 2, 2, 100, starts, answers, answers, 2, 0, 0);
    log.clear();
    console.clear();
    failedchecktext(one, "report", "TarnelLog.txt", 143, &log, &console);
    EXPECT_EQ(log, " FAILED: 1 of 1 report failed the check (1 with words not their known answers); the wrong words are listed above; "
                   "exit status 143\n\n");
}
