// The AArch64 side of the identification: no CPUID (every leaf reads as
// zeros, so the CPUID-based pieces find nothing), the cycles counted by the
// poll's own waits, and the processor's identity from the system.
#include <sys/auxv.h>
#include <sys/prctl.h>

#include <cstdio>
#include <string>
#include <vector>

#include "armident.h"
#include "cpuident.h"
#include "systemfile.h"

void cpuidinstruction(uint32_t, uint32_t regs[4]) { regs[0] = regs[1] = regs[2] = regs[3] = 0; }

// No counter of the core's cycles can be read from user space (PMCCNTR_EL0
// is the kernel's to give; CNTVCT_EL0 runs at a fixed rate, not the
// core's): each wait is 1000 dependent decrements, one a cycle on every
// AArch64 core, and the counter counts them. The polls' own time is not
// counted, so the clock errs on the low side, as the time-stamp counter's
// measurement does.
static thread_local uint64_t waitedcycles = 0;

uint64_t cyclecounter() { return waitedcycles; }

void busywait() {
    unsigned n = 1000;
    __asm__ volatile("1:\n\tsubs %w0, %w0, #1\n\tb.ne 1b" : "+r"(n) : : "cc");
    waitedcycles += 1000;
}

// MIDR_EL1 and MPIDR_EL1 of the processor the caller runs on: the kernel
// answers a read of either from user space (its emulation of the ID
// registers), as it has since Linux 4.11.
static uint64_t midrregister() {
    uint64_t v;
    __asm__ volatile("mrs %0, midr_el1" : "=r"(v));
    return v;
}

std::string processorhardwareid() {
    uint64_t v;
    __asm__ volatile("mrs %0, mpidr_el1" : "=r"(v));
    char text[40];
    snprintf(text, sizeof text, "MPIDR 0x%llX", (unsigned long long)v);
    return text;
}

// The first processor's caches, index by index; one without its level or
// size is left out.
static std::vector<cacheentry> cachesofcpu0() {
    std::vector<cacheentry> caches;
    for (int index = 0; index < 16; index++) {
        char path[128], level[16], type[32], size[32];
        auto field = [&](const char* name, char* text, size_t n) {
            snprintf(path, sizeof path, "/sys/devices/system/cpu/cpu0/cache/index%d/%s", index, name);
            return readsystemline(path, text, n);
        };
        if (!field("level", level, sizeof level) || !field("size", size, sizeof size)) continue;
        if (!field("type", type, sizeof type)) type[0] = 0;
        caches.push_back({level, type, size});
    }
    return caches;
}

armidentity armfeaturesofthismachine() {
    armidentity id;
    id.hwcap = getauxval(AT_HWCAP);
    id.hwcap2 = getauxval(AT_HWCAP2);
    if (id.hwcap & hwcapsve) {
        const int vl = prctl(PR_SVE_GET_VL);
        if (vl > 0) id.svebytes = vl & PR_SVE_VL_LEN_MASK;
    }
    return id;
}

armidentity armidentityofthismachine() {
    armidentity id = armfeaturesofthismachine();
    char text[64];
    if (readsystemfile("/sys/devices/system/cpu/cpu0/regs/identification/midr_el1", text, sizeof text))
        id.midr = midrofsysfs(text);
    std::string cpuinfo;
    if (!id.midr && readsystemtext("/proc/cpuinfo", &cpuinfo, 1 << 16)) id.midr = midrofcpuinfo(cpuinfo);
    if (!id.midr) id.midr = uint32_t(midrregister());
    id.caches = cachewords(cachesofcpu0());
    return id;
}
