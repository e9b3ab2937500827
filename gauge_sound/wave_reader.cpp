// SPDX-License-Identifier: MIT
#include "wave_reader.h"

#include <cmath>
#include <cstring>

#include "little_endian.h"
#include "rounded_sample.h"
#include "x87_precision.h"

namespace kestrawing::gauge_sound {
namespace {

// Turns the bytes of a RIFF WAVE file into 16-bit mono or stereo frames. The chunks are walked
// first to fill a layout, which is checked strictly enough that the decoding after it can rely on
// its widths and offsets. Stored samples then become floats on the 16-bit scale, are mixed down
// where needed and rounded. Faults travel as text, an empty one meaning success, so each step
// returns the first that is not empty.
constexpr uint16_t format_pcm = 1;
constexpr uint16_t format_float = 3;
constexpr uint16_t format_extensible = 0xFFFE;

std::string at(uint64_t offset, const std::string& what) { return "byte " + std::to_string(offset) + ": " + what; }

std::string format_name(uint16_t tag) {
    switch (tag) {
        case 2: return "2 (Microsoft ADPCM)";
        case 6: return "6 (A-law)";
        case 7: return "7 (mu-law)";
        case 0x11: return "0x11 (IMA ADPCM)";
        case 0x55: return "0x55 (MP3)";
        default: return std::to_string(tag);
    }
}

// The format chunk's body at `offset`, `size` bytes of it in `chunk`.
std::string read_format(const uint8_t* chunk, uint32_t size, uint64_t offset, WaveLayout& layout) {
    // `offset - 4` is the chunk's size field, which sits right before the body, so the message
    // points at the wrong number itself.
    if (size < 16) return at(offset - 4, "expected a format chunk of at least 16 bytes, got " + std::to_string(size));
    uint16_t tag = le16(chunk);
    layout.channels = le16(chunk + 2);
    layout.rate = le32(chunk + 4);
    layout.block_align = le16(chunk + 12);
    layout.bits = le16(chunk + 14);
    if (tag == format_extensible) {
        if (size < 40)
            return at(offset - 4, "expected an extensible format chunk of 40 bytes, got " + std::to_string(size));
        const uint16_t valid_bits = le16(chunk + 18);
        if (valid_bits > layout.bits)
            return at(offset + 18, "expected at most " + std::to_string(layout.bits) + " valid bits, got " +
                                       std::to_string(valid_bits));
        layout.speaker_mask = le32(chunk + 20);
        // The subformat's leading tag replaces the extensible one, so the checks below treat both
        // kinds of header alike.
        tag = le16(chunk + 24);
        if (std::memcmp(chunk + 26, subformat_tail, sizeof subformat_tail) != 0 ||
            (tag != format_pcm && tag != format_float))
            return at(offset + 24, "expected the PCM or float subformat, got another (compressed) one");
    }
    if (tag != format_pcm && tag != format_float)
        return at(offset, "expected PCM (format 1), float (3) or extensible (0xFFFE) samples, got format " +
                              format_name(tag) + ", which is compressed");
    layout.floating = tag == format_float;
    if (layout.channels < 1 || layout.channels > most_channels)
        return at(offset + 2, "expected 1 to 8 channels, got " + std::to_string(layout.channels));
    if (layout.rate < lowest_rate || layout.rate > highest_rate)
        return at(offset + 4, "expected a rate from 8000 to 192000 Hz, got " + std::to_string(layout.rate));
    if (layout.floating ? layout.bits != 32
                        : layout.bits != 8 && layout.bits != 16 && layout.bits != 24 && layout.bits != 32)
        return at(offset + 14, std::string(layout.floating ? "expected 32-bit float samples"
                                                           : "expected 8, 16, 24 or 32 bits per sample") +
                                   ", got " + std::to_string(layout.bits));
    // Six channels of 24 bits make 6 * 24 / 8 = 18 bytes. Decoding steps by the sample width and
    // reading by `block_align`, so the two must agree; the match also keeps `block_align` above
    // zero for the division that counts frames.
    const uint32_t block = uint32_t(layout.channels) * layout.bits / 8;
    if (layout.block_align != block)
        return at(offset + 12,
                  "expected a block of " + std::to_string(block) + " bytes, got " + std::to_string(layout.block_align));
    return {};
}

// Every width lands on the 16-bit scale, with the finer bits kept as a fraction until rounding.
// Unsigned 8-bit samples are centred first: 0 gives -32768, 128 gives 0 and 255 gives 32512.
float sample_at(const WaveLayout& layout, const uint8_t* p) {
    switch (layout.bits) {
        case 8: return float((int(p[0]) - 128) * 256);
        case 16: return float(int16_t(le16(p)));
        // The three bytes fill the top of a 32-bit word so that their highest bit becomes its
        // sign: 0x800000 turns into -2^31, and dividing by 65536 gives -32768.
        case 24: return float(int32_t(uint32_t(p[0]) << 8 | uint32_t(p[1]) << 16 | uint32_t(p[2]) << 24)) / 65536.0f;
        default:
            if (!layout.floating) return float(int32_t(le32(p))) / 65536.0f;
            uint32_t bits = le32(p);
            float value;
            std::memcpy(&value, &bits, sizeof value);
            // NaN and infinities become silence here, since a NaN would pass both range checks of
            // `rounded_sample` and reach the integer conversion.
            return std::isfinite(value) ? value * 32768.0f : 0.0f;
    }
}

}  // namespace

std::string read_wave_layout(ByteSource& bytes, WaveLayout& layout) {
    const uint64_t size = bytes.size();
    uint8_t header[12];
    const bool header_read = bytes.read(0, header, 12) == 12;
    if (header_read && (std::memcmp(header, "RF64", 4) == 0 || std::memcmp(header, "BW64", 4) == 0))
        return at(0, "expected a RIFF WAVE header, got the " + std::string(reinterpret_cast<char*>(header), 4) +
                         " form (a wave file past 4 GiB), which is not played");
    if (!header_read || std::memcmp(header, "RIFF", 4) != 0 || std::memcmp(header + 8, "WAVE", 4) != 0)
        return at(0, "expected a RIFF WAVE header");
    // The RIFF size is not trusted: streaming writers leave 0 or 0xFFFFFFFF there. The chunks run
    // to the end of the file.
    WaveLayout read;
    bool have_format = false;
    // The condition leaves room for a whole chunk header, so `size - body` below cannot wrap under
    // zero.
    for (uint64_t offset = 12; offset + 8 <= size;) {
        uint8_t chunk_header[8];
        if (bytes.read(offset, chunk_header, 8) != 8) return at(offset, "cannot be read");
        const uint32_t chunk_size = le32(chunk_header + 4);
        const uint64_t body = offset + 8;
        if (std::memcmp(chunk_header, "data", 4) == 0) {
            if (!have_format) return at(offset, "expected the format chunk before the data");
            // The smaller of the stated size and what the file has left: with 0xFFFFFFFF stated,
            // 1002 bytes left and 4-byte frames, 1002 are held and give 250 frames, the last 2
            // bytes being dropped.
            const uint64_t held = size - body < chunk_size ? size - body : chunk_size;
            read.data_offset = body;
            read.frames = held / read.block_align;
            if (read.frames == 0) return at(offset + 4, "expected at least one whole frame of samples");
            // The caller's layout is written only here, once everything has been checked.
            layout = read;
            return {};
        }
        // Unlike the data chunk, handled above, any other chunk must lie wholly within the file,
        // because its size is what leads to the next one.
        if (chunk_size > size - body)
            return at(offset + 4, "expected a chunk size of at most " + std::to_string(size - body) + ", got " +
                                      std::to_string(chunk_size));
        if (std::memcmp(chunk_header, "fmt ", 4) == 0) {
            if (have_format) return at(offset, "expected one format chunk, found a second");
            // Longer format chunks are read only this far, while `read_format` gets the stated
            // size for its length checks.
            uint8_t format[40] = {};
            const size_t wanted = chunk_size < sizeof format ? chunk_size : sizeof format;
            if (bytes.read(body, format, wanted) != wanted) return at(body, "cannot be read");
            if (std::string fault = read_format(format, chunk_size, body, read); !fault.empty()) return fault;
            have_format = true;
        }
        // Chunks start at even distances, so an odd size is followed by a padding byte: a body at
        // 20 of 5 bytes puts the next chunk at 20 + 5 + 1 = 26.
        offset = body + chunk_size + (chunk_size & 1);
    }
    return at(size, have_format ? "expected a data chunk, found the end of the file"
                                : "expected a format chunk, found the end of the file");
}

void decode_frames(const WaveLayout& layout, const DownMix& mix, const uint8_t* raw, size_t frames, int16_t* out) {
    const FloatPrecision precision;
    const size_t width = layout.bits / 8u;
    // With as many channels out as stored, samples are converted one for one and the mix's weights
    // are not applied.
    if (mix.channels_out == layout.channels) {
        for (size_t i = 0; i < frames * layout.channels; ++i)
            out[i] = rounded_sample(sample_at(layout, raw + i * width));
        return;
    }
    for (size_t frame = 0; frame < frames; ++frame) {
        float left = 0, right = 0;
        for (size_t channel = 0; channel < layout.channels; ++channel) {
            const float value = sample_at(layout, raw + (frame * layout.channels + channel) * width);
            left += mix.left[channel] * value;
            right += mix.right[channel] * value;
        }
        // Rounded only after all channels are summed, so a loud sum is held at the range's end
        // once, not channel by channel.
        out[2 * frame] = rounded_sample(left);
        out[2 * frame + 1] = rounded_sample(right);
    }
}

// Decodes into a sound of its own and moves it out after the last piece, so a read that fails
// midway discards everything decoded until then.
std::string decode_wave(ByteSource& bytes, const WaveLayout& layout, PcmSound& sound) {
    const DownMix mix = down_mix_for(layout.channels, layout.speaker_mask);
    PcmSound read;
    read.rate = layout.rate;
    read.channels = decoded_channels(layout);
    read.samples.resize(in_memory(layout.frames) * read.channels);
    constexpr size_t piece = 4096;  // frames read at once
    std::vector<uint8_t> raw(piece * layout.block_align);
    for (uint64_t frame = 0; frame < layout.frames; frame += piece) {
        // The last piece takes what remains: 10,000 frames are read as 4096, 4096 and 1808.
        const size_t count = in_memory(layout.frames - frame < piece ? layout.frames - frame : piece);
        const size_t wanted = count * layout.block_align;
        const uint64_t offset = layout.data_offset + frame * layout.block_align;
        if (bytes.read(offset, raw.data(), wanted) != wanted) return at(offset, "cannot be read");
        decode_frames(layout, mix, raw.data(), count, read.samples.data() + in_memory(frame) * read.channels);
    }
    sound = std::move(read);
    return {};
}

std::string read_wave(ByteSource& bytes, PcmSound& sound) {
    WaveLayout layout;
    if (std::string fault = read_wave_layout(bytes, layout); !fault.empty()) return fault;
    return decode_wave(bytes, layout, sound);
}

}  // namespace kestrawing::gauge_sound
