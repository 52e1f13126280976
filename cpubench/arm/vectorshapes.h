// The AArch64 vector shapes of the kernels (kernels_vector.cpp): NEON's
// 128-bit vectors of four floats or two doubles, 32 registers of them. The
// fused step is FMLA, one rounding, as _mm_fmadd_ps is on x86.
#pragma once

#include <arm_neon.h>

// A vector of Words words of type Word: one complete specialisation per
// shape, each with every operation the kernels use, so that a form of a new
// shape fails to compile here and nowhere else.
template <class Word, int Words>
struct vectorof;

template <>
struct vectorof<float, 4> {
    using vec = float32x4_t;
    static constexpr int registers = 32;
    static vec load(const float* p) { return vld1q_f32(p); }
    static void store(float* p, vec v) { vst1q_f32(p, v); }
    static vec broadcast(float f) { return vdupq_n_f32(f); }
    static vec fmadd(vec a, vec b, vec c) { return vfmaq_f32(c, a, b); }
};
template <>
struct vectorof<double, 2> {
    using vec = float64x2_t;
    static constexpr int registers = 32;
    static vec load(const double* p) { return vld1q_f64(p); }
    static void store(double* p, vec v) { vst1q_f64(p, v); }
    static vec broadcast(double f) { return vdupq_n_f64(f); }
    static vec fmadd(vec a, vec b, vec c) { return vfmaq_f64(c, a, b); }
};
