// The pieces behind naming a processor: the sysfs CPU lists and the
// microcode of /proc/cpuinfo, the APIC id from CPUID, the rotation of the
// slices over the processors, and the names of the wrong bits.
#include <gtest/gtest.h>

#include <cstring>
#include <set>
#include <string>
#include <vector>

#include "cpuident.h"
#include "processors.h"
#include "check.h"
#include "knownanswer.h"
#include "poolanswers.h"
#include "processorwatch.h"
#include "variedstart.h"

namespace {

TEST(ProcessorLists, RangesSinglesAndDamage) {
    const struct {
        const char* text;
        std::vector<int> numbers;
    } cases[] = {
        {"0-3\n", {0, 1, 2, 3}}, {"0,8", {0, 8}},  {"2-3,10-11", {2, 3, 10, 11}}, {"5", {5}},
        {"", {}},               {"3-1", {}},      {"1-", {}},                    {"a", {}},
        {"0,,1", {}},           {"1-2 x", {}},    {"0-99999999", {}},            {"3,0-2,1-4,0", {0, 1, 2, 3, 4}},
    };
    for (const auto& c : cases) EXPECT_EQ(parsecpulist(c.text), c.numbers) << c.text;
    // A list as long as a log line may be, every range repeated: each
    // processor once.
    std::string repeated = "0-8191";
    while (repeated.size() < 63000) repeated += ",0-8191";
    const std::vector<int> numbers = parsecpulist(repeated.c_str());
    ASSERT_EQ(numbers.size(), 8192u);
    EXPECT_EQ(numbers.back(), 8191);
}

TEST(ProcessorMicrocode, TheBlockOfItsProcessorOnly) {
    const char* info =
        "processor\t: 0\nvendor_id\t: AuthenticAMD\nmicrocode\t: 0x1000065\n\n"
        "processor\t: 1\nmicrocode\t: 0xA0B1\n\n"
        "processor\t: 12\nmicrocode\t: bogus\x1b[31m\n\n"
        "processor\t: 13\n\n";
    char m[24];
    ASSERT_TRUE(microcodeof(info, 0, m, sizeof m));
    EXPECT_STREQ(m, "0x1000065");
    ASSERT_TRUE(microcodeof(info, 1, m, sizeof m));
    EXPECT_STREQ(m, "0xA0B1");
    EXPECT_FALSE(microcodeof(info, 12, m, sizeof m)) << "anything but a hexadecimal revision is not taken";
    EXPECT_FALSE(microcodeof(info, 13, m, sizeof m)) << "no microcode line";
    EXPECT_FALSE(microcodeof(info, 2, m, sizeof m)) << "no such processor";
    EXPECT_FALSE(microcodeof("processor\t: 0\nmicrocode\t: 0x123456789012345678901234\n", 0, m, sizeof m)) << "too long";
}

// The registry's eight bytes of the revision register, little-endian: the
// revision in the high half (Intel) or, where that is 0, the low (AMD).
TEST(ProcessorMicrocode, TheRevisionTheWindowsRegistryRecords) {
    const struct {
        unsigned char bytes[8];
        const char* text;
    } cases[] = {{{0, 0, 0, 0, 0xba, 0, 0, 0}, "0xba"},
                 {{0, 0, 0, 0, 0x18, 0x01, 0x00, 0x80}, "0x80000118"},
                 {{0x65, 0x10, 0x00, 0x0a, 0, 0, 0, 0}, "0xa001065"},
                 {{0, 0, 0, 0, 0, 0, 0, 0}, nullptr}};
    for (const auto& c : cases) {
        char m[24] = "";
        EXPECT_EQ(microcoderevisiontext(c.bytes, m, sizeof m), c.text != nullptr) << (c.text ? c.text : "none");
        if (c.text) {
            EXPECT_STREQ(m, c.text);
        }
    }
    char small[4];
    EXPECT_FALSE(microcoderevisiontext(cases[2].bytes, small, sizeof small)) << "too long for its room";
}

// CPUID as a table: leaf 11's x2APIC id where the leaf is there, else the
// initial APIC id of leaf 1.
uint32_t maxleaf, leaf1ebx, leaf11ebx, leaf11edx;
void fakecpuid(uint32_t leaf, uint32_t r[4]) {
    memset(r, 0, 16);
    if (leaf == 0) r[0] = maxleaf;
    if (leaf == 1) r[1] = leaf1ebx;
    if (leaf == 11) {
        r[1] = leaf11ebx;
        r[3] = leaf11edx;
    }
}

TEST(ProcessorApic, X2ApicWhereTheProcessorHasItElseLeafOne) {
    const struct {
        uint32_t maxleaf, leaf1ebx, leaf11ebx, leaf11edx;
        int apic;
    } cases[] = {
        {0x16, 0x0A000800, 2, 0x10A, 0x10A},  // above 255: only leaf 11 can say it
        {0x16, 0x0A000800, 0, 0, 10},         // leaf 11 not implemented (EBX 0)
        {0x0A, 0x0A000800, 2, 0x10A, 10},     // no leaf 11
        {0, 0, 0, 0, -1},                     // no leaf 1
    };
    for (const auto& c : cases) {
        maxleaf = c.maxleaf;
        leaf1ebx = c.leaf1ebx;
        leaf11ebx = c.leaf11ebx;
        leaf11edx = c.leaf11edx;
        EXPECT_EQ(apicidof(fakecpuid), c.apic) << c.maxleaf;
    }
}

// Over as many reports as there are slices, every slice meets every
// processor the run uses, with as many, fewer and more workers than
// processors; one slice stays on the first.
TEST(ProcessorRotation, EverySliceMeetsEveryProcessor) {
    const std::vector<int> processors = {3, 5, 8, 9};
    for (int threads : {4, 3, 6, 0}) {
        processorwatch w;
        startwatch(&w, processors, threads);
        const int slices = threads > 0 ? threads : 1;
        const size_t used = std::min(processors.size(), size_t(slices));
        EXPECT_EQ(sliceprocessor(w, 1, 0), 3) << "report 1 starts in order";
        for (int s = 0; s < slices; s++) {
            std::set<int> met;
            for (int k = 1; k <= slices; k++) met.insert(sliceprocessor(w, k, s));
            EXPECT_EQ(met.size(), used) << threads << " threads, slice " << s;
            EXPECT_EQ(sliceprocessor(w, 0, s), sliceprocessor(w, 1, s)) << "the calibration runs as report 1";
        }
        if (slices > 1) {
            EXPECT_EQ(sliceprocessor(w, 2, 0), sliceprocessor(w, 1, 1)) << "one processor on";
        }
    }
}

// The parts of a word that differ, named, in single and double precision:
// each case flips those bits of a word.
TEST(ProcessorBits, SignExponentAndFraction) {
    const struct {
        uint32_t flip32;
        uint64_t flip64;
        const char* name;
    } cases[] = {{0x00000004, 0x0000000000000004ull, "fraction bits"},
                 {0x00800000, 0x0010000000000000ull, "exponent bits"},
                 {0x80000000, 0x8000000000000000ull, "sign bit"},
                 {0x00C00001, 0x0018000000000001ull, "exponent and fraction bits"},
                 {0x80800000, 0x8010000000000000ull, "sign and exponent bits"},
                 {0xFFFFFFFF, 0xFFFFFFFFFFFFFFFFull, "sign, exponent and fraction bits"}};
    const float f = 0.723167f;
    const double d = 0.723167;
    for (const auto& c : cases) {
        uint32_t u = bitsof(f) ^ c.flip32;
        uint64_t v = bitsof(d) ^ c.flip64;
        float g;
        double e;
        memcpy(&g, &u, sizeof g);
        memcpy(&e, &v, sizeof e);
        EXPECT_STREQ(bitsnamed(differingparts(f, g)), c.name) << c.flip32;
        EXPECT_STREQ(bitsnamed(differingparts(d, e)), c.name) << c.flip64;
    }
    EXPECT_STREQ(bitsnamed(differingparts(f, f)), "no bits");
}

// The two processors of a pool's answers: another core where the system
// shows one, else the next processor, and none second where there is one.
TEST(PoolAnswers, TwoProcessorsOfDifferentCores) {
    auto at = [](int package, int core, int thread) {
        processorplace p;
        p.package = package;
        p.core = core;
        p.thread = thread;
        return p;
    };
    const struct {
        std::vector<int> allowed;
        std::vector<processorplace> places;
        int first, second;
    } cases[] = {
        {{0, 1, 2}, {at(0, 0, 0), at(0, 0, 1), at(0, 1, 0)}, 0, 2},      // 1 is 0's other thread
        {{4, 5}, {at(0, 2, 0), at(1, 2, 0)}, 4, 5},                      // the same core number in another package
        {{0, 1, 2}, {at(0, 3, 0), at(0, 3, 1), at(0, 3, 2)}, 0, 1},      // one core: the next processor
        {{3, 7}, {processorplace(), processorplace()}, 3, 7},            // cores not shown: the next
        {{6}, {at(0, 0, 0)}, 6, -1},
        {{}, {}, -1, -1},
    };
    for (const auto& c : cases) {
        const answerprocessors on = answerpair(c.allowed, c.places);
        EXPECT_EQ(on.first, c.first);
        EXPECT_EQ(on.second, c.second);
    }
}

// Each part of the pool is computed again on a processor of another core:
// the smallest shift that gives every part one, whatever the numbering of
// the cores' threads.
TEST(PoolAnswers, EachPartAgainOnAnotherCore) {
    auto core = [](int c) {
        processorplace p;
        p.package = 0;
        p.core = c;
        return p;
    };
    const struct {
        std::vector<int> cores;  // of processors 0, 1, ...
        int shift;
        bool othercores;
    } cases[] = {
        {{0, 1, 2, 3}, 1, true},
        {{0, 0, 1, 1, 2, 2}, 2, true},   // threads of a core numbered together
        {{0, 1, 2, 0, 1, 2}, 1, true},   // a core's threads half the processors apart
        {{0, 1, 0, 1}, 1, true},
        {{5, 5}, 1, false},              // one core
        {{7}, 0, false},
    };
    for (const auto& c : cases) {
        std::vector<int> on;
        std::vector<processorplace> places;
        for (size_t i = 0; i < c.cores.size(); i++) {
            on.push_back(int(i));
            places.push_back(core(c.cores[i]));
        }
        const answerplan plan = planpoolanswers(on, places);
        EXPECT_EQ(plan.shift, c.shift) << c.cores.size();
        EXPECT_EQ(plan.othercores, c.othercores) << c.cores.size();
    }
}

// The pool's answers from the build's kernel are the host's known answers of
// each start value, and the two computations agree, wherever they ran.
TEST(PoolAnswers, TheKernelsAnswersAreEachStartsKnownAnswer) {
    constexpr int size = 256, passes = 1000;
    std::vector<float> pool(size), answers(size), other(size);
    fillpool(pool.data(), size, 2027, 1);
    const std::vector<int> allowed = allowedprocessors();
    std::vector<processorplace> places;
    for (int p : allowed) places.push_back(readprocessorplace(p));
    for (int test = 0; test < 3; test++) {
        const poolanswer r = poolanswers(pool.data(), size, passes, test, planpoolanswers(allowed, places), answers.data(), other.data(),
                                         allowed, places);
        EXPECT_EQ(r.differing, 0) << test;
        for (int j = 0; j < size; j++)
            ASSERT_EQ(bitsof(answers[j]), bitsof(knownword<float>(test, passes, pool[j]))) << "test " << test << ", start " << j;
    }
}

}  // namespace
