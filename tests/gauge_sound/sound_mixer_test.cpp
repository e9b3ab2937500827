// SPDX-License-Identifier: MIT
// The GaugeSound library's portable core: the wave reader, the down-mix, the rate filters, the
// mixer, the streams, the cache keyed by a file's identity and the feed of an output device.
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>

#if defined(_WIN32) && !defined(_WIN64)
#include <float.h>
#endif

#include "down_mix.h"
#include "mix_kernels.h"
#include "mixer.h"
#include "output_feed.h"
#include "rate_filter.h"
#include "scratch_folder.h"
#include "sound_cache.h"
#include "wave_fixture.h"
#include "wave_formats.h"
#include "wave_reader.h"

using namespace kestrawing::gauge_sound;
using kestrawing::tests::wave_format_cases;
using kestrawing::tests::wave_format_file;

namespace {

const double pi = std::acos(-1.0);

PcmSound read_ok(const std::vector<uint8_t>& file) {
    PcmSound sound;
    const std::string fault = read_wave(file.data(), file.size(), sound);
    EXPECT_EQ(fault, "");
    return sound;
}

FilterBank& filters() {
    static FilterBank bank;
    return bank;
}

Playable sound_of(std::vector<int16_t> samples, uint16_t channels = 1, uint32_t rate = output_rate) {
    auto sound = std::make_shared<PcmSound>();
    sound->rate = rate;
    sound->channels = channels;
    sound->samples = std::move(samples);
    return {sound, nullptr, filters().filter_for(rate)};
}

Playable playable(const OpenedSound& opened) {
    const uint32_t rate = opened.whole ? opened.whole->rate : opened.stream->rate();
    return {opened.whole, opened.stream, filters().filter_for(rate)};
}

std::vector<int16_t> mixed(Mixer& mixer, size_t frames) {
    std::vector<int16_t> out(2 * frames, 12345);
    mixer.mix(out.data(), frames);
    return out;
}

std::vector<int16_t> side(const std::vector<int16_t>& stereo, size_t which) {
    std::vector<int16_t> out;
    for (size_t i = which; i < stereo.size(); i += 2) out.push_back(stereo[i]);
    return out;
}
std::vector<int16_t> left(const std::vector<int16_t>& stereo) { return side(stereo, 0); }

double peak(const std::vector<int16_t>& samples) {
    double most = 0;
    for (int16_t sample : samples) most = std::max(most, std::abs(double(sample)));
    return most;
}

// The signal-to-difference ratio of `samples` against a tone, in dB, from `from` on.
double tone_snr(const std::vector<int16_t>& samples, double amplitude, double hz, size_t from, size_t to) {
    double signal = 0, difference = 0;
    for (size_t n = from; n < to; ++n) {
        const double ideal = amplitude * std::sin(2 * pi * hz * double(n) / output_rate);
        signal += ideal * ideal;
        difference += (samples[n] - ideal) * (samples[n] - ideal);
    }
    return 10 * std::log10(signal / difference);
}

// An empty folder of the test's own.
std::filesystem::path temp_folder(const std::string& name) {
    const auto folder = kestrawing::tests::scratch_path(name);
    std::filesystem::remove_all(folder);
    std::filesystem::create_directories(folder);
    return folder;
}

std::string write_file(const std::filesystem::path& path, const std::vector<uint8_t>& bytes) {
    std::ofstream(path, std::ios::binary)
        .write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
    return path.string();
}

}  // namespace

// Every kind of file in the table decodes to its rate and length with its tone at the level the
// down-mix gives the first channel; every other is refused, naming why.
TEST(WaveReader, PlaysEveryPcmFormatAndNamesWhyTheOthersCannot) {
    for (const auto& format : wave_format_cases()) {
        const std::vector<uint8_t> file = wave_format_file(format);
        PcmSound sound;
        const std::string fault = read_wave(file.data(), file.size(), sound);
        if (*format.refusal) {
            EXPECT_NE(fault.find(format.refusal), std::string::npos) << format.name << ": " << fault;
            EXPECT_EQ(fault.rfind("byte ", 0), 0u) << format.name << ": " << fault;
            continue;
        }
        ASSERT_EQ(fault, "") << format.name;
        EXPECT_EQ(sound.rate, format.fields.rate) << format.name;
        EXPECT_EQ(sound.channels, format.fields.channels == 1 ? 1 : 2) << format.name;
        EXPECT_EQ(sound.frames(), size_t(format.fields.rate * kestrawing::tests::tone_seconds)) << format.name;
        const DownMix mix = down_mix_for(format.fields.channels, format.fields.speaker_mask);
        const double full = kestrawing::tests::tone_level * 32768;
        EXPECT_NEAR(peak(left(sound.channels == 2 ? sound.samples : std::vector<int16_t>())) +
                        (sound.channels == 1 ? peak(sound.samples) : 0),
                    full * mix.left[0], full * 0.025)
            << format.name;
        if (sound.channels == 2) {
            EXPECT_LE(peak(side(sound.samples, 1)), full * mix.right[0] + 2) << format.name;
        }
    }
}

