#include "options.h"

#include <cctype>
#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <cstring>

bool readinteger(const char* text, int* value, bool* outofrange) {
    char* end;
    errno = 0;
    long long v = strtoll(text, &end, 10);
    if (end == text) return false;
    const bool beyond = errno == ERANGE || v > INT_MAX || v < INT_MIN;
    if (v > INT_MAX) v = INT_MAX;
    if (v < INT_MIN) v = INT_MIN;
    *value = int(v);
    if (outofrange) *outofrange = beyond;
    return true;
}

void noterange(char* notes, size_t notesize, char letter, const char* typed, long long used, const char* unit) {
    const size_t at = strlen(notes);
    if (at < notesize)
        snprintf(notes + at, notesize - at, "  %c %.40s is out of range: %lld %s used\n", letter, typed, used, unit);
}

int readoptions(int argc, char** argv, int maxpairs, optionpair* out) {
    int n = 0;
    for (int p = 0; p < maxpairs; p++) {
        int word = 1 + 2 * p;
        if (word + 1 >= argc) break;  // no word, or a word without a value
        optionpair o;
        o.letter = char(toupper((unsigned char)argv[word][0]));
        o.value = 0;
        o.outofrange = false;
        o.text = argv[word + 1];
        o.readable = readinteger(argv[word + 1], &o.value, &o.outofrange);
        out[n++] = o;
    }
    return n;
}
