// SPDX-License-Identifier: MIT
#include "mix_kernels.h"

#include <cstring>

#if defined(__i386__) && !defined(__SSE__)
#include <cpuid.h>
#define KW_MIX_KERNELS_BY_CPUID 1
#else
#define KW_MIX_KERNELS_BY_CPUID 0
#endif

namespace kestrawing::gauge_sound {
namespace {

#if defined(__GNUC__)
// Generic vectors: in SSE where the function's target has it, else element by element.
using Four = float __attribute__((vector_size(16)));
[[gnu::always_inline]] inline void load(Four& four, const float* p) { std::memcpy(&four, p, sizeof four); }

// The one body of each kernel, inlined into every path, so the paths differ only in their
// instructions.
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
    a += b + (c + d);
    return (a[0] + a[1]) + (a[2] + a[3]);
}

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
    to_left = (a[0] + a[1]) + (a[2] + a[3]);
    to_right = (c[0] + c[1]) + (c[2] + c[3]);
}
#else
float weighed_fours(const float* weights, const float* samples, uint32_t taps) {
    float sum = 0;
    for (uint32_t tap = 0; tap < taps; ++tap) sum += weights[tap] * samples[tap];
    return sum;
}
void weighed_pair_fours(const float* weights, const float* left, const float* right, uint32_t taps, float& to_left,
                        float& to_right) {
    to_left = weighed_fours(weights, left, taps);
    to_right = weighed_fours(weights, right, taps);
}
#endif

#if KW_MIX_KERNELS_BY_CPUID
// The path CPUID chooses: the only code of the 32-bit library with SSE instructions (the file's
// disassembly check names these two functions). SSE alone, no SSE2: a Pentium III or an Athlon XP
// takes it too. Its scalar float work stays in the x87 unit, at the mixer's float precision.
__attribute__((target("sse"))) float weighed_sse(const float* weights, const float* samples, uint32_t taps) {
    return weighed_fours(weights, samples, taps);
}
__attribute__((target("sse"))) void weighed_pair_sse(const float* weights, const float* left, const float* right,
                                                     uint32_t taps, float& to_left, float& to_right) {
    weighed_pair_fours(weights, left, right, taps, to_left, to_right);
}
#endif

}  // namespace

MixKernels processor_mix_kernels() {
#if KW_MIX_KERNELS_BY_CPUID
    unsigned eax = 0, ebx = 0, ecx = 0, edx = 0;
    // Windows saves the SSE registers of every thread on every processor that has them.
    return __get_cpuid(1, &eax, &ebx, &ecx, &edx) && (edx & bit_SSE) ? MixKernels::sse : MixKernels::plain;
#else
    return MixKernels::sse;
#endif
}

float weighed(MixKernels kernels, const float* weights, const float* samples, uint32_t taps) {
#if KW_MIX_KERNELS_BY_CPUID
    if (kernels == MixKernels::sse) return weighed_sse(weights, samples, taps);
#else
    (void)kernels;
#endif
    return weighed_fours(weights, samples, taps);
}

void weighed_pair(MixKernels kernels, const float* weights, const float* left, const float* right, uint32_t taps,
                  float& to_left, float& to_right) {
#if KW_MIX_KERNELS_BY_CPUID
    if (kernels == MixKernels::sse) return weighed_pair_sse(weights, left, right, taps, to_left, to_right);
#else
    (void)kernels;
#endif
    weighed_pair_fours(weights, left, right, taps, to_left, to_right);
}

}  // namespace kestrawing::gauge_sound
