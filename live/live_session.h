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

#include "live/live_run.h"

// What every page sees after a frame. Immutable once published, so readers share it.
struct LiveSnapshot {
    uint64_t version = 0;
    std::shared_ptr<const nlohmann::json> state;  // LiveRun::state(); pages get paused and speed added
    bool paused = false;
    double speed = 1.0;
    std::vector<FaceImage> faces;
};

class SessionClosed : public std::runtime_error {
public:
    SessionClosed() : std::runtime_error("the session is closing") {}
};

// The one shared session. The module and its host belong to the thread that calls run(); the
// HTTP threads hand it their work through on_host_thread() and read published snapshots.
class LiveSession {
public:
    LiveSession(LiveRun& run, bool paused);  // the run started

    // The host thread's loop: frames at 18 per second times the speed unless paused, and the
    // work handed in. Returns once `stop` is set or stop() was called, after running every piece
    // of work accepted so far; later work is refused with SessionClosed.
    void run(const std::atomic<bool>& stop);
    void stop();

    // Runs `work` on the host thread between frames and returns its result or rethrows its
    // exception. Throws SessionClosed once the loop has ended.
    template <class Work>
    auto on_host_thread(Work work) -> decltype(work()) {
        auto task = std::make_shared<std::packaged_task<decltype(work())()>>(std::move(work));
        auto result = task->get_future();
        {
            std::lock_guard<std::mutex> lock(work_mutex_);
            if (closed_) throw SessionClosed();
            work_.push_back([task] { (*task)(); });
        }
        wake_.notify_one();
        return result.get();
    }

    // On the host thread only (inside on_host_thread).
    LiveRun& live_run() { return run_; }
    const Frame& step_frame();  // one frame now, paused or not
    void set_paused(bool paused);
    void set_speed(double speed);  // slowest_speed to fastest_speed

    // Any thread.
    std::shared_ptr<const LiveSnapshot> latest() const;
    // The first snapshot newer than `version`, or null after `timeout` or once closed.
    std::shared_ptr<const LiveSnapshot> wait_newer(uint64_t version, std::chrono::milliseconds timeout) const;
    // The sound library's calls from index `first` on.
    std::vector<SoundCall> sound_calls_since(size_t first) const;
    bool closed() const;

private:
    void run_work();
    void publish();
    std::chrono::nanoseconds frame_period() const;

    LiveRun& run_;
    bool paused_;
    double speed_ = 1.0;
    std::atomic<bool> stop_requested_{false};

    mutable std::mutex work_mutex_;
    std::condition_variable wake_;
    std::deque<std::function<void()>> work_;
    bool closed_ = false;

    mutable std::mutex snapshot_mutex_;
    mutable std::condition_variable published_;
    std::shared_ptr<const LiveSnapshot> snapshot_;
    std::vector<SoundCall> sound_calls_;  // the published ones
    bool snapshots_closed_ = false;
};

constexpr double slowest_speed = 0.1;
constexpr double fastest_speed = 10.0;
