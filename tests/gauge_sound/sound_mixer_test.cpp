// SPDX-License-Identifier: MIT
// The GaugeSound library's portable core: the wave reader, the mixer and the bounded cache.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <filesystem>
#include <fstream>

#include "mixer.h"
#include "sound_cache.h"
#include "wave_fixture.h"
#include "wave_reader.h"

using namespace gauge_sound;

namespace {

PcmSound read_ok(const std::vector<uint8_t>& file) {
    PcmSound sound;
    const std::string fault = read_wave(file.data(), file.size(), sound);
    EXPECT_EQ(fault, "");
    return sound;
}

std::shared_ptr<const PcmSound> sound_of(std::vector<int16_t> samples, uint16_t channels = 1,
                                         uint32_t rate = output_rate) {
    auto sound = std::make_shared<PcmSound>();
    sound->rate = rate;
    sound->channels = channels;
    sound->samples = std::move(samples);
    return sound;
}

std::vector<int16_t> mixed(Mixer& mixer, size_t frames) {
    std::vector<int16_t> out(2 * frames, 12345);
    mixer.mix(out.data(), frames);
    return out;
}

std::vector<int16_t> left(const std::vector<int16_t>& stereo) {
    std::vector<int16_t> out;
    for (size_t i = 0; i < stereo.size(); i += 2) out.push_back(stereo[i]);
    return out;
}

}  // namespace

TEST(WaveReader, EightBitUnsignedAndSixteenBitSigned) {
    WaveFields eight;
    eight.bits = 8;
    eight.rate = 8000;
    const PcmSound low = read_ok(riff({format_chunk(eight), chunk("data", {0, 128, 255})}));
    EXPECT_EQ(low.rate, 8000u);
    EXPECT_EQ(low.samples, (std::vector<int16_t>{-32768, 0, 32512}));

    const PcmSound high = read_ok(wave16({-32768, 32767, -1, 2}, 2, 48000));
    EXPECT_EQ(high.channels, 2);
    EXPECT_EQ(high.frames(), 2u);
    EXPECT_EQ(high.samples, (std::vector<int16_t>{-32768, 32767, -1, 2}));
}

TEST(WaveReader, SkipsOtherChunksWithTheirPaddingAndIgnoresAPartFrame) {
    WaveFields stereo;
    stereo.channels = 2;
    const std::vector<uint8_t> data = {1, 0, 2, 0, 3, 0, 4, 0, 5, 0};  // two frames and a half
    const PcmSound sound = read_ok(riff({chunk("LIST", {'a', 'b', 'c'}), format_chunk(stereo), chunk("data", data)}));
    EXPECT_EQ(sound.samples, (std::vector<int16_t>{1, 2, 3, 4}));
}

TEST(WaveReader, RefusesEveryBrokenOrUnsupportedHeaderNamingThePlace) {
    const auto with = [](auto change) {
        WaveFields fields;
        change(fields);
        return riff({format_chunk(fields), chunk("data", {0, 0})});
    };
    std::vector<uint8_t> riff_too_long = wave16({0});
    riff_too_long[4] += 1;
    std::vector<uint8_t> data_too_long = wave16({0});
    data_too_long[data_too_long.size() - 6] = 9;
    const std::vector<std::pair<std::vector<uint8_t>, std::string>> cases = {
        {{'R', 'I', 'F', 'F'}, "byte 0: expected a RIFF WAVE header"},
        {std::vector<uint8_t>{'R', 'I', 'F', 'X', 4, 0, 0, 0, 'W', 'A', 'V', 'E'},
         "byte 0: expected a RIFF WAVE header"},
        {riff_too_long, "byte 4: expected a RIFF size from 4 to 38 (the file's), got 39"},
        {data_too_long, "byte 40: expected a chunk size of at most 2, got 9"},
        {with([](WaveFields& f) { f.format = 3; }), "byte 20: expected PCM (format 1), got format 3"},
        {with([](WaveFields& f) { f.channels = 3; }), "byte 22: expected 1 or 2 channels, got 3"},
        {with([](WaveFields& f) { f.rate = 7999; }), "byte 24: expected a rate from 8000 to 48000 Hz, got 7999"},
        {with([](WaveFields& f) { f.rate = 48001; }), "got 48001"},
        {with([](WaveFields& f) { f.bits = 24; }), "byte 34: expected 8 or 16 bits per sample, got 24"},
        {with([](WaveFields& f) { f.block_align = 4; }), "byte 32: expected a block of 2 bytes, got 4"},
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
        sound.rate = 1;
        const std::string fault = read_wave(file.data(), file.size(), sound);
        EXPECT_NE(fault.find(expected), std::string::npos) << "got: " << fault << "\nexpected: " << expected;
        EXPECT_EQ(sound.rate, 1u) << expected;
    }
}

TEST(Mixer, SumsSoundsAndClipsInsteadOfWrapping) {
    Mixer mixer;
    mixer.play(sound_of({1000, 20000, -20000, 30000}), "", false);
    mixer.play(sound_of({2000, 20000, -20000, -30000}), "", false);
    EXPECT_EQ(left(mixed(mixer, 4)), (std::vector<int16_t>{3000, 32767, -32768, 0}));
}

TEST(Mixer, ALoopWrapsToItsStartAndAOneShotEnds) {
    Mixer mixer;
    mixer.play(sound_of({1, 2, 3}), "loop", true);
    mixer.play(sound_of({10, 20}), "", false);
    EXPECT_EQ(left(mixed(mixer, 8)), (std::vector<int16_t>{11, 22, 3, 1, 2, 3, 1, 2}));
    EXPECT_TRUE(mixer.playing());
    mixer.stop_all();
    EXPECT_FALSE(mixer.playing());
    EXPECT_EQ(left(mixed(mixer, 2)), (std::vector<int16_t>{0, 0}));
}

