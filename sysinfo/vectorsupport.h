// Whether this processor and its operating system can run vectors of 256
// bits (AVX; AVX2 and FMA3 for the fused builds) or 512 bits (AVX-512F,
// whose instructions fuse as well): the processor must report the
// instructions, and the operating system must save the registers' state on
// every switch (XSAVE enabled, and XCR0 naming the YMM state, and for 512
// bits the opmask, ZMM and upper-ZMM states as well). Without the second the
// instructions fault, or another program's switch corrupts the registers.
#pragma once

#include <cstddef>
#include <cstdint>

#include "cpuident.h"

// XCR0, the state components the operating system saves. Only to be run
// where CPUID reports OSXSAVE.
using xgetbvfn = uint64_t (*)();
uint64_t xgetbvinstruction();

// The vector instructions a build needs, any of them together; none for
// SSE2, which every x86-64 processor has.
enum vectorfeature : unsigned {
    needsavx = 1,      // 256-bit vectors: the YMM state saved
    needsavx2 = 2,     // 256-bit integer and permute instructions
    needsfma3 = 4,     // fused multiply-add, VEX-encoded
    needsavx512f = 8,  // 512-bit vectors: the opmask and ZMM states saved
    needssve = 16,     // AArch64's SVE, at whatever vector length the processor has
};

// What keeps the instructions of needs (vectorfeature bits) from running
// here: false when nothing does; else true, with what is missing in why.
// On AArch64 (vectorsupport_arm.cpp) the kernel's AT_HWCAP and SVE's vector
// length decide, and cpuid and xgetbv are not called.
bool vectorsmissing(unsigned needs, cpuidfn cpuid, xgetbvfn xgetbv, char* why, size_t size);
