// SPDX-License-Identifier: MIT
#pragma once
#include <windows.h>

#include <atomic>
#include <cstddef>

namespace kestrawing::gauge_sound {

// One call of the simulator's gauge thread, copied for the library's own thread.
struct SoundCommand {
    enum Kind { play, stop, terminate } kind = play;
    char path[MAX_PATH] = {};
    char alias[64] = {};
    bool loop = false;
};

// The calls waiting for the library's thread, in a fixed ring without a lock: a caller claims a
// slot by one atomic step and copies its command in, and the library's thread takes commands out
// in the order the slots were claimed. So a call never waits for another caller nor for the
// thread (a caller that is held up between its claim and its copy holds up only the thread, for
// that moment), makes no system call while the thread runs, and allocates nothing.
class CommandQueue {
public:
    static constexpr size_t capacity = 1024;
    using StartThread = bool (*)(void* context);

    // Sets the queue up and starts the thread with `start`, which is also how a call after the
    // thread ended starts it again.
    void open(StartThread start, void* context);
    // False when a play or stop finds the ring full; a terminate is never refused (with the ring
    // full it drops what waits).
    bool push(const SoundCommand& command);
    // The library's thread: the oldest command, or false when none waits.
    bool pop(SoundCommand& command);
    // The library's thread: true once for a terminate that found the ring full, which empties it.
    bool take_overflow_terminate();
    // The library's thread, about to end: true (and no thread counted as running) when nothing
    // waits; false when a command came meanwhile and the thread must go on.
    bool finish_thread();
    bool thread_running() const { return thread_running_.load(std::memory_order_seq_cst); }

private:
    struct Slot {
        // Which claim the slot serves: position p finds it free at p and filled at p + 1; taken,
        // it waits for p + capacity.
        std::atomic<size_t> turn{0};
        SoundCommand command;
    };
    void start_thread();

    StartThread start_ = nullptr;
    void* context_ = nullptr;
    Slot ring_[capacity];
    std::atomic<size_t> tail_{0};  // the next position a caller claims
    size_t head_ = 0;              // the next position to take; the library's thread's own
    std::atomic<bool> overflow_terminate_{false};
    std::atomic<bool> thread_running_{false};
};

}  // namespace kestrawing::gauge_sound
