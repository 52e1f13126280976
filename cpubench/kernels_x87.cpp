// x87 kernels (tarnel-i87, 32-bit): each word's formula runs in the x87
// registers at the process's precision setting and is rounded to single
// precision only when stored. The arithmetic is written in long double so
// that any temporary the compiler spills keeps its full width: every word then
// gets the same result whether the four-word step or the tail handles it.
#include "formulas.h"
#include "kernels.h"

typedef long double ext;

void mpcalcpasses(int testnum, int passes, int n, const float* c, float* x) {
    ext e[22];
    for (int k = 0; k < formulatable[testnum].count; k++) e[k] = c[k];
    for (int p = 0; p < passes; p++) {
        if (testnum == 0)
            wordsteps(0, n, x, [&](float v) { return float(calc2(ext(v), e[0], e[1])); });
        else if (testnum == 1)
            wordsteps(0, n, x, [&](float v) { return float(calc8(ext(v), e)); });
        else
            wordsteps(0, n, x, [&](float v) { return float(calc32(ext(v), e)); });
    }
}

int formvectorwords() { return 1; }

// The limit probe: probechains independent words in the x87 registers.
int probewords() { return probechains; }

void probesteps(int steps, float* state, const float* c) {
    ext vc[22], v[probechains];
    for (int k = 0; k < 22; k++) vc[k] = c[k];
    for (int j = 0; j < probechains; j++) v[j] = state[j];
    for (int s = 0; s < steps; s++)
        for (int j = 0; j < probechains; j++) v[j] = float(calc32(v[j], vc));
    for (int j = 0; j < probechains; j++) state[j] = float(v[j]);
}
