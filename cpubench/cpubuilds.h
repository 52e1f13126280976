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

// The records, one a build, made from its line of cmake/cpubuilds.cmake and
// its kernel form's of cmake/kernelforms.cmake when the build is configured.
#include "cpubuildtable.h"

// The record of program; a name no record has stops the compilation where
// it is evaluated at compile time.
constexpr const cpubuild& cpubuildnamed(std::string_view program) {
    for (const cpubuild& b : cpubuilds)
        if (program == b.program) return b;
    throw "no CPU build of that name";
}
