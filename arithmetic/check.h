// Verification of a row: every word must equal the first, the first must
// have moved away from the start value, and it must be the known answer of
// the row's passes. Every benchmark, CPU and GPU, checks its rows into one
// record of the run (checkrowinto), which keeps the first ten unexpected
// words and the first ten wrong first words, and writes the record's lines
// at the end (reportchecks); checkrow is the CPU benchmarks' and quorv's
// check of a row with its line.
#pragma once

#include <string>

#include <cstdint>
#include <cstdio>
#include <cstring>

constexpr float startvalue = 0.999999f;  // bit pattern 0x3F7FFFEF
extern const char testname[];            // "Data in & out "

// A word of a row that is not what it should be: a word unlike the row's
// first (index 1 on, expected the first word), or a first word that is not
// the row's known answer (index 0, expected the answer).
struct wrongword {
    int testid;  // the test in the program's table of test names
    int index;
    int words;
    int opsword;
    int passes;
    double found;  // the words' own type, widened
    double expected;
    int wordbytes = 4;  // 8 for a double
    bool varied = false;  // a varied word: expected is its own known answer, start its start value
    double start = 0;
};

// What the check of a row found.
struct wordcheck {
    bool unchanged;  // the first word still holds the start value
    bool notanswer;  // the first word is not the known answer, bit for bit
    int differing;   // words unlike the first (a NaN is unlike everything)
    bool good() const { return !unchanged && !notanswer && differing == 0; }
};

// Checks a row's words of type W; unlike(i, word) is called for every word
// unlike the first, in index order.
template <class W, class F>
wordcheck checkwords(const W* data, int words, W start, W expected, F unlike) {
    const W first = data[0];
    wordcheck c = {first == start, memcmp(&first, &expected, sizeof first) != 0, 0};
    for (int i = 1; i < words; i++)
        if (!(data[i] == first)) {
            c.differing++;
            unlike(i, data[i]);
        }
    return c;
}

// What the checks of a run's rows found: the first ten unexpected words and
// the first ten wrong first words, for the log. A run starts with an empty
// record ({}).
constexpr int maxmismatches = 10;
struct rowchecks {
    wrongword mismatches[maxmismatches];
    int mismatchcount;
    wrongword wronganswers[maxmismatches];  // first words that are not the known answer
    int wronganswercount;
    bool firstsame;  // a row's first word still held the start value
    int failedrows;  // rows that failed their check
    int checkedrows;
    // The failed rows by what they failed (a row may fail more than one):
    // words unlike its first, a first word not its known answer, varied
    // words not their own known answers.
    int unlikerows, wrongfirstrows, notanswerrows;
};

// Checks a row's words of type W into the run's record: the words unlike
// its first and a first word that is not the known answer are kept (up to
// ten of each), a row that fails is counted.
template <class W>
wordcheck checkrowinto(rowchecks* k, int testid, const W* data, int words, int opsword, int passes, W start, W expected) {
    const W first = data[0];
    const int size = int(sizeof(W));
    const wordcheck c = checkwords(data, words, start, expected, [&](int i, W w) {
        if (k->mismatchcount < maxmismatches)
            k->mismatches[k->mismatchcount++] = {testid, i, words, opsword, passes, double(w), double(first), size};
    });
    if (c.unchanged) k->firstsame = true;
    if (c.notanswer && k->wronganswercount < maxmismatches)
        k->wronganswers[k->wronganswercount++] = {testid, 0, words, opsword, passes, double(first), double(expected), size};
    k->checkedrows++;
    k->unlikerows += c.differing > 0;
    k->wrongfirstrows += c.notanswer;
    if (!c.good()) k->failedrows++;
    return c;
}

