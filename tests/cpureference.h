// The value one word reaches after passes passes of a CPU kernel's formula
// from the start value, in the arithmetic type V (float for the SSE builds,
// long double for the x87 build): the reference the kernels must match.
#pragma once

#include "check.h"
#include "formulas.h"
#include "kconst.h"

template <class V>
float referenceword(int testnum, int passes) {
    V c[22];
    for (int k = 0; k < 22; k++) c[k] = kconst[k + 1];
    float x = startvalue;
    for (int p = 0; p < passes; p++) {
        V v = x;
        x = float(testnum == 0 ? calc2(v, V(kconst[1]), V(kconst[0])) : testnum == 1 ? calc8(v, c) : calc32(v, c));
    }
    return x;
}
