// The OpenCL device of one precision, in-process, on the runtime installed
// here (PoCL's CPU device): each kernel against the host formulas over words
// spread across [0.5, 1.5), and the limits checked before a launch. Built
// once per precision (GPU_DOUBLE for double).
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "gpudevice.h"
#include "gpuformulas.h"
#include "kconst.h"

namespace {

typedef gpuword W;

std::vector<W> constants(int ops) {
    if (ops == 2) return {W(kconst[1]), W(kconst[0])};
    std::vector<W> c;
    for (int i = 1; i <= (ops == 8 ? 6 : 22); i++) c.push_back(W(kconst[i]));
    return c;
}

W formula(int ops, W z, const W* c) { return ops == 2 ? gpucalc2(z, c) : ops == 8 ? gpucalc8(z, c) : gpucalc32(z, c); }

bool samebits(W a, W b) { return memcmp(&a, &b, sizeof a) == 0; }

struct openclfixture : ::testing::Test {
    static constexpr int block = 64, grid = 16, threads = block * grid;
    static constexpr int n = 1000;  // fewer words than threads
    gpudevice* d = gpuopen(0);
    gpuword* x = nullptr;
    std::vector<W> spread = std::vector<W>(threads);

    void SetUp() override {
        ASSERT_GT(gpudevicecount(), 0) << "no OpenCL device: " << (gpunodevicereason() ? gpunodevicereason() : "");
        ASSERT_EQ(gpupreload(d), 0) << gpuerrortext(d, gpulasterror(d));
        ASSERT_EQ(gpumalloc(d, &x, sizeof(W) * threads), 0);
        // Words not multiples of any power of two near one, where contraction
        // or reordering shows in the last bit.
        for (int i = 0; i < threads; i++) spread[i] = W(0.5) + W(i) / W(threads) + W(i % 7) * W(1e-4);
    }
    void TearDown() override {
        if (x) gpufree(d, x);
        EXPECT_EQ(gpulasterror(d), 0);
    }
    std::vector<W> run(gpukernel k, int rep, int words = n) {
        EXPECT_EQ(gpucopyin(d, x, spread.data(), sizeof(W) * threads), 0);
        const int ops = k % 3 == 0 ? 2 : k % 3 == 1 ? 8 : 32;
        const std::vector<W> c = constants(ops);
        EXPECT_EQ(gpulaunch(d, k, grid, block, block * int(sizeof(W)), words, rep, c.data(), x), 0);
        EXPECT_EQ(gpusynchronize(d), 0);
        EXPECT_EQ(gpulasterror(d), 0);
        std::vector<W> out(threads);
        EXPECT_EQ(gpucopyout(d, out.data(), x, sizeof(W) * threads), 0);
        return out;
    }
};

TEST_F(openclfixture, EveryKernelMatchesTheHostFormulasBitForBit) {
    struct kernelcase {
        gpukernel kernel;
        int ops, rep;
        bool all;  // every thread's word, not only the first n
    } cases[] = {{kcalc2, 2, 1, false},       {kcalc8, 8, 1, false},      {kcalc32, 32, 1, false},
                 {kcalc2r, 2, 5, false},      {kcalc8r, 8, 5, false},     {kcalc32r, 32, 5, false},
                 {ksharecalc2, 2, 5, true},   {ksharecalc3, 8, 5, true},  {ksharecalc, 32, 5, true},
                 {kcalc32r, 32, 0, false},    {kcalc8r, 8, -3, false},    {ksharecalc, 32, 0, true}};
    for (const kernelcase& t : cases) {
        const std::vector<W> c = constants(t.ops);
        const std::vector<W> out = run(t.kernel, t.rep);
        int wrong = 0;
        for (int i = 0; i < threads; i++) {
            W want = spread[i];
            if (i < n || t.all)
                for (int r = 0; r < t.rep; r++) want = formula(t.ops, want, c.data());
            if (!samebits(out[i], want) && wrong++ < 3)
                ADD_FAILURE() << "kernel " << t.kernel << " rep " << t.rep << " word " << i << ": " << out[i]
                              << " not " << want;
        }
        EXPECT_EQ(wrong, 0) << "kernel " << t.kernel << " rep " << t.rep;
    }
}

TEST_F(openclfixture, PreparingALaunchShapeChangesNoWord) {
    ASSERT_EQ(gpucopyin(d, x, spread.data(), sizeof(W) * threads), 0);
    ASSERT_EQ(gpuprepare(d, grid, block, block * int(sizeof(W)), x), 0);
    std::vector<W> out(threads);
    ASSERT_EQ(gpucopyout(d, out.data(), x, sizeof(W) * threads), 0);
    EXPECT_EQ(memcmp(out.data(), spread.data(), sizeof(W) * threads), 0);
}

// A launch beyond a limit returns its error and leaves it pending for the
// dispatcher's check; the device goes on working.
TEST_F(openclfixture, LaunchesBeyondTheLimitsAreRefusedBeforeTheyReachTheDevice) {
    gpuproperties p;
    ASSERT_EQ(gpudeviceproperties(d, &p), 0);
    const std::vector<W> c = constants(32);
    struct limitcase {
        gpukernel kernel;
        int grid, block, sharedbytes;
        const char* text;
    } cases[] = {{ksharecalc, 1, block, p.sharedmemperblock + 1, "bytes of shared memory per block"},
                 {ksharecalc2, 1, block, 1 << 30, "bytes of shared memory per block"},
                 {kcalc32, 1, p.maxthreadsperblock + 1, 0, "threads per block"},
                 {kcalc32r, 0, block, 0, "a grid of 0 blocks"}};
    for (const limitcase& t : cases) {
        const int e = gpulaunch(d, t.kernel, t.grid, t.block, t.sharedbytes, n, 1, c.data(), x);
        EXPECT_NE(e, 0) << t.text;
        EXPECT_EQ(gpusynchronize(d), 0);
        EXPECT_EQ(gpulasterror(d), e);
        EXPECT_NE(std::string(gpuerrortext(d, e)).find(t.text), std::string::npos) << gpuerrortext(d, e);
        EXPECT_EQ(gpulasterror(d), 0) << "read once, the error is cleared";
    }
    gpuword* huge = nullptr;
    const int e = gpumalloc(d, &huge, size_t(1) << 52);
    EXPECT_NE(e, 0);
    EXPECT_EQ(huge, nullptr);
    EXPECT_NE(std::string(gpuerrortext(d, e)).find("CL_INVALID_BUFFER_SIZE"), std::string::npos) << gpuerrortext(d, e);
    // The device still computes.
    const std::vector<W> out = run(kcalc2, 1);
    const std::vector<W> c2 = constants(2);
    EXPECT_TRUE(samebits(out[0], gpucalc2(spread[0], c2.data())));
}

}  // namespace
