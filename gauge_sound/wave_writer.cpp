// SPDX-License-Identifier: MIT
#include "wave_writer.h"

#include <cstring>

#include "wave_reader.h"

namespace kestrawing::gauge_sound {
namespace {

// Writes the header's fields in turn into a buffer of its exact size.
struct HeaderBytes {
    // The caller sizes `out` beforehand; nothing here grows it or checks `at` against its end.
    std::vector<uint8_t>& out;
    size_t at = 0;

    void id(const char* text) {
        std::memcpy(out.data() + at, text, 4);
        at += 4;
    }
    // Lowest byte first, dropping what lies above `bytes`: 0xFFFE in 2 bytes is written FE FF.
    void le(uint32_t value, int bytes) {
        for (int i = 0; i < bytes; ++i) out[at++] = uint8_t(value >> (8 * i));
    }
};

}  // namespace

std::vector<uint8_t> wave_header(const WaveHeaderFields& fields, uint32_t data_bytes) {
    const uint32_t format_bytes = fields.extensible ? 40 : 16;
    const uint32_t block = uint32_t(fields.channels) * fields.bits / 8;
    const uint16_t tag = fields.floating ? 3 : 1;
    // 12 bytes of RIFF header and two chunk headers of 8 surround the format body: 44 bytes in
    // all, or 68 when extensible.
    std::vector<uint8_t> out(20 + format_bytes + 8);
    HeaderBytes header{out};
    header.id("RIFF");
    // Counts what follows this field, pad byte included: a plain header with 1,001 data bytes
    // gives 1,038.
    header.le(4 + 8 + format_bytes + 8 + data_bytes + (data_bytes & 1), 4);
    header.id("WAVE");
    header.id("fmt ");
    header.le(format_bytes, 4);
    header.le(fields.extensible ? 0xFFFE : tag, 2);
    header.le(fields.channels, 2);
    header.le(fields.rate, 4);
    header.le(fields.rate * block, 4);
    header.le(block, 2);
    header.le(fields.bits, 2);
    if (fields.extensible) {
        // The size of the extension that follows: 2 + 4 + 2 + 14 bytes.
        header.le(22, 2);
        header.le(fields.bits, 2);
        header.le(fields.speaker_mask, 4);
        header.le(tag, 2);
        std::memcpy(out.data() + header.at, subformat_tail, sizeof subformat_tail);
        header.at += sizeof subformat_tail;
    }
    header.id("data");
    header.le(data_bytes, 4);
    return out;
}

}  // namespace kestrawing::gauge_sound