// Checks a row of varied words into the run's record: word i must be
// answers[(offset + i) % size] bit for bit, but where other differs there
// (its answer is not known) it is not checked; the words that are not their
// answers are kept with their start values (up to ten), their index in the
// report first + i. The first word still at its start means no calculation.
template <class W>
wordcheck checkvariedinto(rowchecks* k, const W* data, int words, int opsword, int passes, const W* starts, const W* answers,
                          const W* other, int size, int offset, int first) {
    wordcheck c = {passes > 0 && memcmp(&data[0], &starts[offset % size], sizeof(W)) == 0, false, 0};
    for (int i = 0; i < words; i++) {
        const int j = (offset + i) % size;
        if (memcmp(&data[i], &answers[j], sizeof(W)) == 0 || memcmp(&answers[j], &other[j], sizeof(W)) != 0) continue;
        c.differing++;
        if (k->mismatchcount < maxmismatches)
            k->mismatches[k->mismatchcount++] = {0, first + i, words, opsword, passes, double(data[i]), double(answers[j]), int(sizeof(W)),
                                                 true, double(starts[j])};
    }
    if (c.unchanged) k->firstsame = true;
    k->checkedrows++;
    k->notanswerrows += c.differing > 0;
    if (!c.good()) k->failedrows++;
    return c;
}

// MFLOPS of a row in single precision: each operand converted to float and
// every step rounded, as the CPU benchmarks print it.
inline float rowmflops(int opsword, int words, int passes, double secs) {
    float r = float(opsword) * float(words);
    r = r * float(passes);
    r = r / 1000000.0f;
    return r / float(secs);
}

// A word's bits, for comparing words bit for bit and printing them.
inline uint32_t bitsof(float f) {
    uint32_t u;
    memcpy(&u, &f, sizeof u);
    return u;
}
inline uint64_t bitsof(double f) {
    uint64_t u;
    memcpy(&u, &f, sizeof u);
    return u;
}

// Which parts of two words differ: 4 the sign, 2 the exponent, 1 the fraction.
inline unsigned differingparts(float a, float b) {
    const uint32_t d = bitsof(a) ^ bitsof(b);
    return (d >> 31) << 2 | ((d & 0x7F800000u) ? 2 : 0) | ((d & 0x007FFFFFu) ? 1 : 0);
}
inline unsigned differingparts(double a, double b) {
    const uint64_t d = bitsof(a) ^ bitsof(b);
    return unsigned(d >> 63) << 2 | ((d & 0x7FF0000000000000ull) ? 2 : 0) | ((d & 0x000FFFFFFFFFFFFFull) ? 1 : 0);
}

// Writes startvalue (widened exactly in double precision) to every word.
void fillstart(float* data, int words);
void fillstart(double* data, int words);

// Checks the row against its known answer expected and writes its line,
// start (the row's figures) and the verdict, to the log in one piece and
// then to the console; returns whether it passed.
bool checkrow(rowchecks* checks, FILE* log, FILE* console, const char* start, const float* data, int words, int opsword,
              int passes, float expected);
bool checkrow(rowchecks* checks, FILE* log, FILE* console, const char* start, const double* data, int words, int opsword,
              int passes, double expected);
// The same for a row of varied words (checkvariedinto).
bool checkvariedrow(rowchecks* checks, FILE* log, FILE* console, const char* start, const float* data, int words, int opsword,
                    int passes, const float* starts, const float* answers, const float* other, int size, int offset, int first);
bool checkvariedrow(rowchecks* checks, FILE* log, FILE* console, const char* start, const double* data, int words, int opsword,
                    int passes, const double* starts, const double* answers, const double* other, int size, int offset, int first);

// The error line, the list of unexpected words and the list of wrong first
// words, at the end of a run: the CPU benchmarks' and quorv's forms, whose
// test is testname, or the GPU benchmark's, whose tests are testnames[testid]
// (its log names the start value in double precision after the error).
enum class checkform { cpu, gpu };
void reportchecks(const rowchecks& checks, FILE* log, FILE* console, checkform form = checkform::cpu,
                  const char* const* testnames = nullptr);
// The same as text, for a writer that sends the lines on itself.
void reportcheckstext(const rowchecks& checks, std::string* log, std::string* console, checkform form,
                      const char* const* testnames);
// The last line of a run whose rows (unit "row") or reports ("report")
// failed: how many of how many, what they failed, where the wrong words are
// listed (the log's line says "above", the console's names logname) and the
// exit status the run ends with. Nothing where every row passed.
void failedchecktext(const rowchecks& checks, const char* unit, const char* logname, int status, std::string* log,
                     std::string* console);
// The same line written to the log, flushed, then to the console.
void reportfailedcheck(const rowchecks& checks, FILE* log, FILE* console, const char* unit, const char* logname, int status);
