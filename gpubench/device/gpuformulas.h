// The per-word arithmetic of the nine GPU kernels, written once for the host
// compiler, the CUDA compiler and the OpenCL C compiler alike, so that the
// devices cannot drift apart. c holds the kernel's constants in parameter
// order (a, b, c, d, ... y). Only the multiply-adds that the formulas name are
// fused (one rounding, fma/fmaf); every other addition, multiplication and
// subtraction is rounded on its own: device code is built with -fmad=false,
// OpenCL C with FP_CONTRACT OFF and host code with -ffp-contract=off.
#pragma once

#if defined(__OPENCL_VERSION__)
// OpenCL C: no templates; the kernel source defines W, the build's word
// type, and fma is overloaded for float and double.
#define GPUFN static inline
#define GPUWORDTYPE
#define fusedmuladd fma
#else
#include <math.h>
#if defined(__CUDACC__)
#define GPUFN __host__ __device__ inline
#else
// Always inlined, so that each processor-specific copy of the simulated
// device's loops gets the formulas in its own instruction set.
#define GPUFN inline __attribute__((always_inline))
#endif
#define GPUWORDTYPE template <class W>
GPUFN float fusedmuladd(float a, float b, float c) { return fmaf(a, b, c); }
GPUFN double fusedmuladd(double a, double b, double c) { return fma(a, b, c); }
#endif

// 2 operations: one addition, one multiplication.
GPUWORDTYPE
GPUFN W gpucalc2(W z, const W* c) {
    return (z + c[0]) * c[1];
}

// 8 operations: 3 additions of constants, 2 multiplications, 1 subtraction,
// 1 multiply-add.
GPUWORDTYPE
GPUFN W gpucalc8(W z, const W* c) {
    W prod = (z + c[2]) * c[3];
    W acc = (z + c[0]) * c[1] - prod;
    return fusedmuladd(z + c[4], c[5], acc);
}

// 32 operations: 11 additions, 6 multiplications, 5 subtractions, 5
// multiply-adds, alternately subtracting and adding products.
GPUWORDTYPE
GPUFN W gpucalc32(W z, const W* c) {
    W prod = (z + c[2]) * c[3];
    W acc = (z + c[0]) * c[1] - prod;
    acc = fusedmuladd(z + c[4], c[5], acc);
    acc = acc - (z + c[6]) * c[7];
    acc = fusedmuladd(z + c[8], c[9], acc);
    acc = acc - (z + c[10]) * c[11];
    acc = fusedmuladd(z + c[12], c[13], acc);
    acc = acc - (z + c[14]) * c[15];
    acc = fusedmuladd(z + c[16], c[17], acc);
    acc = acc - (z + c[18]) * c[19];
    return fusedmuladd(z + c[20], c[21], acc);
}

#if !defined(__OPENCL_VERSION__)
template <int ops, class W>
GPUFN W gpuformula(W z, const W* c) {
    if (ops == 2) return gpucalc2(z, c);
    if (ops == 8) return gpucalc8(z, c);
    return gpucalc32(z, c);
}
#endif
