// The start values of varied words: word index of report report of a run
// with seed seed starts from a value drawn by a counter-based generator from
// the three, the same on every machine and in every build (integer
// arithmetic and the word's bits, no library generator), so that a seed
// replays its run's words exactly and every report gets new ones.
//
// The values are positive and normal, their fraction drawn whole and their
// exponent from variedlowexponent to variedhighexponent: eight octaves
// either side of 1. Every formula moves a word toward its fixed point near
// 0.35 to 0.54 (an affine step whose factor is just below 1), so from there a
// word never leaves that range, nor comes near overflow or the subnormals,
// however many passes run; the addends (about 2^-16) still count in x + a.
#pragma once

#include <cstdint>
#include <cstring>

constexpr int variedlowexponent = -8, variedhighexponent = 7;

// SplitMix64's finaliser: every bit of z moves about half the bits of the result.
constexpr uint64_t mixbits(uint64_t z) {
    z += 0x9E3779B97F4A7C15ull;
    z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
    z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
    return z ^ (z >> 31);
}

// The 64 bits drawn for (seed, report, index).
constexpr uint64_t drawnbits(uint64_t seed, uint64_t report, uint64_t index) {
    return mixbits(mixbits(mixbits(seed) ^ report) ^ index);
}

// A value of the word type W (float or double) from drawn bits: the fraction
// from the low bits, the exponent from the others.
template <class W>
W variedvalue(uint64_t bits) {
    constexpr int span = variedhighexponent - variedlowexponent + 1;
    if constexpr (sizeof(W) == 4) {
        const uint32_t exponent = uint32_t(127 + variedlowexponent + int((bits >> 32) % span));
        const uint32_t word = exponent << 23 | uint32_t(bits & 0x7FFFFF);
        float f;
        std::memcpy(&f, &word, sizeof f);
        return f;
    } else {
        const uint64_t more = mixbits(bits);
        const uint64_t exponent = uint64_t(1023 + variedlowexponent + int(more % span));
        const uint64_t word = exponent << 52 | (bits & 0xFFFFFFFFFFFFFull);
        double d;
        std::memcpy(&d, &word, sizeof d);
        return d;
    }
}

template <class W>
W variedstart(uint64_t seed, uint64_t report, uint64_t index) {
    return variedvalue<W>(drawnbits(seed, report, index));
}

// A report's pool of start values: variedstart(seed, report, j) for j below
// size. Word i of the report starts from pool[i % size], so that every slice
// of at least size words holds every value of the pool; its known answer is
// the pool's answer of the same index.
template <class W>
void fillpool(W* pool, int size, uint64_t seed, uint64_t report) {
    for (int j = 0; j < size; j++) pool[j] = variedstart<W>(seed, report, uint64_t(j));
}
