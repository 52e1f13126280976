// The known answer of a row: the value its words must hold after passes
// passes of the test's formula from start, evaluated for one word on the host
// in the arithmetic form V of the kernels (float; long double for the x87
// kernels, whose formulas run in the x87 registers). A word the formula no
// longer changes stays as it is, so the evaluation ends there.
#pragma once

#include "formulas.h"
#include "kconst.h"

template <class V>
float knownword(int testnum, long long passes, float start) {
    V c[22];
    for (int k = 0; k < 22; k++) c[k] = V(kconst[k + 1]);
    const V a = V(kconst[1]), m = V(kconst[0]);
    float x = start;
    for (long long p = 0; p < passes; p++) {
        const V v = V(x);
        const float next = float(testnum == 0 ? calc2(v, a, m) : testnum == 1 ? calc8(v, c) : calc32(v, c));
        if (next == x) break;  // a fixed point: every further pass leaves it
        x = next;
    }
    return x;
}

// knownword in the arithmetic form of this build, remembering the last
// answer so that rows of the same test and passes pay for it once.
float rowanswer(int testnum, long long passes, float start);
