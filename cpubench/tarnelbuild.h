// What distinguishes the four builds of the CPU benchmark, chosen by
// TARNEL_BUILD: 1 tarnel-sse, 2 kestrel, 3 tarnel-sse1, 4 tarnel-i87.
#pragma once

#ifndef TARNEL_BUILD
#error "TARNEL_BUILD must be 1 (sse), 2 (kestrel), 3 (sse1) or 4 (i87)"
#endif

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
#endif
constexpr bool vectorbuild = TARNEL_BUILD <= 2;
// The T value that stands for "T not given"; 0 means the main thread in the
// vector builds and the processor count in the others.
constexpr int tunset = vectorbuild ? 99 : 0;
constexpr bool banner = vectorbuild;
constexpr bool refillaftercalibration = !vectorbuild;
constexpr arraymemory memory =
    vectorbuild ? arraymemory::heap256 : (TARNEL_BUILD == 3 ? arraymemory::pages : arraymemory::heap16);
constexpr bool x87 = TARNEL_BUILD == 4;
}  // namespace tarnel
