// SVE kernels, vector-length agnostic: one program runs at every length the
// architecture allows (128 to 2048 bits; A64FX 512, Neoverse V1 256,
// Neoverse V2 128), each vector as many words as the processor's registers
// hold (svcntw, svcntd), never a length fixed when it was built. Single
// precision, or double (KERNEL_DOUBLE); the fused formulas only, each
// product that leaves the running sum one FMLA or FMLS (one rounding, as
// std::fma), every other step rounded on its own in the order of
// formulas.h. SVE's types have no size, so they can be neither in arrays
// nor in the templates of formulas.h: the formulas are written here a
// second time, in SVE's operations, and the tests hold them to the same
// known answers bit for bit. Two vectors a step while two whole vectors
// remain, then a predicated vector over the rest: no word is left to a
// scalar formula.
#include <arm_sve.h>

#include <cmath>

#include "armident.h"
#include "formulas.h"
#include "kernels.h"
#include "kernelword.h"

#ifndef KERNEL_FUSED
#error "the SVE forms are fused"
#endif

typedef kernelword word;

#ifdef KERNEL_DOUBLE
typedef svfloat64_t vec;
static inline svbool_t all() { return svptrue_b64(); }
static inline svbool_t upto(int i, int n) { return svwhilelt_b64(i, n); }
static inline int wordsper() { return int(svcntd()); }
static inline vec load(svbool_t p, const word* x) { return svld1_f64(p, x); }
static inline void store(svbool_t p, word* x, vec v) { svst1_f64(p, x, v); }
static inline vec dup(word f) { return svdup_n_f64(f); }
static inline vec add(svbool_t p, vec a, vec b) { return svadd_f64_x(p, a, b); }
static inline vec sub(svbool_t p, vec a, vec b) { return svsub_f64_x(p, a, b); }
static inline vec mul(svbool_t p, vec a, vec b) { return svmul_f64_x(p, a, b); }
static inline vec muladd(svbool_t p, vec r, vec a, vec b) { return svmla_f64_x(p, r, a, b); }  // r + a x b
static inline vec mulsub(svbool_t p, vec r, vec a, vec b) { return svmls_f64_x(p, r, a, b); }  // r - a x b
#else
typedef svfloat32_t vec;
static inline svbool_t all() { return svptrue_b32(); }
static inline svbool_t upto(int i, int n) { return svwhilelt_b32(i, n); }
static inline int wordsper() { return int(svcntw()); }
static inline vec load(svbool_t p, const word* x) { return svld1_f32(p, x); }
static inline void store(svbool_t p, word* x, vec v) { svst1_f32(p, x, v); }
static inline vec dup(word f) { return svdup_n_f32(f); }
static inline vec add(svbool_t p, vec a, vec b) { return svadd_f32_x(p, a, b); }
static inline vec sub(svbool_t p, vec a, vec b) { return svsub_f32_x(p, a, b); }
static inline vec mul(svbool_t p, vec a, vec b) { return svmul_f32_x(p, a, b); }
static inline vec muladd(svbool_t p, vec r, vec a, vec b) { return svmla_f32_x(p, r, a, b); }
static inline vec mulsub(svbool_t p, vec r, vec a, vec b) { return svmls_f32_x(p, r, a, b); }
#endif

// The formulas of formulas.h in SVE's operations (calc2, calc8fused,
// calc32fused): fma(-(x + c), m, r) is r - (x + c) x m, one rounding.
static inline vec sve2(svbool_t p, vec x, vec a, vec m) { return mul(p, add(p, x, a), m); }

static inline vec sve8(svbool_t p, vec x, const word* c) {
    vec r = mul(p, add(p, x, dup(c[0])), dup(c[1]));
    r = mulsub(p, r, add(p, x, dup(c[2])), dup(c[3]));
    return muladd(p, r, add(p, x, dup(c[4])), dup(c[5]));
}

static inline vec sve32(svbool_t p, vec x, const word* c) {
    vec r = mul(p, add(p, x, dup(c[0])), dup(c[1]));
    for (int k = 2; k < 22; k += 4) {
        r = mulsub(p, r, add(p, x, dup(c[k])), dup(c[k + 1]));
        r = muladd(p, r, add(p, x, dup(c[k + 2])), dup(c[k + 3]));
    }
    return r;
}

