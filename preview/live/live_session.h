// SPDX-License-Identifier: MIT
#pragma once
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <deque>
#include <functional>
#include <future>
#include <memory>
#include <mutex>
#include <stdexcept>
#include <vector>

#include <nlohmann/json.hpp>

#include "live_run.h"

namespace kestrawing::live {

// The sound library's calls a session keeps for pages that ask for past ones; older ones are
// let go, their count kept.
constexpr size_t largest_sound_call_log = 10000;

// What every page sees after a frame. Immutable once published, so readers share it.
struct LiveSnapshot {
    uint64_t version = 0;
    std::shared_ptr<const nlohmann::json> state;  // LiveRun::state(); pages get paused and speed added
    bool paused = false;
    double speed = 1.0;
};

// Calls from the log: `first` is the index of calls[0]; `count` every call made so far.
struct SoundCallsFrom {
    size_t first = 0;
    size_t count = 0;
    std::vector<host::SoundCall> calls;
};

// Where the calls of a request lie in the log, without copying them: from `first` to `end`
// (exclusive), of `count` made so far.
struct SoundCallRange {
    size_t first = 0, end = 0, count = 0;
};

class SessionClosed : public std::runtime_error {
public:
    SessionClosed() : std::runtime_error("the session is closing") {}
};

// The one shared session. The module and its host belong to the thread that calls run(); the
// server hands it work through post() or on_host_thread() and reads published snapshots.
class LiveSession {
public:
    LiveSession(LiveRun& run, bool paused);  // the run started

    // The host thread's loop: frames at 18 per second times the speed unless paused, and the
    // work handed in. Returns once `stop` is set or stop() was called, after running every piece
    // of work accepted so far; later work is refused with SessionClosed.
    void run(const std::atomic<bool>& stop);
    void stop();

    // Runs `work` on the host thread between frames, without waiting for it. Throws
    // SessionClosed once the loop has ended.
    void post(std::function<void()> work);

    // Runs `work` on the host thread and returns its result or rethrows its exception.
    template <class Work>
    auto on_host_thread(Work work) -> decltype(work()) {
        auto task = std::make_shared<std::packaged_task<decltype(work())()>>(std::move(work));
        auto result = task->get_future();
        post([task] { (*task)(); });
        return result.get();
    }

    // Called on the host thread after every publication; set before run().
    void on_publish(std::function<void()> published) { on_publish_ = std::move(published); }

    // On the host thread only (inside post or on_host_thread).
    LiveRun& live_run() { return run_; }
    const driver::Frame& step_frame();  // one frame now, paused or not
    void set_paused(bool paused);
    void set_speed(double speed);  // slowest_speed to fastest_speed

    // Any thread.
    std::shared_ptr<const LiveSnapshot> latest() const;
    // At most `most` of the sound library's calls from index `first` on, or from the oldest kept.
    SoundCallsFrom sound_calls_since(size_t first, size_t most) const;
    SoundCallRange sound_call_range(size_t first, size_t most) const;
    size_t sound_call_count() const;

private:
    void run_work();
    void keep_calls(const std::vector<host::SoundCall>& calls);
    void publish();
    std::chrono::nanoseconds frame_period() const;

    LiveRun& run_;
    bool paused_;
    double speed_ = 1.0;
    std::atomic<bool> stop_requested_{false};
    std::function<void()> on_publish_;

    mutable std::mutex work_mutex_;
    std::condition_variable wake_;
    std::deque<std::function<void()>> work_;
    bool closed_ = false;

    mutable std::mutex snapshot_mutex_;
    std::shared_ptr<const LiveSnapshot> snapshot_;
    std::deque<host::SoundCall> sound_calls_;  // the newest ones
    size_t sound_call_count_ = 0;
};

constexpr double slowest_speed = 0.1;
constexpr double fastest_speed = 10.0;

}  // namespace kestrawing::live
