// Vector kernels of VECTOR_WORDS words: single precision 4 (128-bit, built
// with SSE encoding for tarnel-sse and with -mavx for kestrel, which turns
// the same operations into their VEX forms), 8 (256-bit AVX, kestrel-256,
// kestrel-fma) or 16 (512-bit AVX-512F, kestrel-512, kestrel-fma512); double
// precision (KERNEL_DOUBLE) 4 (256-bit) or 8 (512-bit); on AArch64 NEON's 4
// floats or 2 doubles (the shapes of x86/ or arm/vectorshapes.h, whichever
// the build's processor takes). KERNEL_FUSED builds
// the fused formulas, each fused step one multiply-add instruction. Two
// vectors per step over the first n - n % (2 x VECTOR_WORDS) words, then one
// vector at a time, then the words left over with the scalar formula. Loads
// and stores are unaligned, so a slice may start at any word.
#include <cmath>

#include "formulas.h"
#include "kernels.h"
#include "kernelword.h"
#include "vectorshapes.h"

#ifndef VECTOR_WORDS
#define VECTOR_WORDS 4
#endif

using vectorform = vectorof<kernelword, VECTOR_WORDS>;
using vec = vectorform::vec;
static inline vec load(const kernelword* p) { return vectorform::load(p); }
static inline void store(kernelword* p, vec v) { vectorform::store(p, v); }
static inline vec broadcast(kernelword f) { return vectorform::broadcast(f); }

typedef kernelword word;
constexpr int W = VECTOR_WORDS;

// The 8- and 32-operation formulas of this form, on a vector or a word.
#ifdef KERNEL_FUSED
constexpr bool fused = true;
static inline vec fusedstep(vec a, vec b, vec r) { return vectorform::fmadd(a, b, r); }
static inline word fusedstep(word a, word b, word r) { return std::fma(a, b, r); }
template <class V>
static inline V form8(V x, const V* c) {
    return calc8fused(x, c, [](V a, V b, V r) { return fusedstep(a, b, r); });
}
template <class V>
static inline V form32(V x, const V* c) {
    return calc32fused(x, c, [](V a, V b, V r) { return fusedstep(a, b, r); });
}
#else
constexpr bool fused = false;
template <class V>
static inline V form8(V x, const V* c) {
    return calc8(x, c);
}
template <class V>
static inline V form32(V x, const V* c) {
    return calc32(x, c);
}
#endif

// The words from i on: two vectors a step, then one, then word by word;
// vector(v) and word(f) are the new values of a vector and of a word.
template <class V, class F>
static inline void vectorsteps(int n, word* x, V vector, F wordstep) {
    int i = 0;
    for (const int end = n - n % (2 * W); i < end; i += 2 * W) {
        vec v0 = load(x + i), v1 = load(x + i + W);
        store(x + i, vector(v0));
        store(x + i + W, vector(v1));
    }
    for (; n - i >= W; i += W) store(x + i, vector(load(x + i)));
    wordsteps(i, n, x, wordstep);
}

// Each kernel runs its passes over the words with the constants broadcast
// once, so that a pass over a short slice costs no more than its arithmetic.
static void passes2(int passes, int n, word a, word m, word* x) {
    const vec va = broadcast(a), vm = broadcast(m);
    for (int p = 0; p < passes; p++)
        vectorsteps(n, x, [&](vec v) { return calc2(v, va, vm); }, [&](word v) { return calc2(v, a, m); });
}

static void passes8(int passes, int n, const word* c, word* x) {
    vec vc[6];
    for (int k = 0; k < 6; k++) vc[k] = broadcast(c[k]);
    for (int p = 0; p < passes; p++)
        vectorsteps(n, x, [&](vec v) { return form8(v, vc); }, [&](word v) { return form8(v, c); });
}

static void passes32(int passes, int n, const word* c, word* x) {
    vec vc[22];
    for (int k = 0; k < 22; k++) vc[k] = broadcast(c[k]);
    for (int p = 0; p < passes; p++)
        vectorsteps(n, x, [&](vec v) { return form32(v, vc); }, [&](word v) { return form32(v, c); });
}

void mpcalcpasses(int testnum, int passes, int n, const word* c, word* x) {
    switch (testnum) {
    case 0: passes2(passes, n, c[0], c[1], x); break;
    case 1: passes8(passes, n, c, x); break;
    default: passes32(passes, n, c, x); break;
    }
}

int formvectorwords() { return W; }

// The limit probe: probechains independent vectors, each taken through the
// 32-operation formula steps times in the registers, no memory between.
int probewords() { return probechains * W; }

