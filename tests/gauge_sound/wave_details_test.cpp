// SPDX-License-Identifier: MIT
// The details of a wave file that a table of whole files does not pin: every short extensible
// format chunk refused, infinite and NaN float samples silent, the RF64 form named, the speakers
// of a channel mask and the down-mix's scale, the byte rate the writer puts in the header, and
// the last write a file's identity holds.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <filesystem>
#include <fstream>

#include "byte_source.h"
#include "down_mix.h"
#include "scratch_folder.h"
#include "wave_fixture.h"
#include "wave_reader.h"

#ifdef _WIN32
#include <windows.h>
#else
#include <fcntl.h>
#include <sys/stat.h>
#endif

using namespace kestrawing::gauge_sound;

namespace {

constexpr float s = 0.70710678f;  // -3 dB

std::vector<uint8_t> float_data(const std::vector<float>& values) {
    std::vector<uint8_t> data;
    for (float value : values) {
        uint32_t bits;
        std::memcpy(&bits, &value, 4);
        put32(data, bits);
    }
    return data;
}

}  // namespace

// Each size short of the 40 bytes an extensible chunk needs is refused by its size, before any of
// its fields is read.
TEST(WaveDetails, AnExtensibleFormatChunkShorterThanFortyBytesIsRefused) {
    for (uint32_t size : {16u, 18u, 22u, 24u, 26u, 30u, 38u, 39u}) {
        // The first `size` bytes of a good extensible chunk of 16-bit stereo PCM.
        WaveHeaderFields fields;
        fields.extensible = true;
        const std::vector<uint8_t> header = wave_header(fields, 4);
        std::vector<uint8_t> body(header.begin() + 20, header.begin() + 20 + size);
        const std::vector<uint8_t> file = riff({chunk("fmt ", body), chunk("data", {1, 0, 2, 0})});
        PcmSound sound;
        EXPECT_EQ(read_wave(file.data(), file.size(), sound),
                  "byte 16: expected an extensible format chunk of 40 bytes, got " + std::to_string(size));
    }
}

// A sample that is no number plays as silence, and takes nothing from the other channels it is
// mixed with.
TEST(WaveDetails, InfiniteAndNanFloatSamplesAreSilent) {
    WaveFields mono;
    mono.format = 3;
    mono.bits = 32;
    const float infinity = std::numeric_limits<float>::infinity();
    PcmSound sound;
    std::vector<uint8_t> file =
        riff({format_chunk(mono), chunk("data", float_data({infinity, -infinity, std::nanf(""), 0.25f}))});
    ASSERT_EQ(read_wave(file.data(), file.size(), sound), "");
    EXPECT_EQ(sound.samples, (std::vector<int16_t>{0, 0, 0, 8192}));
    WaveFields three = mono;  // front left, front right, centre
    three.channels = 3;
    file = riff({format_chunk(three), chunk("data", float_data({std::nanf(""), infinity, 0.5f}))});
    ASSERT_EQ(read_wave(file.data(), file.size(), sound), "");
    const DownMix mix = down_mix_for(3, 0);
    const int16_t centre = int16_t(std::lrint(0.5f * 32768 * mix.left[2]));
    EXPECT_EQ(sound.samples, (std::vector<int16_t>{centre, centre}));
}

TEST(WaveDetails, RefusesRf64ByItsName) {
    std::vector<uint8_t> file =
        riff({chunk("ds64", std::vector<uint8_t>(28, 0)), format_chunk({}), chunk("data", {1, 0})});
    std::memcpy(file.data(), "RF64", 4);
    PcmSound sound;
    EXPECT_EQ(read_wave(file.data(), file.size(), sound),
              "byte 0: expected a RIFF WAVE header, got the RF64 form (a wave file past 4 GiB), which is not played");
    std::memcpy(file.data(), "BW64", 4);
    EXPECT_EQ(read_wave(file.data(), file.size(), sound),
              "byte 0: expected a RIFF WAVE header, got the BW64 form (a wave file past 4 GiB), which is not played");
}

