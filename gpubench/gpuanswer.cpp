#include "gpuanswer.h"

#include "fixedpoint.h"
#include "fpenvironment.h"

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
    const gpuword z = inkernelarithmetic([&] {
        return iterateword(gpustartvalue, passes, [&](gpuword x) {
            return ops == 2 ? gpucalc2(x, c) : ops == 8 ? gpucalc8(x, c) : gpucalc32(x, c);
        });
    });
    last = {true, ops, passes, z};
    return z;
}
