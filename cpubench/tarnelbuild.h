// The build of the CPU benchmark this program is: its record of
// cpubuilds.h, named by TARNEL_PROGRAM, and what follows from it.
#pragma once

#ifndef TARNEL_PROGRAM
#error "TARNEL_PROGRAM must name a record of cpubuilds.h"
#endif

#include <type_traits>

#include "cpubuilds.h"
#include "tarneloptions.h"

namespace tarnel {
inline constexpr const cpubuild& build = cpubuildnamed(TARNEL_PROGRAM);
constexpr const char* program = build.program;
constexpr const char* title = build.title;
constexpr const char* kernelform = build.kernelform;
constexpr const char* defaultruntime = build.defaultruntime;
// The wide builds: vectors of 256 or 512 bits, which the processor and the
// operating system must both support, and up to 1024 workers.
constexpr bool wide = build.wide;
constexpr int vectorbits = build.vectorbits;
constexpr unsigned needs = build.needs;
// Products fused with the running sum, in the kernels and the known answers.
constexpr bool fused = build.fused;
// The build's word: float, or double in the double-precision builds.
using word = std::conditional_t<build.wordbytes == 8, double, float>;
constexpr int wordbytes = build.wordbytes;
constexpr bool vectorbuild = build.vectorbuild;
// The option rules: the 4-word vector builds', the wide ones', the others'.
constexpr tarnelrules rules = wide ? tarnelrules::wide : vectorbuild ? tarnelrules::vector : tarnelrules::other;
// The T value that stands for "T not given"; 0 means the main thread in the
// vector builds and the processor count in the others.
constexpr int tunset = tarnelunsetthreads(rules);
constexpr int widemaxthreads = 1024;
constexpr int maxthreads = wide ? widemaxthreads : 64;
constexpr bool banner = vectorbuild;
constexpr bool refillaftercalibration = !vectorbuild;
// The wide builds map their arrays page by page, so that each worker's
// first write places its slice's pages (first touch); every build gives
// each worker whole 16-word blocks that start on a 64-byte line.
constexpr arraymemory memory = build.memory;
constexpr bool fillbyworkers = wide;
constexpr bool x87 = build.x87;
}  // namespace tarnel
