// SPDX-License-Identifier: MIT
#pragma once
// A stand-in for the system's wave device that plays as fast as a test listens: a buffer counts
// as played once the test has taken what it holds, so the mix runs ahead only as far as the test
// has heard, and nothing a test checks depends on how fast the machine is. Unheard for 2 s, the
// library takes it for a device that has gone and tries it again a second later, as it would a
// real one; what it mixes meanwhile is not heard.
#include <windows.h>

#include <functional>
#include <memory>
#include <vector>

#include "output_device.h"

namespace kestrawing::tests {

// What the devices the library opened were given, for the test to take from its own thread.
class PulledSound {
public:
    PulledSound() { InitializeCriticalSection(&lock_); }
    ~PulledSound() { DeleteCriticalSection(&lock_); }
    PulledSound(const PulledSound&) = delete;
    PulledSound& operator=(const PulledSound&) = delete;

    // Listens until `heard` holds for the last `frames` frames (left and right interleaved),
    // for at most `ms`; false if it never did.
    bool hear(size_t frames, const std::function<bool(const std::vector<int16_t>&)>& heard, DWORD ms = 10000) {
        std::vector<int16_t> window;
        for (const DWORD start = GetTickCount(); GetTickCount() - start < ms; Sleep(1)) {
            const std::vector<int16_t> taken = take();
            window.insert(window.end(), taken.begin(), taken.end());
            if (window.size() < 2 * frames) continue;
            window.erase(window.begin(), window.end() - std::ptrdiff_t(2 * frames));
            if (taken.size() && heard(window)) return true;
        }
        return false;
    }
    // What was given since the last take; the buffers it came in are free again.
    std::vector<int16_t> take() {
        EnterCriticalSection(&lock_);
        std::vector<int16_t> taken;
        taken.swap(given_);
        heard_ = true;
        LeaveCriticalSection(&lock_);
        return taken;
    }
    // The device's side: a buffer's samples, and whether the last ones were taken.
    void give(const int16_t* samples, size_t count) {
        EnterCriticalSection(&lock_);
        given_.insert(given_.end(), samples, samples + count);
        heard_ = false;
        LeaveCriticalSection(&lock_);
    }
    bool heard() {
        EnterCriticalSection(&lock_);
        const bool all = heard_;
        LeaveCriticalSection(&lock_);
        return all;
    }

private:
    CRITICAL_SECTION lock_;
    std::vector<int16_t> given_;
    bool heard_ = true;
};

class PulledDevice : public gauge_sound::OutputDevice {
public:
    // What every pulled device of the process gives, and the service's way to make one.
    static PulledSound& sound() {
        static PulledSound shared;
        return shared;
    }
    static std::unique_ptr<gauge_sound::OutputDevice> make() { return std::make_unique<PulledDevice>(sound()); }

    explicit PulledDevice(PulledSound& sound) : sound_(sound) {}
    bool open(uint32_t, uint16_t channels, size_t buffers, size_t frames) override {
        samples_.assign(buffers * frames * channels, 0);
        buffer_samples_ = frames * channels;
        queued_ = 0;
        return true;
    }
    void close() override {}
    // Every buffer is free once the test has taken what they held.
    int16_t* free_buffer() override {
        if (queued_ * buffer_samples_ == samples_.size()) {
            if (!sound_.heard()) return nullptr;
            queued_ = 0;
        }
        return samples_.data() + queued_ * buffer_samples_;
    }
    bool queue(int16_t* buffer) override {
        sound_.give(buffer, buffer_samples_);
        ++queued_;
        return true;
    }
    void* played_event() override { return nullptr; }

private:
    PulledSound& sound_;
    std::vector<int16_t> samples_;
    size_t buffer_samples_ = 0;
    size_t queued_ = 0;
};

}  // namespace kestrawing::tests
