// Every build keeps the floating-point environment its kernels are specified
// in, end to end: a library preloaded into the program sets upward rounding
// (or only the SSE control register) in its constructor and at the start of
// every thread, and the rows still pass with the words of a normal run; in a
// fault build whose kernels keep the environment they start with, the same
// library makes the rows fail.
#include <gtest/gtest.h>

#include <cstdlib>
#include <regex>
#include <string>
#include <vector>

#include "e2epatterns.h"
#include "runprogram.h"

namespace {

struct build {
    const char* program;
    std::vector<std::string> args;
    const char* log;
    bool bits32;
};

const build builds[] = {
    {"tarnel-sse", {"R", "100", "T", "3"}, "TarnelLog.txt", false},
    {"kestrel", {"R", "100", "T", "0"}, "TarnelLog.txt", false},
    {"kestrel-256", {"R", "100", "T", "3"}, "TarnelLog.txt", false},
    {"tarnel-sse1", {"R", "100", "T", "3"}, "TarnelLog.txt", false},
    {"tarnel-i87", {"R", "100", "T", "3"}, "TarnelLog.txt", true},
    {"quorv", {"R", "100", "W", "1003", "T", "2"}, "QuorvLog.txt", false},
    {"vendrel-sp-sim", {"R", "100", "W", "3000"}, "CudaLog.txt", false},
    {"vendrel-dp-sim", {"R", "100", "W", "3000"}, "CudaLog.txt", false},
    {"vendrel32-sp", {"R", "100", "W", "3000"}, "CudaLog.txt", true},
    {"vendrel-sp-cl", {"R", "100", "W", "3000"}, "CudaLog.txt", false},
};

void PrintTo(const build& b, std::ostream* os) { *os << b.program; }

std::string buildname(const ::testing::TestParamInfo<build>& info) { return testnameof(info.param.program); }

// The environment that preloads the library of the program's width.
std::vector<std::string> preloaded(bool bits32, const char* mode) {
    const char* asan = getenv("ASAN_OPTIONS");
    return {std::string("LD_PRELOAD=") + (bits32 ? PRELOAD32 : PRELOAD64), std::string("PRELOAD_FPMODE=") + mode,
            // The sanitizers' runtime would otherwise insist on coming first.
            std::string("ASAN_OPTIONS=") + (asan ? asan : "") + ":verify_asan_link_order=0"};
}

struct arithmetic : ::testing::TestWithParam<build> {};
INSTANTIATE_TEST_SUITE_P(Builds, arithmetic, ::testing::ValuesIn(builds), buildname);

TEST_P(arithmetic, RowsPassWhateverTheEnvironmentTheProgramStartsWith) {
    const build& b = GetParam();
    const std::string path = std::string(BINDIR) + "/" + b.program;
    if (!fileexists(path)) GTEST_SKIP() << b.program << " is not built here";
    tempdir plain;
    runresult normal = runprogram(path, b.args, plain.path);
    if (normal.status == 3) GTEST_SKIP() << b.program << ": this processor cannot run it";
    ASSERT_EQ(normal.status, 0) << normal.out;
    const std::vector<std::string> expected = timelessrows(readfile(plain.file(b.log)));
    ASSERT_GE(expected.size(), 9u);
    for (const std::string& r : expected) ASSERT_NE(r.find("Yes"), std::string::npos) << r;
    for (const char* mode : {"upward", "mxcsr"}) {
        tempdir dir;
        runresult r = runprogram(path, b.args, dir.path, preloaded(b.bits32, mode));
        EXPECT_EQ(r.status, 0) << mode << "\n" << r.out << r.err;
        EXPECT_EQ(timelessrows(readfile(dir.file(b.log))), expected) << mode;
    }
}

// Without the kernels' own setting the preloaded rounding reaches the words,
// and the known answer, formed in the kernels' environment, tells (rows of
// one pass may round alike either way).
TEST(ArithmeticFault, KernelsThatKeepTheirThreadsEnvironmentFail) {
    const build faulty[] = {
        {"tarnel-sse-faulty", {"arithmetic", "R", "100", "T", "3"}, "TarnelLog.txt", false},
        {"quorv-faulty", {"arithmetic", "R", "100", "W", "1003", "T", "2"}, "QuorvLog.txt", false},
        // Arrays large enough for the device's host threads.
        {"vendrel-sp-sim-faulty", {"arithmetic", "R", "100", "W", "30000"}, "CudaLog.txt", false},
    };
    for (const build& b : faulty) {
        tempdir dir;
        runresult r = runprogram(std::string(TESTBINDIR) + "/" + b.program, b.args, dir.path, preloaded(false, "upward"));
        EXPECT_EQ(r.status, 2) << b.program << "\n" << r.out << r.err;
        const std::string log = readfile(dir.file(b.log));
        int failed = 0;
        for (const std::string& row : timelessrows(log)) failed += row.find("See later   No") != std::string::npos;
        EXPECT_GE(failed, 3) << b.program << "\n" << log;
        // The main thread's words are right: where it computed the first word,
        // the others differ from it.
        EXPECT_TRUE(log.find("\n First Results Not The Known Answer\n") != std::string::npos ||
                    log.find("\n First Unexpected Results") != std::string::npos)
            << b.program;
    }
}

}  // namespace
