// SPDX-License-Identifier: MIT
#include "command_queue.h"

namespace gauge_sound {

CommandQueue& command_queue() {
    static CommandQueue queue;
    return queue;
}

void CommandQueue::open() {
    InitializeCriticalSection(&callers_);
    // Started now, under the loader lock, which it waits for before it runs: no call on the gauge
    // thread pays for a thread's start unless the thread ended since.
    thread_running_ = start_thread();
}

void CommandQueue::close() { DeleteCriticalSection(&callers_); }

bool CommandQueue::start_thread() {
    // The thread holds a reference of its own, so the library stays loaded until the thread has
    // ended by itself: unloading never has to wait for it.
    HMODULE self = nullptr;
    if (!GetModuleHandleExA(GET_MODULE_HANDLE_EX_FLAG_FROM_ADDRESS, reinterpret_cast<LPCSTR>(&sound_thread), &self))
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
    EnterCriticalSection(&callers_);
    const size_t tail = tail_.load(std::memory_order_relaxed);
    const bool full = tail - head_.load(std::memory_order_acquire) >= capacity;
    bool accepted = !full;
    if (!full) {
        ring_[tail % capacity] = command;
        tail_.store(tail + 1, std::memory_order_release);
    } else if (command.kind == SoundCommand::terminate) {
        overflow_terminate_.store(true, std::memory_order_release);
        accepted = true;
    }
    if (accepted && !thread_running_) thread_running_ = start_thread();
    LeaveCriticalSection(&callers_);
    return accepted;
}

bool CommandQueue::pop(SoundCommand& command) {
    const size_t head = head_.load(std::memory_order_relaxed);
    if (head == tail_.load(std::memory_order_acquire)) return false;
    command = ring_[head % capacity];
    head_.store(head + 1, std::memory_order_release);
    return true;
}

bool CommandQueue::take_overflow_terminate() {
    if (!overflow_terminate_.exchange(false, std::memory_order_acq_rel)) return false;
    head_.store(tail_.load(std::memory_order_acquire), std::memory_order_release);
    return true;
}

bool CommandQueue::finish_thread() {
    EnterCriticalSection(&callers_);
    const bool idle = head_.load(std::memory_order_relaxed) == tail_.load(std::memory_order_relaxed) &&
                      !overflow_terminate_.load(std::memory_order_relaxed);
    if (idle) thread_running_ = false;
    LeaveCriticalSection(&callers_);
    return idle;
}

}  // namespace gauge_sound
