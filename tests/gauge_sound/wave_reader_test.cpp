// SPDX-License-Identifier: MIT
// The GaugeSound library's wave reader: every file of the table of formats at its level, each
// sample size decoded exactly, the sizes a header may overstate, every broken header refused with
// its byte.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>

#include "core_fixture.h"
#include "down_mix.h"
#include "wave_fixture.h"
#include "wave_formats.h"
#include "wave_reader.h"

using namespace kestrawing::gauge_sound;
using namespace kestrawing::tests;

namespace {

// A fault here is recorded with EXPECT, not ASSERT, so the sound is still returned and the
// caller's comparison runs too; the empty string is the reader's answer for success.
PcmSound read_ok(const std::vector<uint8_t>& file) {
    PcmSound sound;
    const std::string fault = read_wave(file.data(), file.size(), sound);
    EXPECT_EQ(fault, "");
    return sound;
}

}  // namespace

// Every kind of file in the table decodes to its rate and length with its tone at the level the
// down-mix gives the first channel; every other is refused, naming why.
TEST(WaveReader, PlaysEveryPcmFormatAndNamesWhyTheOthersCannot) {
    for (const auto& format : wave_format_cases()) {
        const std::vector<uint8_t> file = wave_format_file(format);
        PcmSound sound;
        const std::string fault = read_wave(file.data(), file.size(), sound);
        // A format with refusal text must be rejected. Such a case ends at the continue, because
        // its sound holds nothing to measure.
        if (*format.refusal) {
            EXPECT_NE(fault.find(format.refusal), std::string::npos) << format.name << ": " << fault;
            // Finding "byte " at index 0 makes this a prefix test: the position has to open the
            // message, while the reason may stand anywhere after it.
            EXPECT_EQ(fault.rfind("byte ", 0), 0u) << format.name << ": " << fault;
            continue;
        }
        // ASSERT leaves the whole test at the first playable format that fails, as the
        // measurements below need a decoded sound.
        ASSERT_EQ(fault, "") << format.name;
        EXPECT_EQ(sound.rate, format.fields.rate) << format.name;
        // Mono stays mono; any larger channel count comes out as two channels, so six channels
        // give 2.
        EXPECT_EQ(sound.channels, format.fields.channels == 1 ? 1 : 2) << format.name;
        EXPECT_EQ(sound.frames(), size_t(format.fields.rate * kestrawing::tests::tone_seconds)) << format.name;
        const DownMix mix = down_mix_for(format.fields.channels, format.fields.speaker_mask);
        // A tone level of 1 would be 32768, the full scale of 16-bit samples; the bounds below are
        // in those units.
        const double full = kestrawing::tests::tone_level * 32768;
        // Just one of the two terms counts: a stereo sound is measured on its left side and the
        // mono term is 0, while a mono sound hands left() an empty vector. The tolerance is 2.5%
        // of the unmixed tone, so it does not shrink with the mix weight.
        EXPECT_NEAR(peak(left(sound.channels == 2 ? sound.samples : std::vector<int16_t>())) +
                        (sound.channels == 1 ? peak(sound.samples) : 0),
                    full * mix.left[0], full * 0.025)
            << format.name;
        if (sound.channels == 2) {
            // The right side has an upper bound only: the first channel may reach it at its right
            // weight and no louder, with 2 steps allowed for rounding. A silent right side passes
            // as well.
            EXPECT_LE(peak(side(sound.samples, 1)), full * mix.right[0] + 2) << format.name;
        }
    }
}

