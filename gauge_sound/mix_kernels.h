// SPDX-License-Identifier: MIT
#pragma once
#include <cstdint>

#if !defined(__i386__)
#include "mix_kernel_body.h"
#endif

namespace kestrawing::gauge_sound {

// How the mixer forms a filter's weighted sums, four products at a time. The 32-bit library runs
// on processors without SSE: it computes the fours in the x87 unit (plain) unless the processor
// reports SSE, where the same body runs in SSE. Both give the same sums, bit for bit, in the float
// precision the mixer sets. Elsewhere (x64, native) both are the compiler's one SSE body, inline.
enum class MixKernels { plain, sse };

// The fastest kernels this processor runs, by its own report (CPUID).
MixKernels processor_mix_kernels();

#if defined(__i386__)
// One output sample: `taps` weights (a multiple of 16) against as many source frames.
float weighed(MixKernels kernels, const float* weights, const float* samples, uint32_t taps);
// Both sides of a stereo frame (`taps` a multiple of 8), each weight loaded once for the two.
void weighed_pair(MixKernels kernels, const float* weights, const float* left, const float* right, uint32_t taps,
                  float& to_left, float& to_right);
#else
inline float weighed(MixKernels, const float* weights, const float* samples, uint32_t taps) {
    return kernel_body::weighed_fours(weights, samples, taps);
}
inline void weighed_pair(MixKernels, const float* weights, const float* left, const float* right, uint32_t taps,
                         float& to_left, float& to_right) {
    kernel_body::weighed_pair_fours(weights, left, right, taps, to_left, to_right);
}
#endif

}  // namespace kestrawing::gauge_sound
