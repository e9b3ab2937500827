// SPDX-License-Identifier: MIT
#pragma once
#include <cstddef>
#include <cstdint>

namespace kestrawing::gauge_sound {

// Where the mix goes: a device that plays 16-bit buffers in turn, each handed over filled and
// handed back once played. The system's wave output is one; tests put a stand-in in its place.
class OutputDevice {
public:
    virtual ~OutputDevice() = default;
    // Opens for `channels` interleaved 16-bit channels at `rate`, with `buffers` buffers of
    // `frames` frames each. False when no device can be had.
    virtual bool open(uint32_t rate, uint16_t channels, size_t buffers, size_t frames) = 0;
    virtual void close() = 0;
    // A buffer the device is not playing (played, or never queued) to fill, or null.
    virtual int16_t* free_buffer() = 0;
    // Hands a buffer from free_buffer, filled, to the device; false when the device failed.
    virtual bool queue(int16_t* buffer) = 0;
    // A handle signalled when a buffer has been played, to wait on; null to poll instead.
    virtual void* played_event() = 0;
};

}  // namespace kestrawing::gauge_sound
