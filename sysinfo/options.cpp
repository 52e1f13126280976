/*
 * Reads option pairs from the command line, leaving the meaning of each letter and the limits of
 * its value to the caller.
 */
#include "options.h"

#include <cctype>
#include <cerrno>
#include <climits>
#include <cstdlib>

bool readinteger(const char* text, int* value) {
    char* end;
    errno = 0;
    long long v = strtoll(text, &end, 10);
    if (end == text) return false;
    // strtoll itself saturates at the long long range, so "99999999999" and far longer numbers
    // both end up as INT_MAX.
    if (v > INT_MAX) v = INT_MAX;
    if (v < INT_MIN) v = INT_MIN;
    *value = int(v);
    return true;
}

int readoptions(int argc, char** argv, int maxpairs, optionpair* out) {
    int n = 0;
    for (int p = 0; p < maxpairs; p++) {
        int word = 1 + 2 * p;
        if (word + 1 >= argc) break;  // no word, or a word without a value
        optionpair o;
        o.letter = char(toupper((unsigned char)argv[word][0]));
        o.value = 0;
        o.readable = readinteger(argv[word + 1], &o.value);
        out[n++] = o;
    }
    return n;
}
