// The microcode revision as Windows records it for each processor: the
// registry's "Update Revision" holds the eight bytes of the revision
// register as the system read it, little-endian. Intel keeps the revision
// in the high half, AMD in the low one; the text is the one /proc/cpuinfo
// writes ("0xa001065").
#include <cstdint>
#include <cstdio>

#include "processors.h"

bool microcoderevisiontext(const unsigned char bytes[8], char* out, unsigned size) {
    uint64_t value = 0;
    for (int i = 7; i >= 0; i--) value = value << 8 | bytes[i];
    const uint32_t revision = uint32_t(value >> 32) ? uint32_t(value >> 32) : uint32_t(value);
    if (revision == 0 || size == 0) return false;
    const int n = snprintf(out, size, "0x%x", unsigned(revision));
    return n > 0 && unsigned(n) < size;
}
