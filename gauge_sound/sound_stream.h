// SPDX-License-Identifier: MIT
#pragma once
#include <atomic>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <vector>

#include "wave_reader.h"

namespace kestrawing::gauge_sound {

// A sound read from its file while it plays: one reader thread decodes frames ahead into a ring,
// one mixer thread takes them, neither waiting for the other. Frame n of a looping stream is frame
// n modulo the file's length, so the ring simply runs on through the loop's end. The file is
// held only while a refill reads it; a new version saved meanwhile plays from its start once what
// was decoded of the old one has played (a version of another rate or channel count, or one that
// cannot play, ends the sound there instead).
class SoundStream {
public:
    static constexpr size_t capacity = 1 << 16;  // frames in the ring, 1.5 s at 44,100 Hz

    SoundStream(std::unique_ptr<ByteSource> file, const WaveLayout& layout, bool loop);

    uint32_t rate() const { return layout_.rate; }
    uint16_t channels() const { return channels_; }
    bool loops() const { return loop_; }
    // Frames the stream plays in all (until the file failed to read, if it did); loops: without end.
    int64_t length() const { return length_.load(std::memory_order_acquire); }

    // The reader: once a quarter of the ring has room, decodes as far ahead as it has. False once the
    // stream is done with the file (all read, or a read failed).
    bool fill();

    // The mixer: frames [first, first + count) as floats, channel by channel (`right` is only
    // written for stereo); frames before 0 or past the end are silent, and so are frames the
    // reader has not decoded yet, which count as a shortfall.
    void copy(int64_t first, size_t count, float* left, float* right);
    // The mixer: no frame before `frame` will be asked for again.
    void release(int64_t frame) { released_.store(frame, std::memory_order_release); }
    uint64_t shortfalls() const { return shortfalls_.load(std::memory_order_relaxed); }

private:
    bool take_new_version();
    bool end_here();
    int64_t room() const;
    bool decode_ahead();

    std::unique_ptr<ByteSource> file_;
    WaveLayout layout_;
    DownMix mix_;
    uint16_t channels_;
    bool loop_;
    std::vector<int16_t> ring_;
    std::vector<uint8_t> raw_;
    std::atomic<int64_t> written_{0};   // frames decoded; the reader moves it
    std::atomic<int64_t> released_{0};  // frames the mixer is done with; the mixer moves it
    std::atomic<int64_t> length_;
    int64_t origin_ = 0;  // the stream's frame where the version of the file read now starts
    std::atomic<uint64_t> shortfalls_{0};
};

}  // namespace kestrawing::gauge_sound
