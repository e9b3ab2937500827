// SPDX-License-Identifier: MIT
#pragma once
// The voices both mixer measures play: 32 looping tones, mixed a device buffer (1024 frames,
// 23 ms) at a time. The three cases: the demo's three kinds of file in turn (a 22,050 Hz mono
// chime and an 11,025 Hz mono beep, both converted, a 44,100 Hz stereo hum that is not), all
// converted from 22,050 Hz mono, all converted from 48,000 Hz stereo.
#include <cmath>
#include <memory>
#include <string>
#include <vector>

#include "mixer.h"

namespace kestrawing::perf {

constexpr size_t mixer_voices = 32;
constexpr size_t device_buffer = 1024;

inline std::shared_ptr<const gauge_sound::PcmSound> tone(uint32_t rate, uint16_t channels, double seconds) {
    auto sound = std::make_shared<gauge_sound::PcmSound>();
    sound->rate = rate;
    sound->channels = channels;
    const size_t frames = size_t(rate * seconds);
    for (size_t i = 0; i < frames * channels; ++i)
        sound->samples.push_back(int16_t(std::lround(600 * std::sin(2 * 3.14159265358979 * 880 * double(i) / rate))));
    return sound;
}

using VoiceKinds = std::vector<std::shared_ptr<const gauge_sound::PcmSound>>;
inline VoiceKinds demo_kinds() { return {tone(22050, 1, 0.6), tone(11025, 1, 0.4), tone(44100, 2, 0.5)}; }
inline VoiceKinds mono_22050_kinds() { return {tone(22050, 1, 0.6)}; }
inline VoiceKinds stereo_48000_kinds() { return {tone(48000, 2, 0.6)}; }

// The 32 voices looping, the kinds in turn, each with its filter from `filters`.
inline void play_voices(gauge_sound::Mixer& mixer, gauge_sound::FilterBank& filters, const VoiceKinds& kinds) {
    for (size_t i = 0; i < mixer_voices; ++i) {
        const auto& sound = kinds[i % kinds.size()];
        mixer.play({sound, nullptr, filters.filter_for(sound->rate)}, "V" + std::to_string(i), true);
    }
}

}  // namespace kestrawing::perf