TEST(WaveReader, EightBitUnsignedAndTheWiderSignedFormats) {
    WaveFields eight;
    eight.bits = 8;
    eight.rate = 8000;
    EXPECT_EQ(read_ok(riff({format_chunk(eight), chunk("data", {0, 128, 255})})).samples,
              (std::vector<int16_t>{-32768, 0, 32512}));
    WaveFields wide;
    wide.bits = 24;
    EXPECT_EQ(read_ok(riff({format_chunk(wide), chunk("data", {0xC0, 0x34, 0x12, 0x00, 0x00, 0x80})})).samples,
              (std::vector<int16_t>{0x1235, -32768}));  // rounded to 16 bits
    wide.bits = 32;
    EXPECT_EQ(read_ok(riff({format_chunk(wide), chunk("data", {0, 0, 0xFF, 0x7F, 0xFF, 0xFF, 0xFF, 0xFF})})).samples,
              (std::vector<int16_t>{32767, 0}));
    WaveFields floating;
    floating.format = 3;
    floating.bits = 32;
    std::vector<uint8_t> data;
    for (float value : {0.5f, -2.0f, std::nanf("")}) {
        uint32_t bits;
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
    const PcmSound sound = read_ok(riff({chunk("LIST", {'a', 'b', 'c'}), format_chunk(stereo), chunk("data", data)}));
    EXPECT_EQ(sound.samples, (std::vector<int16_t>{1, 2, 3, 4}));
}

// What streaming writers and cut copies leave: the RIFF and data sizes say more than the file
// holds, or 0xFFFFFFFF; the file's whole frames play.
TEST(WaveReader, PlaysWhatTheFileHoldsWhateverItsSizesSay) {
    std::vector<uint8_t> file = wave16({1, 2, 3});
    for (uint32_t said : {0xFFFFFFFFu, 7u, 1000u}) {
        std::vector<uint8_t> changed = file;
        for (int i = 0; i < 4; ++i) changed[40 + i] = uint8_t(said >> (8 * i));
        for (int i = 0; i < 4; ++i) changed[4 + i] = 0xFF;
        EXPECT_EQ(read_ok(changed).samples, (std::vector<int16_t>{1, 2, 3})) << said;
    }
    file.resize(file.size() - 1);  // a cut in the last sample
    EXPECT_EQ(read_ok(file).samples, (std::vector<int16_t>{1, 2}));
}

TEST(WaveReader, RefusesEveryBrokenHeaderNamingThePlace) {
    const auto with = [](auto change) {
        WaveFields fields;
        change(fields);
        return riff({format_chunk(fields), chunk("data", {0, 0})});
    };
    std::vector<uint8_t> list_too_long = riff({chunk("LIST", {1, 2}), format_chunk({}), chunk("data", {0, 0})});
    list_too_long[16] = 200;
    WaveFields extensible;
    extensible.format = 0xFFFE;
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
        sound.rate = 1;
        const std::string fault = read_wave(file.data(), file.size(), sound);
        EXPECT_NE(fault.find(expected), std::string::npos) << "got: " << fault << "\nexpected: " << expected;
        EXPECT_EQ(sound.rate, 1u) << expected;
    }
    // An extensible header whose subformat is not PCM or float.
    kestrawing::gauge_sound::WaveHeaderFields fields;
    fields.extensible = true;
    std::vector<uint8_t> file = kestrawing::gauge_sound::wave_header(fields, 4);
    file.insert(file.end(), 4, 0);
    file[44] = 2;
    PcmSound sound;
    EXPECT_NE(read_wave(file.data(), file.size(), sound).find("byte 44: expected the PCM or float subformat"),
              std::string::npos);
}

