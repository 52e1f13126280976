// The CPU reliability test's option D: varied words from a seed. Its value
// is a seed (a decimal number of up to 20 digits), "new" (or nothing) for
// a seed taken from the clock, or a replay of one verdict's words:
// SEED/REPORT/PASSES/PROCESSOR/FIRST-LAST, the words FIRST to LAST of report
// REPORT of the run with SEED, computed with PASSES passes on PROCESSOR.
#pragma once

#include <cstdint>
#include <string>

enum class seedkind {
    none,    // no D: every word starts from the one start value
    fresh,   // D new: a seed from the clock
    given,   // D SEED
    replay,  // D SEED/REPORT/PASSES/PROCESSOR/FIRST-LAST
    unreadable,  // a value that is none of these: a fresh seed, and a note that names it
};

struct seedrequest {
    seedkind kind = seedkind::none;
    uint64_t seed = 0;
    int report = 0, passes = 0, processor = -1, first = 0, last = -1;
    bool varied() const { return kind != seedkind::none; }
};

// The words of a report, of which a replay computes some.
constexpr int replaywords = 102400;

// given: D came (with or without a value); text: its value as typed, or nullptr.
seedrequest readseedoption(bool given, const char* text);

// A seed from the clock and whatever else tells this start from another
// one at the same instant: never the same twice in a process.
uint64_t freshseed();

// The D value that replays a verdict's words.
std::string replayvalue(uint64_t seed, int report, int passes, int processor, int first, int last);
