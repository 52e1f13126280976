// The x86 vector shapes of the kernels (kernels_vector.cpp): SSE, AVX and
// AVX-512F vectors of floats and doubles.
#pragma once

#include <immintrin.h>

// A vector of Words words of type Word: one complete specialisation per
// shape, each with every operation the kernels use, so that a form of a new
// shape fails to compile here and nowhere else. Every operation is a member
// template, so that only the form's own shape is compiled in its objects
// (the fused step only where a fused form calls it: its instruction needs
// the form's flags). registers: how many vector registers the form has.
template <class Word, int Words>
struct vectorof;

template <>
struct vectorof<float, 4> {
    using vec = __m128;
    static constexpr int registers = 16;
    template <class P>
    static auto load(const P* p) { return _mm_loadu_ps(p); }
    template <class P, class V>
    static void store(P* p, V v) { _mm_storeu_ps(p, v); }
    template <class F>
    static auto broadcast(F f) { return _mm_set1_ps(f); }
    template <class V>
    static V fmadd(V a, V b, V c) { return _mm_fmadd_ps(a, b, c); }
};
template <>
struct vectorof<float, 8> {
    using vec = __m256;
    static constexpr int registers = 16;
    template <class P>
    static auto load(const P* p) { return _mm256_loadu_ps(p); }
    template <class P, class V>
    static void store(P* p, V v) { _mm256_storeu_ps(p, v); }
    template <class F>
    static auto broadcast(F f) { return _mm256_set1_ps(f); }
    template <class V>
    static V fmadd(V a, V b, V c) { return _mm256_fmadd_ps(a, b, c); }
};
template <>
struct vectorof<float, 16> {
    using vec = __m512;
    static constexpr int registers = 32;
    template <class P>
    static auto load(const P* p) { return _mm512_loadu_ps(p); }
    template <class P, class V>
    static void store(P* p, V v) { _mm512_storeu_ps(p, v); }
    template <class F>
    static auto broadcast(F f) { return _mm512_set1_ps(f); }
    template <class V>
    static V fmadd(V a, V b, V c) { return _mm512_fmadd_ps(a, b, c); }
};
template <>
struct vectorof<double, 2> {
    using vec = __m128d;
    static constexpr int registers = 16;
    template <class P>
    static auto load(const P* p) { return _mm_loadu_pd(p); }
    template <class P, class V>
    static void store(P* p, V v) { _mm_storeu_pd(p, v); }
    template <class F>
    static auto broadcast(F f) { return _mm_set1_pd(f); }
    template <class V>
    static V fmadd(V a, V b, V c) { return _mm_fmadd_pd(a, b, c); }
};
template <>
struct vectorof<double, 4> {
    using vec = __m256d;
    static constexpr int registers = 16;
    template <class P>
    static auto load(const P* p) { return _mm256_loadu_pd(p); }
    template <class P, class V>
    static void store(P* p, V v) { _mm256_storeu_pd(p, v); }
    template <class F>
    static auto broadcast(F f) { return _mm256_set1_pd(f); }
    template <class V>
    static V fmadd(V a, V b, V c) { return _mm256_fmadd_pd(a, b, c); }
};
template <>
struct vectorof<double, 8> {
    using vec = __m512d;
    static constexpr int registers = 32;
    template <class P>
    static auto load(const P* p) { return _mm512_loadu_pd(p); }
    template <class P, class V>
    static void store(P* p, V v) { _mm512_storeu_pd(p, v); }
    template <class F>
    static auto broadcast(F f) { return _mm512_set1_pd(f); }
    template <class V>
    static V fmadd(V a, V b, V c) { return _mm512_fmadd_pd(a, b, c); }
};

