// SPDX-License-Identifier: MIT
// The 32-bit library's SSE path, which processor_mix_kernels chooses where CPUID reports SSE:
// the mixer's body compiled with SSE (SSE alone, no SSE2: a Pentium III or an Athlon XP takes it
// too). Elsewhere the one path is mix_kernels.cpp's.
#include "mix_kernels.h"

#if KW_MIX_KERNELS_BY_CPUID
#define KW_MIX_PATH_SSE 1
#include "mix_path_body.h"

namespace kestrawing::gauge_sound {

KW_MIX_PATH_TARGET size_t add_frames_sse(const RateFilter& filter, const float* left, const float* right, bool stereo,
                                         float* sum, size_t frames, uint32_t& phase) {
    return add_frames_body(filter, left, right, stereo, sum, frames, phase);
}

KW_MIX_PATH_TARGET void round_samples_sse(const float* sum, int16_t* samples, size_t count) {
    round_samples_body(sum, samples, count);
}

}  // namespace kestrawing::gauge_sound
#endif