TEST(WaveReader, EightBitUnsignedAndTheWiderSignedFormats) {
    WaveFields eight;
    eight.bits = 8;
    eight.rate = 8000;
    // Eight-bit samples are unsigned around 128 and scale by 256: 0 gives -128 x 256 = -32768, 128
    // gives 0, and 255 gives 127 x 256 = 32512, not 32767.
    EXPECT_EQ(read_ok(riff({format_chunk(eight), chunk("data", {0, 128, 255})})).samples,
              (std::vector<int16_t>{-32768, 0, 32512}));
    WaveFields wide;
    wide.bits = 24;
    // Samples are stored low byte first: C0 34 12 is 0x1234C0, whose dropped byte 0xC0 is over
    // half a step, so 0x1234 becomes 0x1235. 00 00 80 is the most negative 24-bit value and lands
    // on -32768.
    EXPECT_EQ(read_ok(riff({format_chunk(wide), chunk("data", {0xC0, 0x34, 0x12, 0x00, 0x00, 0x80})})).samples,
              (std::vector<int16_t>{0x1235, -32768}));  // rounded to 16 bits
    wide.bits = 32;
    // 0x7FFF0000 is exactly 32767 steps of 65536. The second sample is -1, which rounds to 0; a
    // plain right shift would leave -1 instead.
    EXPECT_EQ(read_ok(riff({format_chunk(wide), chunk("data", {0, 0, 0xFF, 0x7F, 0xFF, 0xFF, 0xFF, 0xFF})})).samples,
              (std::vector<int16_t>{32767, 0}));
    WaveFields floating;
    floating.format = 3;
    floating.bits = 32;
    std::vector<uint8_t> data;
    // In turn: 0.5 x 32768 = 16384, a value beyond full scale that must clamp to -32768 rather
    // than wrap, and a NaN that must become silence.
    for (float value : {0.5f, -2.0f, std::nanf("")}) {
        uint32_t bits;
        // Copying the bytes yields the float's bit pattern without reading a float through an
        // integer pointer, which C++ leaves undefined.
        std::memcpy(&bits, &value, 4);
        put32(data, bits);
    }
    EXPECT_EQ(read_ok(riff({format_chunk(floating), chunk("data", data)})).samples,
              (std::vector<int16_t>{16384, -32768, 0}));
}

TEST(WaveReader, SkipsOtherChunksWithTheirPaddingAndIgnoresAPartFrame) {
    WaveFields stereo;
    stereo.channels = 2;
    const std::vector<uint8_t> data = {1, 0, 2, 0, 3, 0, 4, 0, 5, 0};  // two frames and a half
    // The LIST body has an odd length of 3, and RIFF pads chunks to an even length, so a reader
    // that skipped just 3 bytes would look for the format chunk one byte early. Of the 10 data
    // bytes, two 4-byte frames are kept and the last 2 bytes dropped.
    const PcmSound sound = read_ok(riff({chunk("LIST", {'a', 'b', 'c'}), format_chunk(stereo), chunk("data", data)}));
    EXPECT_EQ(sound.samples, (std::vector<int16_t>{1, 2, 3, 4}));
}

// What streaming writers and cut copies leave: the RIFF and data sizes say more than the file
// holds, or 0xFFFFFFFF; the file's whole frames play.
TEST(WaveReader, PlaysWhatTheFileHoldsWhateverItsSizesSay) {
    std::vector<uint8_t> file = wave16({1, 2, 3});
    // The file holds 6 data bytes, and each of these sizes claims more: the streaming marker, one
    // byte too many, and a plainly larger number.
    for (uint32_t said : {0xFFFFFFFFu, 7u, 1000u}) {
        std::vector<uint8_t> changed = file;
        // The data size sits at bytes 40 to 43, low byte first, directly before the samples; the
        // RIFF size overwritten next is at bytes 4 to 7.
        for (int i = 0; i < 4; ++i) changed[40 + i] = uint8_t(said >> (8 * i));
        for (int i = 0; i < 4; ++i) changed[4 + i] = 0xFF;
        EXPECT_EQ(read_ok(changed).samples, (std::vector<int16_t>{1, 2, 3})) << said;
    }
    // Five data bytes remain under a header that still says 6, so two whole samples play and the
    // odd byte is left out.
    file.resize(file.size() - 1);  // a cut in the last sample
    EXPECT_EQ(read_ok(file).samples, (std::vector<int16_t>{1, 2}));
}

