// The three in-place kernels (mpcalc2, mpcalc8, mpcalc32): 2, 8 and 32
// floating-point operations per word. Each build links one implementation
// (4-word SSE or AVX-encoded vectors, 8-word AVX or 16-word AVX-512F vectors,
// fused or not, scalar SSE, x87), of single-precision words or of doubles:
// each function is declared for both, and a form defines those of its word.
// A count of 0 or below does nothing; x may sit at any word boundary.
#pragma once

// passes passes of test 0, 1 or 2 over n words, c the formula's constants in
// parameter order (gatherconstants).
void mpcalcpasses(int testnum, int passes, int n, const float* c, float* x);
void mpcalcpasses(int testnum, int passes, int n, const double* c, double* x);

// passes passes (one) of test 0, 1 or 2 over n words with the constants of
// kconst; returns the operations per word.
int kernelpasses(int testnum, int passes, int n, float* x);
int kernelpasses(int testnum, int passes, int n, double* x);
int kernelpass(int testnum, int n, float* x);
int kernelpass(int testnum, int n, double* x);

// The words in one of the form's vectors: fixed by the form, 1 in the
// scalar and x87 forms, the processor's own length in SVE's.
int formvectorwords();

// The arithmetic limit of the kernel form: independent chains of the
// 32-operation formula in the registers, without loads or stores.
constexpr int probechains = 5;  // enough to hide the formula's latency, few enough for 16 registers
// The words the chains hold together: probechains vectors.
int probewords();
// Takes each of the probewords() words of state through the 32-operation
// formula steps times, with the 22 constants c in parameter order.
void probesteps(int steps, float* state, const float* c);
void probesteps(int steps, double* state, const double* c);

// The machine's peak in this form (the vector builds): independent chains
// in the registers, none waiting on another, as many as the pipes need and
// the registers hold, one operation a chain a step. The fused forms run
// peakfusedchains() chains of multiply-adds, r = r x m + a, and
// peakaddchains() chains of additions, r = r + a on even steps and r - a on
// odd ones: with the two constants, 12 and 12 of AVX-512's 32 vector
// registers, 8 and 6 of AVX2's 16 (a multiply-add taking about four cycles
// and an addition three). The unfused forms run peakfusedchains() chains of
// multiplications, r = r x m on even steps and r x (2 - m) on odd ones, and
// peakaddchains() chains of additions as above: with their three constants,
// 14 and 14 of 32 registers, 7 and 6 of 16. The most of any form:
constexpr int mostpeakfusedchains = 12, mostpeakaddchains = 14, mostpeakmultiplychains = 14;
int peakfusedchains();
int peakaddchains();
// The words the chains hold together, and the operations one step gives
// over them (a multiply-add counts two).
int peakwords();
long long peakoperations();
// Takes each chain steps steps on from state, with m and a.
void peaksteps(int steps, float* state, float m, float a);
void peaksteps(int steps, double* state, double m, double a);
