// SPDX-License-Identifier: MIT
#pragma once
// The mixer's one body (mix_kernels.h): a voice's frames of a block through its filter, and the
// mix rounded to 16 bits. A source file that includes it makes one path of its own, defining
// KW_MIX_PATH_SSE first: 1 for a path in SSE (in the 32-bit library, with SSE enabled for these
// functions alone), 0 for the x87 unit's. Each file gets its own copy (an unnamed namespace), so
// no linker ever takes one path's code for the other's.
#include <cstddef>
#include <cstdint>

#include "byte_source.h"
#include "rate_filter.h"
#include "rounded_sample.h"

#if !defined(KW_MIX_PATH_SSE)
#error "define KW_MIX_PATH_SSE before including mix_path_body.h"
#endif

// KW_MIX_PATH_TARGET: what the path's functions are compiled for, which the entries of an SSE
// path carry too.
#if KW_MIX_PATH_SSE && defined(__i386__) && !defined(__SSE__)
// GCC is told what clang does wherever SSE is on: scalar float work in SSE too (not in the x87
// unit), and unaligned vectors loaded whole, which i686's tuning would split into two halves
// (slower on every processor since the Pentium 4).
#if defined(__clang__)
#define KW_MIX_PATH_TARGET __attribute__((target("sse")))
#else
#define KW_MIX_PATH_TARGET __attribute__((target("sse,fpmath=sse,tune=generic")))
#endif
#else
#define KW_MIX_PATH_TARGET
#endif
#if defined(__GNUC__)
#define KW_MIX_PATH_FUNCTION [[gnu::always_inline]] inline KW_MIX_PATH_TARGET
#else
#define KW_MIX_PATH_FUNCTION inline
#endif

namespace kestrawing::gauge_sound {
namespace {

#if defined(__GNUC__)
// Generic vectors: in SSE where the function's target has it, else element by element.
using Four = float __attribute__((vector_size(16)));
// Four floats wherever they lie: loaded as a vector (SSE has no 16-byte integer moves, which a
// memcpy would become), and vector types alias their elements. A typedef, as clang keeps the
// lowered alignment of a typedef only, not of an alias declaration.
typedef float UnalignedFour __attribute__((vector_size(16), aligned(4)));
KW_MIX_PATH_FUNCTION void load(Four& four, const float* p) { four = *reinterpret_cast<const UnalignedFour*>(p); }

// The four lanes summed as (0 + 1) + (2 + 3) in vector operations, which the SSE path keeps in its
// registers.
KW_MIX_PATH_FUNCTION float lane_sum(const Four& four) {
#if defined(__clang__)
    const Four pairs = four + __builtin_shufflevector(four, four, 1, 0, 3, 2);
    const Four total = pairs + __builtin_shufflevector(pairs, pairs, 2, 3, 0, 1);
#else
    using Lanes = int __attribute__((vector_size(16)));
    const Four pairs = four + __builtin_shuffle(four, Lanes{1, 0, 3, 2});
    const Four total = pairs + __builtin_shuffle(pairs, Lanes{2, 3, 0, 1});
#endif
    return total[0];
}

// One output sample: `taps` weights (a multiple of 16) against as many source frames.
KW_MIX_PATH_FUNCTION float weighed_fours(const float* weights, const float* samples, uint32_t taps) {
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
    return lane_sum(a);
}

// Both sides of a stereo frame (`taps` a multiple of 8), each weight loaded once for the two.
KW_MIX_PATH_FUNCTION void weighed_pair_fours(const float* weights, const float* left, const float* right, uint32_t taps,
                                             float& to_left, float& to_right) {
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

// Adds `frames` output frames of a voice into `sum` (left and right interleaved): its source
// frames from `left` and `right` (`right` read for stereo only), the first at the voice's time
// plus `phase` / up of a frame, each taking the filter's row of its phase. Moves `phase` on and
// returns the whole source frames it moved.
KW_MIX_PATH_FUNCTION size_t add_frames_body(const RateFilter& filter, const float* left, const float* right,
                                            bool stereo, float* sum, size_t frames, uint32_t& phase) {
    const uint32_t taps = filter.taps, up = filter.up;
    const uint32_t step = filter.down / up, step_phase = filter.down % up;
    const float* const weights = filter.weights.data();
    size_t at = 0;
    uint32_t now = phase;
    for (size_t frame = 0; frame < frames; ++frame) {
        float to_left, to_right;
        if (taps == 1) {
            to_left = left[at];
            to_right = stereo ? right[at] : to_left;
        } else {
            const float* row = weights + in_memory(uint64_t{filter.row_of(now)} * taps);
            if (stereo) {
                weighed_pair_fours(row, left + at, right + at, taps, to_left, to_right);
            } else {
                to_left = to_right = weighed_fours(row, left + at, taps);
            }
        }
        sum[2 * frame] += to_left;
        sum[2 * frame + 1] += to_right;
        at += step;
        now += step_phase;
        if (now >= up) {
            now -= up;
            ++at;
        }
    }
    phase = now;
    return at;
}

// The mix as 16-bit samples, each the nearest, held at the ends of the range.
KW_MIX_PATH_FUNCTION void round_samples_body(const float* sum, int16_t* samples, size_t count) {
    for (size_t i = 0; i < count; ++i) {
#if KW_MIX_PATH_SSE && defined(__GNUC__) && (defined(__i386__) || defined(__x86_64__))
        // The library's own threads run SSE at its default rounding, to nearest, as the x87 unit
        // rounds at the precision the mixer sets: the same samples as rounded_sample's.
        const float value = sum[i];
        samples[i] = value >= 32767.0f    ? int16_t{32767}
                     : value <= -32768.0f ? int16_t{-32768}
                                          : int16_t(__builtin_ia32_cvtss2si(Four{value, 0, 0, 0}));
#else
        samples[i] = rounded_sample(sum[i]);
#endif
    }
}

}  // namespace
}  // namespace kestrawing::gauge_sound
