// SPDX-License-Identifier: MIT
#pragma once
#include <atomic>
#include <cstddef>
#include <string>

#include "mixer.h"

namespace kestrawing::gauge_sound {

// What the reader thread, having opened the files, asks of the mixing thread.
struct MixCommand {
    enum Kind { play, stop, stop_all } kind = play;
    Playable sound;
    std::string alias;
    bool loop = false;
    std::string given;  // a play's path as the call gave it, to name it by
};

// From the reader thread to the mixing thread, in order: one writer, one reader, no lock.
class MixRing {
public:
    static constexpr size_t capacity = 256;

    // The reader thread; false when full.
    bool push(MixCommand& command) {
        const size_t tail = tail_.load(std::memory_order_relaxed);
        if (tail - head_.load(std::memory_order_acquire) >= capacity) return false;
        slots_[tail % capacity] = std::move(command);
        tail_.store(tail + 1, std::memory_order_release);
        return true;
    }
    // The mixing thread.
    bool pop(MixCommand& command) {
        const size_t head = head_.load(std::memory_order_relaxed);
        if (head == tail_.load(std::memory_order_acquire)) return false;
        command = std::move(slots_[head % capacity]);
        slots_[head % capacity] = MixCommand{};
        head_.store(head + 1, std::memory_order_release);
        return true;
    }

private:
    MixCommand slots_[capacity];
    std::atomic<size_t> head_{0};
    std::atomic<size_t> tail_{0};
};

}  // namespace kestrawing::gauge_sound
