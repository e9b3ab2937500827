// SPDX-License-Identifier: MIT
#include "command_queue.h"

namespace kestrawing::gauge_sound {

void CommandQueue::open(StartThread start, void* context) {
    for (size_t i = 0; i < capacity; ++i) ring_[i].turn.store(i, std::memory_order_relaxed);
    tail_.store(0, std::memory_order_relaxed);
    head_ = 0;
    start_ = start;
    context_ = context;
    thread_running_.store(start_(context_), std::memory_order_seq_cst);
}

bool CommandQueue::push(const SoundCommand& command) {
    size_t position = tail_.load(std::memory_order_relaxed);
    for (;;) {
        Slot& slot = ring_[position % capacity];
        const ptrdiff_t lap = ptrdiff_t(slot.turn.load(std::memory_order_acquire) - position);
        if (lap == 0) {
            if (tail_.compare_exchange_weak(position, position + 1, std::memory_order_seq_cst)) {
                slot.command = command;
                slot.turn.store(position + 1, std::memory_order_release);
                break;
            }
        } else if (lap < 0) {  // the slot still holds the command of a lap ago: full
            if (command.kind != SoundCommand::terminate) return false;
            overflow_terminate_.store(true, std::memory_order_seq_cst);
            break;
        } else {
            position = tail_.load(std::memory_order_relaxed);  // another caller claimed it first
        }
    }
    // After the claim: a thread that is ending looks at the ring after it stopped counting as
    // running, so one of the two sees the other.
    if (!thread_running_.load(std::memory_order_seq_cst)) start_thread();
    return true;
}

void CommandQueue::start_thread() {
    if (thread_running_.exchange(true, std::memory_order_seq_cst)) return;  // another caller did
    if (!start_(context_)) thread_running_.store(false, std::memory_order_seq_cst);
}

bool CommandQueue::pop(SoundCommand& command) {
    Slot& slot = ring_[head_ % capacity];
    if (slot.turn.load(std::memory_order_acquire) != head_ + 1) return false;
    command = slot.command;
    slot.turn.store(head_ + capacity, std::memory_order_release);
    ++head_;
    return true;
}

bool CommandQueue::take_overflow_terminate() {
    if (!overflow_terminate_.exchange(false, std::memory_order_acq_rel)) return false;
    SoundCommand dropped;
    while (pop(dropped)) continue;
    return true;
}

bool CommandQueue::finish_thread() {
    thread_running_.store(false, std::memory_order_seq_cst);
    const bool waiting =
        tail_.load(std::memory_order_seq_cst) != head_ || overflow_terminate_.load(std::memory_order_seq_cst);
    if (!waiting) return true;
    // A caller came meanwhile. If it has started a thread of its own, that one takes the commands.
    return thread_running_.exchange(true, std::memory_order_seq_cst);
}

}  // namespace kestrawing::gauge_sound
