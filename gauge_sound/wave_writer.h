// SPDX-License-Identifier: MIT
#pragma once
#include <cstdint>
#include <vector>

namespace kestrawing::gauge_sound {

// What a wave file's header says about its samples.
struct WaveHeaderFields {
    uint16_t channels = 2;
    uint32_t rate = 44100;
    uint16_t bits = 16;
    bool floating = false;
    bool extensible = false;  // WAVE_FORMAT_EXTENSIBLE, with `speaker_mask`
    uint32_t speaker_mask = 0;
};

// The RIFF WAVE header (RIFF, format and data chunk headers) of a file whose data chunk holds
// `data_bytes` bytes of samples, which follow it; an odd count needs a pad byte after them.
std::vector<uint8_t> wave_header(const WaveHeaderFields& fields, uint32_t data_bytes);

}  // namespace kestrawing::gauge_sound
