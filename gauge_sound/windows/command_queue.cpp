// SPDX-License-Identifier: MIT
#include "gauge_sound/windows/command_queue.h"

namespace gauge_sound {

CommandQueue& command_queue() {
    static CommandQueue queue;
    return queue;
}

void CommandQueue::open() {
    InitializeCriticalSection(&lock_);
    wake_ = CreateEventA(nullptr, FALSE, FALSE, nullptr);
}

void CommandQueue::close() {
    if (wake_) CloseHandle(wake_);
    DeleteCriticalSection(&lock_);
}

bool CommandQueue::start_thread() {
    // The thread holds a reference of its own, so the library stays loaded until the thread has
    // ended by itself: unloading never has to wait for it.
    HMODULE self = nullptr;
    if (!GetModuleHandleExA(GET_MODULE_HANDLE_EX_FLAG_FROM_ADDRESS,
                            reinterpret_cast<LPCSTR>(&sound_thread), &self))
        return false;
    HANDLE thread = CreateThread(nullptr, 0, sound_thread, self, 0, nullptr);
    if (!thread) {
        FreeLibrary(self);
        return false;
    }
    CloseHandle(thread);
    return true;
}

bool CommandQueue::push(const SoundCommand& command) {
    EnterCriticalSection(&lock_);
    if (command.kind == SoundCommand::terminate) count_ = 0;
    const bool fits = count_ < capacity && (thread_running_ || command.kind == SoundCommand::play);
    if (fits) {
        ring_[(head_ + count_) % capacity] = command;
        ++count_;
        if (!thread_running_) thread_running_ = start_thread();
        if (!thread_running_) count_ = 0;
    }
    const bool accepted = fits && thread_running_;
    LeaveCriticalSection(&lock_);
    if (accepted) SetEvent(wake_);
    // A stop or terminate with no thread running has nothing to end: done.
    return accepted || command.kind != SoundCommand::play;
}

bool CommandQueue::pop(SoundCommand& command) {
    EnterCriticalSection(&lock_);
    const bool found = count_ > 0;
    if (found) {
        command = ring_[head_];
        head_ = (head_ + 1) % capacity;
        --count_;
    }
    LeaveCriticalSection(&lock_);
    return found;
}

bool CommandQueue::finish_thread() {
    EnterCriticalSection(&lock_);
    const bool idle = count_ == 0;
    if (idle) thread_running_ = false;
    LeaveCriticalSection(&lock_);
    return idle;
}

}  // namespace gauge_sound
