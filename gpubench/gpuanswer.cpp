#include "gpuanswer.h"

#include "fixedpoint.h"
#include "formulas.h"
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
    gpuword c[22] = {};
    gatherconstants(ops == 2 ? 0 : ops == 8 ? 1 : 2, gpustate.kconst, c);
    const gpuword z = inkernelarithmetic([&] {
        return iterateword(gpustartvalue, passes, [&](gpuword x) {
            return ops == 2 ? gpucalc2(x, c) : ops == 8 ? gpucalc8(x, c) : gpucalc32(x, c);
        });
    });
    last = {true, ops, passes, z};
    return z;
}
