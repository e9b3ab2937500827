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

// The calls waiting for the library's thread, in a fixed ring. Callers copy a command in under a
// lock that only callers take; the library's thread takes commands out without any lock, so a
// call never waits for the thread, makes no system call while the thread runs, and allocates
// nothing.
class CommandQueue {
public:
    static constexpr size_t capacity = 1024;
    using StartThread = bool (*)(void* context);

    // Sets the queue up and starts the thread with `start`, which is also how a call after the
    // thread ended starts it again.
    void open(StartThread start, void* context);
    void close();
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
    bool thread_running();

private:
    CRITICAL_SECTION callers_;
    StartThread start_ = nullptr;
    void* context_ = nullptr;
    SoundCommand ring_[capacity];
    std::atomic<size_t> head_{0};  // the next command to take; the library's thread moves it
    std::atomic<size_t> tail_{0};  // the next free slot; callers move it under `callers_`
    std::atomic<bool> overflow_terminate_{false};
    bool thread_running_ = false;  // under `callers_`
};

}  // namespace kestrawing::gauge_sound
