// SPDX-License-Identifier: MIT
#include "wave_reader.h"

#include <cstring>

#include "little_endian.h"

namespace gauge_sound {
namespace {

using kestrawing::gauge_sound::le16;
using kestrawing::gauge_sound::le32;

struct Format {
    uint16_t channels = 0;
    uint32_t rate = 0;
    uint16_t bits = 0;
};

std::string at(size_t offset, const std::string& what) { return "byte " + std::to_string(offset) + ": " + what; }

std::string read_format(const uint8_t* chunk, uint32_t size, size_t offset, Format& format) {
    if (size < 16) return at(offset - 4, "expected a format chunk of at least 16 bytes, got " + std::to_string(size));
    const uint16_t tag = le16(chunk);
    if (tag != 1) return at(offset, "expected PCM (format 1), got format " + std::to_string(tag));
    format.channels = le16(chunk + 2);
    format.rate = le32(chunk + 4);
    const uint16_t block_align = le16(chunk + 12);
    format.bits = le16(chunk + 14);
    if (format.channels != 1 && format.channels != 2)
        return at(offset + 2, "expected 1 or 2 channels, got " + std::to_string(format.channels));
    if (format.rate < lowest_rate || format.rate > highest_rate)
        return at(offset + 4, "expected a rate from 8000 to 48000 Hz, got " + std::to_string(format.rate));
    if (format.bits != 8 && format.bits != 16)
        return at(offset + 14, "expected 8 or 16 bits per sample, got " + std::to_string(format.bits));
    if (block_align != format.channels * format.bits / 8)
        return at(offset + 12, "expected a block of " + std::to_string(format.channels * format.bits / 8) +
                                   " bytes, got " + std::to_string(block_align));
    return {};
}

}  // namespace

std::string read_wave(const uint8_t* data, size_t size, PcmSound& sound) {
    if (size < 12 || std::memcmp(data, "RIFF", 4) != 0 || std::memcmp(data + 8, "WAVE", 4) != 0)
        return at(0, "expected a RIFF WAVE header");
    const uint32_t riff_size = le32(data + 4);
    if (riff_size < 4 || riff_size > size - 8)
        return at(4, "expected a RIFF size from 4 to " + std::to_string(size - 8) + " (the file's), got " +
                         std::to_string(riff_size));
    const size_t end = size_t(riff_size) + 8;
    Format format;
    bool have_format = false;
    for (size_t offset = 12; offset + 8 <= end;) {
        const uint32_t chunk_size = le32(data + offset + 4);
        const size_t body = offset + 8;
        if (chunk_size > end - body)
            return at(offset + 4, "expected a chunk size of at most " + std::to_string(end - body) + ", got " +
                                      std::to_string(chunk_size));
        if (std::memcmp(data + offset, "fmt ", 4) == 0) {
            if (have_format) return at(offset, "expected one format chunk, found a second");
            if (std::string fault = read_format(data + body, chunk_size, body, format); !fault.empty()) return fault;
            have_format = true;
        } else if (std::memcmp(data + offset, "data", 4) == 0) {
            if (!have_format) return at(offset, "expected the format chunk before the data");
            const size_t block = size_t(format.channels) * (format.bits / 8);
            const size_t frames = chunk_size / block;
            if (frames == 0) return at(offset + 4, "expected at least one whole frame of samples");
            PcmSound read;
            read.rate = format.rate;
            read.channels = format.channels;
            read.samples.resize(frames * format.channels);
            const uint8_t* in = data + body;
            if (format.bits == 8) {
                for (size_t i = 0; i < read.samples.size(); ++i) read.samples[i] = int16_t((int(in[i]) - 128) * 256);
            } else {
                for (size_t i = 0; i < read.samples.size(); ++i) read.samples[i] = int16_t(le16(in + 2 * i));
            }
            sound = std::move(read);
            return {};
        }
        offset = body + chunk_size + (chunk_size & 1);
    }
    return at(end, have_format ? "expected a data chunk, found the end of the file"
                               : "expected a format chunk, found the end of the file");
}

}  // namespace gauge_sound
