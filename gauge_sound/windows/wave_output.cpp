// SPDX-License-Identifier: MIT
#include "wave_output.h"

namespace gauge_sound {

// Keeps a wave device supplied from the mixer, with pump as the entry that is called again and
// again. While a device is open, pump refills the buffers marked WHDR_DONE; a failed write or a
// long stall closes the device, and from then on pump mixes into a scratch buffer by the clock and
// tries open again at intervals. Both paths advance the mixer, so the sounds move on whichever is
// in use.
void load_audio_drivers() { waveOutGetNumDevs(); }

WaveOutput::WaveOutput() : buffer_event_(CreateEventA(nullptr, FALSE, FALSE, nullptr)) {
    last_retry_ = GetTickCount();
    silent_clock_ = last_retry_;
    open();
}

WaveOutput::~WaveOutput() {
    close();
    if (buffer_event_) CloseHandle(buffer_event_);
}

bool WaveOutput::open() {
    if (!buffer_event_) return false;
    WAVEFORMATEX format = {};
    format.wFormatTag = WAVE_FORMAT_PCM;
    format.nChannels = 2;
    format.nSamplesPerSec = output_rate;
    format.wBitsPerSample = 16;
    format.nBlockAlign = 4;
    format.nAvgBytesPerSec = output_rate * 4;
    if (waveOutOpen(&device_, WAVE_MAPPER, &format, reinterpret_cast<DWORD_PTR>(buffer_event_), 0, CALLBACK_EVENT) !=
        MMSYSERR_NOERROR) {
        device_ = nullptr;
        return false;
    }
    for (int i = 0; i < buffer_count; ++i) {
        headers_[i] = WAVEHDR{};
        headers_[i].lpData = reinterpret_cast<LPSTR>(samples_[i]);
        headers_[i].dwBufferLength = sizeof samples_[i];
        if (waveOutPrepareHeader(device_, &headers_[i], sizeof(WAVEHDR)) != MMSYSERR_NOERROR) {
            close();
            return false;
        }
        headers_[i].dwFlags |= WHDR_DONE;  // free to fill
    }
    last_progress_ = GetTickCount();
    return true;
}

void WaveOutput::close() {
    if (!device_) return;
    // The reset hands the queued buffers back first: a header still queued cannot be unprepared,
    // nor the device closed.
    waveOutReset(device_);
    for (WAVEHDR& header : headers_)
        if (header.dwFlags & WHDR_PREPARED) waveOutUnprepareHeader(device_, &header, sizeof(WAVEHDR));
    waveOutClose(device_);
    device_ = nullptr;
    silent_clock_ = GetTickCount();
    silent_frames_ = 0;
}

void WaveOutput::mix_into_nothing(Mixer& mixer) {
    const DWORD elapsed = GetTickCount() - silent_clock_;
    // Counted from the clock's start and not per call, so rounding does not add up: at 44100
    // frames a second, 10 ms make 441 frames due.
    const uint64_t due = uint64_t(elapsed) * output_rate / 1000;
    int16_t scratch[2 * 512];
    // At most a second at once, should the thread have been held up for long.
    for (int blocks = 0; silent_frames_ < due && blocks < int(output_rate / 512); ++blocks) {
        const uint64_t count = due - silent_frames_ < 512 ? due - silent_frames_ : 512;
        mixer.mix(scratch, size_t(count));
        silent_frames_ += count;
    }
    if (elapsed > 60000) {  // keep the clock's numbers small
        silent_clock_ += elapsed;
        silent_frames_ = silent_frames_ > due ? silent_frames_ - due : 0;
    }
}

void WaveOutput::pump(Mixer& mixer) {
    const DWORD now = GetTickCount();
    if (!device_) {
        if (now - last_retry_ >= retry_ms) {
            last_retry_ = now;
            // device_ is set by now, so the nested call goes straight to filling the buffers.
            if (open()) return pump(mixer);
        }
        return mix_into_nothing(mixer);
    }
    bool progressed = false;
    for (WAVEHDR& header : headers_) {
        if (!(header.dwFlags & WHDR_DONE)) continue;
        progressed = true;
        mixer.mix(reinterpret_cast<int16_t*>(header.lpData), buffer_frames);
        // Cleared before the write: the driver sets the flag on finishing a buffer, and clearing
        // it afterwards could erase that mark and keep the buffer from being filled again.
        header.dwFlags &= ~DWORD(WHDR_DONE);
        if (waveOutWrite(device_, &header, sizeof(WAVEHDR)) != MMSYSERR_NOERROR) {
            close();
            last_retry_ = now;
            return;
        }
    }
    if (progressed) {
        last_progress_ = now;
    } else if (now - last_progress_ >= stalled_ms) {
        close();
        last_retry_ = now;
    }
}

}  // namespace gauge_sound
