// SPDX-License-Identifier: MIT
#pragma once
// A stand-in for the system's wave device that plays what it is given in real time, as a sound
// card does, or `speed` times as fast: each buffer takes its length in time, the next starts where
// it ends, and a buffer that comes only after all given ones have played is an underrun. It keeps
// what it played.
#include <windows.h>

#include <memory>
#include <vector>

#include "output_device.h"

namespace kestrawing::tests {

// What every device the library opened played, for the test to look at from its own thread.
struct DeviceRecord {
    DeviceRecord() { InitializeCriticalSection(&lock); }
    ~DeviceRecord() { DeleteCriticalSection(&lock); }
    CRITICAL_SECTION lock;
    int opens = 0;
    uint32_t rate = 0;
    uint16_t channels = 0;
    int underruns = 0;
    std::vector<int16_t> played;  // interleaved, in the order played

    template <typename Look>
    auto look(Look look_at) {
        EnterCriticalSection(&lock);
        auto result = look_at(*this);
        LeaveCriticalSection(&lock);
        return result;
    }
};

inline double seconds_now() {
    LARGE_INTEGER count, frequency;
    QueryPerformanceCounter(&count);
    QueryPerformanceFrequency(&frequency);
    return double(count.QuadPart) / double(frequency.QuadPart);
}

class RealTimeDevice : public gauge_sound::OutputDevice {
public:
    explicit RealTimeDevice(DeviceRecord& record, double speed = 1) : record_(record), speed_(speed) {}
    bool open(uint32_t rate, uint16_t channels, size_t buffers, size_t frames) override {
        record_.look([&](DeviceRecord& r) {
            ++r.opens;
            r.rate = rate;
            r.channels = channels;
            return 0;
        });
        rate_ = rate;
        buffer_samples_ = frames * channels;
        samples_.assign(buffers * buffer_samples_, 0);
        ends_.assign(buffers, 0.0);
        queued_.assign(buffers, false);
        last_end_ = 0;
        return true;
    }
    void close() override {}
    int16_t* free_buffer() override {
        const double now = seconds_now();
        for (size_t i = 0; i < queued_.size(); ++i)
            if (queued_[i] && ends_[i] <= now) queued_[i] = false;
        for (size_t i = 0; i < queued_.size(); ++i)
            if (!queued_[i]) return samples_.data() + i * buffer_samples_;
        return nullptr;
    }
    bool queue(int16_t* buffer) override {
        const size_t i = size_t(buffer - samples_.data()) / buffer_samples_;
        const double now = seconds_now();
        const bool ran_dry = last_end_ > 0 && now > last_end_;
        const double start = last_end_ > now ? last_end_ : now;
        last_end_ = ends_[i] = start + double(buffer_samples_ / 2) / rate_ / speed_;
        queued_[i] = true;
        record_.look([&](DeviceRecord& r) {
            r.underruns += ran_dry ? 1 : 0;
            r.played.insert(r.played.end(), buffer, buffer + buffer_samples_);
            return 0;
        });
        return true;
    }
    void* played_event() override { return nullptr; }

private:
    DeviceRecord& record_;
    double speed_;
    uint32_t rate_ = 0;
    size_t buffer_samples_ = 0;
    std::vector<int16_t> samples_;
    std::vector<double> ends_;
    std::vector<bool> queued_;
    double last_end_ = 0;
};

}  // namespace kestrawing::tests
