// SPDX-License-Identifier: MIT
#pragma once
#include <cstdint>
#include <memory>

#include "mixer.h"
#include "output_device.h"

namespace kestrawing::gauge_sound {

// Keeps a device fed with the mix, a few short buffers ahead, while something plays and a
// little after. Without a device, or after one went away (an open or a queue that fails, or no
// buffer played for a while), the mix goes on in real time into nothing, so sounds end and
// loops run as they would, and the device is tried again every second.
class OutputFeed {
public:
    static constexpr size_t buffers = 4;
    static constexpr size_t buffer_frames = 1024;  // 23 ms each
    static constexpr uint32_t retry_ms = 1000;
    static constexpr uint32_t stalled_ms = 2000;  // no buffer played for this long: the device is gone
    static constexpr uint32_t idle_ms = 5000;     // the device is given back after this long of silence

    explicit OutputFeed(std::unique_ptr<OutputDevice> device) : device_(std::move(device)) {}
    ~OutputFeed();
    OutputFeed(const OutputFeed&) = delete;
    OutputFeed& operator=(const OutputFeed&) = delete;

    // Mixes what the device has room for, or what the time passed asks for without a device.
    // `now_ms` is a millisecond clock that may wrap.
    void pump(Mixer& mixer, uint32_t now_ms);
    bool device_open() const { return open_; }
    // What to wait on for the next pump, or null.
    void* played_event() const { return open_ ? device_->played_event() : nullptr; }

private:
    bool try_open(uint32_t now_ms);
    void close(uint32_t now_ms);
    void mix_into_nothing(Mixer& mixer, uint32_t now_ms);

    std::unique_ptr<OutputDevice> device_;
    bool open_ = false;
    bool tried_ = false;
    uint32_t last_try_ = 0;
    uint32_t last_played_ = 0;
    uint32_t last_sound_ = 0;
    uint32_t silent_since_ = 0;  // where the mix into nothing counts from
    uint64_t silent_frames_ = 0;
    bool silent_running_ = false;
};

}  // namespace kestrawing::gauge_sound