TEST(Mixer, ALoopShorterThanOneStepStaysInsideItsSamples) {
    Mixer mixer;
    mixer.play(sound_of({300}, 1, highest_rate), "SND1", true);
    EXPECT_EQ(left(mixed(mixer, 5)), (std::vector<int16_t>{300, 300, 300, 300, 300}));
}

TEST(Mixer, AStopInsideABufferEndsTheSoundAtThatFrame) {
    Mixer mixer;
    mixer.play(sound_of(std::vector<int16_t>(1000, 500)), "SND5", true);
    mixer.play(sound_of(std::vector<int16_t>(1000, 7)), "SND6", true);
    std::vector<int16_t> buffer(2 * 100, 1);
    mixer.mix(buffer.data(), 37);
    mixer.stop("SND5");
    mixer.stop("not playing");
    mixer.mix(buffer.data() + 2 * 37, 63);
    for (size_t frame = 0; frame < 100; ++frame) ASSERT_EQ(buffer[2 * frame], frame < 37 ? 507 : 7) << frame;
}

TEST(Mixer, MonoGoesToBothSidesAndStereoKeepsThem) {
    Mixer mixer;
    mixer.play(sound_of({100, 200}), "", false);
    mixer.play(sound_of({1, -1, 2, -2}, 2), "", false);
    EXPECT_EQ(mixed(mixer, 2), (std::vector<int16_t>{101, 99, 202, 198}));
}

TEST(Mixer, APlayUnderABusyAliasReplacesItsSoundAndTheEmptyAliasNeverLoops) {
    Mixer mixer;
    mixer.play(sound_of({5, 5, 5, 5}), "SND1", true);
    mixer.play(sound_of({9, 9}), "SND1", false);
    mixer.play(sound_of({1}), "", true);
    mixer.play(sound_of({1}), "", true);
    EXPECT_EQ(left(mixed(mixer, 3)), (std::vector<int16_t>{11, 9, 0}));
    EXPECT_FALSE(mixer.playing());
}

TEST(Mixer, HoldsAllItsVoicesAtOnceAndDropsOnlyAPlayBeyondThem) {
    Mixer mixer;
    for (size_t i = 0; i < max_voices; ++i)
        ASSERT_TRUE(mixer.play(sound_of({100}), i % 2 ? "" : "SND" + std::to_string(i), false));
    EXPECT_FALSE(mixer.play(sound_of({100}), "", false));
    EXPECT_EQ(left(mixed(mixer, 1))[0], int16_t(100 * max_voices));
}

// Linear interpolation: a tone at up to a twentieth of its file's rate comes out within 1% of full
// scale of the ideal tone at the output rate, and the sound keeps its length.
TEST(Mixer, ConvertsRatesWithinOnePercentOfFullScale) {
    const double pi = std::acos(-1.0);
    const std::pair<uint32_t, double> cases[] = {
        {8000, 400}, {11025, 500}, {22050, 1000}, {32000, 1600}, {48000, 2400}};
    for (const auto& [rate, tone] : cases) {
        const size_t frames = rate / 2;
        std::vector<int16_t> samples(frames);
        for (size_t i = 0; i < frames; ++i)
            samples[i] = int16_t(std::lround(16000 * std::sin(2 * pi * tone * double(i) / rate)));
        Mixer mixer;
        mixer.play(sound_of(samples, 1, rate), "", false);
        const std::vector<int16_t> out = left(mixed(mixer, output_rate));
        const size_t length =
            size_t(std::find_if(out.rbegin(), out.rend(), [](int16_t s) { return s != 0; }).base() - out.begin());
        EXPECT_NEAR(double(length), output_rate / 2.0, 2.0) << rate;
        double worst = 0;
        // Up to the file's last frame; after it the sound holds that frame until its end.
        const size_t last = size_t(double(frames - 1) * output_rate / rate);
        for (size_t n = 0; n <= last; ++n)
            worst = std::max(worst, std::abs(out[n] - 16000 * std::sin(2 * pi * tone * double(n) / output_rate)));
        EXPECT_LE(worst, 0.01 * 32768) << rate;
    }
}

TEST(SoundCache, KeepsWithinItsBoundAndNeverDropsAPlayingSound) {
    const auto folder = std::filesystem::path(testing::TempDir()) / "sound_cache_test";
    std::filesystem::create_directories(folder);
    const auto write = [&](const std::string& name, size_t samples) {
        const std::vector<uint8_t> bytes = wave16(std::vector<int16_t>(samples, 1));
        std::ofstream(folder / name, std::ios::binary)
            .write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
        return (folder / name).string();
    };
    const std::string a = write("a.wav", 300), b = write("b.wav", 300), big = write("big.wav", 600);
    SoundCache cache(1000);
    auto first = cache.get(a);
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(cache.get(a), first);    // decoded once
    EXPECT_EQ(cache.get(b), nullptr);  // a is in use: no room
    first.reset();
    EXPECT_NE(cache.get(b), nullptr);  // a, now unused, made room
    EXPECT_LE(cache.bytes(), 1000u);
    EXPECT_EQ(cache.get(big), nullptr);  // larger than the bound
    EXPECT_EQ(cache.get((folder / "missing.wav").string()), nullptr);
    std::filesystem::remove_all(folder);
}
