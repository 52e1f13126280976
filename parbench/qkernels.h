// quorv's kernels: each pass over an array of 8 or more words is handed to
// the loop-parallelisation runtime in steps of eight words (two 4-word SSE
// vectors); the fewer than 8 words left over are computed by the calling
// thread afterwards with the same formula, bit for bit.
#pragma once

#include <cstdint>

struct quorvstate {
    int32_t words;     // words of the current row
    int32_t passes;    // passes of the current row
    int32_t nthreads;  // threads for the runtime: 1, 2, 4, 8 or 16
    int32_t testnum;   // 0 qcalc2, 1 qcalc8, 2 qcalc32
    int32_t opsword;   // operations per word of the kernel last run
    float* data;       // the row's array
};

// One pass over words words on a team of nthreads.
void qcalc2(int nthreads, int words, float a, float m, float* x);
void qcalc8(int nthreads, int words, float a1, float m1, float a2, float m2, float a3, float m3, float* x);
void qcalc32(int nthreads, int words, float a1, float m1, float a2, float m2, float a3, float m3, float a4, float m4,
             float a5, float m5, float a6, float m6, float a7, float m7, float a8, float m8, float a9,
             float m9, float a10, float m10, float a11, float m11, float* x);

// All passes of the row's test over its array; sets its opsword.
void qpasses(quorvstate* q);
