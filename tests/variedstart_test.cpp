// The varied words' start values: a pure function of seed, report and
// index, spread over the whole fraction and the exponents given, and a range
// from which every formula, unfused and fused, in single and double
// precision, keeps every word finite, positive and normal until it stops
// changing (after which any number of passes gives the same word).
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <cstring>
#include <set>
#include <vector>

#include "formulas.h"
#include "kconst.h"
#include "variedstart.h"

namespace {

TEST(VariedStart, TheSameDrawForTheSameCountersAndNewOnesElsewhere) {
    // Draws of today's generator: a change to it would stop a seed from
    // replaying the runs it named.
    EXPECT_EQ(drawnbits(1, 2, 3), 0xD0734750FDE362B3ull);
    EXPECT_EQ(variedstart<float>(1, 2, 3), 0x1.c6c566p-8f);
    EXPECT_EQ(variedstart<double>(1, 2, 3), 0x1.34750fde362b3p-1);
    // Every report and word draws anew: 64-bit draws that repeat would be a
    // broken counter (values may meet by chance: 4000 of 2^27).
    std::set<uint64_t> draws;
    std::set<float> values;
    for (uint64_t report = 1; report <= 4; report++)
        for (uint64_t i = 0; i < 1000; i++) {
            draws.insert(drawnbits(42, report, i));
            values.insert(variedstart<float>(42, report, i));
        }
    EXPECT_EQ(draws.size(), 4000u);
    EXPECT_GT(values.size(), 3980u);
    EXPECT_NE(drawnbits(42, 1, 0), drawnbits(43, 1, 0));
}

TEST(VariedStart, EveryFractionBitAndEveryExponentIsDrawn) {
    uint32_t set = 0, clear = 0;
    std::set<int> exponents;
    for (uint64_t i = 0; i < 4096; i++) {
        const float f = variedstart<float>(9, 1, i);
        uint32_t bits;
        std::memcpy(&bits, &f, sizeof bits);
        set |= bits & 0x7FFFFF;
        clear |= ~bits & 0x7FFFFF;
        int e;
        std::frexp(f, &e);
        exponents.insert(e - 1);
        ASSERT_TRUE(std::isnormal(f) && f > 0) << f;
    }
    EXPECT_EQ(set, 0x7FFFFFu);
    EXPECT_EQ(clear, 0x7FFFFFu);
    EXPECT_EQ(exponents.size(), size_t(variedhighexponent - variedlowexponent + 1));
    EXPECT_EQ(*exponents.begin(), variedlowexponent);
    EXPECT_EQ(*exponents.rbegin(), variedhighexponent);
}

// Each formula from the range's two ends and drawn values, pass by pass
// until the word stops changing: every word finite, positive and normal.
template <class W, class F>
void staysnormal(const char* what, F step) {
    std::vector<W> starts = {W(std::ldexp(1.0, variedlowexponent)), std::nextafter(W(std::ldexp(1.0, variedhighexponent + 1)), W(0))};
    for (uint64_t i = 0; i < 6; i++) starts.push_back(variedstart<W>(5, 1, i));
    for (const W start : starts) {
        W x = start;
        long long p = 0;
        for (; p < 4000000; p++) {
            const W next = step(x);
            ASSERT_TRUE(std::isnormal(next) && next > 0) << what << " from " << start << " at pass " << p << ": " << next;
            if (next == x) break;
            x = next;
        }
        EXPECT_LT(p, 4000000) << what << " from " << start << " never stopped changing";
    }
}

template <class W>
void everyformula(const char* precision) {
    W c[22];
    for (int k = 0; k < 22; k++) c[k] = W(kconst[k + 1]);
    const W a = W(kconst[1]), m = W(kconst[0]);
    const auto fma = [](W x, W y, W z) { return std::fma(x, y, z); };
    staysnormal<W>(precision, [&](W x) { return calc2(x, a, m); });
    staysnormal<W>(precision, [&](W x) { return calc8(x, c); });
    staysnormal<W>(precision, [&](W x) { return calc32(x, c); });
    staysnormal<W>(precision, [&](W x) { return calc8fused(x, c, fma); });
    staysnormal<W>(precision, [&](W x) { return calc32fused(x, c, fma); });
}

TEST(VariedStart, EveryFormulaKeepsItsWordsNormalHoweverManyPasses) {
    everyformula<float>("single precision");
    everyformula<double>("double precision");
}

// Words filled from a report's pool, and each checked against its pool
// answer: a word changed in its last bit, a -0 for a +0 and a NaN are each
// named at their index, and nothing else is.
TEST(VariedStart, EveryWordCheckedAgainstItsOwnAnswer) {
    constexpr int size = 64, words = 1000;
    std::vector<float> pool(size), data(words), answers(size);
    fillpool(pool.data(), size, 11, 3);
    fillfrompool(data.data(), words, pool.data(), size);
    EXPECT_EQ(data[size + 5], pool[5]);
    for (int j = 0; j < size; j++) answers[j] = pool[j] * 0.5f;  // a stand-in for the formula's answers
    answers[7] = 0.0f;
    for (int i = 0; i < words; i++) data[i] = answers[i % size];
    data[300] = std::nextafter(data[300], 10.0f);
    data[7 + size] = -0.0f;
    data[999] = std::nanf("");
    std::vector<int> named;
    const int n = checkfrompool(data.data(), words, answers.data(), size, [&](int i, float, float) { named.push_back(i); });
    EXPECT_EQ(n, 3);
    EXPECT_EQ(named, (std::vector<int>{7 + size, 300, 999}));
}

}  // namespace
