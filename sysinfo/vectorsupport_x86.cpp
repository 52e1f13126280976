/*
 * Works out from CPUID and XCR0 whether the requested vector instructions can run, and writes the
 * first obstacle found into why. Every nonzero request must pass the AVX, OSXSAVE and YMM tests;
 * the AVX2, FMA3 and AVX-512F tests follow only where asked for.
 */
#include "vectorsupport.h"

#include <cstdio>

uint64_t xgetbvinstruction() {
    uint32_t low, high;
    __asm__ volatile("xgetbv" : "=a"(low), "=d"(high) : "c"(0));
    return uint64_t(high) << 32 | low;
}

// XCR0 bits: 1 SSE, 2 AVX (upper YMM), 5 opmask, 6 upper ZMM 0-15, 7 ZMM 16-31.
constexpr uint64_t ymmstate = 0x06, zmmstate = 0xE0;

bool vectorsmissing(unsigned needs, cpuidfn cpuid, xgetbvfn xgetbv, char* why, size_t size) {
    if (needs == 0) return false;  // SSE2 is part of every x86-64 processor
    uint32_t regs[4];
    cpuid(0, regs);
    const uint32_t maxleaf = regs[0];
    cpuid(1, regs);
    const uint32_t ecx1 = regs[2];
    if (!(ecx1 & (1u << 28))) {
        snprintf(why, size, "the processor reports no AVX (CPUID 1: ECX bit 28)");
        return true;
    }
    if (!(ecx1 & (1u << 27))) {
        snprintf(why, size, "the operating system has not enabled XSAVE (CPUID 1: ECX bit 27, OSXSAVE)");
        return true;
    }
    // XGETBV raises an invalid-opcode fault while OSXSAVE is clear, so this call must stay below
    // that test.
    const uint64_t xcr0 = xgetbv();
    // Both bits must be set: XCR0 0x03 leaves 0x02 under the mask and is refused.
    if ((xcr0 & ymmstate) != ymmstate) {
        snprintf(why, size, "the operating system does not save the YMM registers (XCR0 0x%llX)",
                 (unsigned long long)xcr0);
        return true;
    }
    // Stays 0 when leaf 7 is beyond maxleaf, so AVX2 and AVX-512F then count as missing.
    uint32_t ebx7 = 0;
    if (maxleaf >= 7) {
        cpuid(7, regs);
        ebx7 = regs[1];
    }
    if ((needs & needsavx2) && !(ebx7 & (1u << 5))) {
        snprintf(why, size, "the processor reports no AVX2 (CPUID 7: EBX bit 5)");
        return true;
    }
    if ((needs & needsfma3) && !(ecx1 & (1u << 12))) {
        snprintf(why, size, "the processor reports no FMA3 (CPUID 1: ECX bit 12)");
        return true;
    }
    if (!(needs & needsavx512f)) return false;
    if (!(ebx7 & (1u << 16))) {
        snprintf(why, size, "the processor reports no AVX-512F (CPUID 7: EBX bit 16)");
        return true;
    }
    // XCR0 0x07 passes the YMM test but leaves 0 here; 0xE7 passes both.
    if ((xcr0 & zmmstate) != zmmstate) {
        snprintf(why, size, "the operating system does not save the opmask and ZMM registers (XCR0 0x%llX)",
                 (unsigned long long)xcr0);
        return true;
    }
    return false;
}
