// SPDX-License-Identifier: MIT
#pragma once
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "byte_source.h"
#include "down_mix.h"

namespace kestrawing::gauge_sound {

constexpr uint32_t lowest_rate = 8000;
constexpr uint32_t highest_rate = 192000;

// The GUID of an extensible format's subformat: its first two bytes are the plain format's tag,
// the other fourteen these.
constexpr uint8_t subformat_tail[14] = {0x00, 0x00, 0x00, 0x00, 0x10, 0x00, 0x80,
                                        0x00, 0x00, 0xAA, 0x00, 0x38, 0x9B, 0x71};

// Where a wave file's samples are and what they are.
struct WaveLayout {
    uint32_t rate = 0;
    uint16_t channels = 0;
    uint16_t bits = 0;  // per sample as stored: 8 (unsigned), 16, 24, 32 integer or 32 float
    bool floating = false;
    uint16_t block_align = 0;
    uint32_t speaker_mask = 0;
    uint64_t data_offset = 0;
    uint64_t frames = 0;  // whole frames the file holds
};

// Reads a RIFF WAVE file's header: integer PCM of 8, 16, 24 or 32 bits or 32-bit float, plain or
// extensible, 1 to 8 channels, 8 to 192 kHz, at least one whole frame. A data chunk that says it
// runs past the end of the file (streaming writers leave 0xFFFFFFFF) holds what the file holds.
// Returns an empty text, or the byte where the file goes wrong and what was expected there.
std::string read_wave_layout(ByteSource& bytes, WaveLayout& layout);

// A wave file's samples, decoded and mixed down: frames of 1 (mono) or 2 (stereo) 16-bit values.
struct PcmSound {
    uint32_t rate = 0;
    uint16_t channels = 0;
    std::vector<int16_t> samples;

    size_t frames() const { return channels ? samples.size() / channels : 0; }
};

// The channels a file's frames decode into: 1 for mono, else 2.
inline uint16_t decoded_channels(const WaveLayout& layout) { return layout.channels == 1 ? 1 : 2; }

// Decodes `frames` stored frames at `raw` into `out` (decoded_channels values a frame), rounding
// and mixing down by `mix`.
void decode_frames(const WaveLayout& layout, const DownMix& mix, const uint8_t* raw, size_t frames, int16_t* out);

// Decodes the samples of a file whose layout has been read; on a refusal `sound` stays as it was.
std::string decode_wave(ByteSource& bytes, const WaveLayout& layout, PcmSound& sound);

// Reads and decodes a whole file; on a refusal `sound` stays as it was.
std::string read_wave(ByteSource& bytes, PcmSound& sound);
inline std::string read_wave(const uint8_t* data, size_t size, PcmSound& sound) {
    MemoryBytes bytes(data, size);
    return read_wave(bytes, sound);
}

}  // namespace kestrawing::gauge_sound
