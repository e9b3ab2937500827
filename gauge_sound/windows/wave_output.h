// SPDX-License-Identifier: MIT
#pragma once
#include <windows.h>
// mmsystem.h needs the types windows.h declares.
#include <mmsystem.h>

#include <cstdint>

#include "mixer.h"

namespace gauge_sound {

// The mix through the system's default wave device (WINMM, as on every Windows since XP), a few
// short buffers ahead. Without a device, or after one went away, the mix goes on in real time
// into nothing, so sounds end and loops run as they would, and the device is tried again every
// second: the output resumes when one is there.
// Loads the system's audio drivers: done once as the library's thread starts, at the library's
// loading, since the loader lock that loading takes would hold up the gauge thread's own library
// look-ups if it came amid a session with the first sound.
void load_audio_drivers();

class WaveOutput {
public:
    WaveOutput();
    ~WaveOutput();
    WaveOutput(const WaveOutput&) = delete;
    WaveOutput& operator=(const WaveOutput&) = delete;

    // Mixes and queues whatever the device has room for (or the time passed, without a device).
    void pump(Mixer& mixer);
    // Signalled when the device has finished a buffer.
    HANDLE buffer_event() const { return buffer_event_; }

private:
    static constexpr int buffer_count = 4;
    static constexpr DWORD buffer_frames = 1024;  // 23 ms each
    static constexpr DWORD retry_ms = 1000;
    static constexpr DWORD stalled_ms = 2000;  // no buffer finished for this long: the device is gone

    bool open();
    void close();
    void mix_into_nothing(Mixer& mixer);

    HANDLE buffer_event_;
    HWAVEOUT device_ = nullptr;
    WAVEHDR headers_[buffer_count] = {};
    int16_t samples_[buffer_count][2 * buffer_frames] = {};
    DWORD last_retry_ = 0;
    DWORD last_progress_ = 0;
    DWORD silent_clock_ = 0;  // where the mix into nothing has got to, in milliseconds
    uint64_t silent_frames_ = 0;
};

}  // namespace gauge_sound
