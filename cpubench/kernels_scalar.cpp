// Scalar single-precision kernels (tarnel-sse1): four words per step, one
// SSE scalar operation at a time, then one word at a time. The unit is built
// without auto-vectorisation so that no packed arithmetic appears.
#include "formulas.h"
#include "kernels.h"

void mpcalc2(int n, float a, float m, float* x) {
    const float c[2] = {a, m};
    mpcalcpasses(0, 1, n, c, x);
}

void mpcalc8(int n, float a1, float m1, float a2, float m2, float a3, float m3, float* x) {
    const float c[6] = {a1, m1, a2, m2, a3, m3};
    mpcalcpasses(1, 1, n, c, x);
}

void mpcalc32(int n, float a1, float m1, float a2, float m2, float a3, float m3, float a4, float m4,
              float a5, float m5, float a6, float m6, float a7, float m7, float a8, float m8, float a9,
              float m9, float a10, float m10, float a11, float m11, float* x) {
    const float c[22] = {a1, m1, a2, m2, a3, m3, a4, m4, a5, m5, a6,
                         m6, a7, m7, a8, m8, a9, m9, a10, m10, a11, m11};
    mpcalcpasses(2, 1, n, c, x);
}

void mpcalcpasses(int testnum, int passes, int n, const float* c, float* x) {
    const float a = c[0], m = c[1];
    for (int p = 0; p < passes; p++) {
        if (testnum == 0)
            wordsteps(0, n, x, [=](float v) { return calc2(v, a, m); });
        else if (testnum == 1)
            wordsteps(0, n, x, [&](float v) { return calc8(v, c); });
        else
            wordsteps(0, n, x, [&](float v) { return calc32(v, c); });
    }
}

// The limit probe: probechains independent words, one scalar operation at a time.
int probewords() { return probechains; }

void probesteps(int steps, float* state, const float* c) {
    float v[probechains];
    for (int j = 0; j < probechains; j++) v[j] = state[j];
    for (int s = 0; s < steps; s++)
        for (int j = 0; j < probechains; j++) v[j] = calc32(v[j], c);
    for (int j = 0; j < probechains; j++) state[j] = v[j];
}
