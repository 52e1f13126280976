// The nine kernels in OpenCL C, compiled by the OpenCL runtime when the
// program starts (with -DGPU_DOUBLE in the double-precision builds). The
// build embeds this file with the headers it includes. Every operation is
// rounded on its own except the multiply-adds the formulas name.
#pragma OPENCL FP_CONTRACT OFF
#ifdef GPU_DOUBLE
#pragma OPENCL EXTENSION cl_khr_fp64 : enable
#endif

#include "gpuword.h"
typedef gpuword W;
#include "gpuformulas.h"

// The CUDA thread index: block index x block size + thread index.
#define THREADINDEX ((int)(get_group_id(0) * get_local_size(0) + get_local_id(0)))

#define PARAMS32                                                                                                  \
    W a, W b, W c, W d, W e, W f, W g, W h, W j, W k, W l, W m, W o, W p, W q, W r, W s, W t, W u, W v, W w, W y
#define CONSTS32 {a, b, c, d, e, f, g, h, j, k, l, m, o, p, q, r, s, t, u, v, w, y}

__kernel void calc2(int n, W a, W b, __global W* x) {
    const W kc[2] = {a, b};
    int i = THREADINDEX;
    if (i < n) x[i] = gpucalc2(x[i], kc);
}

__kernel void calc8(int n, W a, W b, W c, W d, W e, W f, __global W* x) {
    const W kc[6] = {a, b, c, d, e, f};
    int i = THREADINDEX;
    if (i < n) x[i] = gpucalc8(x[i], kc);
}

__kernel void calc32(int n, PARAMS32, __global W* x) {
    const W kc[22] = CONSTS32;
    int i = THREADINDEX;
    if (i < n) x[i] = gpucalc32(x[i], kc);
}

// The repeating kernels read and write the word in device memory on every
// repeat (volatile keeps it from living in a register between repeats).
#define REPEATWORD(formula)                                 \
    if (rep <= 0) return;                                   \
    int i = THREADINDEX;                                    \
    bool inside = i < n;                                    \
    volatile __global W* word = x + i;                      \
    for (int r = 0; r < rep; r++)                           \
        if (inside) *word = formula(*word, kc);

__kernel void calc2r(int n, int rep, W a, W b, __global W* x) {
    const W kc[2] = {a, b};
    REPEATWORD(gpucalc2)
}

__kernel void calc8r(int n, int rep, W a, W b, W c, W d, W e, W f, __global W* x) {
    const W kc[6] = {a, b, c, d, e, f};
    REPEATWORD(gpucalc8)
}

__kernel void calc32r(int n, int rep, PARAMS32, __global W* x) {
    const W kc[22] = CONSTS32;
    REPEATWORD(gpucalc32)
}

// The shared-memory kernels repeat on a register copy of the word and store
// it to local memory on every repeat. The local array, sized by the host at
// each launch, is the last parameter.
#define SHAREWORD(formula)                                  \
    int i = THREADINDEX;                                    \
    int tid = get_local_id(0);                              \
    x[tid] = xi[i];                                         \
    barrier(CLK_LOCAL_MEM_FENCE);                           \
    W z = x[tid];                                           \
    if (rep > 0) {                                          \
        for (int r = 0; r < rep; r++) {                     \
            z = formula(z, kc);                             \
            x[tid] = z;                                     \
        }                                                   \
    }                                                       \
    xi[i] = z;

__kernel void sharecalc2(__global W* xi, int rep, W a, W b, volatile __local W* x) {
    const W kc[2] = {a, b};
    SHAREWORD(gpucalc2)
}

__kernel void sharecalc3(__global W* xi, int rep, W a, W b, W c, W d, W e, W f, volatile __local W* x) {
    const W kc[6] = {a, b, c, d, e, f};
    SHAREWORD(gpucalc8)
}

__kernel void sharecalc(__global W* xi, int rep, PARAMS32, volatile __local W* x) {
    const W kc[22] = CONSTS32;
    SHAREWORD(gpucalc32)
}
