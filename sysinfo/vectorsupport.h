// Whether this processor and its operating system can run vectors of 256
// bits (AVX) or 512 bits (AVX-512F): the processor must report the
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

// What keeps vectors of bits (128, 256 or 512) from running here: false
// when nothing does; else true, with what is missing in why.
bool vectorsmissing(int bits, cpuidfn cpuid, xgetbvfn xgetbv, char* why, size_t size);
