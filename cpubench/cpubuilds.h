// The builds of the CPU benchmark as records, one table: what each build
// is called, what it prints, its arithmetic and what it needs. A program is
// built with TARNEL_PROGRAM naming its record (cpubench/CMakeLists.txt);
// the tests read the same table.
#pragma once

#include <string_view>

#include "vectorsupport.h"

// Where a build's arrays come from.
enum class arraymemory { heap256, pages, heap64 };

struct cpubuild {
    const char* program;
    const char* title;
    const char* kernelform;      // in the banner and the usage
    const char* defaultruntime;  // of the default table, in the usage
    int vectorbits;              // 128 for the 4-word and the scalar and x87 forms
    bool vectorbuild;            // banner, T 0 on the main thread, the ecx/edx information line
    bool wide;                   // 256- or 512-bit vectors the processor and system must support, up to 1024 workers
    bool x87;                    // x87 arithmetic, the 32-bit build
    arraymemory memory;
    int addressbits;             // 64, or 32 for the x87 build
    unsigned needs;              // vectorfeature bits: what the processor and the system must support
    const char* instructions;    // what the cannot-run record names where they are missing
    bool fused;                  // products fused with the running sum (formulas.h)
    int wordbytes;               // 4, or 8 in double precision
};

inline constexpr cpubuild cpubuilds[] = {
    {"tarnel-sse", "64 Bit MP SSE Zorbin C2", "SSE 4-word vector", "2 seconds", 128, true, false, false,
     arraymemory::heap256, 64, 0, "", false, 4},
    {"kestrel", "64 Bit MP AVX Zorbin 2", "AVX-encoded 4-word vector", "2 seconds", 128, true, false, false,
     arraymemory::heap256, 64, needsavx, "AVX instructions", false, 4},
    {"tarnel-sse1", "64 Bit MP SSE Zorbin 1", "scalar SSE", "5 seconds", 128, false, false, false, arraymemory::pages, 64,
     0, "", false, 4},
    {"tarnel-i87", "Windows 32 Bit MP i87 Zorbin 1", "x87", "25 seconds", 128, false, false, true, arraymemory::heap64, 32,
     0, "", false, 4},
    {"kestrel-256", "64 Bit MP 256-bit AVX Zorbin 2", "AVX 8-word (256-bit) vector", "2 seconds", 256, true, true, false,
     arraymemory::pages, 64, needsavx, "256-bit AVX instructions", false, 4},
    {"kestrel-512", "64 Bit MP 512-bit AVX-512 Zorbin 2", "AVX-512F 16-word (512-bit) vector", "2 seconds", 512, true, true,
     false, arraymemory::pages, 64, needsavx | needsavx512f, "512-bit AVX-512 instructions", false, 4},
    {"kestrel-fma", "64 Bit MP 256-bit FMA Zorbin 2", "AVX2 fused multiply-add 8-word (256-bit) vector", "2 seconds", 256,
     true, true, false, arraymemory::pages, 64, needsavx | needsavx2 | needsfma3, "256-bit AVX2 and FMA3 instructions", true, 4},
    {"kestrel-fma512", "64 Bit MP 512-bit AVX-512 FMA Zorbin 2", "AVX-512F fused multiply-add 16-word (512-bit) vector",
     "2 seconds", 512, true, true, false, arraymemory::pages, 64, needsavx | needsavx512f | needsfma3,
     "512-bit AVX-512 and FMA3 instructions", true, 4},
    {"kestrel-fma-dp", "64 Bit MP 256-bit FMA Double Precision Zorbin 2",
     "AVX2 fused multiply-add 4-word (256-bit) double-precision vector", "2 seconds", 256, true, true, false,
     arraymemory::pages, 64, needsavx | needsavx2 | needsfma3, "256-bit AVX2 and FMA3 instructions", true, 8},
    {"kestrel-fma512-dp", "64 Bit MP 512-bit AVX-512 FMA Double Precision Zorbin 2",
     "AVX-512F fused multiply-add 8-word (512-bit) double-precision vector", "2 seconds", 512, true, true, false,
     arraymemory::pages, 64, needsavx | needsavx512f | needsfma3, "512-bit AVX-512 and FMA3 instructions", true, 8},
};

// The record of program; a name no record has stops the compilation where
// it is evaluated at compile time.
constexpr const cpubuild& cpubuildnamed(std::string_view program) {
    for (const cpubuild& b : cpubuilds)
        if (program == b.program) return b;
    throw "no CPU build of that name";
}
