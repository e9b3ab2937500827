// SPDX-License-Identifier: MIT
#pragma once
// The mixing kernels' one body (mix_kernels.h), inlined into every path, so the paths differ only
// in their instructions.
#include <cstdint>
#include <cstring>

namespace kestrawing::gauge_sound::kernel_body {

#if defined(__GNUC__)
// Generic vectors: in SSE where the function's target has it, else element by element.
using Four = float __attribute__((vector_size(16)));
// Copying through memcpy lets p lie at any float address; reading it as a Four directly would
// require 16-byte alignment.
[[gnu::always_inline]] inline void load(Four& four, const float* p) { std::memcpy(&four, p, sizeof four); }

// The four lanes summed as (0 + 1) + (2 + 3) in vector operations, which the SSE path keeps in its
// registers.
[[gnu::always_inline]] inline float lane_sum(const Four& four) {
#if defined(__clang__)
    // Lanes 1, 2, 3, 4 plus their swapped neighbours 2, 1, 4, 3 give 3, 3, 7, 7; adding the
    // swapped halves then gives 10 in every lane.
    const Four pairs = four + __builtin_shufflevector(four, four, 1, 0, 3, 2);
    const Four total = pairs + __builtin_shufflevector(pairs, pairs, 2, 3, 0, 1);
#else
    using Lanes = int __attribute__((vector_size(16)));
    const Four pairs = four + __builtin_shuffle(four, Lanes{1, 0, 3, 2});
    const Four total = pairs + __builtin_shuffle(pairs, Lanes{2, 3, 0, 1});
#endif
    // All lanes hold the same total by now, so the first one serves.
    return total[0];
}

// Taps must be a multiple of 16: each turn reads 16 weights and 16 samples, so a count of 8 would
// read 8 floats past both.
[[gnu::always_inline]] inline float weighed_fours(const float* weights, const float* samples, uint32_t taps) {
    Four a = {}, b = {}, c = {}, d = {};
    for (uint32_t tap = 0; tap < taps; tap += 16) {
        Four w0, w1, w2, w3, s0, s1, s2, s3;
        load(w0, weights + tap), load(w1, weights + tap + 4), load(w2, weights + tap + 8), load(w3, weights + tap + 12);
        load(s0, samples + tap), load(s1, samples + tap + 4), load(s2, samples + tap + 8), load(s3, samples + tap + 12);
        a += w0 * s0;
        b += w1 * s1;
        c += w2 * s2;
        d += w3 * s3;
    }
    // The grouping is part of the result, since float addition rounds at each step: another order
    // could change the last bits.
    a += b + (c + d);
    return lane_sum(a);
}

// Sums a and b belong to the left side, c and d to the right. Each turn reads 8 floats from all
// three arrays, so taps must be a multiple of 8.
[[gnu::always_inline]] inline void weighed_pair_fours(const float* weights, const float* left, const float* right,
                                                      uint32_t taps, float& to_left, float& to_right) {
    Four a = {}, b = {}, c = {}, d = {};
    for (uint32_t tap = 0; tap < taps; tap += 8) {
        Four w0, w1, l0, l1, r0, r1;
        load(w0, weights + tap), load(w1, weights + tap + 4);
        load(l0, left + tap), load(l1, left + tap + 4), load(r0, right + tap), load(r1, right + tap + 4);
        a += w0 * l0;
        b += w1 * l1;
        c += w0 * r0;
        d += w1 * r1;
    }
    a += b;
    c += d;
    to_left = lane_sum(a);
    to_right = lane_sum(c);
}
#else
// Without vector extensions the products are added one by one in tap order, so any number of taps
// works.
inline float weighed_fours(const float* weights, const float* samples, uint32_t taps) {
    float sum = 0;
    for (uint32_t tap = 0; tap < taps; ++tap) sum += weights[tap] * samples[tap];
    return sum;
}
inline void weighed_pair_fours(const float* weights, const float* left, const float* right, uint32_t taps,
                               float& to_left, float& to_right) {
    to_left = weighed_fours(weights, left, taps);
    to_right = weighed_fours(weights, right, taps);
}
#endif

}  // namespace kestrawing::gauge_sound::kernel_body
