// SPDX-License-Identifier: MIT
#pragma once
#include <windows.h>

#include <atomic>
#include <cstddef>

namespace gauge_sound {

// One call of the simulator's gauge thread, copied for the library's own thread.
struct SoundCommand {
    enum Kind { play, stop, terminate } kind = play;
    char path[MAX_PATH] = {};
    char alias[64] = {};
    bool loop = false;
};

// The calls waiting for the library's thread, in a fixed ring. Callers copy a command in under a
// lock that only callers take; the library's thread takes commands out without any lock, so a
// call never waits for the thread, makes no system call once the thread runs, and allocates
// nothing.
class CommandQueue {
public:
    static constexpr size_t capacity = 1024;

    // At the library's loading, which also starts its thread; torn down at its unloading, which
    // only comes once that thread has ended.
    void open();
    void close();
    // False when a play or stop finds the ring full; a terminate is never refused (with the ring
    // full it drops what waits). Starts the library's thread again if it had ended.
    bool push(const SoundCommand& command);
    // The library's thread: the oldest command, or false when none waits.
    bool pop(SoundCommand& command);
    // The library's thread: true once for a terminate that found the ring full, which empties it.
    bool take_overflow_terminate();
    // The library's thread, about to end: true (and no thread counted as running) when nothing
    // waits; false when a command came meanwhile and the thread must go on.
    bool finish_thread();

private:
    bool start_thread();

    CRITICAL_SECTION callers_;
    SoundCommand ring_[capacity];
    std::atomic<size_t> head_{0};  // the next command to take; the library's thread moves it
    std::atomic<size_t> tail_{0};  // the next free slot; callers move it under `callers_`
    std::atomic<bool> overflow_terminate_{false};
    bool thread_running_ = false;  // under `callers_`
};

CommandQueue& command_queue();

// The library's thread: plays the commands until it has nothing to do, then gives up its own
// reference to the library as its last act.
DWORD WINAPI sound_thread(void* own_reference);

}  // namespace gauge_sound
