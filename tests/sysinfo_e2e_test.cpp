// The sysinfo viewer end to end: its nine lines, the prompt, nothing left behind.
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <regex>

#include "runprogram.h"

namespace {

// Runs the built viewer as a child process and checks what it prints. The first test matches each
// output line against a pattern loose enough for differing hosts and confirms that the working
// directory stays empty. The second fixes the online list and the affinity mask, so the processor
// line can be compared exactly.
const std::string sysinfo = std::string(BINDIR) + "/sysinfo";

TEST(SysinfoViewer, PrintsTheBlockAndThePrompt) {
    tempdir dir;
    runresult r = runprogram(sysinfo, {"ignored", "options"}, dir.path);
    EXPECT_EQ(r.status, 0);
    std::vector<std::string> lines = splitlines(r.out);
    // This must be fatal: the loop below indexes the twelve patterns by output line, so a
    // thirteenth line would read past the array.
    ASSERT_EQ(lines.size(), 12u) << r.out;
    const char* patterns[] = {
        R"(  CPUID and RDTSC Assembly Code)",
        R"(  CPU .{12}, ecx [0-9A-F]{8}, edx [0-9A-F]{8}, Model [0-9A-F]{8})",
        R"(  \S.* Measured [1-9][0-9]* MHz|   Measured [1-9][0-9]* MHz)",
        R"(  (Has|No) MMX, (Has|No) SSE, (Has|No) SSE2, (Has|No) SSE3, (Has|No) AVX, (Has 3DNow, |No 3DNow,))",
        R"(  Windows GetSystemInfo, GetVersionEx, GlobalMemoryStatus)",
        R"(  AMD64 processor architecture, (([2-9]|[1-9][0-9]+) CPUs|1 CPU)( |, bound to processors [0-9,-]+(,\.\.\.)? \([0-9]+ of [0-9]+ online\)))",
        R"(  Linux  Version [0-9]+\.[0-9]+, build [0-9]+, .*)",
        R"(  Memory [1-9][0-9]* MB, Free [0-9]+ MB)",
        R"(  User Virtual Space 134217728 MB, Free [0-9]+ MB)",
        R"( )",
        R"( Press a key)",
        R"( )",
    };
    // regex_match needs the whole line to fit, so stray text or a missing trailing space fails
    // too.
    for (size_t i = 0; i < lines.size(); i++)
        EXPECT_TRUE(std::regex_match(lines[i], std::regex(patterns[i]))) << "line " << i << ": [" << lines[i] << "]";
    EXPECT_TRUE(std::filesystem::is_empty(dir.path));
}

// The processors it may use, and those the system has online where they
// are more: a fixture of the online list mounted over the system's own.
TEST(SysinfoViewer, CountsTheProcessorsItMayUseAndNamesABinding) {
    if (access("/usr/bin/taskset", X_OK) != 0 || access("/usr/bin/unshare", X_OK) != 0 || geteuid() != 0)
        GTEST_SKIP() << "taskset, unshare and root needed";
    // A binding is named when fewer processors are allowed than are online: mask 0 of 0-3 gives "1
    // of 4", while 0,1 of 0-1 adds nothing.
    const struct {
        const char* online;
        const char* cpus;
        const char* line;
    } cases[] = {{"0\n", "0", "  AMD64 processor architecture, 1 CPU "},
                 {"0-3\n", "0", "  AMD64 processor architecture, 1 CPU, bound to processors 0 (1 of 4 online)"},
                 {"0-1\n", "0,1", "  AMD64 processor architecture, 2 CPUs "},
                 {"0-4095\n", "0,1", "  AMD64 processor architecture, 2 CPUs, bound to processors 0-1 (2 of 4096 online)"}};
    for (const auto& c : cases) {
        tempdir dir;
        std::ofstream(dir.file("online")) << c.online;
        // With sh -c the first operand after the script is $0, here the directory. Status 99 tells
        // a refused mount from the viewer's own status, which exec passes on unchanged.
        const std::string script = "mount --bind \"$0/online\" /sys/devices/system/cpu/online || exit 99; exec taskset -c \"$1\" \"$2\"";
        // Private propagation keeps the bind mount inside the child's namespace, off the host's
        // own file.
        runresult r = runprogram("/usr/bin/unshare", {"--mount", "--propagation", "private", "/bin/sh", "-c", script, dir.path, c.cpus, sysinfo},
                                 dir.path);
        if (r.status == 99 || r.err.find("unshare failed") != std::string::npos) GTEST_SKIP() << "no mount namespace here: " << r.err;
        ASSERT_EQ(r.status, 0) << r.err;
        ASSERT_GE(splitlines(r.out).size(), 6u);
        EXPECT_EQ(splitlines(r.out)[5], c.line) << c.online;
    }
}

}  // namespace
