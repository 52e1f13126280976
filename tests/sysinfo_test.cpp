// The system-information unit: version decoding, processor identification
// from fake CPUID tables, the composed lines, the timer and the option reader.
// Built once per variant of the unit (1, 2, and 3 as a 32-bit program).
#include <gtest/gtest.h>
#include <sched.h>

#include <cmath>
#include <cstring>
#include <random>
#include <map>
#include <string>

#include "testclock.h"
#include "cpuident.h"
#include "fusedmuladd.h"
#include "hostinfo.h"
#include "options.h"
#include "optiontable.h"
#include "platform.h"
#include "timer.h"
#include "vectorsupport.h"

namespace {

// Checks the system-information unit mostly on made-up machines: structures are filled by hand,
// and CPUID, the clock, the timer's counter and XGETBV are replaced by functions that answer from
// globals. machine() selects the processor description and hands the fake functions over in the
// inputs; buildinfolines() turns these into a record, which the tests store in built and read
// through two references. The globals are shared, so a test sets them before the call that uses
// them. The real host is measured by two tests, with bounds instead of exact values, and the fused
// multiply-adds are compared with the C library's.
osversion version(uint32_t platform, uint32_t major, uint32_t minor, uint32_t build, const char* csd,
                  const char* sysname = "") {
    osversion v = {};
    v.platformid = platform;
    v.major = major;
    v.minor = minor;
    v.build = build;
    snprintf(v.csdversion, sizeof v.csdversion, "%s", csd);
    snprintf(v.sysname, sizeof v.sysname, "%s", sysname);
    return v;
}

// The line is composed in a local buffer of the size the unit promises to suffice, then copied
// into the returned string before the buffer goes.
std::string osline(const osversion& v) {
    char out[infolinesize];
    formatosline(v, out, sizeof out);
    return out;
}

// On platform 1 the build shown is the low 16 bits: 0x040003B6 gives 0x03B6 = 950, and 0x040A08AE
// gives 0x08AE = 2222. On platform 2 all 32 bits are shown as a signed number, so 0x80004000
// appears as -2147467264. The letter in the service pack text chooses between Windows 95 and OSR2,
// and between 98 and 98 SE.
TEST(OsLine, DecodesEveryPlatform) {
    struct row {
        osversion v;
        const char* expected;
    } rows[] = {
        {version(0, 1, 30, 7, "x"), "  Windows 32s  Version 1.30,  x"},
        {version(1, 4, 0, 0x040003B6, " C"), "  Windows 95 OSR2  Version 4.0, build 950,  C"},
        {version(1, 4, 0, 0x040003B6, " B"), "  Windows 95 OSR2  Version 4.0, build 950,  B"},
        {version(1, 4, 0, 0x040003B6, " A"), "  Windows 95  Version 4.0, build 950,  A"},
        {version(1, 4, 10, 0x040A08AE, " A "), "  Windows 98 SE  Version 4.10, build 2222,  A "},
        {version(1, 4, 10, 1998, ""), "  Windows 98  Version 4.10, build 1998, "},
        {version(1, 4, 90, 3000, "SP"), "  Windows ME  Version 4.90,   SP"},
        {version(1, 4, 3, 5, "odd"), "  Version 4.3,  odd"},
        {version(1, 5, 0, 5, "odd"), "  Version 5.0,  odd"},
        {version(2, 6, 1, 0x1DB1, "Service Pack 1"), "  Windows NT  Version 6.1, build 7601, Service Pack 1"},
        {version(2, 10, 0, 0x80004000, ""), "  Windows NT  Version 10.0, build -2147467264, "},
        {version(3, 2, 1, 9, "ce"), "  OS?  Version 2.1,  ce"},
        {version(platformlinux, 6, 1, 94, "#1 SMP Debian", "Linux"),
         "  Linux  Version 6.1, build 94, #1 SMP Debian"},
    };
    for (const row& r : rows) EXPECT_EQ(osline(r.v), r.expected);
}

TEST(OsLine, LongestServicePackTextFits) {
    // 127 characters and a terminator fill 128 bytes.
    std::string csd(127, 'x');
    std::string line = osline(version(2, 10, 22631, 4294967295u, csd.c_str()));
    // Strictly less, because the buffer must also hold the terminator.
    EXPECT_LT(line.size(), size_t(infolinesize));
    // Comparing the tail shows that the text was not cut, which the length check alone would not
    // reveal.
    EXPECT_EQ(line.substr(line.size() - 127), csd);
}

// A code without a text of its own, such as 5, gives just the indent, so that the processor count
// can still follow it. 0xFFFF is different: it has its own wording.
TEST(Architecture, Texts) {
    EXPECT_STREQ(architecturetext(0), "  Intel processor architecture, ");
    EXPECT_STREQ(architecturetext(6), "  IA64 processor architecture, ");
    EXPECT_STREQ(architecturetext(9), "  AMD64 processor architecture, ");
    EXPECT_STREQ(architecturetext(0xFFFF), "  Unknown processor architecture, ");
    EXPECT_STREQ(architecturetext(5), "  ");
}

// 104857 / 1048576 is just under 0.1 and is dropped, while one byte more rounds up to a whole
// megabyte. UINT32_MAX is 4095.999... MB and so becomes 4096, but 1048577 stays at 1 because its
// fraction is tiny.
TEST(Megabytes, RoundsUpUnlessFractionBelowATenth) {
    EXPECT_EQ(megabytes(0), 0);
    EXPECT_EQ(megabytes(104857), 0);    // 0.099999 MB
    EXPECT_EQ(megabytes(104858), 1);    // 0.100000 MB
    EXPECT_EQ(megabytes(1048576), 1);
    EXPECT_EQ(megabytes(1048577), 1);
    EXPECT_EQ(megabytes(UINT32_MAX), 4096);
    // These sizes need a 64-bit uintptr_t; the 32-bit build would cut them before the call. 2^47
    // bytes are 2^27 = 134217728 MB.
    if (sizeof(uintptr_t) == 8) {
        EXPECT_EQ(megabytes(uintptr_t(8589934591ull)), 8192);
        EXPECT_EQ(megabytes(uintptr_t(8589934592ull)), 8192);
        EXPECT_EQ(megabytes(uintptr_t(1ull << 47)), 134217728);
    }
}

// The record the last call built, and its parts under the names the
// programs' fields go by.
hostrecord built;
// The references are bound once to members of built. Assigning a new record to built replaces the
// contents in place, so they show the latest result without being set again.
auto& infolines = built.lines;
cpuidrecord& cpuident = built.cpu;

// A processor described by its CPUID answers.
struct fakecpu {
    // Needs twelve characters wherever leaf 0 is asked, since fakecpuid copies twelve bytes
    // without looking for a terminator.
    const char* vendor;
    uint32_t eax1, ecx1, edx1;
    uint32_t extmax;
    uint32_t extedx;
    const char* brand;
};

// Points at the caller's description and owns nothing; it must stay valid until buildinfolines has
// returned.
const fakecpu* current = nullptr;
// Counts the questions per leaf, so a test can show that a leaf was not asked at all, which the
// composed lines cannot prove.
std::map<uint32_t, int> leafcalls;

// The registers lie in r as EAX, EBX, ECX, EDX. They are zeroed first, so a leaf not handled here
// answers with zeros.
void fakecpuid(uint32_t leaf, uint32_t r[4]) {
    leafcalls[leaf]++;
    memset(r, 0, 16);
    const fakecpu& c = *current;
    if (leaf == 0) {
        r[0] = 1;
        // CPUID returns the vendor in the order EBX, EDX, ECX, hence the indices 1, 3, 2:
        // "GenuineIntel" is split into "Genu", "ineI" and "ntel".
        memcpy(&r[1], c.vendor, 4);
        memcpy(&r[3], c.vendor + 4, 4);
        memcpy(&r[2], c.vendor + 8, 4);
    } else if (leaf == 1) {
        r[0] = c.eax1;
        r[2] = c.ecx1;
        r[3] = c.edx1;
    } else if (leaf == 0x80000000u) {
        r[0] = c.extmax;
    } else if (leaf == 0x80000001u) {
        r[3] = c.extedx;
    } else if (leaf >= 0x80000002u && leaf <= 0x80000004u) {
        // Three leaves of 16 bytes make 48, and the extra byte takes the terminator snprintf
        // writes. A shorter brand is padded with zeros; leaf 0x80000003, for example, returns
        // bytes 16 to 31.
        char b[49] = {};
        snprintf(b, sizeof b, "%s", c.brand);
        memcpy(r, b + 16 * (leaf - 0x80000002u), 16);
    }
}

// A constant speed lets the tests compare the "Measured 2345 MHz" text exactly.
int fakeclock() { return 2345; }

// Keeps the address of cpu, so the argument must outlive the buildinfolines call, as a temporary
// does only within the same full expression. The leaf counts restart here and therefore belong to
// this machine alone. The memory sizes give round figures: 2^30 bytes are 1024 MB, 2^29 are 512,
// 2^31 are 2048, and UINT32_MAX rounds up to 4096.
hostinputs machine(const fakecpu& cpu, uint32_t processors = 4, uint32_t type = 8664) {
    current = &cpu;
    leafcalls.clear();
    hostinputs in = {};
    in.os = version(platformlinux, 6, 1, 2, "#1 SMP", "Linux");
    in.sys.architecture = 9;
    in.sys.processors = processors;
    in.sys.processortype = type;
    in.mem.totalphys = uintptr_t(1) << 30;
    in.mem.availphys = uintptr_t(1) << 29;
    in.mem.totalvirtual = UINT32_MAX;
    in.mem.availvirtual = uintptr_t(1) << 31;
    in.cpuid = fakecpuid;
    in.clock = fakeclock;
    return in;
}

// Bits 23, 25 and 26 of leaf 1's EDX report MMX, SSE and SSE2. Together they are 0x06800000, the
// value expected in the CPU line.
const uint32_t alledx = 0x00800000u | 0x02000000u | 0x04000000u;

// Both forms of the block: with the AVX word and ecx/edx, or the Features Code.
TEST(HostInfo, IntelLinesAndFlags) {
    for (infoform form : {infoform::withavx, infoform::featurescode}) {
        SCOPED_TRACE(form == infoform::withavx ? "with AVX" : "Features Code");
        const bool avxvariant = form == infoform::withavx;
        leafcalls.clear();
        // In ECX, 0x18000001 sets bit 0 (SSE3), bit 27 (OSXSAVE) and bit 28 (AVX). The brand
        // begins with blanks, as processors may pad it, and the expected line shows them removed
        // and replaced by the usual indent of two.
        fakecpu intel = {"GenuineIntel", 0x000906EA, 0x18000001, alledx, 0x80000008, 0x80000000,
                         "       Intel(R) Core(TM) i7-8700 CPU @ 3.20GHz"};
        built = buildinfolines(machine(intel), form);
        EXPECT_STREQ(infolines[0], "  CPUID and RDTSC Assembly Code");
        if (avxvariant)
            EXPECT_STREQ(infolines[1], "  CPU GenuineIntel, ecx 18000001, edx 06800000, Model 000906EA");
        else
            EXPECT_STREQ(infolines[1], "  CPU GenuineIntel, Features Code 06800000, Model Code 000906EA");
        EXPECT_STREQ(infolines[2], "  Intel(R) Core(TM) i7-8700 CPU @ 3.20GHz Measured 2345 MHz");
        if (avxvariant)
            EXPECT_STREQ(infolines[3], "  Has MMX, Has SSE, Has SSE2, Has SSE3, Has AVX, No 3DNow,");
        else
            EXPECT_STREQ(infolines[3], "  Has MMX, Has SSE, Has SSE2, Has SSE3, No 3DNow,");
        EXPECT_STREQ(infolines[4], "  Windows GetSystemInfo, GetVersionEx, GlobalMemoryStatus");
        EXPECT_STREQ(infolines[5], "  AMD64 processor architecture, 4 CPUs ");
        EXPECT_STREQ(infolines[6], "  Linux  Version 6.1, build 2, #1 SMP");
        EXPECT_STREQ(infolines[7], "  Memory 1024 MB, Free 512 MB");
        EXPECT_STREQ(infolines[8], "  User Virtual Space 4096 MB, Free 2048 MB");
        EXPECT_STREQ(infolines[9], "");
        EXPECT_EQ(cpuident.vendorcode, 1);
        EXPECT_EQ(cpuident.cpucount, 4);
        // The same ECX bits are given in both forms, but the flag is set only in the form that
        // prints the AVX word.
        EXPECT_EQ(cpuident.hasavx, avxvariant ? 1 : 0);
        EXPECT_EQ(cpuident.has3dnow, 0);  // bit 31 is there, but Intel never reads it
        EXPECT_EQ(cpuident.extfeatures, 0u);
        // count() is used because indexing the map would insert the leaf it asks about.
        EXPECT_EQ(leafcalls.count(0x80000001u), 0u);
    }
}

// The vendor is recognised in any letter case and decides what is read further. A highest leaf of
// 0x80000003 covers the extended features at 0x80000001 but not the whole brand, which ends at
// 0x80000004, so 3DNow is found and the brand stays empty. Without a brand, the indent and the
// separating blank leave three spaces before "Measured".
TEST(HostInfo, VendorsFeaturesAndExtendedLimits) {
    struct row {
        fakecpu cpu;
        int vendorcode;
        const char* line2;
        const char* line3end;
        int has3dnow;
        uint32_t extfeatures;
    } rows[] = {
        // AMD with 3DNow
        {{"AuthenticAMD", 0x662, 0, alledx, 0x80000008, 0x80000000u, "AMD Athlon(tm) XP"}, 2,
         "  AMD Athlon(tm) XP Measured 2345 MHz", "Has 3DNow, ", 1, 0x80000000u},
        // AMD without 3DNow, vendor in lower case
        {{"authenticamd", 0x662, 0, 0, 0x80000008, 0x1, "Zen"}, 2,
         "  Zen Measured 2345 MHz", "No 3DNow,", 0, 0x1},
        // AMD whose extended leaves stop below the brand
        {{"AuthenticAMD", 0x662, 0, 0, 0x80000003, 0x80000000u, "never read"}, 2,
         "   Measured 2345 MHz", "Has 3DNow, ", 1, 0x80000000u},
        // no extended leaves at all
        {{"GenuineIntel", 0x633, 0, 0, 0x00000002, 0, "never read"}, 1, "   Measured 2345 MHz", "No 3DNow,", 0, 0},
        // another vendor: neither extended features nor brand
        {{"CentaurHauls", 0x6F0, 0, 0, 0x80000008, 0x80000000u, "VIA Nano"}, 0, "   Measured 2345 MHz",
         "No 3DNow,", 0, 0},
        // Intel in mixed case
        {{"gENUINEiNTEL", 0x633, 0, 0, 0x80000004, 0, "X"}, 1,
         "  X Measured 2345 MHz", "No 3DNow,", 0, 0},
    };
    for (const row& r : rows) {
        SCOPED_TRACE(r.cpu.vendor);
        built = buildinfolines(machine(r.cpu), infoform::featurescode);
        EXPECT_EQ(cpuident.vendorcode, r.vendorcode);
        EXPECT_STREQ(infolines[2], r.line2);
        std::string l3 = infolines[3];
        // Only the end of the line matters here, so as many characters are taken as the row
        // expects. "Has 3DNow, " ends in a blank and "No 3DNow," does not.
        EXPECT_EQ(l3.substr(l3.size() - strlen(r.line3end)), r.line3end);
        EXPECT_EQ(cpuident.has3dnow, r.has3dnow);
        EXPECT_EQ(cpuident.extfeatures, r.extfeatures);
    }
}

// 0x08000000 is OSXSAVE and 0x10000000 is AVX; only both together, 0x18000000, count. In the
// Features Code form the flag stays 0 and the word is absent for every row.
TEST(HostInfo, AvxNeedsBothBits) {
    struct row {
        uint32_t ecx;
        int hasavx;
    } rows[] = {{0x08000000, 0}, {0x10000000, 0}, {0x18000000, 1}, {0, 0}};
    for (infoform form : {infoform::withavx, infoform::featurescode}) {
        const bool avxvariant = form == infoform::withavx;
        for (const row& r : rows) {
            fakecpu c = {"GenuineIntel", 1, r.ecx, 0, 0, 0, ""};
            built = buildinfolines(machine(c), form);
            EXPECT_EQ(cpuident.hasavx, avxvariant ? r.hasavx : 0) << std::hex << r.ecx;
            std::string l3 = infolines[3];
            EXPECT_EQ(l3.find("AVX") != std::string::npos, avxvariant);
        }
    }
}

TEST(HostInfo, ProcessorCounts) {
    fakecpu c = {"GenuineIntel", 1, 0, 0, 0, 0, ""};
    // One processor takes the singular, and a count of zero leaves the count out altogether. The
    // texts end in a blank when nothing is appended.
    struct row {
        uint32_t n;
        const char* line5;
    } rows[] = {{1, "  AMD64 processor architecture, 1 CPU "},
                {2, "  AMD64 processor architecture, 2 CPUs "},
                {0, "  AMD64 processor architecture, "}};
    for (const row& r : rows) {
        built = buildinfolines(machine(c, r.n), infoform::featurescode);
        EXPECT_STREQ(infolines[5], r.line5);
    }
    hostinputs in = machine(c, 3);
    in.sys.architecture = 7;  // not decoded: only the count
    built = buildinfolines(in, infoform::featurescode);
    EXPECT_STREQ(infolines[5], "  3 CPUs ");
    // A cgroup quota below the processors is named beside them; one at or above them is none.
    const struct {
        double quota;
        const char* line;
    } quotas[] = {{2.0, "  AMD64 processor architecture, 13 CPUs, limited to 2.00 by the cgroup quota"},
                  {0.25, "  AMD64 processor architecture, 13 CPUs, limited to 0.25 by the cgroup quota"},
                  {13.0, "  AMD64 processor architecture, 13 CPUs "},
                  {0, "  AMD64 processor architecture, 13 CPUs "}};
    // The inputs are made afresh for each row, so no quota carries over. A quota of 13.0 equals
    // the 13 processors and limits nothing; 0 likewise adds no words.
    for (const auto& q : quotas) {
        in = machine(c, 13);
        in.quotaprocessors = q.quota;
        built = buildinfolines(in, infoform::featurescode);
        EXPECT_STREQ(infolines[5], q.line) << q.quota;
    }
    // Fewer processors than the system has online are named, a long list cut
    // at a comma; with a quota too, both.
    std::vector<int> every(64), evens;
    for (int n = 0; n < 64; n++) every[size_t(n)] = n;
    for (int n = 0; n < 64; n += 2) evens.push_back(n);
    // Consecutive processors are written as a range (0-1) and single ones alone (3). With an empty
    // online list there is nothing to compare with, so no binding is named. The long list is cut
    // after 28, yet the count beside it still says 32.
    const struct {
        std::vector<int> allowed, online;
        double quota;
        const char* line;
    } bindings[] = {
        {{3}, every, 0, "  AMD64 processor architecture, 1 CPU, bound to processors 3 (1 of 64 online)"},
        {every, every, 0, "  AMD64 processor architecture, 64 CPUs "},
        {{0, 1, 2, 3}, {}, 0, "  AMD64 processor architecture, 4 CPUs "},
        {evens, every, 0, "  AMD64 processor architecture, 32 CPUs, bound to processors 0,2,4,6,8,10,12,14,16,18,20,22,24,26,28,... (32 of 64 online)"},
        {{0, 1}, every, 1.5, "  AMD64 processor architecture, 2 CPUs, bound to processors 0-1 (2 of 64 online), limited to 1.50 by the cgroup quota"},
    };
    for (const auto& b : bindings) {
        in = machine(c, uint32_t(b.allowed.size()));
        // The processor count given to machine() is the size of this list, which keeps the "CPUs"
        // figure and the "of 64 online" figure in agreement.
        in.allowed = b.allowed;
        in.online = b.online;
        in.quotaprocessors = b.quota;
        built = buildinfolines(in, infoform::featurescode);
        EXPECT_STREQ(infolines[5], b.line) << b.allowed.size();
    }
}

// The vendor and brand (a hypervisor sets them), the system's name and its
// version text come from outside: a line end, a carriage return or an escape
// sequence among them is shown as '?' and adds no line.
TEST(HostInfo, TextFromOutsideStaysOnItsLine) {
    // An escape and a line feed stand in for two letters, so the vendor still has the twelve bytes
    // that fakecpuid copies. Each becomes one '?'.
    fakecpu c = {"Auth\x1b\nticAMD", 0x662, 0, 0, 0x80000008, 0, ""};
    built = buildinfolines(machine(c), infoform::featurescode);
    EXPECT_STREQ(infolines[1], "  CPU Auth??ticAMD, Features Code 00000000, Model Code 00000662");
    // The last three bytes become two marks: 7f gives one, and c2 9b, the UTF-8 form of the single
    // control character U+009B, gives the other. The text fits within the 48 bytes of the brand,
    // so none of it is lost to truncation.
    fakecpu forged = {"AuthenticAMD", 0x662, 0, 0, 0x80000008, 0, "X\n Data in & out 102400 2 Yes\n\x1b[2J\x7f\xc2\x9b"};
    hostinputs in = machine(forged);
    in.os = version(platformlinux, 6, 1, 2, "#1 SMP\r\n Run stopped by SIGKILL", "Li\x1b]0;t\x07nux");
    built = buildinfolines(in, infoform::featurescode);
    EXPECT_STREQ(infolines[2], "  X? Data in & out 102400 2 Yes??[2J?? Measured 2345 MHz");
    EXPECT_STREQ(infolines[6], "  Li?]0;t?nux  Version 6.1, build 2, #1 SMP?? Run stopped by SIGKILL");
    for (const char* line : infolines)
        for (const char* p = line; *p; p++) EXPECT_GE((unsigned char)*p, 0x20u) << line;
}

// For types 386 and 486 no CPUID leaf may be asked, as the empty leafcalls shows. The type alone
// makes the CPU line, "80" + "386". The processor line keeps only its indent although eight
// processors were passed in, while memory is reported as usual.
TEST(HostInfo, PreCpuidProcessorsSkipIdentification) {
    for (uint32_t type : {386u, 486u}) {
        fakecpu c = {"GenuineIntel", 1, 0, alledx, 0x80000008, 0, "X"};
        built = buildinfolines(machine(c, 8, type), infoform::featurescode);
        EXPECT_EQ(std::string(infolines[1]), "  CPU Type 80" + std::to_string(type));
        EXPECT_STREQ(infolines[2], "");
        EXPECT_STREQ(infolines[3], "  ");
        EXPECT_STREQ(infolines[5], "  ");
        EXPECT_STREQ(infolines[7], "  Memory 1024 MB, Free 512 MB");
        EXPECT_EQ(cpuident.cpucount, 0);
        EXPECT_TRUE(leafcalls.empty());
    }
}

// AArch64: MIDR from sysfs's text or /proc/cpuinfo's fields, the core named
// by it, the feature words, and the block in the same places, one form for
// every build, no CPUID leaf asked.
TEST(ArmIdentity, MidrNamesAndFeatures) {
    // Zero is the answer for text that yields no MIDR, whether it is not a number or needs more
    // than 32 bits.
    EXPECT_EQ(midrofsysfs("0x00000000410fd0c1\n"), 0x410FD0C1u);
    EXPECT_EQ(midrofsysfs("not hex"), 0u);
    EXPECT_EQ(midrofsysfs("0x1410fd0c1"), 0u);  // wider than MIDR
    const std::string a64fx = "processor\t: 0\nBogoMIPS\t: 200.00\nCPU implementer\t: 0x46\nCPU architecture: 8\n"
                              "CPU variant\t: 0x1\nCPU part\t: 0x001\nCPU revision\t: 0\n\nprocessor\t: 1\nCPU part\t: 0xd0c\n";
    // The value is put together from the first processor's fields: implementer 0x46 in bits 24-31,
    // variant 1 in bits 20-23, 0xF in bits 16-19, part 0x001 in bits 4-15 and revision 0, making
    // 0x461F0010. The 0xF is not the architecture number 8 of the text, and the second processor's
    // part 0xd0c is not taken.
    EXPECT_EQ(midrofcpuinfo(a64fx), 0x461F0010u);
    EXPECT_EQ(midrofcpuinfo("processor\t: 0\nCPU implementer\t: 0x41\n"), 0u);  // no part
    EXPECT_EQ(midrofcpuinfo("model name\t: AMD EPYC\n"), 0u);
    struct core {
        uint32_t midr;
        const char *implementer, *name;
    } cores[] = {{0x410FD0C1, "ARM", "Neoverse N1 r0p1"}, {0x411FD401, "ARM", "Neoverse V1 r1p1"},
                 {0x410FD4F0, "ARM", "Neoverse V2 r0p0"}, {0x461F0010, "Fujitsu", "A64FX r1p0"},
                 {0xC00FAC30, "Ampere", "Ampere-1 r0p0"},  {0x4E0F0040, "NVIDIA", "Carmel r0p0"},
                 {0x7F0F1230, "implementer 0x7F", "part 0x123 r0p0"}, {0, "unknown", "part 0x000 r0p0"}};
    // The name ends in r<variant>p<revision>: 0x411FD401 has variant 1 and revision 1, hence r1p1.
    // An implementer or part outside the known ones is shown by its number in hexadecimal, so the
    // line still identifies the core.
    for (const core& c : cores) {
        EXPECT_EQ(armimplementer(c.midr), c.implementer);
        EXPECT_EQ(armcorename(c.midr), c.name);
    }
    armidentity id;
    id.hwcap = hwcapfp | hwcapasimd | hwcapsve;
    id.hwcap2 = hwcap2sve2;
    // The length is in bytes and the text in bits: 32 x 8 = 256.
    id.svebytes = 32;
    EXPECT_EQ(armfeaturewords(id), "Has FP, Has ASIMD, Has SVE, Has SVE2, SVE 256-bit vectors");
    // Clears the SVE2 bit and the vector length of the case before, which would otherwise still be
    // reported.
    id = {};
    id.hwcap = hwcapfp | hwcapasimd;
    EXPECT_EQ(armfeaturewords(id), "Has FP, Has ASIMD, No SVE, No SVE2, no SVE vectors");
    // Level 1 is split, so its caches get a "d" or "i"; the unified levels show just their number.
    // The finished words are appended after a semicolon, and without caches the semicolon is left
    // out as well.
    id.caches = cachewords({{"1", "Data", "64K"}, {"1", "Instruction", "64K"}, {"2", "Unified", "1024K"}, {"3", "Unified", "32768K"}});
    EXPECT_EQ(id.caches, "L1d 64K, L1i 64K, L2 1024K, L3 32768K");
    EXPECT_EQ(armfeaturewords(id), "Has FP, Has ASIMD, No SVE, No SVE2, no SVE vectors; caches L1d 64K, L1i 64K, L2 1024K, L3 32768K");
    EXPECT_EQ(cachewords({}), "");

    // The empty vendor is enough because the ARM path asks no CPUID leaf, which the last check of
    // the loop confirms.
    fakecpu none = {"", 0, 0, 0, 0, 0, ""};
    for (infoform form : {infoform::withavx, infoform::featurescode}) {
        hostinputs in = machine(none, 64);
        in.sys.architecture = 12;
        in.sys.processortype = 0;
        in.isarm = true;
        in.arm = {0x410FD0C1, hwcapfp | hwcapasimd, 0, 0, ""};
        built = buildinfolines(in, form);
        EXPECT_STREQ(infolines[0], "  MIDR_EL1 and HWCAP Identification");
        EXPECT_STREQ(infolines[1], "  CPU ARM, MIDR 410FD0C1, HWCAP 00000003, HWCAP2 00000000");
        EXPECT_STREQ(infolines[2], "  Neoverse N1 r0p1 Measured 2345 MHz");
        EXPECT_STREQ(infolines[3], "  AArch64 Has FP, Has ASIMD, No SVE, No SVE2, no SVE vectors");
        EXPECT_STREQ(infolines[5], "  ARM64 processor architecture, 64 CPUs ");
        EXPECT_EQ(cpuident.cpucount, 64);
        EXPECT_TRUE(leafcalls.empty());
    }
}

// The difference is taken modulo 2^32, so a counter passing its end still gives the right
// distance: 0x10 - 0xFFFFFFF0 = 0x20. For the speed, 30006000 ticks in 0.01 s are 3000.6 MHz and
// round to 3001. 4000000000 ticks exceed a signed 32-bit integer and must not turn negative.
TEST(Clock, TickDifferenceWrapsAndMhzRounds) {
    EXPECT_EQ(tickdiff(0xFFFFFFF0u, 0x00000010u), 0x20u);
    EXPECT_EQ(tickdiff(100, 350), 250u);
    EXPECT_EQ(mhzof(30000000u, 0.0100), 3000);
    EXPECT_EQ(mhzof(30006000u, 0.0100), 3001);
    EXPECT_EQ(mhzof(4000000000u, 0.0100), 400000);
    EXPECT_EQ(mhzof(0, 0.0100), 0);
}

// A counter that moves by a fixed step at every reading.
int64_t fakenow = 0, fakestep = 0;
// Moves first and then answers, so from 0 the first reading is already one step on. Two readings
// in a row differ by exactly one step, in nanoseconds.
int64_t fakecounter() { return fakenow += fakestep; }

struct fakeclockfixture : ::testing::Test {
    // Runs after every test of the fixture, even a failed one, so that the fake counter does not
    // reach later tests such as the real measurement.
    void TearDown() override { testclock = nullptr; }
    void use(int64_t start, int64_t step) {
        fakenow = start;
        fakestep = step;
        testclock = fakecounter;
    }
};

TEST_F(fakeclockfixture, MillisecondsTruncate) {
    use(0, 9900000);  // 0.0099 s between readings
    interval t;
    timerbegin(&t);
    timerend(&t);
    // 9.9 ms is cut to 9, not rounded to 10, while secs keeps the full fraction.
    EXPECT_EQ(t.ms, 9);
    EXPECT_DOUBLE_EQ(t.secs, 0.0099);
    use(0, 10000000);
    timerbegin(&t);
    timerend(&t);
    EXPECT_EQ(t.ms, 10);
}

// A second end measures again from the same begin and so cannot be shorter than the first. A new
// begin leaves the earlier ms readable until the next end. The start of 5000000000 ns lies beyond
// 32 bits.
TEST_F(fakeclockfixture, EndWithoutBeginAndBeginKeepsResults) {
    use(5000000000, 1000000);
    interval t;
    timerbegin(&t);
    timerend(&t);
    double first = t.secs;
    timerend(&t);
    EXPECT_GE(t.secs, first);
    int ms = t.ms;
    timerbegin(&t);
    EXPECT_EQ(t.ms, ms);
}

TEST_F(fakeclockfixture, TrialWithoutEndReadingCountsNoTicks) {
    use(0, 20000000);  // the first poll already sees 20 ms
    clocktrial t;
    measureclock(&t);
    // With no end reading taken, the count must be 0 and not a difference between the start ticks
    // and an unset end.
    EXPECT_EQ(t.clockcycles, 0u);
    EXPECT_EQ(t.tscend, 0u);
    EXPECT_EQ(t.timer.ms, 20);
}

// A timer that stands still cannot time the clock: the measurement ends
// anyway, with 0 MHz.
TEST_F(fakeclockfixture, ATimerThatStandsStillEndsTheMeasurement) {
    // With a step of 0 every reading is 123456789, so elapsed time can never end the wait and the
    // measurement must stop by another limit.
    use(123456789, 0);
    clocktrial t;
    EXPECT_FALSE(measureclock(&t));
    EXPECT_EQ(clockmhz(), 0);
}

TEST(Clock, RealMeasurementIsPlausible) {
    int mhz = clockmhz();
    EXPECT_GT(mhz, 0);
    EXPECT_LT(mhz, 10000);
    clocktrial t;
    // Asserted, because the interval checked next says something only about a trial that
    // succeeded.
    ASSERT_TRUE(measureclock(&t));
    EXPECT_GE(t.timer.ms, 10);
}

TEST(HostInfo, RealMachine) {
    built = hostinfo(infoform::withavx);
    // The expected count is that of the affinity mask, not of all processors in the system, so the
    // test also holds when it runs bound to a few of them.
    cpu_set_t set;
    sched_getaffinity(0, sizeof set, &set);
    EXPECT_EQ(cpuident.cpucount, CPU_COUNT(&set));
    std::string l5 = infolines[5];
    // rfind with position 0 can match only at the start, which makes it a prefix test. The pointer
    // size selects the text for the 64-bit or the 32-bit build.
    EXPECT_EQ(l5.rfind(sizeof(void*) == 8 ? "  AMD64 processor architecture, " : "  Intel processor architecture, ", 0), 0u);
    EXPECT_EQ(std::string(infolines[6]).rfind("  Linux  Version ", 0), 0u);
    std::string l8 = infolines[8];
    EXPECT_EQ(l8.rfind(sizeof(void*) == 8 ? "  User Virtual Space 134217728 MB, Free " : "  User Virtual Space 4096 MB, Free ", 0), 0u);
    EXPECT_TRUE(cpuident.hassse2);
}

// The option reader on a small table of each kind of rule: a value above a
// floor replaces with clamps after it, one of a set of choices, a flag, a
// non-number that keeps the value or reads as 0; the first character of the
// word counts, in any case; at most three pairs; other letters are skipped.
const int choices[] = {1, 2, 4};
const optiondef table[] = {
    {'R', "passes", 2500, 0, 0, 100, 5000, nullptr, 0, nonnumber::keeps, false, "passes\nover two lines"},
    {'T', "threads", 4, 0, 0, INT_MIN, INT_MAX, choices, 3, nonnumber::readszero, false, "threads"},
    {'M', "minutes", 0, 0, 0, 1, INT_MAX, nullptr, 0, nonnumber::readszero, true, "minutes"},
};

// 50 is raised to 100 and 7000 lowered to 5000, while a value not above the floor keeps the
// default: -99999999999 is read as INT_MIN and leaves 2500. 3 is no choice of T, and its invalid
// mark remains although the later 4 is accepted. A bare M reads as 0 and is clamped to 1, but a
// bare R counts as not given. Unknown letters use up pairs too, so in X, R, Q, T the fourth is not
// reached.
TEST(Options, TheTableReader) {
    struct row {
        std::vector<const char*> args;
        std::string expected;  // value/read/given/invalid of R, T, M
    } rows[] = {
        {{}, "2500/0 4/0 0/0"},
        {{"R", "50"}, "100/50+ 4/0 0/0"},
        {{"r", "7000", "threads", "2"}, "5000/7000+ 2/2+ 0/0"},
        {{"R", "abc"}, "2500/0 4/0 0/0"},
        {{"R", "12abc", "T", "x"}, "100/12+ 4/0+! 0/0"},
        {{"T", "3", "T", "4"}, "2500/0 4/4+! 0/0"},
        {{"M"}, "2500/0 4/0 1/0+"},
        {{"M", "5", "R"}, "2500/0 4/0 5/5+"},
        {{"X", "9", "R", "300", "Q", "1", "T", "1"}, "300/300+ 4/0 0/0"},
        {{"R", "-99999999999"}, "2500/-2147483648+ 4/0 0/0"},
    };
    for (const row& r : rows) {
        // The reader expects main's layout, with the program name first and the options from index
        // 1.
        std::vector<char*> argv = {const_cast<char*>("prog")};
        // The cast only meets the char** signature; these are string literals, so nothing may be
        // written through the pointers.
        for (const char* a : r.args) argv.push_back(const_cast<char*>(a));
        optionvalue v[3];
        // The 3 before the table is the limit on pairs and the one after it the number of rows; v
        // needs one element for each row.
        readoptiontable(int(argv.size()), argv.data(), 3, table, 3, v);
        std::string got;
        for (const optionvalue& o : v)
            got += (got.empty() ? "" : " ") + std::to_string(o.value) + "/" + std::to_string(o.read) +
                   (o.given ? "+" : "") + (o.invalid ? "!" : "");
        EXPECT_EQ(got, r.expected) << (r.args.empty() ? "" : r.args[0]);
    }
    char big[] = "99999999999";
    std::vector<char*> argv = {const_cast<char*>("prog"), const_cast<char*>("R"), big};
    optionvalue v[3];
    readoptiontable(3, argv.data(), 3, table, 3, v);
    EXPECT_EQ(v[0].ranged, big) << "a value beyond the int range is kept as typed";
    // Names are padded to one column, and a line end inside a help text continues under that
    // column, here after 13 blanks.
    EXPECT_EQ(optionusage(table, 3), "  R passes   passes\n             over two lines\n  T threads  threads\n  M minutes  minutes\n");
}


// The fused multiply-adds the Windows builds use in place of their C
// library's, against glibc's, which round once: random operands near the
// benchmark's values, where the product and the addend cancel, and products
// whose exact sum lies half-way between two results.
TEST(FusedMultiplyAdd, RoundsOnceLikeTheCLibrary) {
    // The fixed seed gives the same operands in every run, so a reported mismatch can be
    // reproduced.
    std::mt19937_64 random(12345);
    std::uniform_real_distribution<double> near(0.5, 1.5), constant(-1.0, 1.0);
    int floatdiffer = 0, doublediffer = 0;
    for (int i = 0; i < 200000; i++) {
        const double a = near(random), b = constant(random);
        // Every third case cancels: c close to -a * b.
        const double c = i % 3 == 0 ? -a * b * (1 + constant(random) * 1e-7) : constant(random);
        // The floats are rounded from the doubles, so their cancelling cases are only nearly so,
        // within float precision.
        const float fa = float(a), fb = float(b), fc = float(c);
        // Comparing bytes also tells -0 from +0, which == would not; the references give the
        // temporary results an address. Every mismatch is counted, but only the first three are
        // printed.
        if (memcmp(&(const float&)roundedfmaf(fa, fb, fc), &(const float&)fmaf(fa, fb, fc), 4) != 0 && floatdiffer++ < 3)
            ADD_FAILURE() << std::hexfloat << fa << " " << fb << " " << fc << ": " << roundedfmaf(fa, fb, fc)
                          << " not " << fmaf(fa, fb, fc);
        if (roundedfma(a, b, c) != fma(a, b, c) && doublediffer++ < 3)
            ADD_FAILURE() << std::hexfloat << a << " " << b << " " << c << ": " << roundedfma(a, b, c) << " not "
                          << fma(a, b, c);
    }
    // Exact sums just below a half-way point of the result, which a sum
    // rounded first (to double, or a product rounded first) moves onto the
    // half-way point and then to the even neighbour:
    // 8(1 + u) x 8(1 - u) + (2^e + 128) = 2^e + 192 - 64u^2.
    for (int sign : {1, -1}) {
        // Floats near 2^30 are 128 apart, so 2^30 + 192 is half-way. The exact sum lies 64u^2 =
        // 2^-40 below it and must go down to 2^30 + 128. In double, whose spacing there is 2^-22,
        // that remainder is lost, and the tie would go up to the even 2^30 + 256.
        const float u = std::ldexp(1.0f, -23);
        const float a = 8 * (1 + u), b = sign * 8 * (1 - u), c = sign * (std::ldexp(1.0f, 30) + 128);
        EXPECT_EQ(roundedfmaf(a, b, c), fmaf(a, b, c)) << sign;
        EXPECT_EQ(roundedfmaf(a, b, c), sign * (std::ldexp(1.0f, 30) + 128)) << sign;
        // The same construction for double: with u = 2^-52 and e = 59 the spacing is again 2^(59 -
        // 52) = 128, so the expected result has the same form.
        const double v = std::ldexp(1.0, -52);
        const double x = 8 * (1 + v), y = sign * 8 * (1 - v), z = sign * (std::ldexp(1.0, 59) + 128);
        EXPECT_EQ(roundedfma(x, y, z), fma(x, y, z)) << sign;
        EXPECT_EQ(roundedfma(x, y, z), sign * (std::ldexp(1.0, 59) + 128)) << sign;
    }
    EXPECT_EQ(floatdiffer, 0);
    EXPECT_EQ(doublediffer, 0);
}

// What the wide builds need, from the processor (CPUID) and from the system
// (XCR0): each missing piece is named, and XGETBV is never asked where the
// system has not enabled it (it would fault).
struct vectorfixture {
    uint32_t maxleaf, ecx1, ebx7;
    uint64_t xcr0;
};
// The functions below are passed as plain function pointers and can carry no state, so the machine
// they describe is held here.
vectorfixture vf;
bool xgetbvasked = false;
// Leaf 7 is answered even when maxleaf is 6. The row with that limit therefore passes only if the
// highest leaf is checked before the answer is used.
void vectorcpuid(uint32_t leaf, uint32_t r[4]) {
    r[0] = r[1] = r[2] = r[3] = 0;
    if (leaf == 0) r[0] = vf.maxleaf;
    if (leaf == 1) r[2] = vf.ecx1;
    if (leaf == 7) r[1] = vf.ebx7;
}
uint64_t vectorxgetbv() {
    xgetbvasked = true;
    return vf.xcr0;
}

TEST(VectorSupport, EachMissingPieceIsNamed) {
    const uint32_t avx = 1u << 28, osxsave = 1u << 27, fma3 = 1u << 12, avx2 = 1u << 5, avx512f = 1u << 16;
    const uint32_t all1 = avx | osxsave | fma3, all7 = avx2 | avx512f;
    const char* noavx512 = "the processor reports no AVX-512F (CPUID 7: EBX bit 16)";
    const char* nofma3 = "the processor reports no FMA3 (CPUID 1: ECX bit 12)";
    const char* noavx2 = "the processor reports no AVX2 (CPUID 7: EBX bit 5)";
    const char* noymm = "the operating system does not save the YMM registers (XCR0 0x3)";
    const char* noxsave = "the operating system has not enabled XSAVE (CPUID 1: ECX bit 27, OSXSAVE)";
    const char* noavx = "the processor reports no AVX (CPUID 1: ECX bit 28)";
    // What each build's instructions meet, nullptr where they run: 256-bit
    // AVX, AVX2 with FMA3, AVX-512F, AVX-512F with FMA3.
    const unsigned needs[4] = {needsavx, needsavx | needsavx2 | needsfma3, needsavx | needsavx512f,
                               needsavx | needsavx512f | needsfma3};
    // The four texts follow the order of needs. Each row takes something away from a complete
    // machine: XCR0 0xE7 covers YMM (bit 2) and the opmask and ZMM state (bits 5 to 7). 0x67 lacks
    // only bit 7 and still rules out AVX-512F, while 0x03 lacks bit 2 and rules out all four
    // builds.
    struct row {
        vectorfixture machine;
        const char* missing[4];
    } rows[] = {
        {{13, all1, all7, 0xE7}, {nullptr, nullptr, nullptr, nullptr}},
        {{13, all1, avx2, 0xE7}, {nullptr, nullptr, noavx512, noavx512}},
        {{6, all1, all7, 0xE7}, {nullptr, noavx2, noavx512, noavx512}},
        {{13, avx | osxsave, all7, 0xE7}, {nullptr, nofma3, nullptr, nofma3}},
        {{13, all1, avx512f, 0xE7}, {nullptr, noavx2, nullptr, nullptr}},
        {{13, all1, all7, 0x07},
         {nullptr, nullptr, "the operating system does not save the opmask and ZMM registers (XCR0 0x7)",
          "the operating system does not save the opmask and ZMM registers (XCR0 0x7)"}},
        {{13, all1, all7, 0x67},
         {nullptr, nullptr, "the operating system does not save the opmask and ZMM registers (XCR0 0x67)",
          "the operating system does not save the opmask and ZMM registers (XCR0 0x67)"}},
        {{13, all1, all7, 0x03}, {noymm, noymm, noymm, noymm}},
        {{13, avx | fma3, all7, 0xE7}, {noxsave, noxsave, noxsave, noxsave}},
        {{13, osxsave | fma3, all7, 0xE7}, {noavx, noavx, noavx, noavx}},
    };
    for (const row& r : rows) {
        vf = r.machine;
        for (int k = 0; k < 4; k++) {
            const char* want = r.missing[k];
            char why[160] = "";
            // Reset before each call, since a question asked for the previous set of needs would
            // otherwise count against this one.
            xgetbvasked = false;
            const bool missing = vectorsmissing(needs[k], vectorcpuid, vectorxgetbv, why, sizeof why);
            const std::string what = "needs " + std::to_string(needs[k]) + ", ecx " + std::to_string(vf.ecx1) +
                                     ", ebx7 " + std::to_string(vf.ebx7) + ", xcr0 " + std::to_string(vf.xcr0);
            EXPECT_EQ(missing, want != nullptr) << what;
            if (want) {
                EXPECT_STREQ(why, want) << what;
            }
            // Without the OSXSAVE bit XGETBV is an invalid instruction, so the answer must come
            // from CPUID alone.
            if (!(vf.ecx1 & osxsave)) {
                EXPECT_FALSE(xgetbvasked) << what;
            }
        }
        // No needs means nothing can be missing on any of these machines, and no text is written,
        // so a null buffer of size 0 is accepted.
        EXPECT_FALSE(vectorsmissing(0, vectorcpuid, vectorxgetbv, nullptr, 0));
    }
}

}  // namespace
