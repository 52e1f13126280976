#include "e2epatterns.h"

#include <gtest/gtest.h>
#include <sched.h>

#include <cstdio>
#include <cstdlib>
#include <regex>

#include "loglines.h"
#include "runprogram.h"
#include "stateline.h"

std::string lit(const std::string& s) {
    static const std::regex special(R"([.^$|()\[\]{}*+?\\])");
    return std::regex_replace(s, special, R"(\$&)");
}

const std::string datepattern = R"([A-Z][a-z]{2} [A-Z][a-z]{2} [ 1-3][0-9] [0-9]{2}:[0-9]{2}:[0-9]{2} [0-9]{4})";
const std::string separatorline = loglines::runseparator;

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

// A declared format as a pattern: its fixed text literally, a number's
// field as the digits it prints (a width's blanks before them), a text
// field as any text.
std::string patternof(const std::string& format) {
    std::string p;
    for (size_t at = 0; at < format.size();) {
        const size_t percent = format.find('%', at);
        p += lit(format.substr(at, percent == std::string::npos ? std::string::npos : percent - at));
        if (percent == std::string::npos) break;
        if (format[percent + 1] == '%') {
            p += "%";
            at = percent + 2;
            continue;
        }
        const size_t letter = format.find_first_not_of("-+ #0123456789.*hlLjzt", percent + 1);
        const std::string conversion = format.substr(percent + 1, letter - percent - 1);
        const size_t point = conversion.find('.');
        const int decimals = point == std::string::npos ? 6 : std::atoi(conversion.c_str() + point + 1);
        switch (format[letter]) {
        case 's': p += ".*"; break;
        case 'c': p += "."; break;
        case 'f': p += decimals == 0 ? " *-?[0-9]+" : " *-?[0-9]+\\.[0-9]{" + std::to_string(decimals) + "}"; break;
        case 'X': p += " *[0-9A-F]+"; break;
        default: p += " *-?[0-9]+"; break;
        }
        at = letter + 1;
    }
    return p;
}

namespace {

// An item's pattern, its figures free, where the line has it.
std::string optional(const char* item) { return "(" + lit(stateline::separator) + patternof(item) + ")?"; }

}  // namespace

std::string statepattern(const std::string& when, int threads) {
    // The clock on the run's threads: the item printed with them, its MHz free.
    char clock[120];
    if (threads == 0)
        snprintf(clock, sizeof clock, stateline::clockhostitem, 1234.0);
    else
        snprintf(clock, sizeof clock, stateline::clockitem, 1234.0, threads, threads == 1 ? "" : "s");
    std::string c = lit(clock);
    c.replace(c.find("1234"), 4, "[1-9][0-9]*");
    return "  State after " + when + ": " + c + optional(stateline::withinitem) + "(" + lit(stateline::separator) +
           patternof(stateline::hottestitem) + "|" + lit(stateline::separator) + lit(stateline::hottestnone) + ")?" +
           powerpattern + optional(stateline::stealitem) + sharepattern;
}

const std::string powerpattern = "(" + lit(stateline::separator) + "(" + patternof(stateline::poweritem) + "|" +
                                 patternof(stateline::energynone) + "))?";

const std::string sharepattern = optional(stateline::processortimeitem) + optional(stateline::pressureitem) + "(" +
                                 lit(stateline::separator) + patternof(stateline::quotaitem) + optional(stateline::throttleditem) + ")?";

int reports(const std::string& log) {
    static const std::regex report(R"( +[0-9]+ +[0-9]+\.[0-9]{3} +[0-9]+   None found)");
    int n = 0;
    for (const std::string& l : splitlines(log))
        if (std::regex_match(l, report)) n++;
    return n;
}

bool calibrated(const std::string& log) { return log.find(" Repeat former ") != std::string::npos; }

faultywhere faultymultiprocessor(const std::string& log, const std::string& tag, int m) {
    std::smatch launches, multiprocessors;
    const bool found = std::regex_search(log, launches, std::regex(lit(tag) + R"(  Repeat CUDA [0-9]+ times at +[0-9.]+ seconds\. Repeat former ([0-9]+) times\n)")) &&
                       std::regex_search(log, multiprocessors, std::regex(R"(\n  Device [0-9]+: Simulated device on the host CPU  with ([0-9]+) Processors )"));
    EXPECT_TRUE(found) << log;
    if (!found) return {false, "no calibration", "no calibration"};
    const std::string mp = std::to_string(m);
    if (std::stoi(launches[1]) < std::stoi(multiprocessors[1]))
        return {true, "[0-9]+ wrong words in [0-9]+ of [0-9]+ reports, every one computed on multiprocessor " + mp + ": multiprocessor " + mp + " computes wrong",
                "FAILED, [0-9]+ wrong words on multiprocessor " + mp + ", "};
    return {false,
            "[0-9]+ wrong words in [0-9]+ of [0-9]+ reports, every one computed on each of " + std::string(multiprocessors[1]) +
                R"( multiprocessors \(0, 1, 2, 3, 4, 5 and [0-9]+ more\) in its report's launches: which computes wrong is not known)",
            "FAILED, [0-9]+ wrong words on one of multiprocessors 0, 1, 2, 3, 4, 5 and [0-9]+ more, "};
}

std::vector<std::string> timelessrows(const std::string& text) {
    static const std::regex row(
        R"(( *(Data in & out|Data out only|Calculate only|Calculate     |Shared Memory ) +[0-9]+ +[0-9]+ +[0-9]+) +[0-9.]+ +[0-9a-z]+ +(.*(Yes|No)))");
    std::vector<std::string> out;
    std::smatch m;
    for (const std::string& l : splitlines(text))
        if (std::regex_match(l, m, row)) out.push_back(m[1].str() + " | " + m[3].str());
    return out;
}
