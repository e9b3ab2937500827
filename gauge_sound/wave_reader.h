// SPDX-License-Identifier: MIT
#pragma once
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace gauge_sound {

// A wave file's samples as 16-bit signed values, frames of `channels` samples at `rate` Hz.
struct PcmSound {
    uint32_t rate = 0;
    uint16_t channels = 0;
    std::vector<int16_t> samples;

    size_t frames() const { return channels ? samples.size() / channels : 0; }
};

constexpr uint32_t lowest_rate = 8000;
constexpr uint32_t highest_rate = 48000;

// Reads a RIFF WAVE file held in memory: PCM, 8-bit unsigned or 16-bit signed, mono or stereo,
// 8 to 48 kHz, at least one whole frame. Returns an empty text and fills `sound`, or says what
// is wrong and where (leaving `sound` as it was).
std::string read_wave(const uint8_t* data, size_t size, PcmSound& sound);

}  // namespace gauge_sound
