// SPDX-License-Identifier: MIT
#pragma once
// The wave files a panel developer may have, one of each kind, and those we cannot play, written
// with the library's own wave writer: a 0.3 s tone of 400 Hz at half of full scale in the first
// channel, the others silent.
#include <cmath>
#include <cstdint>
#include <cstring>
#include <fstream>
#include <string>
#include <vector>

#include "wave_writer.h"

namespace kestrawing::tests {

enum class DataSize { exact, unknown, past_end };

struct WaveFormatCase {
    const char* name;
    gauge_sound::WaveHeaderFields fields;
    DataSize data_size = DataSize::exact;
    uint16_t tag = 0;          // nonzero: this format tag instead (a compressed format)
    const char* refusal = "";  // what the reader says, for a file it cannot play
};

constexpr uint32_t tone_hz = 400;  // whole cycles in the tone: it ends without a step
constexpr double tone_seconds = 0.3;
constexpr double tone_level = 0.5;  // of full scale

inline std::vector<WaveFormatCase> wave_format_cases() {
    using F = gauge_sound::WaveHeaderFields;
    return {
        {"8-bit mono 11025 Hz", F{1, 11025, 8, false, false, 0}},
        {"16-bit stereo 44100 Hz", F{2, 44100, 16, false, false, 0}},
        {"24-bit stereo 48000 Hz", F{2, 48000, 24, false, false, 0}},
        {"32-bit mono 96000 Hz", F{1, 96000, 32, false, false, 0}},
        {"32-bit float stereo 22050 Hz", F{2, 22050, 32, true, false, 0}},
        {"16-bit mono 192000 Hz", F{1, 192000, 16, false, false, 0}},
        {"8-bit quad 32000 Hz", F{4, 32000, 8, false, false, 0}},
        {"extensible 16-bit stereo 44100 Hz", F{2, 44100, 16, false, true, 0x3}},
        {"extensible 16-bit mono 8000 Hz", F{1, 8000, 16, false, true, 0x4}},
        {"extensible 24-bit 5.1 48000 Hz", F{6, 48000, 24, false, true, 0x3F}},
        {"extensible float 7.1 44100 Hz", F{8, 44100, 32, true, true, 0x63F}},
        {"extensible 32-bit 5.1 without a mask", F{6, 44100, 32, false, true, 0}},
        {"data size 0xFFFFFFFF", F{2, 44100, 16, false, false, 0}, DataSize::unknown},
        {"data size past the end (a cut copy)", F{1, 22050, 16, false, false, 0}, DataSize::past_end},
        {"Microsoft ADPCM", F{1, 22050, 4, false, false, 0}, DataSize::exact, 2, "format 2 (Microsoft ADPCM)"},
        {"MP3", F{2, 44100, 0, false, false, 0}, DataSize::exact, 0x55, "format 0x55 (MP3)"},
        {"12-bit", F{1, 44100, 12, false, false, 0}, DataSize::exact, 0, "expected 8, 16, 24 or 32 bits"},
        {"64-bit float", F{1, 44100, 64, true, false, 0}, DataSize::exact, 0, "expected 32-bit float samples"},
        {"9 channels", F{9, 44100, 16, false, false, 0}, DataSize::exact, 0, "expected 1 to 8 channels, got 9"},
        {"4000 Hz", F{1, 4000, 16, false, false, 0}, DataSize::exact, 0, "expected a rate from 8000"},
    };
}

// The file's bytes: its header by the library's writer and the tone.
inline std::vector<uint8_t> wave_format_file(const WaveFormatCase& format) {
    const gauge_sound::WaveHeaderFields& fields = format.fields;
    const size_t frames = size_t(fields.rate * tone_seconds);
    const size_t width = fields.bits / 8u;
    std::vector<uint8_t> data(frames * fields.channels * (width ? width : 1));
    const double pi = std::acos(-1.0);
    for (size_t frame = 0; frame < frames && width; ++frame) {
        const double value = tone_level * std::sin(2 * pi * tone_hz * double(frame) / fields.rate);
        uint8_t* at = data.data() + frame * fields.channels * width;
        if (fields.floating) {
            const float sample = float(value);
            std::memcpy(at, &sample, sizeof sample);
        } else if (fields.bits == 8) {
            at[0] = uint8_t(std::lround(128 + 127 * value));
            for (size_t i = 1; i < fields.channels; ++i) at[i] = 128;
        } else {
            const int64_t sample = std::llround(value * double(int64_t(1) << (fields.bits - 1)));
            for (size_t byte = 0; byte < width; ++byte) at[byte] = uint8_t(uint64_t(sample) >> (8 * byte));
        }
    }
    uint32_t said = uint32_t(data.size());
    if (format.data_size == DataSize::unknown) said = 0xFFFFFFFF;
    if (format.data_size == DataSize::past_end) said *= 2;
    std::vector<uint8_t> file = gauge_sound::wave_header(fields, said);
    if (format.tag) {
        file[20] = uint8_t(format.tag);
        file[21] = uint8_t(format.tag >> 8);
    }
    if (format.data_size == DataSize::unknown) std::memset(file.data() + 4, 0xFF, 4);
    file.insert(file.end(), data.begin(), data.end());
    return file;
}

// Writes SND1.wav, SND2.wav, ... of the cases, in order, into `folder` (with its separator).
inline void write_wave_format_files(const std::string& folder) {
    const std::vector<WaveFormatCase> cases = wave_format_cases();
    for (size_t i = 0; i < cases.size(); ++i) {
        const std::vector<uint8_t> bytes = wave_format_file(cases[i]);
        std::ofstream(folder + "SND" + std::to_string(i + 1) + ".wav", std::ios::binary)
            .write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
    }
}

}  // namespace kestrawing::tests