// The words of x: two whole vectors a step, then one predicated vector at
// a time over what remains; step(p, v) is the new value of the vector v
// under p.
template <class F>
static inline void vectorsteps(int n, word* x, F step) {
    const int w = wordsper();
    const svbool_t p = all();
    int i = 0;
    for (; n - i >= 2 * w; i += 2 * w) {
        const vec v0 = load(p, x + i), v1 = load(p, x + i + w);
        store(p, x + i, step(p, v0));
        store(p, x + i + w, step(p, v1));
    }
    for (; i < n; i += w) {
        const svbool_t q = upto(i, n);
        store(q, x + i, step(q, load(q, x + i)));
    }
}

// The constants are copied into locals before the passes: read through c,
// any store to x might change them, and every word would read them again.
template <int count, class F>
static void runpasses(int passes, int n, const word* c, word* x, F formula) {
    word k[count];
    for (int i = 0; i < count; i++) k[i] = c[i];
    for (int pass = 0; pass < passes; pass++) vectorsteps(n, x, [&](svbool_t p, vec v) { return formula(p, v, k); });
}

void mpcalcpasses(int testnum, int passes, int n, const word* c, word* x) {
    if (testnum == 0)
        runpasses<formulatable[0].count>(passes, n, c, x, [](svbool_t p, vec v, const word* k) { return sve2(p, v, dup(k[0]), dup(k[1])); });
    else if (testnum == 1)
        runpasses<formulatable[1].count>(passes, n, c, x, [](svbool_t p, vec v, const word* k) { return sve8(p, v, k); });
    else
        runpasses<formulatable[2].count>(passes, n, c, x, [](svbool_t p, vec v, const word* k) { return sve32(p, v, k); });
}

// svcntw needs SVE: asked only where the kernel reports it.
int formvectorwords() { return (armfeaturesofthismachine().hwcap & hwcapsve) ? wordsper() : 0; }

// Each of n chains (written out: SVE's vectors cannot stand in an array)
// as one variable: CHAINS5(X) is X(0) ... X(4), CHAINS12(X) X(0) ... X(11).
#define CHAINS5(X) X(0) X(1) X(2) X(3) X(4)
#define CHAINS12(X) X(0) X(1) X(2) X(3) X(4) X(5) X(6) X(7) X(8) X(9) X(10) X(11)

// The limit probe: probechains independent vectors through the
// 32-operation formula, in the registers.
static_assert(probechains == 5);
int probewords() { return probechains * formvectorwords(); }

void probesteps(int steps, word* state, const word* c) {
    const int w = wordsper();
    const svbool_t p = all();
    word k[22];
    for (int i = 0; i < 22; i++) k[i] = c[i];
#define LOAD(j) vec v##j = load(p, state + (j) * w);
#define STEP(j) v##j = sve32(p, v##j, k);
#define STORE(j) store(p, state + (j) * w, v##j);
    CHAINS5(LOAD)
    for (int s = 0; s < steps; s++) {
        CHAINS5(STEP)
    }
    CHAINS5(STORE)
#undef LOAD
#undef STEP
#undef STORE
}

// The peak probe: 12 chains of multiply-adds, r = r x m + a, and 12 of
// additions, r + a on even steps and r - a on odd ones, with the two
// constants 26 of the 32 registers, as the AVX-512 forms.
constexpr int fusedchains = mostpeakfusedchains, addchains = 12;
static_assert(fusedchains == 12 && addchains == 12);
int peakfusedchains() { return fusedchains; }
int peakaddchains() { return addchains; }
int peakwords() { return (fusedchains + addchains) * formvectorwords(); }
long long peakoperations() { return (2LL * fusedchains + addchains) * formvectorwords(); }

void peaksteps(int steps, word* state, word m, word a) {
    const int w = wordsper();
    const svbool_t p = all();
    const vec vm = dup(m), va = dup(a);
#define LOAD(j) vec f##j = load(p, state + (j) * w), s##j = load(p, state + (fusedchains + (j)) * w);
#define FUSE(j) f##j = muladd(p, va, f##j, vm);
#define ADD(j) s##j = add(p, s##j, va);
#define SUB(j) s##j = sub(p, s##j, va);
#define STORE(j) store(p, state + (j) * w, f##j), store(p, state + (fusedchains + (j)) * w, s##j);
    CHAINS12(LOAD)
    int i = 0;
    for (; i + 1 < steps; i += 2) {
        CHAINS12(FUSE)
        CHAINS12(ADD)
        CHAINS12(FUSE)
        CHAINS12(SUB)
    }
    if (i < steps) {
        CHAINS12(FUSE)
        CHAINS12(ADD)
    }
    CHAINS12(STORE)
#undef LOAD
#undef FUSE
#undef ADD
#undef SUB
#undef STORE
}
