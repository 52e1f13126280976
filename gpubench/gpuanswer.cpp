#include "gpuanswer.h"

#include "gpuformulas.h"
#include "gpustate.h"

gpuword gpuknownword(int ops, long long passes) {
    static struct {
        bool valid;
        int ops;
        long long passes;
        gpuword answer;
    } last = {};
    if (last.valid && last.ops == ops && last.passes == passes) return last.answer;
    const gpuword* k = gpustate.kconst;
    // The 2-operation kernels take kconst 1 and 0; the others kconst 1 onwards.
    const gpuword two[2] = {k[1], k[0]};
    const gpuword* c = ops == 2 ? two : k + 1;
    gpuword z = gpustartvalue;
    for (long long p = 0; p < passes; p++) {
        const gpuword next = ops == 2 ? gpucalc2(z, c) : ops == 8 ? gpucalc8(z, c) : gpucalc32(z, c);
        if (next == z) break;  // a fixed point: every further pass leaves it
        z = next;
    }
    last = {true, ops, passes, z};
    return z;
}
