// Scalar single-precision kernels (tarnel-sse1): four words per step, one
// SSE scalar operation at a time, then one word at a time. The unit is built
// without auto-vectorisation so that no packed arithmetic appears.
#include "formulas.h"
#include "kernels.h"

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
