// 4-word vector kernels: two vectors (8 words) per step over the first
// n - n % 8 words. Built with SSE encoding for tarnel-sse and with -mavx for
// kestrel, which turns the same 128-bit operations into their VEX forms.
// Loads and stores are unaligned, so a slice may start at any word.
#include <immintrin.h>

#include "formulas.h"
#include "kernels.h"

typedef __m128 vec;

static inline vec load(const float* p) { return _mm_loadu_ps(p); }
static inline void store(float* p, vec v) { _mm_storeu_ps(p, v); }

void mpcalc2(int n, float a, float m, float* x) {
    const vec va = _mm_set1_ps(a), vm = _mm_set1_ps(m);
    int i = 0;
    if (n >= 8) {
        for (const int end = n - n % 8; i < end; i += 8) {
            vec v0 = load(x + i), v1 = load(x + i + 4);
            store(x + i, calc2(v0, va, vm));
            store(x + i + 4, calc2(v1, va, vm));
        }
    }
    for (; n - i >= 4; i += 4) store(x + i, calc2(load(x + i), va, vm));
    for (; i < n; i++) x[i] = calc2(x[i], a, m);
}

void mpcalc8(int n, float a1, float m1, float a2, float m2, float a3, float m3, float* x) {
    const float c[6] = {a1, m1, a2, m2, a3, m3};
    int i = 0;
    if (n >= 8) {
        vec vc[6];
        for (int k = 0; k < 6; k++) vc[k] = _mm_set1_ps(c[k]);
        for (const int end = n - n % 8; i < end; i += 8) {
            vec v0 = load(x + i), v1 = load(x + i + 4);
            store(x + i, calc8(v0, vc));
            store(x + i + 4, calc8(v1, vc));
        }
    }
    wordsteps(i, n, x, [&](float v) { return calc8(v, c); });
}

void mpcalc32(int n, float a1, float m1, float a2, float m2, float a3, float m3, float a4, float m4,
              float a5, float m5, float a6, float m6, float a7, float m7, float a8, float m8, float a9,
              float m9, float a10, float m10, float a11, float m11, float* x) {
    const float c[22] = {a1, m1, a2, m2, a3, m3, a4, m4, a5, m5, a6,
                         m6, a7, m7, a8, m8, a9, m9, a10, m10, a11, m11};
    int i = 0;
    if (n >= 8) {
        vec vc[22];
        for (int k = 0; k < 22; k++) vc[k] = _mm_set1_ps(c[k]);
        for (const int end = n - n % 8; i < end; i += 8) {
            vec v0 = load(x + i), v1 = load(x + i + 4);
            store(x + i, calc32(v0, vc));
            store(x + i + 4, calc32(v1, vc));
        }
    }
    wordsteps(i, n, x, [&](float v) { return calc32(v, c); });
}
