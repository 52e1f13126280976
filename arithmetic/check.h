// Verification of a row: every word must equal the first, the first must
// have moved away from the start value, and it must be the known answer of
// the row's passes. Keeps the first ten unexpected words and the first ten
// wrong first words of the run for the log. Shared by the CPU benchmarks
// and quorv.
#pragma once

#include <cstdio>

constexpr float startvalue = 0.999999f;  // bit pattern 0x3F7FFFEF
extern const char testname[];            // "Data in & out "

struct mismatch {
    int index;
    int words;
    int opsword;
    int passes;
    float found;
    float expected;
};

constexpr int maxmismatches = 10;
extern mismatch mismatches[maxmismatches];
extern int mismatchcount;
// A first word that is not the row's known answer.
struct wronganswer {
    int words;
    int opsword;
    int passes;
    float found;
    float expected;
};
extern wronganswer wronganswers[maxmismatches];
extern int wronganswercount;

extern int firstsame;   // a row's first word still held the start value
extern int failedrows;  // rows that failed their check

// Empties the list and clears the flags, as at the start of a run.
void resetchecks();

// MFLOPS of a row in single precision: each operand converted to float and
// every step rounded, as the CPU benchmarks print it.
inline float rowmflops(int opsword, int words, int passes, double secs) {
    float r = float(opsword) * float(words);
    r = r * float(passes);
    r = r / 1000000.0f;
    return r / float(secs);
}

// Writes startvalue to every word.
void fillstart(float* data, int words);

// Checks the row against its known answer expected and writes its line,
// start (the row's figures) and the verdict, to the log in one piece and
// then to the console; returns whether it passed.
bool checkrow(FILE* log, FILE* console, const char* start, const float* data, int words, int opsword, int passes,
              float expected);

// The error line, the list of unexpected words and the list of wrong first
// words, at the end of a run.
void reportchecks(FILE* log, FILE* console);
