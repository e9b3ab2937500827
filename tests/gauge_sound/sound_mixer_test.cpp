// SPDX-License-Identifier: MIT
// The GaugeSound library's mixer: its sums and clipping, loops, stops and aliases, its voices,
// rates converted through the filters; the 32-bit library's x87 and SSE paths alike, and its
// results the same at every x87 precision of the calling thread.
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstring>

#if defined(_WIN32) && !defined(_WIN64)
#include <float.h>
#endif

#include "core_fixture.h"
#include "down_mix.h"
#include "mix_kernels.h"
#include "mixer.h"
#include "rate_filter.h"
#include "wave_fixture.h"
#include "wave_reader.h"

using namespace kestrawing::gauge_sound;
using namespace kestrawing::tests;

namespace {

const double pi = std::acos(-1.0);

// The signal-to-difference ratio of `samples` against a tone, in dB, from `from` on.
double tone_snr(const std::vector<int16_t>& samples, double amplitude, double hz, size_t from, size_t to) {
    double signal = 0, difference = 0;
    // n counts from the first frame of the output, not from `from`, so the ideal tone keeps the
    // phase it started with. A delay added by the mixer therefore counts as difference. `to` must
    // not exceed the number of samples.
    for (size_t n = from; n < to; ++n) {
        const double ideal = amplitude * std::sin(2 * pi * hz * double(n) / output_rate);
        signal += ideal * ideal;
        difference += (samples[n] - ideal) * (samples[n] - ideal);
    }
    // Ratio of powers: at 70 dB the difference holds a ten-millionth of the signal's power.
    return 10 * std::log10(signal / difference);
}

}  // namespace

TEST(Mixer, SumsSoundsAndClipsInsteadOfWrapping) {
    Mixer mixer;
    mixer.play(sound_of({1000, 20000, -20000, 30000}), "", false);
    mixer.play(sound_of({2000, 20000, -20000, -30000}), "", false);
    // Frame by frame: 3000 fits, 40000 and -40000 stop at the ends of the range, and 30000 with
    // -30000 cancels to 0.
    EXPECT_EQ(left(mixed(mixer, 4)), (std::vector<int16_t>{3000, 32767, -32768, 0}));
}

TEST(Mixer, ALoopWrapsToItsStartAndAOneShotEnds) {
    Mixer mixer;
    mixer.play(sound_of({1, 2, 3}), "loop", true);
    mixer.play(sound_of({10, 20}), "", false);
    // The one-shot adds 10 and 20 to the first two frames and is gone; the loop goes on as 3, 1,
    // 2, 3, 1, 2.
    EXPECT_EQ(left(mixed(mixer, 8)), (std::vector<int16_t>{11, 22, 3, 1, 2, 3, 1, 2}));
    EXPECT_TRUE(mixer.playing());
    mixer.stop_all();
    EXPECT_FALSE(mixer.playing());
    // With nothing playing, mix still has to write the buffer, as zeros.
    EXPECT_EQ(left(mixed(mixer, 2)), (std::vector<int16_t>{0, 0}));
}

// A one-frame loop at another rate, over many blocks: it stays inside its one sample.
TEST(Mixer, AOneFrameLoopStaysInsideItsSampleForever) {
    // A loop of one sample is a constant signal, so at the converted rates an exact 300 at every
    // position also shows that the filter's weights add up to one wherever it stands between
    // samples.
    for (uint32_t rate : {output_rate, 8000u, 22050u, highest_rate}) {
        Mixer mixer;
        mixer.play(sound_of({300}, 1, rate), "SND1", true);
        const std::vector<int16_t> out = left(mixed(mixer, 20000));
        const size_t settled = 200;  // past the filter's start
        // ASSERT rather than EXPECT, so that a wrong filter reports one frame and not thousands.
        for (size_t n = settled; n < out.size(); ++n) ASSERT_EQ(out[n], 300) << rate << " at " << n;
    }
}

TEST(Mixer, AStopInsideABufferEndsTheSoundAtThatFrame) {
    Mixer mixer;
    mixer.play(sound_of(std::vector<int16_t>(1000, 500)), "SND5", true);
    mixer.play(sound_of(std::vector<int16_t>(1000, 7)), "SND6", true);
    std::vector<int16_t> buffer(2 * 100, 1);
    // One buffer mixed in two calls, 37 frames and then 63, with the stop between them. Frames 0
    // to 36 hold 500 + 7 and those from 37 on only 7. Both sounds are longer than the buffer, so
    // no wrap is involved.
    mixer.mix(buffer.data(), 37);
    mixer.stop("SND5");
    // An alias that nothing plays under is no error and touches no other sound.
    mixer.stop("not playing");
    mixer.mix(buffer.data() + 2 * 37, 63);
    for (size_t frame = 0; frame < 100; ++frame) ASSERT_EQ(buffer[2 * frame], frame < 37 ? 507 : 7) << frame;
}

TEST(Mixer, AStopOfTheEmptyAliasEndsNoUnnamedSound) {
    Mixer mixer;
    mixer.play(sound_of({4, 4, 4, 4}), "", false);
    // The empty alias means "no name" and is shared by all unnamed sounds, so a stop must not
    // treat it as a match.
    mixer.stop("");
    EXPECT_EQ(left(mixed(mixer, 4)), (std::vector<int16_t>{4, 4, 4, 4}));
}

TEST(Mixer, MonoGoesToBothSidesAndStereoKeepsThem) {
    Mixer mixer;
    mixer.play(sound_of({100, 200}), "", false);
    mixer.play(sound_of({1, -1, 2, -2}, 2), "", false);
    // The mono sound gives 100 and then 200 to both sides; the stereo one adds 1 and -1, then 2
    // and -2.
    EXPECT_EQ(mixed(mixer, 2), (std::vector<int16_t>{101, 99, 202, 198}));
}

// The new sound starts from its own start, wherever the old one was: a shorter one is not read
// past its end.
TEST(Mixer, APlayUnderABusyAliasReplacesItsSoundFromItsStartAndTheEmptyAliasNeverLoops) {
    Mixer mixer;
    mixer.play(sound_of({5, 5, 5, 5, 5, 5}), "SND1", true);
    // Leaves the loop at frame 4, beyond the two frames of the sound that replaces it.
    EXPECT_EQ(left(mixed(mixer, 4)), (std::vector<int16_t>{5, 5, 5, 5}));
    mixer.play(sound_of({9, 8}), "SND1", false);
    mixer.play(sound_of({1}), "", true);
    mixer.play(sound_of({1}), "", true);
    // The first frame is 9 + 1 + 1: the two unnamed plays add up instead of replacing each other.
    // They end after their one frame although a loop was asked for, so 8 and then silence follow.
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
