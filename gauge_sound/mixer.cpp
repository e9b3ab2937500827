// SPDX-License-Identifier: MIT
#include "mixer.h"

#include <algorithm>

#include "x87_precision.h"

namespace kestrawing::gauge_sound {

// Keeps a fixed set of voices and sums the active ones into 16-bit stereo, a block at a time. For
// each block a voice's source frames are gathered into the shared scratch arrays, run through its
// filter into the float sum, and its position moves on; the sum is rounded once all voices are in.
// A voice is active while it holds a sound, so emptying the sound frees it. Playing reuses the
// voice that has the same alias, else takes the first free one.
bool Mixer::play(Playable sound, const std::string& alias, bool loop_flag) {
    if (!sound.filter) return false;
    Voice* voice = nullptr;
    if (!alias.empty()) {
        for (Voice& candidate : voices_)
            if (candidate.active() && candidate.alias == alias) voice = &candidate;
    }
    for (Voice& candidate : voices_)
        if (!voice && !candidate.active()) voice = &candidate;
    if (!voice) return false;
    voice->sound = std::move(sound);
    voice->alias = alias;
    voice->loop = plays_looped(alias, loop_flag);
    voice->index = 0;
    voice->phase = 0;
    return true;
}

void Mixer::stop(const std::string& alias) {
    if (alias.empty()) return;
    for (Voice& voice : voices_)
        if (voice.active() && voice.alias == alias) voice.sound = {};
}

void Mixer::stop_all() {
    for (Voice& voice : voices_) voice.sound = {};
}

bool Mixer::playing() const {
    return std::any_of(voices_.begin(), voices_.end(), [](const Voice& voice) { return voice.active(); });
}

// Fills the scratch arrays so that entry 0 is source frame `first`, which may be negative at a
// sound's start; frames outside a whole sound read as silence. For mono the right side is not kept
// up, as the kernels don't read it.
void Mixer::gather(const Voice& voice, int64_t first, size_t count) {
    if (voice.sound.stream) return voice.sound.stream->copy(first, count, left_, right_);
    const PcmSound& sound = *voice.sound.whole;
    const int64_t length = int64_t(sound.frames());
    const int16_t* samples = sound.samples.data();
    const bool stereo = sound.channels == 2;
    size_t i = 0;
    for (; i < count && first + int64_t(i) < 0; ++i) left_[i] = right_[i] = 0;
    if (voice.loop) {
        // The index of a loop keeps growing and is wrapped only here: with 5 frames, frame 12
        // reads sample frame 2.
        int64_t at = (first + int64_t(i)) % length;
        for (; i < count; ++i) {
            left_[i] = samples[at * sound.channels];
            if (stereo) right_[i] = samples[at * 2 + 1];
            if (++at == length) at = 0;
        }
        return;
    }
    for (; i < count; ++i) {
        const int64_t at = first + int64_t(i);
        left_[i] = at < length ? samples[at * sound.channels] : 0.0f;
        if (stereo) right_[i] = at < length ? samples[at * 2 + 1] : 0.0f;
    }
}

void Mixer::add_voice(Voice& voice, float* sum, size_t frames) {
    const RateFilter& filter = *voice.sound.filter;
    const uint32_t taps = filter.taps;
    // With 16 taps the lead is 7: the filter's row covers 7 frames before the current one, itself
    // and 8 after.
    const int64_t lead = taps / 2 > 0 ? int64_t(taps / 2) - 1 : 0;  // taps before the frame of the time
    const int64_t first = voice.index - lead;
    const uint64_t steps = frames - 1;
    // Finds the source frame of the block's last output frame. With up 2, down 1, phase 1 and 256
    // frames this is 1 + 255 = 256, so 128 frames on, and 16 taps make 144 frames to gather. Needs
    // at least one frame, or `steps` would wrap.
    const uint64_t phases_on = voice.phase + steps * filter.down;
    const int64_t last = voice.index + int64_t(phases_on / filter.up) - lead;
    gather(voice, first, size_t(last - first) + taps);
    const bool stereo = (voice.sound.whole ? voice.sound.whole->channels : voice.sound.stream->channels()) == 2;
    voice.index += int64_t(add_frames(kernels_, filter, left_, right_, stereo, sum, frames, voice.phase));
    // The next block starts reading at index - lead, so the stream's earlier frames are no longer
    // needed by this voice.
    if (voice.sound.stream) voice.sound.stream->release(voice.index - lead);
    const int64_t length = voice.sound.whole ? int64_t(voice.sound.whole->frames()) : voice.sound.stream->length();
    // A sound ends once its last frame has left the filter; a loop only by a stop.
    if ((!voice.loop || voice.sound.stream) && voice.index - lead >= length) voice.sound = {};
}

void Mixer::mix(int16_t* stereo, size_t frames) {
    const FloatPrecision precision;
    // Floats let the voices' sum pass the 16-bit range in between; only the final rounding clips
    // it.
    float sum[2 * block];
    while (frames > 0) {
        const size_t count = std::min(frames, block);
        std::fill_n(sum, 2 * count, 0.0f);
        for (Voice& voice : voices_)
            if (voice.active()) add_voice(voice, sum, count);
        round_samples(kernels_, sum, stereo, 2 * count);
        stereo += 2 * count;
        frames -= count;
    }
}

}  // namespace kestrawing::gauge_sound
