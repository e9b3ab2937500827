// SPDX-License-Identifier: MIT
#pragma once
#include <windows.h>

#include <cstddef>

namespace gauge_sound {

// One call of the simulator's gauge thread, copied for the library's own thread.
struct SoundCommand {
    enum Kind { play, stop, terminate } kind = play;
    char path[MAX_PATH] = {};
    char alias[64] = {};
    bool loop = false;
};

// The calls waiting for the library's thread, in a fixed ring: the gauge thread only copies a
// command in under a short lock and never waits for the thread's work or allocates.
class CommandQueue {
public:
    static constexpr size_t capacity = 1024;

    // Made at the library's loading, torn down at its unloading by a thread of nobody's waiting.
    void open();
    void close();
    // False when the ring is full (a terminate always fits: it drops what waits before it).
    // Starts the library's thread when none runs.
    bool push(const SoundCommand& command);
    // The library's thread: the oldest command, or false when none waits.
    bool pop(SoundCommand& command);
    // The library's thread, about to end: true (and no thread counted as running) when nothing
    // waits; false when a command came meanwhile and the thread must go on.
    bool finish_thread();
    HANDLE wake_event() const { return wake_; }

private:
    bool start_thread();

    CRITICAL_SECTION lock_;
    HANDLE wake_ = nullptr;
    SoundCommand ring_[capacity];
    size_t head_ = 0;
    size_t count_ = 0;
    bool thread_running_ = false;
};

CommandQueue& command_queue();

// The library's thread: plays the commands until it has nothing to do, then gives up its own
// reference to the library as its last act.
DWORD WINAPI sound_thread(void* own_reference);

}  // namespace gauge_sound
