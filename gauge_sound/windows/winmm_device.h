// SPDX-License-Identifier: MIT
#pragma once
#include <windows.h>
// mmsystem.h needs the types windows.h declares.
#include <mmsystem.h>

#include <vector>

#include "output_device.h"

namespace kestrawing::gauge_sound {

// The system's default wave device (WINMM, as on every Windows since XP).
class WinmmDevice : public OutputDevice {
public:
    WinmmDevice() : played_(CreateEventA(nullptr, FALSE, FALSE, nullptr)) {}
    ~WinmmDevice() override;
    WinmmDevice(const WinmmDevice&) = delete;
    WinmmDevice& operator=(const WinmmDevice&) = delete;
    bool open(uint32_t rate, uint16_t channels, size_t buffers, size_t frames) override;
    void close() override;
    int16_t* free_buffer() override;
    bool queue(int16_t* buffer) override;
    void* played_event() override { return played_; }

private:
    HANDLE played_;
    HWAVEOUT device_ = nullptr;
    std::vector<WAVEHDR> headers_;
    std::vector<int16_t> samples_;
    size_t buffer_samples_ = 0;
};

// What the device is opened for: 16-bit PCM, whole frames. Windows refuses a PCM format whose
// block or byte rate does not follow from its channels and bits (wine takes any).
WAVEFORMATEX pcm_format(uint32_t rate, uint16_t channels);

// Loads the system's audio drivers: done once as the library's thread starts, at the library's
// loading, since the loader lock that loading takes would hold up the gauge thread's own library
// look-ups if it came amid a session with the first sound.
void load_audio_drivers();

}  // namespace kestrawing::gauge_sound
