// The GPU benchmark of one precision on the simulated device, in-process:
// formulas, kernels, runtest, options, and whole runs on faulty devices and
// on a fake clock. Built once per precision (GPU_DOUBLE for double).
#include <gtest/gtest.h>
#include <unistd.h>

#include <climits>
#include <cmath>
#include <cstring>
#include <regex>
#include <string>
#include <vector>

#include "testclock.h"
#include "dispatcher.h"
#include "e2epatterns.h"
#include "gpudevice.h"
#include "gpuformulas.h"
#include "gpuoptions.h"
#include "gpustate.h"
#include "runending.h"
#include "platform.h"
#include "reliability.h"
#include "runprogram.h"
#include "devicearrays.h"
#include "simdevice.h"
#include "simfaults.h"
#include "vendrel.h"
#include "whereverdict.h"

namespace {

// Compares the benchmark's results with values worked out on the host and its log with the
// expected text. constants and iterate give the expected word for a number of passes, samebits
// compares it bit for bit, and devicearray carries words to and from the simulated device. The
// fixtures build on each other: gpufixture resets the simulated device's process-wide settings,
// runtestfixture adds the benchmark's arrays, and runfixture runs vendrelmain in a temporary
// directory. Tests change those settings, the injected fault or the clock first and then launch,
// so each must start from the reset.
typedef gpuword W;

// The formulas written out plainly, one operation per line.
W plain2(W z, const W* c) {
    W s = z + c[0];
    return s * c[1];
}
// The value is (z + c0) * c1 - (z + c2) * c3 + (z + c4) * c5. Only the last term is fused; the
// first two products are rounded before the subtraction. Three additions, three multiplications
// and two joins make the 8 operations.
W plain8(W z, const W* c) {
    W s2 = z + c[2];
    W prod = s2 * c[3];
    W s1 = z + c[0];
    W p1 = s1 * c[1];
    W acc = p1 - prod;
    W s3 = z + c[4];
    return fusedmuladd(s3, c[5], acc);
}
// Eleven terms of one addition and one multiplication, joined by ten additions or subtractions,
// make the 32 operations. The first two terms are as in plain8.
W plain32(W z, const W* c) {
    W s2 = z + c[2];
    W prod = s2 * c[3];
    W s1 = z + c[0];
    W p1 = s1 * c[1];
    W acc = p1 - prod;
    for (int k = 2; k < 11; k++) {
        W s = z + c[2 * k];
        // From k = 2 on the signs alternate: an even term is added with one rounding, an odd term
        // is rounded as a product and then subtracted. The last term, k = 10, reads c[20] and
        // c[21], so c needs 22 values.
        if (k % 2 == 0) {
            acc = fusedmuladd(s, c[2 * k + 1], acc);
        } else {
            W p = s * c[2 * k + 1];
            acc = acc - p;
        }
    }
    return acc;
}

std::vector<W> constants(int ops) {
    std::vector<W> c;
    const gpustaterecord s = freshgpustate();
    // The 2 operation formula adds c[0] and multiplies by c[1], which are kconst[1] and kconst[0],
    // hence the reversed order. The longer formulas start at kconst[1] and take 6 or 22 values in
    // sequence.
    if (ops == 2) return {s.kconst[1], s.kconst[0]};
    for (int i = 1; i <= (ops == 8 ? 6 : 22); i++) c.push_back(s.kconst[i]);
    return c;
}

// Stricter than ==: the two zeros differ, a NaN equals itself if its bits agree, and a difference
// in the last bit counts.
bool samebits(W a, W b) { return memcmp(&a, &b, sizeof a) == 0; }

struct gpufixture : ::testing::Test {
    gpustaterecord gpustate = freshgpustate();
    gpudevice* d = gpuopen(0);
    void SetUp() override {
        gpustate.device = d;
        // The settings and the fault belong to the whole process, and tests change them without
        // always putting them back, so every test starts from these values. The list is filled by
        // position and must follow the order of the fields.
        simsettings() = {1, 1024, 49152, uint64_t(4) << 30, 0, -1, -1};
        injectedsimfault = simfault::none;
    }
};

// A fused multiply-add rounds once, a separate product and sum twice, so fusing a wrong pair may
// change no more than the last bit. That is why the formulas are compared by bits, at 3000 values
// along the chain that gpucalc32 itself produces.
TEST_F(gpufixture, FormulasFuseOnlyTheNamedMultiplyAdds) {
    std::vector<W> c2 = constants(2), c8 = constants(8), c32 = constants(32);
    W z = gpustartvalue;
    for (int i = 0; i < 3000; i++) {
        ASSERT_TRUE(samebits(gpucalc2(z, c2.data()), plain2(z, c2.data())));
        ASSERT_TRUE(samebits(gpucalc8(z, c8.data()), plain8(z, c8.data())));
        ASSERT_TRUE(samebits(gpucalc32(z, c32.data()), plain32(z, c32.data())));
        z = gpucalc32(z, c32.data());
    }
    // After 2500 passes from the start value the values are those of the suite.
    W x2 = gpustartvalue, x8 = gpustartvalue, x32 = gpustartvalue;
    for (int p = 0; p < 2500; p++) {
        x2 = gpucalc2(x2, c2.data());
        x8 = gpucalc8(x8, c8.data());
        x32 = gpucalc32(x32, c32.data());
    }
    char s[64];
    snprintf(s, sizeof s, "%10.6f %10.6f %10.6f", double(x2), double(x8), double(x32));
    // The expected text holds for 4 byte words only; in double precision the loop runs but its
    // values are not compared here.
    if (sizeof(W) == 4) {
        EXPECT_EQ(std::string(s), "  0.929538   0.957117   0.890211");
    }
}

// A device array of grid x block words, all startvalue, with a sentinel host copy.
struct devicearray {
    gpudevice* device;
    W* dev = nullptr;
    size_t bytes;
    // The default device is opened anew through gpuopen(0), so a test using another device must
    // pass it. The expectations do not stop the test: a failed allocation is reported and the
    // constructor goes on to the copy.
    explicit devicearray(int words, gpudevice* d = gpuopen(0)) : device(d), bytes(size_t(words) * sizeof(W)) {
        EXPECT_EQ(gpumalloc(device, &dev, bytes), 0);
        std::vector<W> h(words, gpustartvalue);
        EXPECT_EQ(gpucopyin(device, dev, h.data(), bytes), 0);
    }
    ~devicearray() { gpufree(device, dev); }
    std::vector<W> fetch() {
        std::vector<W> h(bytes / sizeof(W));
        EXPECT_EQ(gpucopyout(device, h.data(), dev, bytes), 0);
        return h;
    }
};

// The expected word after a number of passes: the formula is fed its own result each time, so
// iterate(8, 3) is gpucalc8 applied three times to the start value, and 0 times gives the start
// value itself. Every word of an array starts alike, so one value serves for all.
W iterate(int ops, int times) {
    std::vector<W> c = constants(ops);
    W z = gpustartvalue;
    for (int i = 0; i < times; i++)
        z = ops == 2 ? gpucalc2(z, c.data()) : ops == 8 ? gpucalc8(z, c.data()) : gpucalc32(z, c.data());
    return z;
}

TEST_F(gpufixture, KernelsOnTheSimulatedDevice) {
    struct row {
        gpukernel kernel;
        int ops;
        bool counted;  // takes n
        // The kernel loops over its passes itself and obeys the repeat count; the others make one
        // pass a launch.
        bool repeats;
    } rows[] = {{kcalc2, 2, true, false},     {kcalc8, 8, true, false},      {kcalc32, 32, true, false},
                {kcalc2r, 2, true, true},     {kcalc8r, 8, true, true},      {kcalc32r, 32, true, true},
                {ksharecalc2, 2, false, true}, {ksharecalc3, 8, false, true}, {ksharecalc, 32, false, true}};
    // n is 320 - 70 = 250, which ends inside the fourth block of 64: words 192 to 249 are
    // processed and 250 to 319 are not. This catches a kernel that stops only at block boundaries
    // as well as one that ignores n.
    const int grid = 5, block = 64, words = grid * block, n = words - 70;
    for (const row& r : rows) {
        std::vector<W> c = constants(r.ops);
        // One word for each thread of the block: 64 threads need 256 bytes in single precision and
        // 512 in double.
        const int shared = block * int(sizeof(W));
        // rep 3 (or one launch of the once-only kernels): every processed word equal, the rest untouched.
        {
            devicearray a(words);
            ASSERT_EQ(gpulaunch(d, r.kernel, grid, block, shared, n, 3, c.data(), a.dev), 0);
            ASSERT_EQ(gpulasterror(d), 0);
            std::vector<W> h = a.fetch();
            const W expected = iterate(r.ops, r.repeats ? 3 : 1);
            for (int i = 0; i < words; i++) {
                // The shared memory kernels take no n and process the whole grid, so for them the
                // words beyond 250 must change too.
                bool processed = !r.counted || i < n;
                ASSERT_TRUE(samebits(h[i], processed ? expected : gpustartvalue)) << "kernel " << r.kernel << " word " << i;
            }
        }
        if (!r.repeats) continue;
        // rep 0 and negative change nothing; rep 1 equals one launch of the once-only kernel.
        for (int rep : {0, -4}) {
            devicearray a(words);
            ASSERT_EQ(gpulaunch(d, r.kernel, grid, block, shared, n, rep, c.data(), a.dev), 0);
            for (W w : a.fetch()) ASSERT_TRUE(samebits(w, gpustartvalue));
        }
        devicearray once(words), onceonly(words);
        gpulaunch(d, r.kernel, grid, block, shared, words, 1, c.data(), once.dev);
        gpukernel plain = r.ops == 2 ? kcalc2 : r.ops == 8 ? kcalc8 : kcalc32;
        // The once-only kernel is given a repeat count of 0 here and still makes its single pass,
        // so it must not look at that argument. Both launches cover all 320 words.
        gpulaunch(d, plain, grid, block, 0, words, 0, c.data(), onceonly.dev);
        EXPECT_EQ(once.fetch(), onceonly.fetch());
    }
}

TEST_F(gpufixture, LaunchesBeyondTheDeviceLimitsFail) {
    std::vector<W> c = constants(32);
    devicearray a(4096);
    // The 2 x 2048 words fit the array exactly, so only the 2048 threads in a block, above the
    // limit of 1024 set in SetUp, can be the cause of the failure.
    EXPECT_EQ(gpulaunch(d, kcalc32, 2, 2048, 0, 4096, 0, c.data(), a.dev), 0 + 9);
    EXPECT_STREQ(gpuerrortext(d, gpulasterror(d)), "invalid configuration argument");
    EXPECT_EQ(gpulasterror(d), 0);  // reading clears it
    // 65536 bytes of shared memory exceed the 49152 of SetUp, while 16 x 256 = 4096 words still
    // fit the array. The error of the launch before has been read by now, so the text that follows
    // belongs to this one.
    EXPECT_NE(gpulaunch(d, ksharecalc, 16, 256, 65536, 0, 1, c.data(), a.dev), 0);
    EXPECT_STREQ(gpuerrortext(d, gpulasterror(d)), "invalid argument");
    EXPECT_NE(gpulaunch(d, kcalc32, 32, 256, 0, 8192, 0, c.data(), a.dev), 0);  // beyond the allocation
    EXPECT_STREQ(gpuerrortext(d, gpulasterror(d)), "invalid device pointer");
}

TEST_F(gpufixture, MemoryIsAccounted) {
    uint64_t f, t;
    gpumeminfo(d, &f, &t);
    // Free memory equals the total only if the tests before this one in the process gave back
    // their arrays, so a leak elsewhere shows up here.
    EXPECT_EQ(f, t);
    W* p;
    ASSERT_EQ(gpumalloc(d, &p, 1 << 20), 0);
    gpumeminfo(d, &f, &t);
    EXPECT_EQ(t - f, uint64_t(1) << 20);
    W* toobig;
    // 5 GiB against a total of 4 GiB. The pointer goes in uninitialised, so the null expected next
    // must be written by gpumalloc itself when it fails.
    EXPECT_NE(gpumalloc(d, &toobig, size_t(5) << 30), 0);
    EXPECT_EQ(toobig, nullptr);
    gpufree(d, p);
    gpumeminfo(d, &f, &t);
    EXPECT_EQ(f, t);
}

// Two simulated devices hold their own memory; each launch of the
// reliability kernels records the multiprocessor of every block, the blocks
// moving between the four from launch to launch; a faulty multiprocessor of
// one device spoils the blocks it ran there, and only those.
TEST_F(gpufixture, DevicesKeepApartAndRecordWhereEachBlockRan) {
    simsettings().devices = 2;
    simsettings().multiprocessors = 4;
    gpudevice* other = gpuopen(1);
    W* p;
    ASSERT_EQ(gpumalloc(d, &p, 4096), 0);
    uint64_t f, t;
    gpumeminfo(other, &f, &t);
    EXPECT_EQ(f, t) << "the other device's memory";
    // The refused call must leave the array allocated, since the owning device frees it with
    // success on the next line.
    EXPECT_NE(gpufree(other, p), 0) << "not the other device's array";
    EXPECT_EQ(gpufree(d, p), 0);

    const int grid = 8, block = 32, words = grid * block;
    std::vector<W> c = constants(32);
    auto where = [&](gpudevice* device, std::vector<W>* out) {
        // w takes one entry per block from the kernel, through the optional last argument of
        // gpulaunch. It is allocated as grid words, which is enough in both precisions because an
        // entry is 4 bytes.
        devicearray x(words, device), w(grid, device);
        EXPECT_EQ(gpulaunch(device, kcalc32r, grid, block, 0, words, 2, c.data(), x.dev, w.dev), 0);
        *out = x.fetch();
        std::vector<W> raw = w.fetch();
        std::vector<int32_t> places(grid);
        // The entries are packed 4 byte integers whatever the precision: the 8 blocks fill 32
        // bytes, the whole array in single and its first half in double. Converting word by word
        // would give wrong places in double, hence the copy of raw bytes.
        memcpy(places.data(), raw.data(), grid * sizeof(int32_t));
        return places;
    };
    std::vector<W> first, second;
    const std::vector<int32_t> a = where(d, &first), b = where(d, &second);
    for (int blk = 0; blk < grid; blk++) {
        EXPECT_GE(a[blk], 0);
        EXPECT_LT(a[blk], 4);
        // The wrap from block 7 back to block 0 holds only because the 8 blocks are a multiple of
        // the 4 multiprocessors; another grid size would need that kept.
        EXPECT_EQ(a[(blk + 1) % grid], (a[blk] + 1) % 4) << "neighbouring blocks on neighbouring multiprocessors";
        EXPECT_EQ(b[blk], (a[blk] + 1) % 4) << "the next launch moves every block";
    }
    injectedsimfault = simfault::multiprocessor;
    simsettings().faultdevice = 1;
    simsettings().faultmultiprocessor = 2;
    std::vector<W> sound, faulty;
    where(d, &sound);
    const std::vector<int32_t> placed = where(other, &faulty);
    const W right = iterate(32, 2);
    int wrong = 0;
    for (int i = 0; i < words; i++) {
        EXPECT_TRUE(samebits(sound[i], right)) << i;
        // The fault spoils the first word of each block that ran on multiprocessor 2. With 8
        // blocks over 4 multiprocessors that is 2 blocks, so 2 wrong words are expected at the
        // end.
        const bool spoilt = placed[i / block] == 2 && i % block == 0;
        EXPECT_EQ(!samebits(faulty[i], right), spoilt) << i;
        wrong += spoilt;
    }
    EXPECT_EQ(wrong, grid / 4);
}

// runtest over a small array, for every test.
struct runtestfixture : gpufixture {
    // The sizes and test number go in first, because setuparrays and fillandsend are given nothing
    // but gpustate. Each call allocates, so a test that loops releases the arrays before preparing
    // again.
    void prepare(int words, int passes, int testid, int group) {
        gpustate.words = words;
        gpustate.passes = passes;
        gpustate.threads = 64;
        gpustate.testid = testid;
        gpustate.opsgroup = group;
        setuparrays(gpustate);
        fillandsend(gpustate);
    }
    // Runs also after a test that has released its arrays in its loop, so releasearrays must
    // accept a state with nothing left to release. It matters when an ASSERT leaves the loop
    // early.
    void TearDown() override { releasearrays(gpustate); }
};

TEST_F(runtestfixture, EveryTestLeavesItsWordsAndOperationCount) {
    struct row {
        int testid, group, ops;
        // True where runtest itself has brought the results back into hostbuf. Otherwise the host
        // copy must still hold the start value until fetcharray is called.
        bool hostupdated;
    } rows[] = {{0, 0, 2, true},  {1, 1, 8, true},  {2, 2, 32, false}, {3, 0, 2, false}, {4, 0, 2, false},
                {5, 0, 8, false}, {6, 0, 8, false}, {7, 0, 32, false}, {8, 0, 32, false}};
    for (const row& r : rows) {
        prepare(1000, 7, r.testid, r.group);
        runtest(gpustate);
        EXPECT_EQ(gpustate.opsword, r.ops);
        // Seven passes must give the same word whether the test repeats in the host's launches or
        // inside the kernel, so one expected value serves all nine rows.
        const W expected = iterate(r.ops, 7);
        EXPECT_TRUE(samebits(gpustate.hostbuf[999], r.hostupdated ? expected : gpustartvalue)) << r.testid;
        fetcharray(gpustate);
        for (int i = 0; i < 1000; i++) ASSERT_TRUE(samebits(gpustate.hostbuf[i], expected)) << r.testid << " " << i;
        releasearrays(gpustate);
    }
}

// The line of the check of a test in dispatcher.cpp: tests 0 to 2 share one
// place, tests 3 to 8 have one each.
int checkline(int testid) {
    // The source is read at run time, so it must be the text the program was built from, or the
    // line numbers will not agree.
    std::string source = readfile(std::string(SOURCEDIR) + "/gpubench/dispatcher.cpp");
    std::vector<std::string> lines = splitlines(source);
    int seen = 0;
    for (size_t i = 0; i < lines.size(); i++) {
        if (lines[i].find("        CHECKS();") == std::string::npos && lines[i].find("            CHECKS();") == std::string::npos)
            continue;
        // The checks are counted from 0 in the order they stand in the source: test 2 takes the
        // first, test 3 the second and test 8 the seventh. Adding, moving or reindenting a
        // CHECKS() line there changes this count. The result counts lines from 1, as error
        // messages do.
        if (seen == (testid <= 2 ? 0 : testid - 2)) return int(i) + 1;
        seen++;
    }
    return -1;
}

// The device error is thrown to the program's main function, which ends the
// run with it (status -1, the whole program: GpuProgram tests).
TEST_F(runtestfixture, ABlockAboveTheDeviceLimitEndsTheRun) {
    for (int testid : {0, 3, 8}) {
        prepare(1000, 2, testid, 1);
        // Lowered only after prepare, so the arrays are set up under the normal limit and the
        // launch with 64 threads in a block is what fails. The limit is put back before the next
        // test number.
        simsettings().maxthreadsperblock = 32;
        try {
            runtest(gpustate);
            ADD_FAILURE() << "test " << testid << " ran";
        } catch (const runfailure& f) {
            EXPECT_EQ(f.kind, runfailure::device);
            EXPECT_EQ(f.message, "cutilCheckMsg() CUTIL CUDA error: Kernel execution failed in file <dispatcher.cpp>, line " +
                                     std::to_string(checkline(testid)) + " : invalid configuration argument.\n");
        }
        simsettings().maxthreadsperblock = 1024;
        releasearrays(gpustate);
    }
}

// The rows fix the rules. M gives reliability mode only as the first argument, and without a
// usable number means 1 minute. R raises anything below 100 to 100, keeps an earlier larger value,
// and as the last argument leaves passes at 0. T and S fall back to 256 and 15 on numbers below 1,
// FC picks test 8 instead of 7, and case does not matter.
TEST(GpuOptions, Rules) {
    struct row {
        std::vector<const char*> args;
        bool relmode;
        int minutes, passes, seconds, threads, words, reltest;
    } rows[] = {
        {{}, false, 0, 0, 15, 256, 0, 7},
        {{"M"}, true, 1, 0, 15, 256, 0, 7},
        {{"M", "5", "FC"}, true, 5, 0, 15, 256, 0, 8},
        {{"M", "5", "M"}, true, 1, 0, 15, 256, 0, 7},
        {{"FC", "M", "5"}, false, 0, 0, 15, 256, 0, 8},
        {{"R", "50"}, false, 0, 100, 15, 256, 0, 7},
        {{"R", "0"}, false, 0, 100, 15, 256, 0, 7},
        {{"R", "x"}, false, 0, 100, 15, 256, 0, 7},
        {{"R", "5000"}, false, 0, 5000, 15, 256, 0, 7},
        {{"R", "5000", "R", "0"}, false, 0, 5000, 15, 256, 0, 7},
        {{"T", "1024"}, false, 0, 0, 15, 1024, 0, 7},
        {{"T", "-3", "S", "0"}, false, 0, 0, 15, 256, 0, 7},
        {{"W", "200000", "S", "7"}, false, 0, 0, 7, 256, 200000, 7},
        {{"m", "0", "t", "64"}, true, 1, 0, 15, 64, 0, 7},
        {{"Minutes", "3", "R"}, true, 3, 0, 15, 256, 0, 7},
        {{"R", "200", "T", "8", "S", "9", "W", "999", "M", "2", "fc"}, false, 0, 200, 9, 8, 999, 8},
    };
    for (const row& r : rows) {
        // No null pointer follows the last argument here, so the option reader must go by the
        // count alone, also when an option that wants a value comes last.
        std::vector<char*> argv = {const_cast<char*>("vendrel")};
        for (const char* a : r.args) argv.push_back(const_cast<char*>(a));
        gpurequests q = readgpuoptions(int(argv.size()), argv.data());
        std::string what;
        for (const char* a : r.args) what += std::string(a) + " ";
        EXPECT_EQ(q.relmode, r.relmode) << what;
        EXPECT_EQ(q.minutes, r.minutes) << what;
        EXPECT_EQ(q.passes, r.passes) << what;
        EXPECT_EQ(q.seconds, r.seconds) << what;
        EXPECT_EQ(q.threads, r.threads) << what;
        EXPECT_EQ(q.words, r.words) << what;
        EXPECT_EQ(q.reltest, r.reltest) << what;
    }
}

// The device's verdict from its reports' findings: one multiprocessor that
// ran every wrong word is named; several that each ran every one (their
// blocks ran on each in the report's launches) are not told apart, and
// never called memory; the same words on changing multiprocessors are
// memory; anything else is listed.
TEST(GpuWhere, VerdictOfEachKindOfFinding) {
    // In the first case multiprocessor 2 ran both wrong words of report 2 but none of report 1,
    // while multiprocessor 1 ran all 3 and all 2, so only 1 explains every report. In the last
    // case two multiprocessors have one word each, and the short form names the first.
    struct verdictcase {
        std::vector<wherefinding> where;
        std::string verdict, ending;
    } cases[] = {
        {{{1, 3, {{1, 3}, {0, 1}}, 0, 512}, {2, 2, {{1, 2}, {2, 2}}, 256, 768}},
         "  5 wrong words in 2 of 4 reports, every one computed on multiprocessor 1: multiprocessor 1 computes wrong\n",
         "5 wrong words on multiprocessor 1"},
        {{{1, 2, {{0, 2}, {1, 2}, {2, 2}, {3, 2}}, 0, 256}, {2, 2, {{0, 2}, {1, 2}, {2, 2}, {3, 2}}, 0, 256}},
         "  4 wrong words in 2 of 4 reports, every one computed on each of 4 multiprocessors (0, 1, 2, 3) in its report's "
         "launches: which computes wrong is not known\n",
         "4 wrong words on one of multiprocessors 0, 1, 2, 3"},
        {{{1, 1, {{0, 1}}, 40, 40}, {2, 1, {{1, 1}}, 40, 40}, {3, 1, {{2, 1}}, 40, 40}},
         "  3 wrong words at the same words (40 to 40) in 3 of 4 reports, computed on 3 multiprocessors: memory, not a "
         "multiprocessor\n",
         "3 wrong words at the same words on 3 multiprocessors: memory"},
        {{{1, 2, {{0, 1}, {5, 1}}, 3, 900}},
         "  2 wrong words in 1 of 4 reports, computed on multiprocessor 0 (1 word), multiprocessor 5 (1 word)\n",
         "2 wrong words, most on multiprocessor 0"},
    };
    for (const verdictcase& c : cases) {
        EXPECT_EQ(whereverdict(c.where, 4), c.verdict);
        long long words = 0;
        for (const wherefinding& f : c.where) words += f.words;
        EXPECT_EQ(whereshort(c.where, words), c.ending);
    }
    // Without findings there is no verdict line at all.
    EXPECT_EQ(whereverdict({}, 4), "");
}

TEST(GpuReport, CountsAndMegabytes) {
    // The second argument works out to 60: a report is no longer than the minute it falls in.
    // Reports are counted in whole ones, so 60 / 7 = 8.57 gives 8.
    EXPECT_EQ(reportcount(1, 100 > 60 ? 60 : 100), 1);
    EXPECT_EQ(reportcount(1, 7), 8);
    EXPECT_EQ(reportcount(1, 15), 4);
    // 15 / 1.75 = 8.57 is rounded down to 8, with one call as the least. A call that took no
    // measurable time also gives one instead of a division by zero.
    EXPECT_EQ(callsperreport(15, 1.75), 8);
    EXPECT_EQ(callsperreport(1, 1.75), 1);   // a call longer than the report: still one
    EXPECT_EQ(callsperreport(2, 2.5), 1);
    EXPECT_EQ(callsperreport(15, 0.0), 1);
    // A GiB counts as 1000 here, not 1024 or 1073.
    EXPECT_EQ(gpumegabytes(uint64_t(1) << 30), 1000);
    EXPECT_EQ(gpumegabytes(uint64_t(24) << 30), 24000);  // beyond 4 GiB
    EXPECT_EQ(corespermultiprocessor(1, 3, false), 8);
    EXPECT_EQ(corespermultiprocessor(8, 6, false), 128);
    EXPECT_EQ(corespermultiprocessor(7, 5, true), 8);
}

// Whole runs in-process, in a directory of their own, on a clock that moves
// a fixed step at every reading.
int64_t fakenow = 0, fakestep = 0;
// The clock moves before it is returned, so two readings in a row are exactly fakestep nanoseconds
// apart. A further reading between the start and the end of a timed stretch would add another step
// and change the counts expected by the tests below.
int64_t fakecounter() { return fakenow += fakestep; }

// A clock that runs through the start-up's clock measurement (ten trials of
// two readings, each reading 20 ms on) and then stops.
int fakereads = 0;
// After 20 readings, 400 ms on from the start, every interval measures zero. fakereads must be set
// to 0 before a run, or the clock stands still from the beginning.
int64_t stoppingcounter() { return ++fakereads <= 20 ? fakenow += 20000000 : fakenow; }

struct runfixture : gpufixture {
    tempdir dir;
    std::string oldcwd;
    void SetUp() override {
        // The override replaces the base version, so the device settings are reset only through
        // this call.
        gpufixture::SetUp();
        char buf[4096];
        oldcwd = getcwd(buf, sizeof buf);
        ASSERT_EQ(chdir(dir.path.c_str()), 0);
        // The program prompts for a key at its end; with standard input at end of file a read
        // returns at once instead of holding up the test.
        ASSERT_TRUE(freopen("/dev/null", "r", stdin));
    }
    void TearDown() override {
        // Takes the fake clock away even when an ASSERT has left the test before its own reset, so
        // it cannot reach the next test.
        testclock = nullptr;
        (void)!chdir(oldcwd.c_str());
    }
    // Runs the whole program as if from the command line and returns its log file, with standard
    // output as an extra. Over the tests the status is 0 for a good run, 1 for memory that could
    // not be had, 2 for wrong results and 3 when nothing ran. The log stays in the directory, so
    // tests that run more than once remove it in between.
    std::string run(std::vector<const char*> args, int* status, std::string* console = nullptr) {
        std::vector<char*> argv = {const_cast<char*>("vendrel")};
        for (const char* a : args) argv.push_back(const_cast<char*>(a));
        testing::internal::CaptureStdout();
        *status = vendrelmain(int(argv.size()), argv.data());
        std::string out = testing::internal::GetCapturedStdout();
        if (console) *console = out;
        return readfile(dir.file("CudaLog.txt"));
    }
};

TEST_F(runfixture, ADeviceThatLeavesTheArrayUnchanged) {
    injectedsimfault = simfault::unchanged;
    int status;
    std::string console;
    std::string log = run({"R", "100", "W", "1000"}, &status, &console);
    EXPECT_EQ(status, 2);
    size_t rows = 0;
    for (const std::string& l : splitlines(log))
        if (l.find("         See later   No") != std::string::npos) rows++;
    EXPECT_EQ(rows, 33u);
    EXPECT_NE(log.find(" ERROR - At least one first result of 0.999999 (DP 0.9999989867210388) - no calculations?\n\n"),
              std::string::npos);
    EXPECT_NE(console.find(" ERROR - At least one first result of 0.999999 - no calculations?\n\n"), std::string::npos);
    EXPECT_NE(console.find("           See log   No\n"), std::string::npos);
    // All words still hold the start value and so agree with word 0; the comparison between words
    // finds nothing, and only the check of the first result reveals the fault.
    EXPECT_EQ(log.find("First Unexpected Results"), std::string::npos);
}

TEST_F(runfixture, ADeviceThatCorruptsWords) {
    injectedsimfault = simfault::corrupt;
    int status;
    std::string log = run({"R", "100", "W", "1000"}, &status);
    EXPECT_EQ(status, 2);
    size_t at = log.find(" First Unexpected Results - not same as word 0\n");
    // Must stop the test here, as substr would throw on a heading that was not found.
    ASSERT_NE(at, std::string::npos);
    std::vector<std::string> lines = splitlines(log.substr(at));
    std::regex record(R"( Data in & out      1000    2     100 word +([0-9]+) was +[0-9.]+ not +([0-9.]+))");
    for (int i = 1; i <= 10; i++) {
        std::smatch m;
        ASSERT_TRUE(std::regex_match(lines[i], m, record)) << lines[i];
        // The corrupted words are 3, 7, 11 and so on, up to 39 in the tenth record. The list ends
        // after ten, which the empty line at index 11 confirms.
        EXPECT_EQ(std::stoi(m[1]), 3 + 4 * (i - 1));
    }
    EXPECT_EQ(lines[11], "");
}

TEST_F(runfixture, NoDevices) {
    simsettings().devices = 0;
    int status;
    std::string console;
    std::string log = run({}, &status, &console);
    EXPECT_EQ(status, 3) << "nothing ran";
    std::vector<std::string> patterns = {lit(" " + std::string(56, '*')), "",
                                         R"(  CUDA 3\.1 x(64|86) (Single|Double) Precision Zorbin 1\.31 )" + datepattern, ""};
    std::vector<std::string> info = infopatterns(false, sizeof(void*) == 4);
    info[0] = lit(" Hardware  Information");
    info[4] = lit(" Windows  Information");
    // Only the first nine information lines are expected, after which the log goes straight to the
    // message that no device was found.
    patterns.insert(patterns.end(), info.begin(), info.begin() + 9);
    patterns.insert(patterns.end(), {"", "  No CUDA devices found ", "", ""});
    expectlines(log, patterns, "log");
    EXPECT_NE(console.find("\n\n  No CUDA devices found \n\n Press any key\n"), std::string::npos);
}

// Reliability mode on the fake clock: every call of runtest seems to take
// the clock's step.
TEST_F(runfixture, ReliabilityReportsOnAFakeClock) {
    struct row {
        std::vector<const char*> args;
        int64_t step;
        int reports, calls;
    } rows[] = {
        {{"M", "1", "S", "100", "W", "2048"}, 250000000, 1, 240},  // seconds become 60; 60 / 0.25
        {{"M", "1", "S", "7", "W", "2048"}, 500000000, 8, 14},     // 60 / 7 reports of 7 / 0.5 calls
    };
    for (const row& r : rows) {
        fakenow = 0;
        fakestep = r.step;
        testclock = fakecounter;
        int status;
        std::string console;
        std::string log = run(r.args, &status, &console);
        testclock = nullptr;
        EXPECT_EQ(status, 0);
        std::smatch m;
        ASSERT_TRUE(std::regex_search(log, m, std::regex(R"(Repeat former ([0-9]+) times)")));
        EXPECT_EQ(std::stoi(m[1]), r.calls);
        std::regex reportline(R"( +([0-9]+) +[0-9.]+ +[0-9]+   None found)");
        // Only report lines without an error match, so a report that found wrong words would lower
        // the count and fail the test.
        int reports = 0;
        for (const std::string& l : splitlines(log))
            if (std::regex_match(l, reportline)) reports++;
        EXPECT_EQ(reports, r.reports) << log;
        EXPECT_NE(log.find("  Results of all calculations should be -    "), std::string::npos);
        remove(dir.file("CudaLog.txt").c_str());
    }
}

TEST_F(runfixture, AClockThatDoesNotMovePrintsNoInfinity) {
    fakenow = 0;
    fakereads = 0;
    testclock = stoppingcounter;
    int status;
    std::string console;
    std::string log = run({"M", "1", "S", "30", "W", "2048"}, &status, &console);
    EXPECT_EQ(status, 0);
    // Times of zero would turn a speed into inf, or nan for zero over zero, if they were divided
    // by unchecked.
    EXPECT_EQ(log.find("inf"), std::string::npos) << log;
    EXPECT_EQ(log.find("nan"), std::string::npos) << log;
    // A call that seems to take no time gives one call a report, as callsperreport does for 0.0,
    // so the run still ends by its counts and not by the clock.
    EXPECT_NE(log.find("Repeat former 1 times"), std::string::npos) << log;
}

TEST_F(runfixture, ADeviceArrayThatCannotBeHadEndsTheRunWithStatusOne) {
    // The third size is 100 x 1000 words, rounded up to whole blocks of 256: 391 x 256 = 100096
    // words. That is 400384 bytes in single precision, beyond the 100000 here, while 10240 words
    // for the second size take 40960, or 81920 in double.
    simsettings().totalmem = 100000;  // room for the first two sizes only
    int status;
    std::string log = run({"W", "1000", "R", "100"}, &status);
    EXPECT_EQ(status, 1);
    EXPECT_NE(log.find(" Data in & out      1000    2     100 "), std::string::npos) << log;
    const std::string error = " ERROR - cannot allocate " + std::to_string(100096 * sizeof(gpuword)) +
                              " bytes of device memory: out of memory\n";
    EXPECT_NE(log.find("\n" + error), std::string::npos)
        << "the log says why the run ended\n" << log;
    EXPECT_EQ(log.find("Hardware  Information"), std::string::npos) << log;
}

// A device whose repeats fall one short: every word agrees with word 0, so
// only the known answer of the first report shows it.
TEST_F(runfixture, ReliabilityChecksTheFirstReportAgainstTheKnownAnswer) {
    for (simfault fault : {simfault::none, simfault::repeatfewer}) {
        injectedsimfault = fault;
        fakenow = 0;
        fakestep = 1750000000;  // calibrated at once: 2 passes a call, far from the fixed point
        testclock = fakecounter;
        int status;
        std::string console;
        std::string log = run({"M", "1", "S", "100", "W", "2048"}, &status, &console);
        testclock = nullptr;
        std::smatch m;
        ASSERT_TRUE(std::regex_search(log, m, std::regex(R"(Tests - 2048 [48] Byte Words, 32 Operations Per Word, ([0-9]+) Repeat Passes)")));
        const long long passes = std::stoll(m[1]);
        char line[120];
        // The pass count is taken from the log because the program calibrates it itself. The
        // expected line is then built from the host's own result for that many passes, to 16
        // decimals.
        snprintf(line, sizeof line, " ERROR - Not the known answer of %lld passes, %18.16f\n", passes,
                 double(iterate(32, int(passes))));
        const bool faulty = fault == simfault::repeatfewer;
        EXPECT_EQ(status, faulty ? 2 : 0);
        // Checked both ways: the error line must be there with the fault and absent without it, so
        // a check that always or never fires fails the test.
        EXPECT_EQ(log.find(line) != std::string::npos, faulty) << log;
        EXPECT_EQ(console.find(line) != std::string::npos, faulty) << console;
        EXPECT_NE(log.find("   None found"), std::string::npos) << "every word agrees with the first report";
        remove(dir.file("CudaLog.txt").c_str());
    }
}

TEST_F(runfixture, ExtraTestsOnlyWhenTheLastCalculateRowTookAtMostOneAndAHalfSeconds) {
    struct row {
        // Nanoseconds on either side of the limit: exactly 1.5 seconds still allows the extra
        // tests, one nanosecond more does not.
        int64_t step;
        bool extra;
    } rows[] = {{1500000000, true}, {1500000001, false}};
    for (const row& r : rows) {
        fakenow = 0;
        fakestep = r.step;
        testclock = fakecounter;
        int status;
        std::string log = run({"R", "100", "W", "512"}, &status);
        testclock = nullptr;
        EXPECT_EQ(status, 0);
        EXPECT_EQ(log.find("\n Extra tests - loop in main CUDA Function\n\n") != std::string::npos, r.extra);
        EXPECT_EQ(log.find("\n Extra tests not run as 2 second timeout is possible\n\n") != std::string::npos, !r.extra);
        // A result row, not just the heading, shows that the extra tests ran; 51200 words are 100
        // times the 512 asked for.
        EXPECT_EQ(log.find(" Shared Memory     51200   32       1 ") != std::string::npos, r.extra);
        remove(dir.file("CudaLog.txt").c_str());
    }
}

}  // namespace
