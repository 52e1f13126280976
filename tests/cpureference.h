// The value one word reaches after passes passes of a CPU kernel's formula
// from the start value, in the arithmetic type V (float for the SSE builds,
// long double for the x87 build, double for the double-precision ones),
// stored as a word of type W: the reference the kernels must match. The
// fused builds' reference takes each fused step as one std::fma.
#pragma once

#include <cmath>

#include "check.h"
#include "formulas.h"
#include "kconst.h"

template <class V, class W = float>
W referenceword(int testnum, int passes, bool fused = false) {
    V c[22];
    for (int k = 0; k < 22; k++) c[k] = kconst[k + 1];
    const auto fma = [](V a, V b, V r) { return std::fma(a, b, r); };
    W x = startvalue;
    for (int p = 0; p < passes; p++) {
        V v = x;
        x = W(testnum == 0   ? calc2(v, V(kconst[1]), V(kconst[0]))
              : testnum == 1 ? (fused ? calc8fused(v, c, fma) : calc8(v, c))
                             : (fused ? calc32fused(v, c, fma) : calc32(v, c)));
    }
    return x;
}
