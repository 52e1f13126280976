// The three in-place kernels: 2, 8 and 32 floating-point operations per word.
// Each build links one implementation (4-word SSE or AVX-encoded vectors,
// 8-word AVX or 16-word AVX-512F vectors, scalar SSE, x87). A count of 0 or
// below does nothing; x may sit at any 4-byte boundary.
#pragma once

void mpcalc2(int n, float a, float m, float* x);
void mpcalc8(int n, float a1, float m1, float a2, float m2, float a3, float m3, float* x);
void mpcalc32(int n, float a1, float m1, float a2, float m2, float a3, float m3, float a4, float m4,
              float a5, float m5, float a6, float m6, float a7, float m7, float a8, float m8, float a9,
              float m9, float a10, float m10, float a11, float m11, float* x);

// passes passes of test 0, 1 or 2 over n words, c the formula's constants in
// parameter order (gatherconstants).
void mpcalcpasses(int testnum, int passes, int n, const float* c, float* x);

// passes passes (one) of test 0, 1 or 2 over n words with the constants of
// kconst; returns the operations per word.
int kernelpasses(int testnum, int passes, int n, float* x);
int kernelpass(int testnum, int n, float* x);

// The arithmetic limit of the kernel form: independent chains of the
// 32-operation formula in the registers, without loads or stores.
constexpr int probechains = 5;  // enough to hide the formula's latency, few enough for 16 registers
// The words the chains hold together: probechains vectors.
int probewords();
// Takes each of the probewords() words of state through the 32-operation
// formula steps times, with the 22 constants c in parameter order.
void probesteps(int steps, float* state, const float* c);
