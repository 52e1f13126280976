// The option reader every program shares: arguments come in pairs, a word
// whose first character names the option (any case) and a value read as a
// leading decimal integer.
#pragma once

#include <cstddef>

struct optionpair {
    char letter;       // first character of the option word, upper case
    int value;         // the value read; 0 when nothing could be read
    bool readable;     // whether the value started with a number
    bool outofrange;   // the number lay beyond the int range: value is the nearest int
    const char* text;  // the value as typed
};

// Reads at most maxpairs pairs from argv[1..]. A word without a following
// value is dropped. Returns the number of pairs stored in out.
int readoptions(int argc, char** argv, int maxpairs, optionpair* out);

// Leading decimal integer in the manner of "%d", saturated to the int range
// (outofrange, where given, tells). Returns false when the text does not
// start with a number.
bool readinteger(const char* text, int* value, bool* outofrange = nullptr);

// The note that names a value beyond the int range and the value the program
// uses instead, e.g. "  R 99999999999 is out of range: 2147483647 passes
// used\n", appended to notes (a text of notesize bytes).
void noterange(char* notes, size_t notesize, char letter, const char* typed, long long used, const char* unit);
