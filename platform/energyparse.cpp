#include <cctype>
#include <cerrno>
#include <cstdlib>

#include "energy.h"

bool energyincrease(uint64_t before, uint64_t after, uint64_t range, uint64_t* microjoules) {
    if (after >= before) {
        *microjoules = after - before;
        return true;
    }
    // One wrap: the counter ran up to its range and on from 0.
    if (range == 0 || before > range) return false;
    *microjoules = range - before + after;
    return true;
}

bool parsecounter(const char* text, uint64_t* value) {
    if (!isdigit((unsigned char)text[0])) return false;
    char* end = nullptr;
    errno = 0;
    const unsigned long long v = strtoull(text, &end, 10);
    if (errno != 0) return false;
    if (*end == '\n') end++;
    if (*end != 0) return false;
    *value = v;
    return true;
}
