// SPDX-License-Identifier: MIT
#include "mix_kernels.h"

// The x87 unit's path in the 32-bit library; the one path elsewhere, in the compiler's SSE.
#if defined(__SSE__)
#define KW_MIX_PATH_SSE 1
#else
#define KW_MIX_PATH_SSE 0
#endif
#include "mix_path_body.h"

#if KW_MIX_KERNELS_BY_CPUID
#include <cpuid.h>
#endif

namespace kestrawing::gauge_sound {

MixKernels processor_mix_kernels() {
#if KW_MIX_KERNELS_BY_CPUID
    unsigned eax = 0, ebx = 0, ecx = 0, edx = 0;
    // Windows saves the SSE registers of every thread on every processor that has them.
    return __get_cpuid(1, &eax, &ebx, &ecx, &edx) && (edx & bit_SSE) ? MixKernels::sse : MixKernels::plain;
#else
    return MixKernels::sse;
#endif
}

size_t add_frames(MixKernels kernels, const RateFilter& filter, const float* left, const float* right, bool stereo,
                  float* sum, size_t frames, uint32_t& phase) {
#if KW_MIX_KERNELS_BY_CPUID
    if (kernels == MixKernels::sse) return add_frames_sse(filter, left, right, stereo, sum, frames, phase);
#else
    (void)kernels;
#endif
    return add_frames_body(filter, left, right, stereo, sum, frames, phase);
}

void round_samples(MixKernels kernels, const float* sum, int16_t* samples, size_t count) {
#if KW_MIX_KERNELS_BY_CPUID
    if (kernels == MixKernels::sse) return round_samples_sse(sum, samples, count);
#else
    (void)kernels;
#endif
    round_samples_body(sum, samples, count);
}

}  // namespace kestrawing::gauge_sound
