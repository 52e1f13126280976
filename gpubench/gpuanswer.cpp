#include "gpuanswer.h"

#include "fixedpoint.h"
#include "formulas.h"
#include "fpenvironment.h"

#include "gpuformulas.h"
#include "gpustate.h"
#include "kconst.h"

gpuword gpuknownword(int ops, long long passes) {
    thread_local struct {
        bool valid;
        int ops;
        long long passes;
        gpuword answer;
    } last = {};
    if (last.valid && last.ops == ops && last.passes == passes) return last.answer;
    gpuword k[kconstcount], c[22] = {};
    for (int i = 0; i < kconstcount; i++) k[i] = gpuword(kconst[i]);  // widened exactly in double precision
    gatherconstants(ops == 2 ? 0 : ops == 8 ? 1 : 2, k, c);
    const gpuword z = inkernelarithmetic([&] {
        return iterateword(gpustartvalue, passes, [&](gpuword x) {
            return ops == 2 ? gpucalc2(x, c) : ops == 8 ? gpucalc8(x, c) : gpucalc32(x, c);
        });
    });
    last = {true, ops, passes, z};
    return z;
}
