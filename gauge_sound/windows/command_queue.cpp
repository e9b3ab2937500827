// SPDX-License-Identifier: MIT
#include "command_queue.h"

namespace kestrawing::gauge_sound {

void CommandQueue::open(StartThread start, void* context) {
    InitializeCriticalSection(&callers_);
    start_ = start;
    context_ = context;
    thread_running_ = start_(context_);
}

void CommandQueue::close() { DeleteCriticalSection(&callers_); }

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
    if (accepted && !thread_running_) thread_running_ = start_(context_);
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

bool CommandQueue::thread_running() {
    EnterCriticalSection(&callers_);
    const bool running = thread_running_;
    LeaveCriticalSection(&callers_);
    return running;
}

}  // namespace kestrawing::gauge_sound
