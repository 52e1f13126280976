// Scalar single-precision kernels (tarnel-sse1): four words per step, one
// SSE scalar operation at a time, then one word at a time. The unit is built
// without auto-vectorisation so that no packed arithmetic appears.
#include "formulas.h"
#include "kernels.h"

// Each formula's constants are copied into locals before its passes: read
// through c, any store to x might change them, and the compiler reloaded every
// constant for every word (six loads a word for the 8-operation formula). The
// locals' address never escapes, so the 8-operation formula keeps its six in
// registers; the 32-operation formula's 22 do not fit in 16 registers and are
// read as operands, but no longer after each store.
template <int count, class F>
static void runpasses(int passes, int n, const float* c, float* x, F formula) {
    float k[count];
    for (int i = 0; i < count; i++) k[i] = c[i];
    for (int p = 0; p < passes; p++) wordsteps(0, n, x, [&](float v) { return formula(v, k); });
}

void mpcalcpasses(int testnum, int passes, int n, const float* c, float* x) {
    if (testnum == 0)
        runpasses<formulatable[0].count>(passes, n, c, x, [](float v, const float* k) { return calc2(v, k[0], k[1]); });
    else if (testnum == 1)
        runpasses<formulatable[1].count>(passes, n, c, x, [](float v, const float* k) { return calc8(v, k); });
    else
        runpasses<formulatable[2].count>(passes, n, c, x, [](float v, const float* k) { return calc32(v, k); });
}

int formvectorwords() { return 1; }

// The limit probe: probechains independent words, one scalar operation at a time.
int probewords() { return probechains; }

void probesteps(int steps, float* state, const float* c) {
    float v[probechains];
    for (int j = 0; j < probechains; j++) v[j] = state[j];
    for (int s = 0; s < steps; s++)
        for (int j = 0; j < probechains; j++) v[j] = calc32(v[j], c);
    for (int j = 0; j < probechains; j++) state[j] = v[j];
}
