// SPDX-License-Identifier: MIT
#include "live_session.h"

#include <algorithm>

namespace kestrawing::live {

using Clock = std::chrono::steady_clock;

namespace {

// How long the loop sleeps at most, so that a signal's flag is seen soon.
constexpr auto longest_wait = std::chrono::milliseconds(100);
// A loop that fell further behind than this (a stopped debugger, a suspended laptop) starts
// afresh instead of racing through the missed frames.
constexpr auto largest_lag = std::chrono::seconds(1);

}  // namespace

// Keeps the sound calls of the frame the run has already made and publishes it as version 1, so
// latest() has a snapshot before run() begins. No callback is set yet, so nobody is notified of
// this one.
LiveSession::LiveSession(LiveRun& run, bool paused) : run_(run), paused_(paused) {
    keep_calls(run_.last_frame().sound_calls);
    publish();
}

std::chrono::nanoseconds LiveSession::frame_period() const {
    return std::chrono::nanoseconds(static_cast<int64_t>(1e9 / (driver::frames_per_second * speed_)));
}

void LiveSession::run(const std::atomic<bool>& stop) {
    auto next = Clock::now();
    while (!stop && !stop_requested_) {
        // Work comes before the look at paused_, so a pause or a resume handed in counts in this
        // same pass.
        run_work();
        const auto now = Clock::now();
        if (paused_) {
            next = now;  // running again starts from then, without catching up
        } else if (now >= next) {
            step_frame();
            // Counted from when the frame was due, not from when it ran, so small delays do not
            // slow the average rate. After a lag under largest_lag the wait below ends at once and
            // frames follow each other until caught up, with work still run between them.
            next += frame_period();
            if (Clock::now() - next > largest_lag) next = Clock::now();
        }
        std::unique_lock<std::mutex> lock(work_mutex_);
        const auto until = paused_ ? Clock::now() + longest_wait : std::min(next, Clock::now() + longest_wait);
        // The condition is tested under work_mutex_, so work posted since run_work() is seen
        // without waiting for a notification.
        wake_.wait_until(lock, until, [&] { return !work_.empty() || stop_requested_; });
    }
    {
        // post() tests closed_ under the same mutex: a piece is either in the queue before this,
        // and run below, or refused. Otherwise a caller of on_host_thread could wait forever for a
        // result.
        std::lock_guard<std::mutex> lock(work_mutex_);
        closed_ = true;
    }
    run_work();
}

void LiveSession::stop() {
    stop_requested_ = true;
    wake_.notify_one();
}

void LiveSession::post(std::function<void()> work) {
    {
        std::lock_guard<std::mutex> lock(work_mutex_);
        if (closed_) throw SessionClosed();
        work_.push_back(std::move(work));
    }
    wake_.notify_one();
}

// Takes the whole queue under the lock and runs it without, so a piece may itself call post().
// What it posts waits for the next pass, which lets a frame come between.
void LiveSession::run_work() {
    std::deque<std::function<void()>> work;
    {
        std::lock_guard<std::mutex> lock(work_mutex_);
        work.swap(work_);
    }
    for (auto& piece : work) piece();
}

const driver::Frame& LiveSession::step_frame() {
    const driver::Frame& frame = run_.step();
    // Before publish(), so a reader told of the new snapshot finds its calls in the log.
    keep_calls(frame.sound_calls);
    publish();
    return frame;
}

void LiveSession::set_paused(bool paused) {
    paused_ = paused;
    publish();
}

void LiveSession::set_speed(double speed) {
    // A frame already scheduled keeps its time; the new period counts from the one after it.
    speed_ = std::clamp(speed, slowest_speed, fastest_speed);
    publish();
}

void LiveSession::publish() {
    auto snapshot = std::make_shared<LiveSnapshot>();
    snapshot->state = run_.state();
    snapshot->paused = paused_;
    snapshot->speed = speed_;
    {
        std::lock_guard<std::mutex> lock(snapshot_mutex_);
        snapshot->version = snapshot_ ? snapshot_->version + 1 : 1;
        snapshot_ = std::move(snapshot);
    }
    // Outside the lock, since the callback may call latest(), which takes the same mutex.
    if (on_publish_) on_publish_();
}

void LiveSession::keep_calls(const std::vector<host::SoundCall>& calls) {
    std::lock_guard<std::mutex> lock(snapshot_mutex_);
    for (const host::SoundCall& call : calls) {
        if (sound_calls_.size() == largest_sound_call_log) sound_calls_.pop_front();
        sound_calls_.push_back(call);
    }
    // Counts dropped calls too, so the count less the log's size is the index of the oldest call
    // kept.
    sound_call_count_ += calls.size();
}

std::shared_ptr<const LiveSnapshot> LiveSession::latest() const {
    std::lock_guard<std::mutex> lock(snapshot_mutex_);
    return snapshot_;
}

namespace {

SoundCallRange range_in(size_t first, size_t most, size_t kept, size_t count) {
    SoundCallRange range;
    range.count = count;
    // With 12,500 calls made and 10,000 kept, a request from 100 starts at 2,500; one from 20,000
    // starts at 12,500 and is empty.
    range.first = std::min(std::max(first, count - kept), count);
    // Limits the length before adding, so a huge `most` cannot overflow.
    range.end = range.first + std::min(most, count - range.first);
    return range;
}

}  // namespace

SoundCallsFrom LiveSession::sound_calls_since(size_t first, size_t most) const {
    std::lock_guard<std::mutex> lock(snapshot_mutex_);
    const SoundCallRange range = range_in(first, most, sound_calls_.size(), sound_call_count_);
    const size_t oldest = sound_call_count_ - sound_calls_.size();
    SoundCallsFrom from;
    from.count = range.count;
    from.first = range.first;
    // Indices count from the session's first call, positions in the deque from the oldest kept.
    from.calls.assign(sound_calls_.begin() + static_cast<std::ptrdiff_t>(range.first - oldest),
                      sound_calls_.begin() + static_cast<std::ptrdiff_t>(range.end - oldest));
    return from;
}

SoundCallRange LiveSession::sound_call_range(size_t first, size_t most) const {
    std::lock_guard<std::mutex> lock(snapshot_mutex_);
    return range_in(first, most, sound_calls_.size(), sound_call_count_);
}

size_t LiveSession::sound_call_count() const {
    std::lock_guard<std::mutex> lock(snapshot_mutex_);
    return sound_call_count_;
}

}  // namespace kestrawing::live
