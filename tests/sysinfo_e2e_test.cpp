// The sysinfo viewer end to end: its nine lines, the prompt, nothing left behind.
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <regex>

#include "runprogram.h"

namespace {

// Runs the built sysinfo program in a temporary directory and checks its exit status and printed
// text. The first test holds one regular expression for each output line, in printing order, so a
// line added to the output needs a pattern at the same place. The second confines the program to
// processor 0 and reads the processor line alone.
const std::string sysinfo = std::string(BINDIR) + "/sysinfo";

TEST(SysinfoViewer, PrintsTheBlockAndThePrompt) {
    tempdir dir;
    runresult r = runprogram(sysinfo, {"ignored", "options"}, dir.path);
    EXPECT_EQ(r.status, 0);
    std::vector<std::string> lines = splitlines(r.out);
    ASSERT_EQ(lines.size(), 12u) << r.out;
    const char* patterns[] = {
        R"(  CPUID and RDTSC Assembly Code)",
        R"(  CPU .{12}, ecx [0-9A-F]{8}, edx [0-9A-F]{8}, Model [0-9A-F]{8})",
        R"(  \S.* Measured [1-9][0-9]* MHz|   Measured [1-9][0-9]* MHz)",
        R"(  (Has|No) MMX, (Has|No) SSE, (Has|No) SSE2, (Has|No) SSE3, (Has|No) AVX, (Has 3DNow, |No 3DNow,))",
        R"(  Windows GetSystemInfo, GetVersionEx, GlobalMemoryStatus)",
        R"(  AMD64 processor architecture, ([2-9]|[1-9][0-9]+) CPUs |  AMD64 processor architecture, 1 CPU )",
        R"(  Linux  Version [0-9]+\.[0-9]+, build [0-9]+, .*)",
        R"(  Memory [1-9][0-9]* MB, Free [0-9]+ MB)",
        R"(  User Virtual Space 134217728 MB, Free [0-9]+ MB)",
        R"( )",
        R"( Press a key)",
        R"( )",
    };
    // The index runs over the output's lines, so the assertion of 12 lines has to come first: a
    // thirteenth would read past the end of patterns.
    for (size_t i = 0; i < lines.size(); i++)
        EXPECT_TRUE(std::regex_match(lines[i], std::regex(patterns[i]))) << "line " << i << ": [" << lines[i] << "]";
    EXPECT_TRUE(std::filesystem::is_empty(dir.path));
}

TEST(SysinfoViewer, CountsTheProcessorsItMayUse) {
    if (access("/usr/bin/taskset", X_OK) != 0) GTEST_SKIP() << "taskset not installed";
    tempdir dir;
    runresult r = runprogram("/usr/bin/taskset", {"-c", "0", sysinfo}, dir.path);
    ASSERT_EQ(r.status, 0);
    EXPECT_EQ(splitlines(r.out)[5], "  AMD64 processor architecture, 1 CPU ");
}

}  // namespace
