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
#include "check.h"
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

// A row of varied words checked against their own answers: a word changed in
// its last bit, a -0 for a +0 and a NaN are each named at their index in the
// report with its start; a word whose answer's two computations differ is
// not checked; nothing else is named.
TEST(VariedStart, EveryWordCheckedAgainstItsOwnAnswer) {
    constexpr int size = 64, words = 1000, offset = 10, first = 5000;  // a row from word 5000 of its report
    std::vector<float> pool(size), data(words), answers(size), other(size);
    fillpool(pool.data(), size, 11, 3);
    for (int j = 0; j < size; j++) answers[j] = other[j] = pool[j] * 0.5f;  // a stand-in for the formula's answers
    answers[7] = other[7] = 0.0f;
    other[20] = 1.0f;  // not known: its words go unchecked
    for (int i = 0; i < words; i++) data[i] = answers[(offset + i) % size];
    data[300] = std::nextafter(data[300], 10.0f);
    data[7 - offset + size] = -0.0f;
    data[999] = std::nanf("");
    data[20 - offset] = 3.0f;
    rowchecks k = {};
    const wordcheck c = checkvariedinto(&k, data.data(), words, 32, 100, pool.data(), answers.data(), other.data(), size, offset, first);
    EXPECT_EQ(c.differing, 3);
    EXPECT_FALSE(c.good());
    EXPECT_EQ(k.failedrows, 1);
    ASSERT_EQ(k.mismatchcount, 3);
    const int at[] = {first + 7 - offset + size, first + 300, first + 999};
    for (int n = 0; n < 3; n++) {
        EXPECT_EQ(k.mismatches[n].index, at[n]);
        EXPECT_TRUE(k.mismatches[n].varied);
        EXPECT_EQ(k.mismatches[n].start, double(pool[(at[n] - first + offset) % size]));
        EXPECT_EQ(k.mismatches[n].expected, double(answers[(at[n] - first + offset) % size]));
    }
    // A row that never ran keeps its start values: no calculation.
    for (int i = 0; i < words; i++) data[i] = pool[(offset + i) % size];
    rowchecks still = {};
    EXPECT_TRUE(checkvariedinto(&still, data.data(), words, 32, 100, pool.data(), answers.data(), other.data(), size, offset, first).unchanged);
    EXPECT_TRUE(still.firstsame);
}

}  // namespace
