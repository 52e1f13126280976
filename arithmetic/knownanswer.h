// The known answer of a row: the value its words must hold after passes
// passes of the test's formula from start, evaluated for one word on the host
// in the kernels' floating-point environment, in the kernels' arithmetic
// form V (float; long double for the x87 kernels, whose formulas run in the
// x87 registers).
#pragma once

#include <cmath>

#include "fixedpoint.h"
#include "formulas.h"
#include "kconst.h"

template <class V>
float knownword(int testnum, long long passes, float start) {
    V c[22];
    for (int k = 0; k < 22; k++) c[k] = V(kconst[k + 1]);
    const V a = V(kconst[1]), m = V(kconst[0]);
    return iterateword(start, passes, [&](float x) {
        const V v = V(x);
        return float(testnum == 0 ? calc2(v, a, m) : testnum == 1 ? calc8(v, c) : calc32(v, c));
    });
}

// The same with the fused builds' formulas, each fused step one std::fma.
template <class V>
V knownfusedword(int testnum, long long passes, V start) {
    V c[22];
    for (int k = 0; k < 22; k++) c[k] = V(kconst[k + 1]);
    const V a = V(kconst[1]), m = V(kconst[0]);
    const auto fma = [](V x, V y, V z) { return std::fma(x, y, z); };
    return iterateword(start, passes, [&](V v) {
        return testnum == 0 ? calc2(v, a, m) : testnum == 1 ? calc8fused(v, c, fma) : calc32fused(v, c, fma);
    });
}

// knownword in single precision (the SSE, AVX and scalar SSE kernels) and
// in the x87 registers, each remembering its last answer so that rows of the
// same test and passes pay for it once.
float knownanswer(int testnum, long long passes, float start);
float knownanswerx87(int testnum, long long passes, float start);
// The fused builds' known answer in single precision.
float knownanswerfused(int testnum, long long passes, float start);
// The same in double precision, from the constants widened exactly.
double knownanswerfused(int testnum, long long passes, double start);