// The usual weights: centre into both sides and side and back channels into theirs at -3 dB, the
// low-frequency channel left out, scaled so that the loudest side cannot clip.
TEST(DownMix, MixesSurroundToStereoWithTheUsualWeights) {
    const float s = 0.70710678f;
    const DownMix five_one = down_mix_for(6, 0);  // FL FR FC LFE BL BR
    const float scale = 1 / (1 + 2 * s);
    const float left[6] = {scale, 0, s * scale, 0, s * scale, 0};
    const float right[6] = {0, scale, s * scale, 0, 0, s * scale};
    for (int i = 0; i < 6; ++i) {
        EXPECT_NEAR(five_one.left[i], left[i], 1e-6) << i;
        EXPECT_NEAR(five_one.right[i], right[i], 1e-6) << i;
    }
    // A mask in the file wins: here the front pair and a centre alone.
    const DownMix three = down_mix_for(3, 0x1 | 0x2 | 0x4);
    EXPECT_NEAR(three.left[2], s / (1 + s), 1e-6);
    // A mask that names fewer speakers than there are channels is not used.
    EXPECT_NEAR(down_mix_for(6, 0x3).left[3], 0, 1e-6);
    EXPECT_EQ(down_mix_for(1, 0).channels_out, 1);
    EXPECT_EQ(down_mix_for(8, 0).channels_out, 2);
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

// A one-frame loop at another rate, over many blocks: it stays inside its one sample.
TEST(Mixer, AOneFrameLoopStaysInsideItsSampleForever) {
    for (uint32_t rate : {output_rate, 8000u, 22050u, highest_rate}) {
        Mixer mixer;
        mixer.play(sound_of({300}, 1, rate), "SND1", true);
        const std::vector<int16_t> out = left(mixed(mixer, 20000));
        const size_t settled = 200;  // past the filter's start
        for (size_t n = settled; n < out.size(); ++n) ASSERT_EQ(out[n], 300) << rate << " at " << n;
    }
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

TEST(Mixer, AStopOfTheEmptyAliasEndsNoUnnamedSound) {
    Mixer mixer;
    mixer.play(sound_of({4, 4, 4, 4}), "", false);
    mixer.stop("");
    EXPECT_EQ(left(mixed(mixer, 4)), (std::vector<int16_t>{4, 4, 4, 4}));
}

TEST(Mixer, MonoGoesToBothSidesAndStereoKeepsThem) {
    Mixer mixer;
    mixer.play(sound_of({100, 200}), "", false);
    mixer.play(sound_of({1, -1, 2, -2}, 2), "", false);
    EXPECT_EQ(mixed(mixer, 2), (std::vector<int16_t>{101, 99, 202, 198}));
}

// The new sound starts from its own start, wherever the old one was: a shorter one is not read
// past its end.
TEST(Mixer, APlayUnderABusyAliasReplacesItsSoundFromItsStartAndTheEmptyAliasNeverLoops) {
    Mixer mixer;
    mixer.play(sound_of({5, 5, 5, 5, 5, 5}), "SND1", true);
    EXPECT_EQ(left(mixed(mixer, 4)), (std::vector<int16_t>{5, 5, 5, 5}));
    mixer.play(sound_of({9, 8}), "SND1", false);
    mixer.play(sound_of({1}), "", true);
    mixer.play(sound_of({1}), "", true);
    EXPECT_EQ(left(mixed(mixer, 3)), (std::vector<int16_t>{11, 8, 0}));
    EXPECT_FALSE(mixer.playing());
}

// The windowed-sinc filters: a tone at up to 40 % of the lower Nyquist frequency comes out as
// the ideal tone at the output rate, 70 dB above the difference, at every rate, mono and stereo
// (the right side the tone inverted); the sound keeps its length. The odd rates take the nearest
// of the phases their table holds: 44,099 Hz 4096 of 80 taps, 44,101 Hz, 96,001 Hz and 191,999 Hz
// fewer of more taps.
TEST(Mixer, ConvertsRatesSeventyDecibelsCleanly) {
    const std::pair<uint32_t, double> cases[] = {
        {8000, 1500},   {11025, 2000}, {22050, 4000}, {32000, 6000}, {44100, 8000}, {48000, 8000}, {96000, 8000},
        {192000, 8000}, {12345, 2400}, {44099, 8000}, {44101, 8000}, {96001, 8000}, {191999, 8000}};
    for (const auto& [rate, tone] : cases) {
        for (uint16_t channels : {1, 2}) {
            const size_t frames = rate / 2;
            std::vector<int16_t> samples;
            for (size_t i = 0; i < frames; ++i) {
                const auto sample = int16_t(std::lround(16000 * std::sin(2 * pi * tone * double(i) / rate)));
                samples.push_back(sample);
                if (channels == 2) samples.push_back(int16_t(-sample));
            }
            Mixer mixer;
            mixer.play(sound_of(samples, channels, rate), "", false);
            const std::vector<int16_t> stereo = mixed(mixer, output_rate);
            const std::vector<int16_t> out = left(stereo);
            const size_t length =
                size_t(std::find_if(out.rbegin(), out.rend(), [](int16_t s) { return s != 0; }).base() - out.begin());
            EXPECT_NEAR(double(length), output_rate / 2.0, 300.0) << rate;  // and the filter's tail
            EXPECT_GE(tone_snr(out, 16000, tone, 1000, output_rate / 2 - 1000), 70.0) << rate << " " << channels;
            EXPECT_GE(tone_snr(side(stereo, 1), channels == 2 ? -16000 : 16000, tone, 1000, output_rate / 2 - 1000),
                      70.0)
                << rate << " " << channels;
            EXPECT_FALSE(mixer.playing()) << rate;
        }
    }
}

// A source faster than the device has its highs above the device's Nyquist frequency taken out,
// not folded back into what is heard.
TEST(Mixer, TakesOutWhatIsAboveTheDevicesNyquistFrequency) {
    const std::pair<uint32_t, double> cases[] = {
        {48000, 23500}, {96000, 30000}, {96001, 40000}, {192000, 60000}, {191999, 90000}};
    for (const auto& [rate, tone] : cases) {
        const size_t frames = rate / 2;
        std::vector<int16_t> samples(frames);
        for (size_t i = 0; i < frames; ++i)
            samples[i] = int16_t(std::lround(16000 * std::sin(2 * pi * tone * double(i) / rate)));
        Mixer mixer;
        mixer.play(sound_of(samples, 1, rate), "", false);
        const std::vector<int16_t> out = left(mixed(mixer, output_rate / 2));
        double energy = 0;
        for (size_t n = 1000; n < out.size() - 1000; ++n) energy += double(out[n]) * out[n];
        const double level = std::sqrt(energy / double(out.size() - 2000)) / (16000 / std::sqrt(2.0));
        EXPECT_LT(20 * std::log10(level + 1e-9), -60.0) << rate << " Hz, a tone at " << tone << " Hz";
    }
}

// A sound that ends fades out through the filter's last taps: its last frames are heard, and the
// last sample that sounds is a small one, not a cut in the middle of the sound, wherever its end
// falls in a block the mixer mixes.
TEST(Mixer, ASoundEndsOnlyOnceItsLastFramesHaveLeftTheFilter) {
    for (uint32_t rate : {8000u, 22050u, 32000u, 48000u, 96000u, 12345u}) {
        for (size_t frames = 2000; frames < 2000 + 256 * rate / output_rate + 16; frames += 7) {
            Mixer mixer;
            mixer.play(sound_of(std::vector<int16_t>(frames, 10000), 1, rate), "", false);
            const std::vector<int16_t> out = left(mixed(mixer, 2 * frames * output_rate / rate + 1000));
            ASSERT_FALSE(mixer.playing()) << rate;
            const size_t end = frames * output_rate / rate;  // where the sound's time ends
            ASSERT_NEAR(out[end / 2], 10000, 50) << rate;
            const size_t last =
                size_t(std::find_if(out.rbegin(), out.rend(), [](int16_t s) { return s != 0; }).base() - out.begin()) -
                1;
            ASSERT_GT(last, end) << rate;
            ASSERT_LT(std::abs(out[last]), 100) << rate << " Hz, " << frames << " frames end on " << out[last];
        }
    }
}

TEST(Mixer, HoldsSixtyFourVoicesAtOnceAndDropsOnlyAPlayBeyondThem) {
    Mixer mixer;
    for (size_t i = 0; i < 64; ++i)
        ASSERT_TRUE(mixer.play(sound_of({100}), i % 2 ? "" : "SND" + std::to_string(i), false)) << i;
    EXPECT_FALSE(mixer.play(sound_of({100}), "", false));
    EXPECT_EQ(left(mixed(mixer, 1))[0], 6400);
    EXPECT_FALSE(mixer.play({sound_of({100}).whole, nullptr, nullptr}, "", false)) << "no filter";
}

// No filter holds more than its bound; the usual rates keep a table with a row for every phase.
TEST(RateFilter, HoldsAtMostItsBoundOfWeightsAndAnExactTableForTheUsualRates) {
    for (uint32_t rate : {8000u, 11025u, 16000u, 22050u, 32000u, 44100u, 48000u, 88200u, 96000u, 192000u}) {
        const auto filter = make_rate_filter(rate);
        EXPECT_EQ(filter->phases, filter->converts() ? filter->up : 1u) << rate;
        EXPECT_EQ(filter->weights.size(), size_t(filter->phases + 1) * filter->taps) << rate;
    }
    for (uint32_t rate : {12345u, 44099u, 44101u, 96001u, 191999u, highest_rate - 1, lowest_rate + 1}) {
        const auto filter = make_rate_filter(rate);
        EXPECT_LE(filter->weights.size(), RateFilter::most_weights) << rate;
        EXPECT_EQ(filter->bytes(), rate_filter_shape(rate).bytes()) << rate;
    }
}

// The bank keeps its filters within its bound whatever the number of rates: one no sound holds
// makes room, the one used longest ago first; one a sound holds is never freed; when those held
// leave no room, no filter is made.
TEST(FilterBank, KeepsWithinItsBoundAndNeverFreesAFilterASoundHolds) {
    const uint32_t a = 44099, b = 96001, c = 191999, d = 12345;
    const size_t largest = rate_filter_shape(a).bytes();
    FilterBank bank(2 * largest + largest / 2);
    const auto held = bank.filter_for(a);
    std::weak_ptr<const RateFilter> let_go = bank.filter_for(b);
    ASSERT_TRUE(held && !let_go.expired());
    EXPECT_EQ(bank.filter_for(a), held) << "made once";
    const auto third = bank.filter_for(c);
    ASSERT_TRUE(third);
    EXPECT_TRUE(let_go.expired()) << "the filter no sound held made room";
    EXPECT_EQ(held->weights.size(), size_t(held->phases + 1) * held->taps) << "the one held is whole";
    EXPECT_FALSE(bank.filter_for(d)) << "the two held leave no room";
    EXPECT_LE(bank.bytes(), 2 * largest + largest / 2);
    FilterBank many;
    for (uint32_t rate = lowest_rate; rate <= highest_rate; rate += 9173) {
        ASSERT_TRUE(many.filter_for(rate)) << rate;
        ASSERT_LE(many.bytes(), FilterBank::default_bound) << rate;
    }
}

// The 32-bit library's two paths, the x87 one and the SSE one that CPUID chooses, add the same
// float sums bit for bit, for every phase of the filters of the usual rates and of one whose table
// holds the nearest rows (elsewhere both are one body): mono and stereo, into sums already
// holding others, from a phase partway through. Samples of every size, full scale to a single
// step. Both move the voice on as its ratio says.
TEST(MixKernels, ThePlainAndTheSsePathAddTheSameSumsBitForBit) {
#if defined(_WIN32) && !defined(_WIN64)
    // The x87 unit at the float precision the mixer sets (this test itself computes in SSE2).
    const unsigned int saved = _controlfp(0, 0);
    _controlfp(_PC_24, _MCW_PC);
#endif
    std::vector<float> left(50000), right(50000), start(2 * 44100);
    uint32_t random = 7;
    for (size_t i = 0; i < left.size(); ++i) {
        random = random * 1664525u + 1013904223u;
        left[i] = float(int16_t(random >> 16)) / float(1 << (random % 16));
        right[i] = float(int16_t(random));
    }
    for (float& sum : start) {
        random = random * 1664525u + 1013904223u;
        sum = float(int32_t(random)) / 16384.0f;
    }
    for (uint32_t rate : {8000u, 11025u, 22050u, 32000u, 44100u, 48000u, 96000u, 12345u, 44099u}) {
        const RateFilter& filter = *filters().filter_for(rate);
        const size_t frames = std::max<size_t>(filter.up, 300);  // every phase at least once
        ASSERT_LE(frames * filter.down / filter.up + filter.taps + 1, left.size()) << rate;
        for (bool stereo : {false, true}) {
            std::vector<float> sums[2] = {{start.begin(), start.begin() + ptrdiff_t(2 * frames)},
                                          {start.begin(), start.begin() + ptrdiff_t(2 * frames)}};
            const uint32_t from = filter.up / 3;
            uint32_t phases[2] = {from, from};
            size_t moved[2];
            const MixKernels paths[2] = {MixKernels::plain, MixKernels::sse};
            for (int path = 0; path < 2; ++path)
                moved[path] = add_frames(paths[path], filter, left.data(), right.data(), stereo, sums[path].data(),
                                         frames, phases[path]);
            const uint64_t on = from + uint64_t(frames) * filter.down;
            for (int path = 0; path < 2; ++path) {
                EXPECT_EQ(moved[path], on / filter.up) << rate << " Hz, path " << path;
                EXPECT_EQ(phases[path], on % filter.up) << rate << " Hz, path " << path;
            }
            size_t differing = 0, changed = 0;
            for (size_t i = 0; i < 2 * frames; ++i) {
                differing += std::memcmp(&sums[0][i], &sums[1][i], sizeof(float)) != 0;
                changed += sums[0][i] != start[i];
            }
            EXPECT_EQ(differing, 0u) << rate << " Hz, stereo " << stereo << ": of " << 2 * frames << " sums";
            EXPECT_GT(changed, frames) << rate << " Hz, stereo " << stereo;
        }
    }
#if defined(_WIN32) && !defined(_WIN64)
    _controlfp(saved, _MCW_PC);
#endif
}

// Both paths round the mix to the nearest 16-bit sample, halves to the even one, and hold it at
// the ends of the range.
TEST(MixKernels, BothPathsRoundTheMixToTheNearestSampleAndHoldItInRange) {
    const struct {
        float sum;
        int16_t sample;
    } cases[] = {{0.0f, 0},         {0.4999f, 0},        {0.5f, 0},           {1.5f, 2},           {2.5f, 2},
                 {-0.5f, 0},        {-1.5f, -2},         {-2.5f, -2},         {-3.7f, -4},         {1234.49f, 1234},
                 {32766.5f, 32766}, {32766.7f, 32767},   {32767.0f, 32767},   {32767.5f, 32767},   {40000.0f, 32767},
                 {3e9f, 32767},     {-32767.5f, -32768}, {-32768.0f, -32768}, {-32768.6f, -32768}, {-3e9f, -32768}};
    std::vector<float> sums;
    for (const auto& one : cases) sums.push_back(one.sum);
    for (MixKernels path : {MixKernels::plain, MixKernels::sse}) {
        std::vector<int16_t> samples(sums.size(), 99);
        round_samples(path, sums.data(), samples.data(), samples.size());
        for (size_t i = 0; i < samples.size(); ++i)
            EXPECT_EQ(samples[i], cases[i].sample) << cases[i].sum << ", path " << int(path);
    }
}

// The same voices through a mixer on each path, the mixing thread's precision the host's own:
// the same samples. Voices of every kind: converted mono and stereo, and at the output rate.
TEST(MixKernels, AMixerOnEitherPathWritesTheSameSamples) {
    std::vector<Playable> voices;
    uint32_t random = 11;
    const uint32_t rates[] = {22050, 11025, 48000, output_rate, 32000};
    for (int voice = 0; voice < 30; ++voice) {
        const uint16_t channels = voice % 3 == 2 ? 2 : 1;
        std::vector<int16_t> samples(size_t(20000) * channels);
        for (int16_t& sample : samples) {
            random = random * 1664525u + 1013904223u;
            sample = int16_t(int32_t(random >> 16) - 32768) / 16;
        }
        voices.push_back(sound_of(samples, channels, rates[voice % 5]));
    }
    std::vector<int16_t> out[2];
    const MixKernels paths[2] = {MixKernels::plain, MixKernels::sse};
    for (int path = 0; path < 2; ++path) {
        Mixer mixer(paths[path]);
        for (const Playable& voice : voices) mixer.play(voice, "", false);
        out[path] = mixed(mixer, 3 * output_rate / 2);
    }
    size_t differing = 0;
    for (size_t i = 0; i < out[0].size(); ++i) differing += out[0][i] != out[1][i];
    EXPECT_EQ(differing, 0u) << "of " << out[0].size() << " samples";
    EXPECT_GT(peak(out[0]), 1000.0);
}

#if defined(_WIN32) && !defined(_WIN64)
// The 32-bit library computes in the x87 unit, whose precision is the calling thread's (the
// simulator's Direct3D thread runs it at 24 bits, wine at 64): what it decodes, its down-mix
// weights and its filters are the same at every precision, bit for bit.
TEST(X87Precision, DecodingDownMixesAndFiltersAreTheSameAtEveryPrecisionOfTheThread) {
    std::vector<uint8_t> data;
    uint32_t random = 3;
    for (int i = 0; i < 6 * 4000; ++i) {  // six channels of float samples across the 16-bit range
        random = random * 1664525u + 1013904223u;
        const float value = float(int32_t(random)) / 65536.0f;
        uint32_t bits;
        std::memcpy(&bits, &value, sizeof bits);
        put32(data, bits);
    }
    WaveFields fields;
    fields.format = 3;
    fields.channels = 6;
    fields.bits = 32;
    const std::vector<uint8_t> file = riff({format_chunk(fields), chunk("data", data)});
    struct Made {
        std::vector<int16_t> samples;
        std::vector<float> mix_weights;
        std::vector<float> filter_weights;
    };
    std::vector<Made> made;
    for (unsigned int precision : {_PC_24, _PC_53, _PC_64}) {
        const unsigned int saved = _controlfp(0, 0);
        _controlfp(precision, _MCW_PC);
        Made one;
        PcmSound sound;
        const std::string fault = read_wave(file.data(), file.size(), sound);
        one.samples = sound.samples;
        for (uint16_t channels = 3; channels <= most_channels; ++channels) {
            const DownMix mix = down_mix_for(channels, 0);
            one.mix_weights.insert(one.mix_weights.end(), mix.left, mix.left + channels);
            one.mix_weights.insert(one.mix_weights.end(), mix.right, mix.right + channels);
        }
        one.filter_weights = make_rate_filter(22050)->weights;
        _controlfp(saved, _MCW_PC);
        EXPECT_EQ(fault, "");
        made.push_back(one);
    }
    for (size_t i = 1; i < made.size(); ++i) {
        EXPECT_EQ(made[i].samples, made[0].samples) << "precision " << i << " against 24 bits";
        const auto same_bits = [](const std::vector<float>& a, const std::vector<float>& b) {
            return a.size() == b.size() && std::memcmp(a.data(), b.data(), a.size() * sizeof a[0]) == 0;
        };
        EXPECT_TRUE(same_bits(made[i].mix_weights, made[0].mix_weights)) << "precision " << i;
        EXPECT_TRUE(same_bits(made[i].filter_weights, made[0].filter_weights)) << "precision " << i;
    }
}
#endif

TEST(SoundStream, PlaysAsTheWholeFileDoesLoopedAndOnceAndEndsWhereAFileWasCut) {
    const auto folder = temp_folder("sound_stream_test");
    std::vector<int16_t> samples(30000);
    for (size_t i = 0; i < samples.size(); ++i) samples[i] = int16_t(i % 1000 * 30 - 15000);
    const std::string path = write_file(folder / "s.wav", wave16(samples, 2, 22050));
    // Streams hold their files open: each part in a scope of its own, closed before the removal.
    for (bool loop : {false, true}) {
        SoundCache whole_cache(1 << 30, 1 << 30), stream_cache(1 << 30, 0);
        const OpenedSound whole = whole_cache.open(path, loop), stream = stream_cache.open(path, loop);
        ASSERT_TRUE(whole.whole && stream.stream) << whole.fault << stream.fault;
        Mixer a, b;
        a.play(playable(whole), "S", loop);
        b.play(playable(stream), "S", loop);
        // Past two rounds of the ring: a file of 15,000 frames read in pieces that end where
        // the file does, so pieces cross the ring's end and have to be cut there.
        for (int block = 0; block < 300; ++block) {
            stream.stream->fill();
            ASSERT_EQ(mixed(a, 1000), mixed(b, 1000)) << loop << " block " << block;
        }
        EXPECT_EQ(a.playing(), loop);
        EXPECT_EQ(b.playing(), loop);
        EXPECT_EQ(stream.stream->shortfalls(), 0u);
    }
    {
        // Cut while it plays: what was read plays, then it ends.
        SoundCache cache(1 << 30, 0);
        const OpenedSound opened = cache.open(path, true);
        ASSERT_TRUE(opened.stream);
        std::filesystem::resize_file(path, 44 + 4 * 100);
        Mixer mixer;
        mixer.play(playable(opened), "S", true);
        for (int block = 0; block < 10 && mixer.playing(); ++block) {
            opened.stream->fill();
            mixed(mixer, 20000);
        }
        EXPECT_FALSE(mixer.playing());
    }
    std::filesystem::remove_all(folder);
}

// The reader has not kept up: the frames not decoded yet play as silence and are counted, and the
// sound goes on from where the time has got to.
TEST(SoundStream, CountsAShortfallInsteadOfWaiting) {
    const auto folder = temp_folder("sound_stream_shortfall");
    const std::string path = write_file(folder / "s.wav", wave16(std::vector<int16_t>(200000, 1000)));
    {
        SoundCache cache(1 << 30, 0);
        const OpenedSound opened = cache.open(path, false);
        ASSERT_TRUE(opened.stream);
        opened.stream->fill();
        Mixer mixer;
        mixer.play(playable(opened), "", false);
        const std::vector<int16_t> out = left(mixed(mixer, SoundStream::capacity + 1000));
        EXPECT_EQ(out[100], 1000);
        EXPECT_EQ(out.back(), 0);
        EXPECT_GT(opened.stream->shortfalls(), 0u);
    }
    std::filesystem::remove_all(folder);
}

TEST(SoundCache, KeepsWithinItsBoundEvictsTheLeastRecentlyUsedAndNeverAPlayingSound) {
    const auto folder = temp_folder("sound_cache_test");
    const auto write = [&](const std::string& name, size_t samples) {
        return write_file(folder / name, wave16(std::vector<int16_t>(samples, 1)));
    };
    const std::string a = write("a.wav", 300), b = write("b.wav", 300), c = write("c.wav", 300);
    SoundCache cache(1300, 1000);
    std::weak_ptr<const PcmSound> a_kept, b_kept;
    {
        const OpenedSound first = cache.open(a, false), second = cache.open(b, false);
        ASSERT_TRUE(first.whole && second.whole);
        a_kept = first.whole;
        b_kept = second.whole;
        EXPECT_EQ(cache.open(a, false).whole, first.whole);  // decoded once
        EXPECT_TRUE(cache.open(c, false).stream) << "a and b are playing: no room, so c streams";
    }
    EXPECT_FALSE(b_kept.expired());
    EXPECT_TRUE(cache.open(a, false).whole);  // a used again: b is now the oldest
    EXPECT_TRUE(cache.open(c, false).whole);
    EXPECT_TRUE(b_kept.expired()) << "the least recently used made room";
    EXPECT_FALSE(a_kept.expired());
    EXPECT_LE(cache.bytes(), 1300u);
    EXPECT_TRUE(cache.open(write("big.wav", 600), false).stream) << "above the stream bound";
    EXPECT_NE(cache.open((folder / "missing.wav").string(), false).fault.find("cannot be opened"), std::string::npos);
    std::filesystem::remove_all(folder);
}

// "More than" the size that starts streaming: a file of exactly that many bytes of samples is
// decoded whole, one of a sample more streams.
TEST(SoundCache, StreamsAFileWhoseSamplesTakeMoreThanTheSizeGiven) {
    const auto folder = temp_folder("sound_cache_stream_above");
    const std::string path = write_file(folder / "s.wav", wave16(std::vector<int16_t>(500, 1)));  // 1000 bytes
    const std::string longer = write_file(folder / "t.wav", wave16(std::vector<int16_t>(501, 1)));
    const struct {
        size_t stream_above;
        const std::string& file;
        bool streams;
    } cases[] = {
        {1000, path, false}, {999, path, true}, {1001, path, false}, {1000, longer, true}, {1001, longer, true}};
    for (const auto& one : cases) {
        SoundCache cache(1 << 20, one.stream_above);
        const OpenedSound opened = cache.open(one.file, false);
        EXPECT_EQ(bool(opened.stream), one.streams) << one.stream_above << " " << one.file;
        EXPECT_EQ(bool(opened.whole), !one.streams) << one.stream_above << " " << one.file;
    }
    std::filesystem::remove_all(folder);
}

// An edited file's old sound, still playing, counts against the bound until it ends: the cache
// never holds more than its bound.
TEST(SoundCache, CountsAnEditedFilesOldSoundUntilItEnds) {
    const auto folder = temp_folder("sound_cache_edited_counted");
    const std::string a = write_file(folder / "a.wav", wave16(std::vector<int16_t>(300, 1)));
    const std::string b = write_file(folder / "b.wav", wave16(std::vector<int16_t>(300, 2)));
    SoundCache cache(1300, 1000);
    OpenedSound old_a = cache.open(a, false);
    write_file(a, wave16(std::vector<int16_t>(301, 3)));  // another size: another version
    const OpenedSound new_a = cache.open(a, false);
    ASSERT_TRUE(old_a.whole && new_a.whole);
    EXPECT_NE(old_a.whole, new_a.whole);
    EXPECT_TRUE(cache.open(b, false).stream) << "both versions of a play: no room";
    EXPECT_LE(cache.bytes(), 1300u);
    std::weak_ptr<const PcmSound> gone = old_a.whole;
    old_a.whole.reset();  // the old sound ends
    EXPECT_TRUE(cache.open(b, false).whole) << "the old sound made room once it ended";
    EXPECT_TRUE(gone.expired());
    EXPECT_LE(cache.bytes(), 1300u);
    std::filesystem::remove_all(folder);
}

// A developer saves a new SND3.wav and plays it again: the new one plays, whatever its size.
TEST(SoundCache, AnEditedFilePlaysItsNewContentAtTheNextPlay) {
    const auto folder = temp_folder("sound_cache_edited");
    const std::string path = write_file(folder / "SND3.wav", wave16({100, 100}));
    SoundCache cache(1 << 20, 1 << 20);
    const auto played = [&] {
        Mixer mixer;
        mixer.play(playable(cache.open(path, false)), "", false);
        return left(mixed(mixer, 2));
    };
    EXPECT_EQ(played(), (std::vector<int16_t>{100, 100}));
    const auto before = std::filesystem::last_write_time(path);
    write_file(path, wave16({200, 200}));  // the same size
    std::filesystem::last_write_time(path, before + std::chrono::seconds(2));
    EXPECT_EQ(played(), (std::vector<int16_t>{200, 200}));
    write_file(path, wave16({300, 300, 300}));
    EXPECT_EQ(played(), (std::vector<int16_t>{300, 300}));
    std::filesystem::remove_all(folder);
}

// Larger than the cache's whole bound (64 MiB in the library): streamed, and it plays.
TEST(SoundCache, AFileLargerThanTheBoundStreams) {
    const auto folder = temp_folder("sound_cache_large");
    const std::string path = (folder / "large.wav").string();
    {
        const uint32_t bytes = 70u << 20;
        kestrawing::gauge_sound::WaveHeaderFields fields;
        std::vector<uint8_t> header = kestrawing::gauge_sound::wave_header(fields, bytes);
        std::ofstream out(path, std::ios::binary);
        out.write(reinterpret_cast<const char*>(header.data()), std::streamsize(header.size()));
        const std::vector<uint8_t> second(44100 * 4, 0x10);
        for (uint32_t written = 0; written < bytes; written += uint32_t(second.size()))
            out.write(reinterpret_cast<const char*>(second.data()), std::streamsize(second.size()));
    }
    {
        SoundCache cache(64u << 20, 2u << 20);
        const OpenedSound opened = cache.open(path, true);
        ASSERT_TRUE(opened.stream) << opened.fault;
        EXPECT_EQ(cache.bytes(), 0u);
        Mixer mixer;
        mixer.play(playable(opened), "BIG", true);
        opened.stream->fill();
        EXPECT_EQ(left(mixed(mixer, 3)), (std::vector<int16_t>{0x1010, 0x1010, 0x1010}));
        // A file that streams may be moved aside and saved anew while it plays, as an editor
        // keeping a backup saves it.
        std::filesystem::rename(path, folder / "large.bak");
        write_file(path, wave16({1}));
        EXPECT_EQ(left(mixed(mixer, 3)), (std::vector<int16_t>{0x1010, 0x1010, 0x1010}));
    }
    std::filesystem::remove_all(folder);
}

namespace {

// A device the test plays by hand: it records how it was opened and what it was given, and
// fails as it is told to.
class HandDevice : public OutputDevice {
public:
    bool open(uint32_t rate_, uint16_t channels_, size_t buffers, size_t frames) override {
        ++opens;
        if (fail_open) return false;
        rate = rate_, channels = channels_;
        samples.assign(buffers, std::vector<int16_t>(frames * channels_));
        queued.assign(buffers, false);
        is_open = true;
        return true;
    }
    void close() override { is_open = false, ++closes; }
    int16_t* free_buffer() override {
        for (size_t i = 0; i < queued.size(); ++i)
            if (!queued[i]) return samples[i].data();
        return nullptr;
    }
    bool queue(int16_t* buffer) override {
        for (size_t i = 0; i < queued.size(); ++i)
            if (samples[i].data() == buffer)
                queued[i] = true, played.insert(played.end(), buffer, buffer + samples[i].size());
        return !fail_queue;
    }
    void* played_event() override { return nullptr; }
    void play_one() {
        for (size_t i = 0; i < queued.size(); ++i)
            if (queued[i]) return void(queued[i] = false);
    }

    bool fail_open = false, fail_queue = false, is_open = false;
    int opens = 0, closes = 0;
    uint32_t rate = 0;
    uint16_t channels = 0;
    std::vector<std::vector<int16_t>> samples;
    std::vector<bool> queued;
    std::vector<int16_t> played;
};

struct Feed {
    HandDevice* device = new HandDevice;
    OutputFeed feed{std::unique_ptr<OutputDevice>(device)};
    Mixer mixer;
};

}  // namespace

TEST(OutputFeed, OpensStereoAtTheOutputRateAndKeepsEveryBufferQueued) {
    Feed f;
    f.feed.pump(f.mixer, 0);
    EXPECT_EQ(f.device->opens, 0) << "nothing plays: no device";
    f.mixer.play(sound_of(std::vector<int16_t>(100000, 77)), "SND1", true);
    f.feed.pump(f.mixer, 10);
    ASSERT_TRUE(f.device->is_open);
    EXPECT_EQ(f.device->rate, output_rate);
    EXPECT_EQ(f.device->channels, 2);
    EXPECT_EQ(f.device->played.size(), 2 * OutputFeed::buffers * OutputFeed::buffer_frames);
    EXPECT_EQ(std::count(f.device->queued.begin(), f.device->queued.end(), true), int(OutputFeed::buffers));
    EXPECT_EQ(f.device->played[0], 77);
    EXPECT_EQ(f.device->played[1], 77);
    f.device->play_one();
    f.feed.pump(f.mixer, 30);
    EXPECT_EQ(f.device->played.size(), 2 * (OutputFeed::buffers + 1) * OutputFeed::buffer_frames);
    f.feed.pump(f.mixer, 40);  // nothing played meanwhile: nothing more given
    EXPECT_EQ(f.device->played.size(), 2 * (OutputFeed::buffers + 1) * OutputFeed::buffer_frames);
}

TEST(OutputFeed, AStalledDeviceIsClosedAndTriedAgainWhileTheMixRunsOnInRealTime) {
    Feed f;
    f.mixer.play(sound_of(std::vector<int16_t>(output_rate * 3, 5)), "", false);  // 3 s
    f.feed.pump(f.mixer, 0);
    ASSERT_TRUE(f.device->is_open);
    f.feed.pump(f.mixer, OutputFeed::stalled_ms - 1);
    EXPECT_TRUE(f.device->is_open);
    f.feed.pump(f.mixer, OutputFeed::stalled_ms);
    EXPECT_FALSE(f.device->is_open) << "no buffer played for the stall time";
    f.device->fail_open = true;
    f.feed.pump(f.mixer, OutputFeed::stalled_ms + 10);
    EXPECT_EQ(f.device->opens, 1) << "tried again only after a second";
    for (uint32_t now = OutputFeed::stalled_ms + 20; now < 3000 + OutputFeed::stalled_ms; now += 20)
        f.feed.pump(f.mixer, now);
    EXPECT_EQ(f.device->opens, 3) << "once a second";
    EXPECT_FALSE(f.mixer.playing()) << "the sound ended in real time without a device";
}

TEST(OutputFeed, AFailedQueueClosesTheDeviceAndSilenceGivesItBack) {
    Feed f;
    f.mixer.play(sound_of(std::vector<int16_t>(10, 5)), "", false);
    f.device->fail_queue = true;
    f.feed.pump(f.mixer, 0);
    EXPECT_FALSE(f.device->is_open);
    EXPECT_EQ(f.device->closes, 1);
    f.device->fail_queue = false;
    f.mixer.play(sound_of(std::vector<int16_t>(10, 5)), "", false);
    f.feed.pump(f.mixer, OutputFeed::retry_ms);
    ASSERT_TRUE(f.device->is_open);
    for (uint32_t now = OutputFeed::retry_ms; now <= OutputFeed::retry_ms + OutputFeed::idle_ms; now += 10) {
        f.device->play_one();
        f.feed.pump(f.mixer, now);
    }
    EXPECT_FALSE(f.device->is_open) << "given back after the idle time";
}
