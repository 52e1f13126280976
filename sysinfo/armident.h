// The AArch64 processor's identity: MIDR_EL1 (implementer, variant, part,
// revision), read from sysfs or /proc/cpuinfo, its name for the common
// server cores, the features the kernel reports (AT_HWCAP, AT_HWCAP2) and
// SVE's vector length. The pieces that decide something take text or
// numbers, so that any machine can be given to them.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

struct armidentity {
    uint32_t midr = 0;   // MIDR_EL1; 0 where the system shows none
    uint64_t hwcap = 0;  // AT_HWCAP, AT_HWCAP2
    uint64_t hwcap2 = 0;
    int svebytes = 0;    // SVE's vector length in bytes; 0 without SVE
    std::string caches;  // cachewords of the first processor's caches; empty where sysfs shows none
};

// The kernel's feature bits that the suite names (asm/hwcap.h).
constexpr uint64_t hwcapfp = 1u << 0, hwcapasimd = 1u << 1, hwcapsve = 1u << 22;
constexpr uint64_t hwcap2sve2 = 1u << 1;

// MIDR from sysfs's regs/identification/midr_el1 ("0x00000000410fd0c1\n");
// 0 where the text is not one.
uint32_t midrofsysfs(const char* text);
// MIDR from /proc/cpuinfo's first processor: "CPU implementer", "CPU
// variant", "CPU part" and "CPU revision"; 0 where the implementer or the
// part is missing.
uint32_t midrofcpuinfo(const std::string& text);

// "ARM", "Ampere", "Fujitsu", "NVIDIA", "Apple", "HiSilicon", "Qualcomm",
// else "implementer 0xNN".
std::string armimplementer(uint32_t midr);
// "Neoverse N1", "Neoverse V2", "A64FX", "Ampere-1"...; else
// "part 0xNNN"; always with "r%dp%d" (variant, revision).
std::string armcorename(uint32_t midr);

// One cache as sysfs shows it (cpu0/cache/indexN): its level, type and size.
struct cacheentry {
    std::string level, type, size;  // "1", "Data", "64K"
};
// "L1d 64K, L1i 64K, L2 1024K, L3 32768K"; empty for none.
std::string cachewords(const std::vector<cacheentry>& caches);

// The feature words of the information block: "Has FP, Has ASIMD, Has SVE,
// No SVE2, SVE 256-bit vectors; caches L1d 64K, L1i 64K, L2 1024K".
std::string armfeaturewords(const armidentity& id);

// The processor this program runs on (cpuident_arm.cpp; empty elsewhere):
// its whole identity, or only what the kernel reports of its features and
// SVE's length (no file read).
armidentity armidentityofthismachine();
armidentity armfeaturesofthismachine();
