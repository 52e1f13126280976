// The x86 side of the identification: CPUID, the time-stamp counter and the
// poll's wait.
#include <cpuid.h>
#include <x86intrin.h>

#include "armident.h"
#include "cpuident.h"

void cpuidinstruction(uint32_t leaf, uint32_t regs[4]) {
    unsigned a, b, c, d;
    __cpuid_count(leaf, 0, a, b, c, d);  // subleaf 0 where the leaf has subleaves (7)
    regs[0] = a;
    regs[1] = b;
    regs[2] = c;
    regs[3] = d;
}

uint64_t cyclecounter() { return __rdtsc(); }

// Counts a register down from 1000 to 0; the asm keeps the compiler from
// removing or shortening the wait, which is part of every poll.
void busywait() {
    unsigned n = 1000;
    __asm__ volatile("1:\n\tdec %0\n\tjnz 1b" : "+r"(n));
}


std::string processorhardwareid() {
    const int apic = apicidof(cpuidinstruction);
    return apic < 0 ? "" : "APIC " + std::to_string(apic);
}

// An x86 processor has no AArch64 identity.
armidentity armidentityofthismachine() { return {}; }
armidentity armfeaturesofthismachine() { return {}; }
