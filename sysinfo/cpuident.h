// Processor identification (CPUID) and clock measurement (time-stamp counter
// against the interval timer). The pieces that decide something take register
// values or a CPUID function, so that they can be tested with fakes.
#pragma once

#include <cstdint>
#include <string>

struct cpuidrecord {
    char vendor[16];       // 12 vendor characters, then a zero word
    int vendorcode;        // 0 other, 1 GenuineIntel, 2 AuthenticAMD
    uint32_t modelcode;    // EAX of leaf 1
    uint32_t featuresecx;  // ECX of leaf 1
    uint32_t featuresedx;  // EDX of leaf 1
    uint32_t extfeatures;  // EDX of leaf 0x80000001, AMD only
    char brand[52];        // 48 brand characters, then a zero word
    int cpucount;
    int hasmmx, hassse, hassse2, hassse3, hasavx, has3dnow;
};


#include "timer.h"

// One clock trial: the low halves of the two time-stamp-counter readings,
// the ticks between them and the interval the timer measured.
struct clocktrial {
    uint32_t tscstart, tscend, clockcycles;
    interval timer;
};

// The processor's own pieces (cpuident_x86.cpp, cpuident_arm.cpp): the
// counter the clock is measured by (the time-stamp counter; on AArch64 the
// cycles of the waits themselves), and the poll's wait of 1000 dependent
// decrements, which the compiler may neither remove nor shorten.
uint64_t cyclecounter();
void busywait();

// One CPUID leaf: regs receives EAX, EBX, ECX, EDX (zeros on AArch64).
using cpuidfn = void (*)(uint32_t leaf, uint32_t regs[4]);
void cpuidinstruction(uint32_t leaf, uint32_t regs[4]);

// The record as a fresh process holds it: zero, brand a single space.
void resetcpuident(cpuidrecord* r);

// One trial; returns false when the timer never reached 10 ms within the
// polls that take any machine far longer (a clock that stands still).
bool measureclock(clocktrial* t);
// The best of ten trials; 0 when the clock stands still.
int clockmhz();

// Pure pieces.
void readvendor(cpuidfn cpuid, cpuidrecord* r);
int vendorcodeof(const char* vendor, int current);
void readfeatures(cpuidfn cpuid, cpuidrecord* r);
void applyfeaturerules(cpuidrecord* r, bool withavx);
uint32_t tickdiff(uint32_t start, uint32_t end);
int mhzof(uint32_t cycles, double secs);

// The hardware's own id of the processor the caller runs on, as the
// verdicts name it: "APIC 10" (apicidof) on x86, "MPIDR 0x81000100" on
// AArch64; empty where the processor gives none.
std::string processorhardwareid();

// The APIC id of the processor the caller runs on: the x2APIC id of leaf 11
// where the processor has it, else the initial APIC id of leaf 1; -1 on a
// processor without CPUID leaf 1.
int apicidof(cpuidfn cpuid);
