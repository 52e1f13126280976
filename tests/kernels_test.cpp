// The kernels of one instruction form against a one-word reference computed
// with the same formulas: reference values, short and misaligned runs, a count
// of 0, untouched neighbours, and bit-for-bit equality of long arrays.
// Built once per form; KERNELS_X87 marks the x87 build, whose reference keeps
// every word's formula in extended precision, KERNELS_BITS the wide vector
// forms, which run only where the processor and the system support them.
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

#ifndef KERNELS_BITS
#define KERNELS_BITS 128
#endif

// Every test of a wide form is skipped, with the reason, where it cannot run.
struct Kernels : ::testing::Test {
    void SetUp() override {
        char why[160];
        if (vectorsmissing(KERNELS_BITS, cpuidinstruction, xgetbvinstruction, why, sizeof why)) GTEST_SKIP() << why;
    }
};

#ifdef KERNELS_X87
typedef long double reftype;
#else
typedef float reftype;
#endif

float reference(int testnum, int passes) { return referenceword<reftype>(testnum, passes); }

#ifndef KERNELS_X87
std::string printed(float v) {
    char s[32];
    snprintf(s, sizeof s, "%10.6f", v);
    return s;
}
#endif

bool samebits(float a, float b) { return memcmp(&a, &b, sizeof a) == 0; }

TEST_F(Kernels, OperationCounts) {
    float x[1] = {startvalue};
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
    for (const row& r : rows) {
        std::vector<float> x(1003, startvalue);
        for (int p = 0; p < r.passes; p++) kernelpass(r.testnum, int(x.size()), x.data());
        SCOPED_TRACE("test " + std::to_string(r.testnum) + " passes " + std::to_string(r.passes));
        EXPECT_TRUE(samebits(x[0], reference(r.testnum, r.passes)));
#ifndef KERNELS_X87
        EXPECT_EQ(printed(x[0]), r.value);
#endif
        for (size_t i = 1; i < x.size(); i++) ASSERT_TRUE(samebits(x[i], x[0])) << "word " << i;
    }
}

// Every count up to beyond two of the widest vectors and a tail: the pairs
// of vectors, the single vector and the words left over.
TEST_F(Kernels, ShortAndMisalignedRunsMatchTheReference) {
    const int passes = 37;
    for (int testnum = 0; testnum < 3; testnum++) {
        const float expected = reference(testnum, passes);
        for (int n = 1; n <= 53; n++) {
            for (int offset = 0; offset < 4; offset++) {
                // The run starts offset words past a 64-byte line; the guard
                // words on both sides must stay untouched.
                alignas(64) float buf[80];
                for (float& g : buf) g = -1.0f;
                float* x = buf + 16 + offset;
                for (int i = 0; i < n; i++) x[i] = startvalue;
                for (int p = 0; p < passes; p++) kernelpass(testnum, n, x);
                for (int i = 0; i < n; i++)
                    ASSERT_TRUE(samebits(x[i], expected))
                        << "test " << testnum << " n " << n << " offset " << offset << " word " << i;
                for (float* g = buf; g < x; g++) ASSERT_EQ(*g, -1.0f);
                for (float* g = x + n; g < buf + 80; g++) ASSERT_EQ(*g, -1.0f);
            }
        }
    }
}

// The limit probe's chains are the 32-operation formula itself: after s
// steps every word is the word of s passes, and the words beyond the chains
// stay untouched.
TEST_F(Kernels, ProbeChainsFollowTheFormula) {
    float c[22];
    gatherconstants(2, kconst, c);
    const int words = probewords();
    ASSERT_GE(words, probechains);
    ASSERT_LE(words, probechains * 16);
    std::vector<float> state(words + 4, -1.0f);
    for (int i = 0; i < words; i++) state[i] = startvalue;
    probesteps(300, state.data(), c);
    probesteps(200, state.data(), c);
    const float expected = reference(2, 500);
    for (int i = 0; i < words; i++) ASSERT_TRUE(samebits(state[i], expected)) << "word " << i;
    for (int i = words; i < words + 4; i++) EXPECT_EQ(state[i], -1.0f);
}

TEST_F(Kernels, NoWordsLeavesTheArrayAlone) {
    for (int testnum = 0; testnum < 3; testnum++) {
        float x[4] = {1, 2, 3, 4};
        kernelpass(testnum, 0, x);
        kernelpass(testnum, -5, x);
        EXPECT_EQ(x[0], 1);
        EXPECT_EQ(x[3], 4);
    }
}

}  // namespace
