// The option reader every program shares: arguments come in pairs, a word
// whose first character names the option (any case) and a value read as a
// leading decimal integer.
#pragma once

struct optionpair {
    char letter;    // first character of the option word, upper case
    int value;      // the value read; 0 when nothing could be read
    bool readable;  // whether the value started with a number
};

// Reads at most maxpairs pairs from argv[1..]. A word without a following
// value is dropped. Returns the number of pairs stored in out.
int readoptions(int argc, char** argv, int maxpairs, optionpair* out);

// Leading decimal integer in the manner of "%d", saturated to the int range.
// Returns false when the text does not start with a number.
bool readinteger(const char* text, int* value);
