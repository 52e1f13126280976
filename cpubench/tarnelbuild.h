// What distinguishes the six builds of the CPU benchmark, chosen by
// TARNEL_BUILD: 1 tarnel-sse, 2 kestrel, 3 tarnel-sse1, 4 tarnel-i87,
// 5 kestrel-256, 6 kestrel-512.
#pragma once

#ifndef TARNEL_BUILD
#error "TARNEL_BUILD must be 1 (sse), 2 (kestrel), 3 (sse1), 4 (i87), 5 (kestrel-256) or 6 (kestrel-512)"
#endif

#include "tarneloptions.h"

enum class arraymemory { heap256, pages, heap16 };

namespace tarnel {
#if TARNEL_BUILD == 1
constexpr const char* program = "tarnel-sse";
constexpr const char* title = "64 Bit MP SSE Zorbin C2";
constexpr const char* kernelform = "SSE 4-word vector";
constexpr const char* defaultruntime = "2 seconds";
#elif TARNEL_BUILD == 2
constexpr const char* program = "kestrel";
constexpr const char* title = "64 Bit MP AVX Zorbin 2";
constexpr const char* kernelform = "AVX-encoded 4-word vector";
constexpr const char* defaultruntime = "2 seconds";
#elif TARNEL_BUILD == 3
constexpr const char* program = "tarnel-sse1";
constexpr const char* title = "64 Bit MP SSE Zorbin 1";
constexpr const char* kernelform = "scalar SSE";
constexpr const char* defaultruntime = "5 seconds";
#elif TARNEL_BUILD == 4
constexpr const char* program = "tarnel-i87";
constexpr const char* title = "Windows 32 Bit MP i87 Zorbin 1";
constexpr const char* kernelform = "x87";
constexpr const char* defaultruntime = "25 seconds";
#elif TARNEL_BUILD == 5
constexpr const char* program = "kestrel-256";
constexpr const char* title = "64 Bit MP 256-bit AVX Zorbin 2";
constexpr const char* kernelform = "AVX 8-word (256-bit) vector";
constexpr const char* defaultruntime = "2 seconds";
#elif TARNEL_BUILD == 6
constexpr const char* program = "kestrel-512";
constexpr const char* title = "64 Bit MP 512-bit AVX-512 Zorbin 2";
constexpr const char* kernelform = "AVX-512F 16-word (512-bit) vector";
constexpr const char* defaultruntime = "2 seconds";
#endif
// The wide builds: vectors of 256 or 512 bits, which the processor and the
// operating system must both support, and up to 1024 workers.
constexpr bool wide = TARNEL_BUILD >= 5;
constexpr int vectorbits = TARNEL_BUILD == 5 ? 256 : TARNEL_BUILD == 6 ? 512 : 128;
constexpr bool vectorbuild = TARNEL_BUILD <= 2 || wide;
constexpr tarnelrules rules = wide ? tarnelrules::wide : vectorbuild ? tarnelrules::vector : tarnelrules::other;
// The T value that stands for "T not given"; 0 means the main thread in the
// vector builds and the processor count in the others.
constexpr int tunset = tarnelunsetthreads(rules);
constexpr int maxthreads = wide ? 1024 : 64;
constexpr bool banner = vectorbuild;
constexpr bool refillaftercalibration = !vectorbuild;
// The wide builds map their arrays page by page, so that each worker's
// first write places its slice's pages (first touch), and give each worker
// whole 16-word blocks that start on a 64-byte line.
constexpr arraymemory memory = wide ? arraymemory::pages
                               : vectorbuild ? arraymemory::heap256
                               : (TARNEL_BUILD == 3 ? arraymemory::pages : arraymemory::heap16);
constexpr bool slicesbyline = wide;
constexpr bool x87 = TARNEL_BUILD == 4;
}  // namespace tarnel
