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

// The machine's state line after a report or the table (when, a pattern:
// "report 3 at [0-9.]+ minutes", "the table"), on threads threads (0: the
// GPU builds' host thread). Whether this machine has
// temperature sensors or counts steal is its own: either form matches.
std::string statepattern(const std::string& when, int threads);

// The GPU reliability reports without a wrong word in a log, and whether the
// run has written its calibration ("Repeat former N times").
int reports(const std::string& log);
bool calibrated(const std::string& log);
