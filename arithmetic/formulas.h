// The per-word formulas, written once for any arithmetic type V that has
// +, - and * (float, long double, 4-word vectors). Every term is computed from
// the same x and the sum runs strictly left to right; each operation rounds
// on its own (the build never contracts them into fused multiply-adds; the
// fused builds' formulas below name their fused steps).
// c holds addend and multiplier of each term in turn: a1, m1, a2, m2, ...
#pragma once

// The suite's three formulas by test (0, 1, 2): the operations per word and
// how many of the 23 constants each takes. Every benchmark picks its kernel,
// records its operations and gathers its constants from this table.
struct formuladef {
    int ops;    // 2, 8 or 32
    int count;  // constants in the kernel's parameters
};
constexpr formuladef formulatable[3] = {{2, 2}, {8, 6}, {32, 22}};

// Where constant i of test's formula stands in kconst: the 2-operation
// formula takes its addend kconst[1] before its multiplier kconst[0], the
// others addend and multiplier of each term in turn from kconst[1] on.
constexpr int constantindex(int test, int i) { return test == 0 ? 1 - i : 1 + i; }

// The constants of test's formula in parameter order, from k (kconst, or its
// copy in another word type); returns how many.
template <class W>
inline int gatherconstants(int test, const W* k, W* c) {
    for (int i = 0; i < formulatable[test].count; i++) c[i] = k[constantindex(test, i)];
    return formulatable[test].count;
}

template <class V>
inline V calc2(V x, V a, V m) {
    return (x + a) * m;
}

template <class V>
inline V calc8(V x, const V* c) {
    V t1 = (x + c[0]) * c[1];
    V t2 = (x + c[2]) * c[3];
    V t3 = (x + c[4]) * c[5];
    return t1 - t2 + t3;
}

template <class V>
inline V calc32(V x, const V* c) {
    V r = (x + c[0]) * c[1];
    r = r - (x + c[2]) * c[3];
    r = r + (x + c[4]) * c[5];
    r = r - (x + c[6]) * c[7];
    r = r + (x + c[8]) * c[9];
    r = r - (x + c[10]) * c[11];
    r = r + (x + c[12]) * c[13];
    r = r - (x + c[14]) * c[15];
    r = r + (x + c[16]) * c[17];
    r = r - (x + c[18]) * c[19];
    r = r + (x + c[20]) * c[21];
    return r;
}

// The fused builds' formulas: each product that is added to or subtracted
// from the running sum is fused with that step, one rounding
// (fma(a, b, r) = a x b + r); every other step rounds on its own, in the
// same order as above. The 2-operation formula adds no product to a sum
// and stays as it is.
template <class V, class F>
inline V calc8fused(V x, const V* c, F fma) {
    V r = (x + c[0]) * c[1];
    r = fma(-(x + c[2]), c[3], r);
    return fma(x + c[4], c[5], r);
}

template <class V, class F>
inline V calc32fused(V x, const V* c, F fma) {
    V r = (x + c[0]) * c[1];
    for (int k = 2; k < 22; k += 4) {
        r = fma(-(x + c[k]), c[k + 1], r);
        r = fma(x + c[k + 2], c[k + 3], r);
    }
    return r;
}

// Words i to n - 1 of x, four per step while four or more remain, then one
// at a time; step(v) is the new value of a word of value v.
template <class W, class F>
inline void wordsteps(int i, int n, W* x, F step) {
    for (; n - i >= 4; i += 4) {
        W x0 = x[i], x1 = x[i + 1], x2 = x[i + 2], x3 = x[i + 3];
        x[i] = step(x0);
        x[i + 1] = step(x1);
        x[i + 2] = step(x2);
        x[i + 3] = step(x3);
    }
    for (; i < n; i++) x[i] = step(x[i]);
}
