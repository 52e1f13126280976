#include "options.h"

#include "loglines.h"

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

std::string typednumber(const char* text) {
    const char* p = text;
    while (isspace((unsigned char)*p)) p++;
    const char* start = p;
    if (*p == '+' || *p == '-') p++;
    while (isdigit((unsigned char)*p)) p++;
    return std::string(start, size_t(p - start > 40 ? 40 : p - start));
}

void noterange(char* notes, size_t notesize, char letter, const char* typed, long long used, const char* unit) {
    const size_t at = strlen(notes);
    if (at < notesize)
        snprintf(notes + at, notesize - at, loglines::rangenote, letter, typednumber(typed).c_str(), used, unit);
}

