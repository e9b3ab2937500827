// SPDX-License-Identifier: MIT
#include "output_feed.h"

namespace kestrawing::gauge_sound {

// Keeps the output device supplied from the mixer through repeated calls to `pump`. While a sound
// plays, `pump` opens the device if needed and fills each free buffer; if it can't open,
// `mix_into_nothing` advances the sounds by the clock instead. A failed queue, a stall or a long
// silence leads to `close`.
OutputFeed::~OutputFeed() {
    if (open_) device_->close();
}

bool OutputFeed::try_open(uint32_t now_ms) {
    // Unsigned subtraction stays right when the clock wraps: from 4294967200 to 904 is 1000 ms.
    if (tried_ && now_ms - last_try_ < retry_ms) return false;
    tried_ = true;
    last_try_ = now_ms;
    open_ = device_->open(output_rate, 2, buffers, buffer_frames);
    last_played_ = now_ms;
    return open_;
}

void OutputFeed::close(uint32_t now_ms) {
    device_->close();
    open_ = false;
    // Counts as a try, so reopening waits `retry_ms` after any close.
    last_try_ = now_ms;
    silent_running_ = false;
}

void OutputFeed::mix_into_nothing(Mixer& mixer, uint32_t now_ms) {
    if (!silent_running_) {
        silent_running_ = true;
        silent_since_ = now_ms;
        silent_frames_ = 0;
    }
    const uint32_t elapsed = now_ms - silent_since_;
    // Counted from the start of the silent run, not per call, so rounding down doesn't add up: 23
    // ms makes 1014 frames due.
    const uint64_t due = uint64_t(elapsed) * output_rate / 1000;
    int16_t scratch[2 * 512];
    // At most a second at once, should the thread have been held up for long.
    for (int pieces = 0; silent_frames_ < due && pieces < int(output_rate / 512); ++pieces) {
        const size_t count = in_memory(due - silent_frames_ < 512 ? due - silent_frames_ : 512);
        mixer.mix(scratch, count);
        silent_frames_ += count;
    }
    if (elapsed > 60000) {  // keep the clock's numbers small
        silent_since_ += elapsed;
        silent_frames_ = silent_frames_ > due ? silent_frames_ - due : 0;
    }
}

void OutputFeed::pump(Mixer& mixer, uint32_t now_ms) {
    const bool sounding = mixer.playing();
    if (sounding) last_sound_ = now_ms;
    if (!open_) {
        if (!sounding || !try_open(now_ms)) {
            if (sounding)
                mix_into_nothing(mixer, now_ms);
            else
                silent_running_ = false;
            return;
        }
    }
    bool played = false;
    while (int16_t* buffer = device_->free_buffer()) {
        played = true;
        mixer.mix(buffer, buffer_frames);
        if (!device_->queue(buffer)) return close(now_ms);
    }
    if (played) {
        last_played_ = now_ms;
    } else if (now_ms - last_played_ >= stalled_ms) {
        return close(now_ms);
    }
    // Asked again because the mixing above may have ended the last sound.
    if (!mixer.playing() && now_ms - last_sound_ >= idle_ms) close(now_ms);
}

}  // namespace kestrawing::gauge_sound
