// Line patterns shared by the end-to-end tests.
#pragma once

#include <string>
#include <vector>

// A regular expression that matches s literally.
std::string lit(const std::string& s);

extern const std::string datepattern;  // the 24-character date text
extern const std::string separatorline;

// The ten information lines: withavx for the variant that prints ecx/edx and
// the AVX word, bits32 for the 32-bit programs.
std::vector<std::string> infopatterns(bool withavx, bool bits32);

// Expects text to hold exactly the lines that patterns match, one by one.
void expectlines(const std::string& text, const std::vector<std::string>& patterns, const std::string& what);

// A program's name as a test name: GoogleTest names take no '-'.
std::string testnameof(std::string program);

// Logical processors this process may run on.
int processors();

// A declared format (loglines.h, stateline.h) as a pattern: its fixed text
// as it is, its fields as any figure or text of their kind.
std::string patternof(const std::string& format);

// The state line's processor-time, pressure and quota items, each where the
// system shows it.
extern const std::string sharepattern;
// The power item, or why the energy is not readable, where the line has either.
extern const std::string powerpattern;

// The machine's state line after a report or the table (when, a pattern:
// "report 3 at [0-9.]+ minutes", "the table"), on threads threads (0: the
// GPU builds' host thread). Whether this machine has
// temperature sensors or counts steal is its own: either form matches.
std::string statepattern(const std::string& when, int threads);

// A log's or console's table rows (CPU or GPU) without their timing
// columns: the test, words, operations, passes, first result and verdict.
std::vector<std::string> timelessrows(const std::string& text);

// The GPU reliability reports without a wrong word in a log, and whether the
// run has written its calibration ("Repeat former N times").
int reports(const std::string& log);
bool calibrated(const std::string& log);

// What the fault build's log says of a simulated device's faulty
// multiprocessor m. The device places block b of launch L on multiprocessor
// (b + L) mod its multiprocessors, and a wrong word counts for every one its
// block ran on in the report's launches: with fewer launches a report than
// multiprocessors, m alone ran every wrong word and the verdict names it;
// with as many, every block ran on every one, and the verdict says that
// which one computes wrong is not known. Read from the device's lines of
// the log (those that begin with tag): its launches a report and its
// multiprocessors. Patterns of the verdict line's text and the end list's
// outcome.
struct faultywhere {
    bool named;
    std::string verdict, outcome;
};
faultywhere faultymultiprocessor(const std::string& log, const std::string& tag, int m);