// Each speaker a mask can name, beside the front pair: where it goes, and the scale that keeps
// the louder side from clipping, whichever side that is.
TEST(DownMix, EachSpeakerOfAMaskGoesToItsSideAndTheLargerSideSetsTheScale) {
    struct Case {
        const char* name;
        uint32_t speaker;
        float left, right;  // before the scale
    };
    const Case cases[] = {
        {"front centre", 0x4, s, s},  {"low frequency", 0x8, 0, 0},         {"back left", 0x10, s, 0},
        {"back right", 0x20, 0, s},   {"front left of centre", 0x40, s, 0}, {"front right of centre", 0x80, 0, s},
        {"back centre", 0x100, s, s}, {"side left", 0x200, s, 0},           {"side right", 0x400, 0, s},
        {"top centre", 0x800, s, s},
    };
    for (const Case& c : cases) {
        const DownMix mix = down_mix_for(3, 0x1 | 0x2 | c.speaker);
        const float scale = 1 / (1 + std::max(c.left, c.right));
        EXPECT_NEAR(mix.left[0], scale, 1e-6) << c.name;
        EXPECT_NEAR(mix.right[0], 0, 1e-6) << c.name;
        EXPECT_NEAR(mix.right[1], scale, 1e-6) << c.name;
        EXPECT_NEAR(mix.left[2], c.left * scale, 1e-6) << c.name;
        EXPECT_NEAR(mix.right[2], c.right * scale, 1e-6) << c.name;
    }
    // Four channels, three of them on one side: the right side's sum sets the scale.
    const DownMix right_heavy = down_mix_for(4, 0x1 | 0x2 | 0x20 | 0x400);
    const float scale = 1 / (1 + 2 * s);
    EXPECT_NEAR(right_heavy.left[0], scale, 1e-6);
    EXPECT_NEAR(right_heavy.right[1] + right_heavy.right[2] + right_heavy.right[3], 1, 1e-6);
    const DownMix left_heavy = down_mix_for(4, 0x1 | 0x2 | 0x10 | 0x200);
    EXPECT_NEAR(left_heavy.left[0] + left_heavy.left[2] + left_heavy.left[3], 1, 1e-6);
    EXPECT_NEAR(left_heavy.right[1], scale, 1e-6);
}

// A mask must name as many speakers as there are channels: one with more is as wrong as one with
// fewer, and the usual speakers are taken (for three channels the front pair and the centre).
TEST(DownMix, AMaskOfMoreSpeakersThanChannelsIsNotUsed) {
    const DownMix usual = down_mix_for(3, 0);
    for (uint32_t mask : {0x1u | 0x2 | 0x8 | 0x10, 0x1u | 0x2 | 0x200 | 0x400, 0x3FFu}) {
        const DownMix mix = down_mix_for(3, mask);
        for (int i = 0; i < 3; ++i) {
            EXPECT_FLOAT_EQ(mix.left[i], usual.left[i]) << mask << " channel " << i;
            EXPECT_FLOAT_EQ(mix.right[i], usual.right[i]) << mask << " channel " << i;
        }
    }
    EXPECT_NEAR(usual.left[2], s / (1 + s), 1e-6);
}

// Bytes 28 to 31 of the header: the rate times the block, for every block size.
TEST(WaveWriter, WritesTheByteRateOfItsBlock) {
    struct Case {
        uint16_t channels, bits;
        bool floating;
        uint32_t rate;
    };
    for (const Case& c : {Case{1, 8, false, 8000}, Case{1, 16, false, 22050}, Case{2, 16, false, 44100},
                          Case{6, 24, false, 48000}, Case{2, 32, true, 96000}}) {
        WaveHeaderFields fields;
        fields.channels = c.channels;
        fields.bits = c.bits;
        fields.floating = c.floating;
        fields.rate = c.rate;
        const std::vector<uint8_t> header = wave_header(fields, 0);
        const uint32_t byte_rate =
            uint32_t(header[28]) | uint32_t(header[29]) << 8 | uint32_t(header[30]) << 16 | uint32_t(header[31]) << 24;
        EXPECT_EQ(byte_rate, c.rate * c.channels * c.bits / 8) << c.channels << " x " << c.bits;
    }
}

// The last write a file's identity holds is the system's, every bit of it: two saves a few
// seconds apart, or years apart, differ there.
TEST(FileIdentity, HoldsTheSystemsLastWriteWhole) {
    const auto folder = kestrawing::tests::scratch_path("file_identity");
    std::filesystem::create_directories(folder);
    const std::string path = (folder / "a.wav").string();
    std::ofstream(path, std::ios::binary) << "RIFF";
#ifdef _WIN32
    const FILETIME written = {0x12345678, 0x01D9ABCD};
    HANDLE handle =
        CreateFileA(path.c_str(), FILE_WRITE_ATTRIBUTES, FILE_SHARE_READ, nullptr, OPEN_EXISTING, 0, nullptr);
    ASSERT_NE(handle, INVALID_HANDLE_VALUE);
    ASSERT_TRUE(SetFileTime(handle, nullptr, nullptr, &written));
    CloseHandle(handle);
    const int64_t expected = 0x01D9ABCD12345678;
#else
    const timespec times[2] = {{0, UTIME_OMIT}, {0x12345678, 987654321}};
    ASSERT_EQ(utimensat(AT_FDCWD, path.c_str(), times, 0), 0);
    const int64_t expected = int64_t{0x12345678} * 1000000000 + 987654321;
#endif
    std::string fault;
    std::unique_ptr<FileBytes> file = FileBytes::open(path, fault);
    ASSERT_TRUE(file) << fault;
    const FileIdentity identity = file->identity();
    file.reset();  // closed before the folder goes
    EXPECT_EQ(identity.modified, expected);
    EXPECT_EQ(identity.size, 4u);
    std::filesystem::remove_all(folder);
}
