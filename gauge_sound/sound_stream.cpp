// SPDX-License-Identifier: MIT
#include "sound_stream.h"

#include <algorithm>

namespace kestrawing::gauge_sound {
namespace {

constexpr size_t piece = 4096;  // frames decoded at once
constexpr int64_t endless = INT64_MAX;

}  // namespace

// Members are built in the order the class declares them, so `channels_` must stay declared ahead
// of `ring_`, whose size uses it.
SoundStream::SoundStream(std::unique_ptr<ByteSource> file, const WaveLayout& layout, bool loop)
    : file_(std::move(file)),
      layout_(layout),
      mix_(down_mix_for(layout.channels, layout.speaker_mask)),
      channels_(decoded_channels(layout)),
      loop_(loop),
      ring_(capacity * channels_),
      raw_(piece * layout.block_align),
      length_(loop ? endless : int64_t(layout.frames)) {}

bool SoundStream::fill() {
    if (written_.load(std::memory_order_relaxed) >= length_.load(std::memory_order_relaxed)) return false;
    // The file is opened for a refill of a quarter of the ring or more: seldom, and for a moment
    // only, with three quarters still to play.
    if (room() < int64_t(capacity / 4)) return true;
    switch (file_->look_again()) {
        case ByteSource::Found::same: break;
        case ByteSource::Found::newer:
            if (!take_new_version()) return end_here();
            break;
        case ByteSource::Found::unsettled: return true;  // what was decoded plays on meanwhile
        case ByteSource::Found::missing:
            // So too while a file is saved anew; one still not there once all of it has played
            // ends the sound.
            if (released_.load(std::memory_order_acquire) >= written_.load(std::memory_order_relaxed))
                return end_here();
            return true;
    }
    const bool more = decode_ahead();
    file_->rest();
    return more;
}

// A new version of the file plays from its start, from the next frame decoded on: what was
// decoded of the old one plays first. It must keep the rate and channels the mixer has for it.
bool SoundStream::take_new_version() {
    WaveLayout layout;
    if (!read_wave_layout(*file_, layout).empty() || layout.rate != layout_.rate ||
        decoded_channels(layout) != channels_)
        return false;
    layout_ = layout;
    mix_ = down_mix_for(layout.channels, layout.speaker_mask);
    origin_ = written_.load(std::memory_order_relaxed);
    if (!loop_) length_.store(origin_ + int64_t(layout.frames), std::memory_order_release);
    return true;
}

bool SoundStream::end_here() {
    file_->rest();
    const int64_t written = written_.load(std::memory_order_relaxed);
    length_.store(std::min(written, length_.load(std::memory_order_relaxed)), std::memory_order_release);
    return false;
}

int64_t SoundStream::room() const {
    return released_.load(std::memory_order_acquire) + int64_t(capacity) - written_.load(std::memory_order_relaxed);
}

bool SoundStream::decode_ahead() {
    const int64_t frames = int64_t(layout_.frames);
    const int64_t most_at_once = int64_t(raw_.size() / layout_.block_align);  // a new version's frames may be wider
    for (;;) {
        const int64_t written = written_.load(std::memory_order_relaxed);
        const int64_t length = length_.load(std::memory_order_relaxed);
        if (written >= length) return false;
        const int64_t room_now = room();
        if (room_now <= 0) return true;
        const int64_t in_file = (written - origin_) % frames;
        const size_t ring_at = size_t(written) % capacity;
        const size_t count = size_t(std::min<int64_t>(
            {most_at_once, room_now, frames - in_file, length - written, int64_t(capacity - ring_at)}));
        const size_t wanted = count * layout_.block_align;
        if (file_->read(layout_.data_offset + uint64_t(in_file) * layout_.block_align, raw_.data(), wanted) != wanted) {
            // A file that cannot be read on: what was read plays, then the sound ends.
            length_.store(std::min(written, length), std::memory_order_release);
            return false;
        }
        // The frames go straight into released slots: the mixer reads none past `written_`.
        decode_frames(layout_, mix_, raw_.data(), count, ring_.data() + ring_at * channels_);
        written_.store(written + int64_t(count), std::memory_order_release);
    }
}

void SoundStream::copy(int64_t first, size_t count, float* left, float* right) {
    const int64_t written = written_.load(std::memory_order_acquire);
    const int64_t length = length_.load(std::memory_order_acquire);
    bool short_of_frames = false;
    for (size_t i = 0; i < count; ++i) {
        const int64_t frame = first + int64_t(i);
        const bool held = frame >= 0 && frame < written && frame < length;
        // However many frames are missing, one call adds at most one shortfall.
        if (!held && frame >= written && frame < length) short_of_frames = true;
        // A negative frame still gives an index inside the ring, because `capacity` is a power of
        // two: -1 lands on slot 65,535. The value there is not read, since `held` is false.
        const int16_t* sample = ring_.data() + (size_t(frame) % capacity) * channels_;
        left[i] = held ? float(sample[0]) : 0.0f;
        if (channels_ == 2) right[i] = held ? float(sample[1]) : 0.0f;
    }
    if (short_of_frames) shortfalls_.fetch_add(1, std::memory_order_relaxed);
}

}  // namespace kestrawing::gauge_sound
