// SPDX-License-Identifier: MIT
#pragma once
#include <cstddef>
#include <cstdint>

#include "rate_filter.h"

namespace kestrawing::gauge_sound {

// How the mixer runs its one body (mix_path_body.h): a voice's frames through its filter, four
// products at a time, their sums, and the mix rounded to 16 bits. The 32-bit library runs on
// processors without SSE: it computes in the x87 unit (plain) unless the processor reports SSE,
// where the same body runs in SSE. Both give the same samples, bit for bit, in the float precision
// the mixer sets. Elsewhere (x64, native) both are the compiler's one SSE body.
enum class MixKernels { plain, sse };

// The fastest kernels this processor runs, by its own report (CPUID).
MixKernels processor_mix_kernels();

// Adds `frames` output frames of a voice into `sum` (left and right interleaved): its source
// frames from `left` and `right` (`right` read for stereo only), the first at the voice's time
// plus `phase` / up of a frame, each taking the filter's row of its phase. Moves `phase` on and
// returns the whole source frames it moved.
size_t add_frames(MixKernels kernels, const RateFilter& filter, const float* left, const float* right, bool stereo,
                  float* sum, size_t frames, uint32_t& phase);
// The mix as 16-bit samples, each the nearest, held at the ends of the range.
void round_samples(MixKernels kernels, const float* sum, int16_t* samples, size_t count);

#if defined(__i386__) && !defined(__SSE__)
#define KW_MIX_KERNELS_BY_CPUID 1
// The SSE path (mix_kernels_sse.cpp): the only code of the 32-bit library with SSE instructions,
// which the file's disassembly check names.
size_t add_frames_sse(const RateFilter& filter, const float* left, const float* right, bool stereo, float* sum,
                      size_t frames, uint32_t& phase);
void round_samples_sse(const float* sum, int16_t* samples, size_t count);
#else
#define KW_MIX_KERNELS_BY_CPUID 0
#endif

}  // namespace kestrawing::gauge_sound
