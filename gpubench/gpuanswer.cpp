/*
 * Works out on the host the words a correct device must return, by iterating the kernels' formula.
 * gpuknownfrom does this for one start value, gpuknownanswers spreads many over threads, and
 * gpuknownword keeps its last result.
 */
#include "gpuanswer.h"

#include <algorithm>
#include <system_error>
#include <thread>
#include <vector>

#include "fixedpoint.h"
#include "formulas.h"
#include "fpenvironment.h"

#include "gpuformulas.h"
#include "gpustate.h"
#include "kconst.h"

gpuword gpuknownfrom(gpuword start, int ops, long long passes) {
    gpuword k[kconstcount], c[22] = {};
    for (int i = 0; i < kconstcount; i++) k[i] = gpuword(kconst[i]);  // widened exactly in double precision
    // Any ops other than 2 or 8 is taken as 32, here and in the formula below.
    gatherconstants(ops == 2 ? 0 : ops == 8 ? 1 : 2, k, c);
    return inkernelarithmetic([&] {
        return iterateword(start, passes, [&](gpuword x) {
            return ops == 2 ? gpucalc2(x, c) : ops == 8 ? gpucalc8(x, c) : gpucalc32(x, c);
        });
    });
}

void gpuknownanswers(const gpuword* starts, gpuword* answers, int size, int ops, long long passes) {
    const unsigned processors = std::thread::hardware_concurrency();
    // hardware_concurrency may return 0 for unknown, which counts as 1. There are no more threads
    // than answers.
    const int team = std::max(1, std::min(size, int(processors ? processors : 1)));
    auto part = [&](int k) {
        // With a team of 4, part 1 takes 1, 5, 9 and so on. No two parts write the same answer, so
        // no lock is needed.
        for (int j = k; j < size; j += team) answers[j] = gpuknownfrom(starts[j], ops, passes);
    };
    std::vector<std::thread> threads;
    for (int k = 1; k < team; k++) {
        try {
            threads.emplace_back(part, k);
        } catch (const std::system_error&) {
            // Fewer threads: this one computes what they would have.
            for (int j = k; j < team; j++) part(j);
            break;
        }
    }
    part(0);
    for (std::thread& t : threads) t.join();
}

gpuword gpuknownword(int ops, long long passes) {
    // One per thread, so devices running at once neither share it nor need a lock.
    thread_local struct {
        bool valid;
        int ops;
        long long passes;
        gpuword answer;
    } last = {};
    if (last.valid && last.ops == ops && last.passes == passes) return last.answer;
    const gpuword z = gpuknownfrom(gpustartvalue, ops, passes);
    last = {true, ops, passes, z};
    return z;
}
