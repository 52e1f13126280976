// The kernels of one instruction form against a one-word reference computed
// with the same formulas: reference values, short and misaligned runs, a count
// of 0, untouched neighbours, and bit-for-bit equality of long arrays.
// Built once per form; KERNELS_X87 marks the x87 build, whose reference keeps
// every word's formula in extended precision, KERNELS_NEEDS the wide vector
// forms' instructions (vectorfeature bits), which run only where the
// processor and the system support them, KERNELS_FUSED the fused forms and
// KERNELS_DOUBLE the double-precision ones.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "check.h"
#include "cpureference.h"
#include "formulas.h"
#include "kconst.h"
#include "kernels.h"
#include "vectorsupport.h"

namespace {

#ifndef KERNELS_NEEDS
#define KERNELS_NEEDS 0
#endif

// Every test of a wide form is skipped, with the reason, where it cannot run.
struct Kernels : ::testing::Test {
    void SetUp() override {
        char why[160];
        if (vectorsmissing(KERNELS_NEEDS, cpuidinstruction, xgetbvinstruction, why, sizeof why)) GTEST_SKIP() << why;
    }
};

#ifdef KERNELS_X87
constexpr bool x87 = true;
typedef long double reftype;
#elif defined(KERNELS_DOUBLE)
constexpr bool x87 = false;
typedef double reftype;
#else
constexpr bool x87 = false;
typedef float reftype;
#endif
#ifdef KERNELS_DOUBLE
typedef double word;
#else
typedef float word;
#endif
#ifdef KERNELS_FUSED
constexpr bool fused = true;
#else
constexpr bool fused = false;
#endif

word reference(int testnum, int passes) { return referenceword<reftype, word>(testnum, passes, fused); }

std::string printed(word v) {
    char s[32];
    snprintf(s, sizeof s, "%10.6f", double(v));
    return s;
}

bool samebits(word a, word b) { return memcmp(&a, &b, sizeof a) == 0; }

TEST_F(Kernels, OperationCounts) {
    word x[1] = {startvalue};
    EXPECT_EQ(kernelpass(0, 1, x), 2);
    EXPECT_EQ(kernelpass(1, 1, x), 8);
    EXPECT_EQ(kernelpass(2, 1, x), 32);
}

TEST_F(Kernels, ReferenceValues) {
    struct row {
        int testnum, passes;
        const char* value;
    } rows[] = {
        {0, 1, "  0.999969"},    {1, 1, "  0.999981"},    {2, 1, "  0.999951"},
        {0, 2500, "  0.929538"}, {1, 2500, "  0.957117"}, {2, 2500, "  0.890211"},
        {0, 10000, "  0.764063"}, {1, 10000, "  0.850923"}, {2, 10000, "  0.660143"},
    };
    bool differsunfused[3] = {};
    for (const row& r : rows) {
        std::vector<word> x(1003, startvalue);
        for (int p = 0; p < r.passes; p++) kernelpass(r.testnum, int(x.size()), x.data());
        SCOPED_TRACE("test " + std::to_string(r.testnum) + " passes " + std::to_string(r.passes));
        EXPECT_TRUE(samebits(x[0], reference(r.testnum, r.passes)));
        // The SSE and AVX forms' unfused single-precision words, as the table prints them.
        if (!fused && !x87 && sizeof(word) == 4) {
            EXPECT_EQ(printed(x[0]), r.value);
        }
        for (size_t i = 1; i < x.size(); i++) ASSERT_TRUE(samebits(x[i], x[0])) << "word " << i;
        if (!samebits(x[0], referenceword<reftype, word>(r.testnum, r.passes, false))) differsunfused[r.testnum] = true;
    }
    // Fused words differ from unfused ones by design: a form that did not
    // fuse would meet the unfused reference in every row.
    EXPECT_EQ(differsunfused[1], fused);
    EXPECT_EQ(differsunfused[2], fused);
}

// Every count up to beyond two of the widest vectors and a tail: the pairs
// of vectors, the single vector and the words left over.
TEST_F(Kernels, ShortAndMisalignedRunsMatchTheReference) {
    const int passes = 37;
    for (int testnum = 0; testnum < 3; testnum++) {
        const word expected = reference(testnum, passes);
        for (int n = 1; n <= 53; n++) {
            for (int offset = 0; offset < 4; offset++) {
                // The run starts offset words past a 64-byte line; the guard
                // words on both sides must stay untouched.
                alignas(64) word buf[80];
                for (word& g : buf) g = -1.0f;
                word* x = buf + 16 + offset;
                for (int i = 0; i < n; i++) x[i] = startvalue;
                for (int p = 0; p < passes; p++) kernelpass(testnum, n, x);
                for (int i = 0; i < n; i++)
                    ASSERT_TRUE(samebits(x[i], expected))
                        << "test " << testnum << " n " << n << " offset " << offset << " word " << i;
                for (word* g = buf; g < x; g++) ASSERT_EQ(*g, -1.0f);
                for (word* g = x + n; g < buf + 80; g++) ASSERT_EQ(*g, -1.0f);
            }
        }
    }
}

// The limit probe's chains are the 32-operation formula itself: after s
// steps every word is the word of s passes, and the words beyond the chains
// stay untouched.
TEST_F(Kernels, ProbeChainsFollowTheFormula) {
    word k[kconstcount], c[22];
    for (int i = 0; i < kconstcount; i++) k[i] = kconst[i];
    gatherconstants(2, k, c);
    const int words = probewords();
    ASSERT_GE(words, probechains);
    ASSERT_LE(words, probechains * 16);
    std::vector<word> state(words + 4, -1.0f);
    for (int i = 0; i < words; i++) state[i] = startvalue;
    probesteps(300, state.data(), c);
    probesteps(200, state.data(), c);
    const word expected = reference(2, 500);
    for (int i = 0; i < words; i++) ASSERT_TRUE(samebits(state[i], expected)) << "word " << i;
    for (int i = words; i < words + 4; i++) EXPECT_EQ(state[i], -1.0f);
}

#if !defined(KERNELS_X87) && !defined(KERNELS_SCALAR)
// The peak's chains do the operations they are counted for: after s steps
// each fused chain is s multiply-adds of its start, each addition chain s
// steps of a (the unfused forms: m) added on even steps and taken away on
// odd ones, each multiplication chain s products, by m on even steps and by
// 2 - m on odd ones, every step rounded as the form rounds it; the words
// beyond the chains stay untouched.
TEST_F(Kernels, PeakChainsDoWhatTheyCount) {
    const int words = peakwords();
    const int lanes = words / (peakfusedchains() + peakaddchains());
    ASSERT_LE(peakfusedchains(), fused ? mostpeakfusedchains : mostpeakmultiplychains);
    ASSERT_LE(peakaddchains(), mostpeakaddchains);
    ASSERT_EQ(peakoperations(), ((fused ? 2LL : 1LL) * peakfusedchains() + peakaddchains()) * lanes)
        << "a multiply-add counts two, a multiplication or an addition one";
    const word m = kconst[0], a = kconst[1];
    std::vector<word> state(words + 4, -1.0f);
    for (int i = 0; i < words; i++) state[i] = startvalue + word(i) / 1024;  // each lane its own start
    const std::vector<word> start(state.begin(), state.begin() + words);
    const int steps = 301;  // odd: the last step of a call adds
    peaksteps(steps, state.data(), m, a);
    const int multiplying = peakfusedchains() * lanes;
    for (int i = 0; i < words; i++) {
        word v = start[i];
        for (int k = 0; k < steps; k++) {
            if (i >= multiplying)
                v = k % 2 == 0 ? v + (fused ? a : m) : v - (fused ? a : m);
            else if (fused)
                v = std::fma(v, m, a);
            else
                v = k % 2 == 0 ? v * m : v * (word(2) - m);
        }
        ASSERT_TRUE(samebits(state[i], v)) << "word " << i;
    }
    for (int i = words; i < words + 4; i++) EXPECT_EQ(state[i], -1.0f);
}
#endif

TEST_F(Kernels, NoWordsLeavesTheArrayAlone) {
    for (int testnum = 0; testnum < 3; testnum++) {
        word x[4] = {1, 2, 3, 4};
        kernelpass(testnum, 0, x);
        kernelpass(testnum, -5, x);
        EXPECT_EQ(x[0], 1);
        EXPECT_EQ(x[3], 4);
    }
}

}  // namespace
