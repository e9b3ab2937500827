// SPDX-License-Identifier: MIT
#include "winmm_device.h"

namespace kestrawing::gauge_sound {

// Plays 16-bit PCM from a fixed set of equal buffers cut from one sample array. After open, the
// caller takes a buffer from free_buffer, fills it and passes the same pointer to queue; the
// driver marks it done once played and signals played_. WHDR_DONE alone records whether a buffer
// is the caller's or the device's.
void load_audio_drivers() { waveOutGetNumDevs(); }

WinmmDevice::~WinmmDevice() {
    close();
    if (played_) CloseHandle(played_);
}

WAVEFORMATEX pcm_format(uint32_t rate, uint16_t channels) {
    WAVEFORMATEX format = {};
    format.wFormatTag = WAVE_FORMAT_PCM;
    format.nChannels = channels;
    format.nSamplesPerSec = rate;
    format.wBitsPerSample = 16;
    // Two bytes a sample: stereo at 44100 gives 4 bytes a frame and 176400 a second.
    format.nBlockAlign = WORD(2 * channels);
    format.nAvgBytesPerSec = rate * format.nBlockAlign;
    return format;
}

bool WinmmDevice::open(uint32_t rate, uint16_t channels, size_t buffers, size_t frames) {
    if (!played_) return false;
    WAVEFORMATEX format = pcm_format(rate, channels);
    if (waveOutOpen(&device_, WAVE_MAPPER, &format, reinterpret_cast<DWORD_PTR>(played_), 0, CALLBACK_EVENT) !=
        MMSYSERR_NOERROR) {
        device_ = nullptr;
        return false;
    }
    buffer_samples_ = frames * channels;
    // Sized before any header points into it: growing the array later would move samples the
    // device still reads.
    samples_.assign(buffers * buffer_samples_, 0);
    headers_.assign(buffers, WAVEHDR{});
    for (size_t i = 0; i < buffers; ++i) {
        headers_[i].lpData = reinterpret_cast<LPSTR>(samples_.data() + i * frames * channels);
        headers_[i].dwBufferLength = DWORD(frames * channels * sizeof(int16_t));
        if (waveOutPrepareHeader(device_, &headers_[i], sizeof(WAVEHDR)) != MMSYSERR_NOERROR) {
            close();
            return false;
        }
        // Preparing does not set this flag, and without it free_buffer would find nothing to start
        // with.
        headers_[i].dwFlags |= WHDR_DONE;  // free to fill
    }
    return true;
}

void WinmmDevice::close() {
    if (!device_) return;
    // Hands back the buffers still queued; until then they can be neither unprepared nor the
    // device closed.
    waveOutReset(device_);
    for (WAVEHDR& header : headers_)
        if (header.dwFlags & WHDR_PREPARED) waveOutUnprepareHeader(device_, &header, sizeof(WAVEHDR));
    waveOutClose(device_);
    device_ = nullptr;
}

int16_t* WinmmDevice::free_buffer() {
    for (size_t i = 0; i < headers_.size(); ++i)
        if (headers_[i].dwFlags & WHDR_DONE) return samples_.data() + i * buffer_samples_;
    return nullptr;
}

bool WinmmDevice::queue(int16_t* buffer) {
    for (size_t i = 0; i < headers_.size(); ++i) {
        if (samples_.data() + i * buffer_samples_ != buffer) continue;
        headers_[i].dwFlags &= ~DWORD(WHDR_DONE);
        return waveOutWrite(device_, &headers_[i], sizeof(WAVEHDR)) == MMSYSERR_NOERROR;
    }
    return false;
}

}  // namespace kestrawing::gauge_sound
