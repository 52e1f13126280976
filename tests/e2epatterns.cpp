#include "e2epatterns.h"

#include <gtest/gtest.h>
#include <sched.h>

#include <regex>

#include "runprogram.h"

std::string lit(const std::string& s) {
    static const std::regex special(R"([.^$|()\[\]{}*+?\\])");
    return std::regex_replace(s, special, R"(\$&)");
}

const std::string datepattern = R"([A-Z][a-z]{2} [A-Z][a-z]{2} [ 1-3][0-9] [0-9]{2}:[0-9]{2}:[0-9]{2} [0-9]{4})";
const std::string separatorline = "##############################################";

std::vector<std::string> infopatterns(bool withavx, bool bits32) {
    return {
        lit("  CPUID and RDTSC Assembly Code"),
        withavx ? R"(  CPU .{12}, ecx [0-9A-F]{8}, edx [0-9A-F]{8}, Model [0-9A-F]{8})"
                : R"(  CPU .{12}, Features Code [0-9A-F]{8}, Model Code [0-9A-F]{8})",
        R"(  .* Measured [0-9]+ MHz)",
        withavx ? R"(  Has MMX, Has SSE, Has SSE2, Has SSE3, (Has|No) AVX, (Has 3DNow, |No 3DNow,))"
                : R"(  Has MMX, Has SSE, Has SSE2, Has SSE3, (Has 3DNow, |No 3DNow,))",
        lit("  Windows GetSystemInfo, GetVersionEx, GlobalMemoryStatus"),
        std::string(bits32 ? R"(  Intel processor architecture, [0-9]+ CPUs?)" : R"(  AMD64 processor architecture, [0-9]+ CPUs?)") +
            R"(( |, bound to processors [0-9,-]+(,\.\.\.)? \([0-9]+ of [0-9]+ online\)))",
        R"(  Linux  Version [0-9]+\.[0-9]+, build [0-9]+, .*)",
        R"(  Memory [0-9]+ MB, Free [0-9]+ MB)",
        bits32 ? R"(  User Virtual Space 4096 MB, Free [0-9]+ MB)" : R"(  User Virtual Space 134217728 MB, Free [0-9]+ MB)",
        "",
    };
}

void expectlines(const std::string& text, const std::vector<std::string>& patterns, const std::string& what) {
    std::vector<std::string> lines = splitlines(text);
    EXPECT_EQ(lines.size(), patterns.size()) << what << ":\n" << text;
    for (size_t i = 0; i < lines.size() && i < patterns.size(); i++)
        EXPECT_TRUE(std::regex_match(lines[i], std::regex(patterns[i])))
            << what << " line " << i << ":\n  [" << lines[i] << "]\n  does not match [" << patterns[i] << "]";
}

std::string testnameof(std::string program) {
    for (char& c : program)
        if (c == '-') c = '_';
    return program;
}

int processors() {
    cpu_set_t set;
    sched_getaffinity(0, sizeof set, &set);
    return CPU_COUNT(&set);
}

std::string statepattern(const std::string& when, int threads) {
    return "  State after " + when + ": clock [1-9][0-9]* MHz on " +
           (threads == 0 ? std::string("the host thread") : std::to_string(threads) + (threads == 1 ? " thread" : " threads")) +
           R"((, within the report [1-9][0-9]* to [1-9][0-9]* MHz \([0-9]+ samples\))?)" + R"((, hottest -?[0-9]+\.[0-9] C \(.+\)|, no temperature readable)?(, steal [0-9]+\.[0-9]%)?)" + sharepattern;
}

const std::string sharepattern = R"((, processor time [0-9]+\.[0-9]%)?(, pressure [0-9]+\.[0-9]%)?)"
                                  R"((, quota [0-9]+\.[0-9]{2} processors(, throttled [0-9]+\.[0-9]%)?)?)";

int reports(const std::string& log) {
    static const std::regex report(R"( +[0-9]+ +[0-9]+\.[0-9]{3} +[0-9]+   None found)");
    int n = 0;
    for (const std::string& l : splitlines(log))
        if (std::regex_match(l, report)) n++;
    return n;
}

bool calibrated(const std::string& log) { return log.find(" Repeat former ") != std::string::npos; }
