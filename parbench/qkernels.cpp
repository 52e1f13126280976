#include "qkernels.h"

#include "formulas.h"
#include "fpenvironment.h"
#include "kconst.h"
#include "parallelrange.h"
#include "passhooks.h"
#include "vectorshapes.h"


// 4-word vectors: SSE's on x86, NEON's on AArch64.
using vector4 = vectorof<float, 4>;
typedef vector4::vec vec;

// The formula of a kernel with ops operations per word, over the constants
// a1, m1, a2, m2, ... in c.
template <int ops, class V>
static inline V formula(V x, const V* c) {
    if constexpr (ops == 2)
        return calc2(x, c[0], c[1]);
    else if constexpr (ops == 8)
        return calc8(x, c);
    else
        return calc32(x, c);
}

// The constants of a formula of ops operations per word.
template <int ops>
constexpr int constantcount = ops == 2 ? 2 : ops == 8 ? 6 : 22;

template <int ops>
struct captured {
    const vec* constants;  // 16-byte aligned, built once per kernel call
    float* x;
};

// The loop body: two unaligned 4-word vectors per step of eight words. The
// constants are copied into locals first: the stores through x could reach
// anything the captured record points to, so read through it the constants
// would be loaded again after every store.
template <int ops>
static void qbody(int start, int end, void* arg) {
    const captured<ops>& c = *static_cast<captured<ops>*>(arg);
    vec k[constantcount<ops>];
    for (int j = 0; j < constantcount<ops>; j++) k[j] = c.constants[j];
    float* const x = c.x;
    int i = start;
    do {
        vec v0 = vector4::load(x + i), v1 = vector4::load(x + i + 4);
        vector4::store(x + i, formula<ops>(v0, k));
        vector4::store(x + i + 4, formula<ops>(v1, k));
        i += 8;
    } while (i < end);
}

template <int ops, int count>
static void qcalc(int nthreads, int words, const float (&c)[count], float* x) {
    alignas(16) vec constants[count];
    for (int k = 0; k < count; k++) constants[k] = vector4::broadcast(c[k]);
    int tail = 0;
    if (words >= 8) {
        const int limit = words - words % 8;
        captured<ops> arg = {constants, x};
        parallelrange(limit, nthreads, qbody<ops>, &arg);
        tail = limit;
    }
    // In a team's region every member calls the kernel; the first computes the tail.
    if (teamleader())
        for (int i = tail; i < words; i++) x[i] = formula<ops>(x[i], c);
}

void qcalc2(int nthreads, int words, float a, float m, float* x) {
    const float c[2] = {a, m};
    qcalc<2>(nthreads, words, c, x);
}

void qcalc8(int nthreads, int words, float a1, float m1, float a2, float m2, float a3, float m3, float* x) {
    const float c[6] = {a1, m1, a2, m2, a3, m3};
    qcalc<8>(nthreads, words, c, x);
}

void qcalc32(int nthreads, int words, float a1, float m1, float a2, float m2, float a3, float m3, float a4, float m4,
             float a5, float m5, float a6, float m6, float a7, float m7, float a8, float m8, float a9,
             float m9, float a10, float m10, float a11, float m11, float* x) {
    const float c[22] = {a1, m1, a2, m2, a3, m3, a4, m4, a5, m5, a6,
                         m6, a7, m7, a8, m8, a9, m9, a10, m10, a11, m11};
    qcalc<32>(nthreads, words, c, x);
}

namespace {

struct passesrun {
    int test, team, words, passes;
    const float* c;
    float* x;
};

// A member's passes: each pass a work-sharing loop of the team, which meets
// at its end before the next.
void passesmember(void* p) {
    const passesrun& r = *static_cast<passesrun*>(p);
    const float* c = r.c;
    for (int pass = 0; pass < r.passes; pass++) {
        switch (r.test) {
        case 0: qcalc2(r.team, r.words, c[0], c[1], r.x); break;
        case 1: qcalc8(r.team, r.words, c[0], c[1], c[2], c[3], c[4], c[5], r.x); break;
        default:
            qcalc32(r.team, r.words, c[0], c[1], c[2], c[3], c[4], c[5], c[6], c[7], c[8], c[9], c[10], c[11], c[12], c[13],
                    c[14], c[15], c[16], c[17], c[18], c[19], c[20], c[21], r.x);
            break;
        }
    }
}

}  // namespace

void qpasses(quorvstate* q) {
    // The calling thread takes part in every pass and computes the tail.
    const fpenvironment saved = enterkernelthreadarithmetic();
    const int test = q->testnum;
    float c[22] = {};
    gatherconstants(test, kconst, c);
    passesrun r = {test, q->nthreads, hookedwords(q->words), hookedpasses(q->passes), c, q->data};
    // The team is formed once for the row's passes: forming it costs about
    // as much as a pass over 100000 words at four threads.
    if (r.passes > 0) parallelteam(r.team, passesmember, &r);
    q->opsword = formulatable[test].ops;
    leavekernelarithmetic(saved);
}
