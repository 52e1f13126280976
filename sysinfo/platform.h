// Operating-system services the suite relies on, reduced to the values its
// callers read. On Linux each one is built from the kernel's own interfaces.
#pragma once

#include <cstddef>
#include <cstdint>

// High-resolution counter: CLOCK_MONOTONIC in nanoseconds.
int64_t perfcounter();
// Counts per second of perfcounter(): always 1 000 000 000.
int64_t perffrequency();
// Where perfcounter() reads from; tests replace it with a fake clock.
extern int64_t (*perfcountersource)();
int64_t monotonicnanoseconds();

// Platform ids of the version record. 0, 1 and 2 are the classic Windows
// families; Linux reports its own id.
enum : uint32_t {
    platformwin32s = 0,
    platformwin9x = 1,
    platformnt = 2,
    platformlinux = 100,
};

struct osversion {
    uint32_t major;
    uint32_t minor;
    uint32_t build;
    uint32_t platformid;
    char csdversion[128];  // service-pack text, at most 127 characters
    char sysname[65];      // system name (platformlinux only)
};

struct systeminfo {
    uint16_t architecture;   // 0 Intel, 6 IA64, 9 AMD64, 0xFFFF unknown
    uint32_t processors;     // logical processors this process may use
    uint32_t processortype;  // 386 and 486 mark the pre-CPUID processors
};

// Byte counts as wide as an address of the build.
struct memorystatus {
    uintptr_t totalphys;
    uintptr_t availphys;
    uintptr_t totalvirtual;
    uintptr_t availvirtual;
};

void getversion(osversion* v);
void getsysteminfo(systeminfo* s);
void getmemorystatus(memorystatus* m);

// Whole pages, committed, readable and writable; nullptr when none can be had.
void* pagealloc(size_t bytes);
void pagefree(void* region, size_t bytes);
