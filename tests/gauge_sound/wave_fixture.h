// SPDX-License-Identifier: MIT
#pragma once
#include <cstdint>
#include <string>
#include <vector>

// Builds RIFF WAVE files byte by byte, so a test can write any header, broken ones included.
struct WaveFields {
    uint16_t format = 1;
    uint16_t channels = 1;
    uint32_t rate = 44100;
    uint16_t bits = 16;
    int block_align = -1;  // -1: the right one
};

// Low byte first, as RIFF wants; bits above the sixteenth are dropped, so 0x1234 gives 34 12.
inline void put16(std::vector<uint8_t>& out, uint32_t value) {
    out.push_back(uint8_t(value));
    out.push_back(uint8_t(value >> 8));
}
inline void put32(std::vector<uint8_t>& out, uint32_t value) {
    put16(out, value & 0xffff);
    put16(out, value >> 16);
}
// `id` must have at least four characters, hence the trailing space in "fmt ".
inline std::vector<uint8_t> chunk(const char* id, const std::vector<uint8_t>& body) {
    std::vector<uint8_t> out(id, id + 4);
    put32(out, uint32_t(body.size()));
    out.insert(out.end(), body.begin(), body.end());
    // Chunks start on even offsets; the pad byte is not in the size written above, so a 3-byte
    // body says 3 but takes 4.
    if (body.size() % 2) out.push_back(0);
    return out;
}
inline std::vector<uint8_t> format_chunk(const WaveFields& fields) {
    std::vector<uint8_t> body;
    put16(body, fields.format);
    put16(body, fields.channels);
    put32(body, fields.rate);
    // A `block_align` of 0 or more is written as given, even if wrong, and the byte rate below
    // follows it. Otherwise 2 channels of 16 bits give 4, and 44100 * 4 = 176400 bytes a second.
    const uint32_t block = fields.block_align >= 0 ? uint32_t(fields.block_align) : fields.channels * fields.bits / 8u;
    put32(body, fields.rate * block);
    put16(body, block);
    put16(body, fields.bits);
    return chunk("fmt ", body);
}
inline std::vector<uint8_t> riff(const std::vector<std::vector<uint8_t>>& chunks) {
    std::vector<uint8_t> body = {'W', 'A', 'V', 'E'};
    for (const auto& part : chunks) body.insert(body.end(), part.begin(), part.end());
    std::vector<uint8_t> out = {'R', 'I', 'F', 'F'};
    // Counts "WAVE" and the chunks with their padding, but not the 8 bytes of "RIFF" and this
    // size.
    put32(out, uint32_t(body.size()));
    out.insert(out.end(), body.begin(), body.end());
    return out;
}
inline std::vector<uint8_t> samples16(const std::vector<int16_t>& samples) {
    std::vector<uint8_t> out;
    for (int16_t sample : samples) put16(out, uint16_t(sample));
    return out;
}
// With more than one channel, `samples` must already be interleaved; the format and bits stay at
// the defaults, which match what samples16 writes.
inline std::vector<uint8_t> wave16(const std::vector<int16_t>& samples, uint16_t channels = 1, uint32_t rate = 44100) {
    WaveFields fields;
    fields.channels = channels;
    fields.rate = rate;
    return riff({format_chunk(fields), chunk("data", samples16(samples))});
}