void probesteps(int steps, word* state, const word* c) {
    vec vc[22], v[probechains];
    for (int k = 0; k < 22; k++) vc[k] = broadcast(c[k]);
    for (int j = 0; j < probechains; j++) v[j] = load(state + j * W);
    for (int s = 0; s < steps; s++)
        for (int j = 0; j < probechains; j++) v[j] = form32(v[j], vc);
    for (int j = 0; j < probechains; j++) store(state + j * W, v[j]);
}

// The peak probe: chains of the form's most productive instructions, all
// independent, in the registers: 32 of them in the AVX-512 and NEON forms,
// 16 in the others; a chain more than they hold would live on the stack.
// Each chain does one operation a step, and there are more chains of each
// kind than its pipes times its latency ask (two pipes of three cycles on
// the processors of today), so that none waits on its own last result.
constexpr bool manyregisters = vectorform::registers == 32;
constexpr int fusedchains = manyregisters ? mostpeakfusedchains : 8;
constexpr int addchains = manyregisters ? 12 : 6;
constexpr int multiplychains = manyregisters ? mostpeakmultiplychains : 7;
constexpr int unfusedaddchains = manyregisters ? mostpeakaddchains : 7;
static_assert(fusedchains + addchains + 2 <= vectorform::registers);
static_assert(multiplychains + unfusedaddchains + 2 <= vectorform::registers);
int peakfusedchains() { return fused ? fusedchains : multiplychains; }
int peakaddchains() { return fused ? addchains : unfusedaddchains; }
int peakwords() { return (peakfusedchains() + peakaddchains()) * W; }
long long peakoperations() { return (fused ? 2LL * fusedchains + addchains : multiplychains + unfusedaddchains) * W; }

void peaksteps(int steps, word* state, word m, word a) {
    // The fused forms' addition chains add a on even steps and take it away
    // on odd ones; the unfused forms' multiplication chains multiply by m on
    // even steps and by 2 - m on odd ones, and their addition chains add m
    // and take it away: two constants, which leave the registers one more
    // chain of each kind. No chain leaves its range however long it runs.
    const vec vm = broadcast(m);
#ifdef KERNEL_FUSED
    const vec va = broadcast(a);
    vec f[fusedchains], s[addchains];
    for (int j = 0; j < fusedchains; j++) f[j] = load(state + j * W);
    for (int j = 0; j < addchains; j++) s[j] = load(state + (fusedchains + j) * W);
    int i = 0;
    for (; i + 1 < steps; i += 2) {
        for (int j = 0; j < fusedchains; j++) f[j] = fusedstep(f[j], vm, va);
        for (int j = 0; j < addchains; j++) s[j] = s[j] + va;
        for (int j = 0; j < fusedchains; j++) f[j] = fusedstep(f[j], vm, va);
        for (int j = 0; j < addchains; j++) s[j] = s[j] - va;
    }
    if (i < steps) {
        for (int j = 0; j < fusedchains; j++) f[j] = fusedstep(f[j], vm, va);
        for (int j = 0; j < addchains; j++) s[j] = s[j] + va;
    }
    for (int j = 0; j < fusedchains; j++) store(state + j * W, f[j]);
    for (int j = 0; j < addchains; j++) store(state + (fusedchains + j) * W, s[j]);
#else
    const vec vback = broadcast(word(2) - m);
    (void)a;
    vec p[multiplychains], s[unfusedaddchains];
    for (int j = 0; j < multiplychains; j++) p[j] = load(state + j * W);
    for (int j = 0; j < unfusedaddchains; j++) s[j] = load(state + (multiplychains + j) * W);
    int i = 0;
    for (; i + 1 < steps; i += 2) {
        for (int j = 0; j < multiplychains; j++) p[j] = p[j] * vm;
        for (int j = 0; j < unfusedaddchains; j++) s[j] = s[j] + vm;
        for (int j = 0; j < multiplychains; j++) p[j] = p[j] * vback;
        for (int j = 0; j < unfusedaddchains; j++) s[j] = s[j] - vm;
    }
    if (i < steps) {
        for (int j = 0; j < multiplychains; j++) p[j] = p[j] * vm;
        for (int j = 0; j < unfusedaddchains; j++) s[j] = s[j] + vm;
    }
    for (int j = 0; j < multiplychains; j++) store(state + j * W, p[j]);
    for (int j = 0; j < unfusedaddchains; j++) store(state + (multiplychains + j) * W, s[j]);
#endif
}