TEST(WaveReader, RefusesEveryBrokenHeaderNamingThePlace) {
    // Builds a file that differs from the default header just by what the given change does, so
    // the expected message can be traced to that field.
    const auto with = [](auto change) {
        WaveFields fields;
        change(fields);
        return riff({format_chunk(fields), chunk("data", {0, 0})});
    };
    std::vector<uint8_t> list_too_long = riff({chunk("LIST", {1, 2}), format_chunk({}), chunk("data", {0, 0})});
    // Byte 16 is the low byte of the LIST size, after the 12-byte RIFF header and the 4-byte chunk
    // name. The file has 56 bytes and the chunk's body starts at 20, which leaves the 36 named in
    // the message.
    list_too_long[16] = 200;
    WaveFields extensible;
    extensible.format = 0xFFFE;
    // The places follow the layout: the first chunk's name is at 12, its size at 16 and its body
    // at 20. In a format chunk the channels are then at 22, the rate at 24, the block size at 32
    // and the bits at 34, and the next chunk begins at 36.
    const std::vector<std::pair<std::vector<uint8_t>, std::string>> cases = {
        {{'R', 'I', 'F', 'F'}, "byte 0: expected a RIFF WAVE header"},
        {{'R', 'I', 'F', 'F', 4, 0, 0, 0, 'W', 'A', 'V'}, "byte 0: expected a RIFF WAVE header"},
        {std::vector<uint8_t>{'R', 'I', 'F', 'X', 4, 0, 0, 0, 'W', 'A', 'V', 'E'},
         "byte 0: expected a RIFF WAVE header"},
        {list_too_long, "byte 16: expected a chunk size of at most 36, got 200"},
        {with([](WaveFields& f) { f.format = 2; }), "byte 20: expected PCM (format 1), float (3) or extensible"},
        {with([](WaveFields& f) { f.channels = 0; }), "byte 22: expected 1 to 8 channels, got 0"},
        {with([](WaveFields& f) { f.rate = 7999; }), "byte 24: expected a rate from 8000 to 192000 Hz, got 7999"},
        {with([](WaveFields& f) { f.rate = 192001; }), "got 192001"},
        {with([](WaveFields& f) { f.bits = 20; }), "byte 34: expected 8, 16, 24 or 32 bits per sample, got 20"},
        {with([](WaveFields& f) { f.format = 3, f.bits = 16; }), "byte 34: expected 32-bit float samples, got 16"},
        {with([](WaveFields& f) { f.block_align = 4; }), "byte 32: expected a block of 2 bytes, got 4"},
        {riff({format_chunk(extensible), chunk("data", {0, 0})}),
         "byte 16: expected an extensible format chunk of 40 bytes, got 16"},
        {riff({chunk("fmt ", std::vector<uint8_t>(14, 0)), chunk("data", {0, 0})}),
         "byte 16: expected a format chunk of at least 16 bytes, got 14"},
        {riff({format_chunk({}), format_chunk({}), chunk("data", {0, 0})}), "byte 36: expected one format chunk"},
        {riff({chunk("data", {0, 0}), format_chunk({})}), "byte 12: expected the format chunk before the data"},
        {riff({format_chunk({}), chunk("data", {0})}), "byte 40: expected at least one whole frame"},
        {riff({format_chunk({})}), "byte 36: expected a data chunk, found the end of the file"},
        {riff({chunk("LIST", {})}), "byte 20: expected a format chunk, found the end of the file"},
    };
    for (const auto& [file, expected] : cases) {
        PcmSound sound;
        // A marker value: the reader must leave the caller's sound as it was when it refuses a
        // file, which the last check of the loop confirms by finding 1 again.
        sound.rate = 1;
        const std::string fault = read_wave(file.data(), file.size(), sound);
        EXPECT_NE(fault.find(expected), std::string::npos) << "got: " << fault << "\nexpected: " << expected;
        EXPECT_EQ(sound.rate, 1u) << expected;
    }
    // An extensible header whose subformat is not PCM or float.
    kestrawing::gauge_sound::WaveHeaderFields fields;
    fields.extensible = true;
    std::vector<uint8_t> file = kestrawing::gauge_sound::wave_header(fields, 4);
    // wave_header gives just the header for 4 bytes of data, so the data itself is added here;
    // otherwise the file would be cut short as well.
    file.insert(file.end(), 4, 0);
    // The subformat starts 24 bytes into the format chunk's body, at 20 + 24 = 44, and its first
    // byte carries the format number. Writing 2 there leaves the rest of the header intact.
    file[44] = 2;
    PcmSound sound;
    EXPECT_NE(read_wave(file.data(), file.size(), sound).find("byte 44: expected the PCM or float subformat"),
              std::string::npos);
}
