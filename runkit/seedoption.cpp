#include "seedoption.h"

#include <cctype>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <random>

#include "platform.h"

// A decimal number of digits alone from p, within 64 bits; end receives what follows.
static bool readunsigned(const char* p, uint64_t* value, const char** end) {
    if (!isdigit((unsigned char)*p)) return false;
    uint64_t v = 0;
    for (; isdigit((unsigned char)*p); p++) {
        const unsigned d = unsigned(*p - '0');
        if (v > (UINT64_MAX - d) / 10) return false;
        v = v * 10 + d;
    }
    *value = v;
    *end = p;
    return true;
}

static bool readpart(const char** p, uint64_t* value, uint64_t highest, char after) {
    const char* end;
    if (!readunsigned(*p, value, &end) || *value > highest || *end != after) return false;
    *p = after ? end + 1 : end;
    return true;
}

seedrequest readseedoption(bool given, const char* text) {
    seedrequest r;
    if (!given) return r;
    if (!text || strcmp(text, "new") == 0 || strcmp(text, "NEW") == 0) {
        r.kind = seedkind::fresh;
        return r;
    }
    const char* p = text;
    uint64_t seed, report, passes, processor, first, last;
    if (readpart(&p, &seed, UINT64_MAX, 0)) {
        r.kind = seedkind::given;
        r.seed = seed;
        return r;
    }
    p = text;
    if (readpart(&p, &seed, UINT64_MAX, '/') && readpart(&p, &report, 1000000000, '/') && readpart(&p, &passes, INT32_MAX, '/') &&
        readpart(&p, &processor, 1 << 20, '/') && readpart(&p, &first, replaywords - 1, '-') && readpart(&p, &last, replaywords - 1, 0) &&
        report >= 1 && passes >= 1 && first <= last) {
        r = {seedkind::replay, seed, int(report), int(passes), int(processor), int(first), int(last)};
        return r;
    }
    r.kind = seedkind::unreadable;
    return r;
}

uint64_t freshseed() {
    static uint64_t drawn = 0;
    uint64_t z = uint64_t(monotonicnanoseconds()) ^ (uint64_t(time(nullptr)) << 32) ^ ++drawn * 0x9E3779B97F4A7C15ull;
    try {
        std::random_device device;  // tells two nodes started in the same instant apart
        z ^= uint64_t(device()) << 16;
    } catch (...) {
    }
    return z;  // the draws mix every bit of it (variedstart.h)
}

std::string replayvalue(uint64_t seed, int report, int passes, int processor, int first, int last) {
    char text[120];
    snprintf(text, sizeof text, "%llu/%d/%d/%d/%d-%d", (unsigned long long)seed, report, passes, processor, first, last);
    return text;
}
