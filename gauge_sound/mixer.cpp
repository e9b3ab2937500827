// SPDX-License-Identifier: MIT
#include "mixer.h"

#include <algorithm>

namespace gauge_sound {

bool Mixer::play(std::shared_ptr<const PcmSound> sound, const std::string& alias, bool loop) {
    Voice* voice = nullptr;
    if (!alias.empty()) {
        for (Voice& candidate : voices_)
            if (candidate.sound && candidate.alias == alias) voice = &candidate;
    }
    for (Voice& candidate : voices_)
        if (!voice && !candidate.sound) voice = &candidate;
    if (!voice) return false;
    voice->step = (uint64_t(sound->rate) << 32) / output_rate;
    voice->sound = std::move(sound);
    voice->alias = alias;
    voice->loop = loop && !alias.empty();
    voice->position = 0;
    return true;
}

void Mixer::stop(const std::string& alias) {
    if (alias.empty()) return;
    for (Voice& voice : voices_)
        if (voice.sound && voice.alias == alias) voice.sound.reset();
}

void Mixer::stop_all() {
    for (Voice& voice : voices_) voice.sound.reset();
}

bool Mixer::playing() const {
    return std::any_of(voices_.begin(), voices_.end(), [](const Voice& voice) { return voice.sound != nullptr; });
}

void Mixer::add_voice(Voice& voice, int32_t* sum, size_t frames) {
    const PcmSound& sound = *voice.sound;
    const uint64_t length = sound.frames();
    const int16_t* samples = sound.samples.data();
    const bool stereo = sound.channels == 2;
    for (size_t frame = 0; frame < frames; ++frame) {
        const uint64_t index = voice.position >> 32;
        const uint64_t next = index + 1 < length ? index + 1 : (voice.loop ? 0 : index);
        const int64_t fraction = int64_t(voice.position & 0xffffffffu);
        for (int channel = 0; channel < 2; ++channel) {
            const int source = stereo ? channel : 0;
            const int64_t a = samples[index * sound.channels + uint64_t(source)];
            const int64_t b = samples[next * sound.channels + uint64_t(source)];
            sum[2 * frame + size_t(channel)] += int32_t(a + (((b - a) * fraction) >> 32));
        }
        voice.position += voice.step;
        if ((voice.position >> 32) >= length) {
            if (!voice.loop) {
                voice.sound.reset();
                return;
            }
            // A step may pass more than a whole short sound.
            voice.position %= length << 32;
        }
    }
}

void Mixer::mix(int16_t* stereo, size_t frames) {
    constexpr size_t block = 512;
    int32_t sum[2 * block];
    while (frames > 0) {
        const size_t count = std::min(frames, block);
        std::fill_n(sum, 2 * count, 0);
        for (Voice& voice : voices_)
            if (voice.sound) add_voice(voice, sum, count);
        for (size_t i = 0; i < 2 * count; ++i) stereo[i] = int16_t(std::clamp<int32_t>(sum[i], INT16_MIN, INT16_MAX));
        stereo += 2 * count;
        frames -= count;
    }
}

}  // namespace gauge_sound
