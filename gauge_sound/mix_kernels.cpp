// SPDX-License-Identifier: MIT
#include "mix_kernels.h"

#if defined(__i386__)
#include "mix_kernel_body.h"
#endif
#if defined(__i386__) && !defined(__SSE__)
#include <cpuid.h>
#define KW_MIX_KERNELS_BY_CPUID 1
#else
#define KW_MIX_KERNELS_BY_CPUID 0
#endif

namespace kestrawing::gauge_sound {
namespace {

#if KW_MIX_KERNELS_BY_CPUID
// The path CPUID chooses: the only code of the 32-bit library with SSE instructions (the file's
// disassembly check names these two functions). SSE alone, no SSE2: a Pentium III or an Athlon XP
// takes it too. Its scalar float work stays in the x87 unit, at the mixer's float precision.
__attribute__((target("sse"))) float weighed_sse(const float* weights, const float* samples, uint32_t taps) {
    return kernel_body::weighed_fours(weights, samples, taps);
}
__attribute__((target("sse"))) void weighed_pair_sse(const float* weights, const float* left, const float* right,
                                                     uint32_t taps, float& to_left, float& to_right) {
    kernel_body::weighed_pair_fours(weights, left, right, taps, to_left, to_right);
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

#if defined(__i386__)
float weighed(MixKernels kernels, const float* weights, const float* samples, uint32_t taps) {
#if KW_MIX_KERNELS_BY_CPUID
    if (kernels == MixKernels::sse) return weighed_sse(weights, samples, taps);
#else
    (void)kernels;
#endif
    return kernel_body::weighed_fours(weights, samples, taps);
}

void weighed_pair(MixKernels kernels, const float* weights, const float* left, const float* right, uint32_t taps,
                  float& to_left, float& to_right) {
#if KW_MIX_KERNELS_BY_CPUID
    if (kernels == MixKernels::sse) return weighed_pair_sse(weights, left, right, taps, to_left, to_right);
#else
    (void)kernels;
#endif
    kernel_body::weighed_pair_fours(weights, left, right, taps, to_left, to_right);
}
#endif

}  // namespace kestrawing::gauge_sound
