// SPDX-License-Identifier: MIT
#include "sound_recording.h"

#include <cerrno>
#include <cmath>
#include <cstring>
#include <iostream>
#include <stdexcept>

namespace kestrawing::render {

using gauge_sound::output_rate;

namespace {

// Builds a wave file while the run goes on. Sound calls arrive in batches with their times; the
// mixer is run up to the time of each call before the call changes what is playing, so calls have
// to come in time order. Mixed blocks go straight to the file behind a provisional header.
// Finishing applies the last calls, fills the recording to its full length and writes the header
// again with the real size.
constexpr size_t header_bytes = 44;

// Writes the low byte first and moves the caller's pointer on, so successive calls fill the header
// in order.
void put16(uint8_t*& out, uint32_t value) {
    *out++ = uint8_t(value);
    *out++ = uint8_t(value >> 8);
}
void put32(uint8_t*& out, uint32_t value) {
    put16(out, value & 0xffff);
    put16(out, value >> 16);
}

// The header of a 16-bit stereo PCM file holding `frames` frames.
void wave_header(uint8_t* header, uint64_t frames) {
    // A frame takes 4 bytes: two channels of two bytes. One second at 44,100 Hz is 176,400 bytes.
    const uint32_t data = uint32_t(frames * 4);
    uint8_t* out = header;
    std::memcpy(out, "RIFF", 4);
    out += 4;
    // This size leaves out the first 8 bytes of the file, so 36 of the header's 44 bytes count.
    put32(out, 36 + data);
    std::memcpy(out, "WAVEfmt ", 8);
    out += 8;
    put32(out, 16);
    put16(out, 1);
    put16(out, 2);
    put32(out, output_rate);
    put32(out, output_rate * 4);
    put16(out, 4);
    put16(out, 16);
    std::memcpy(out, "data", 4);
    out += 4;
    put32(out, data);
}

// Negative times count as the start, since they have no unsigned frame number. Half a second
// becomes frame 22050.
uint64_t frame_of(double seconds) { return seconds <= 0 ? 0 : uint64_t(std::llround(seconds * output_rate)); }

}  // namespace

SoundRecording::SoundRecording(const std::filesystem::path& file, const std::filesystem::path& sounds, double seconds)
    : path_(file), sounds_(sounds), total_frames_(frame_of(seconds)) {
    file_ = std::fopen(path_.string().c_str(), "wb");
    if (!file_) throw std::runtime_error(path_.string() + ": cannot be written: " + std::strerror(errno));
    uint8_t header[header_bytes];
    // Reserves the header's space with a length of zero, so that samples start at their final
    // place; on_finish overwrites it.
    wave_header(header, 0);
    write(header, sizeof header);
}

SoundRecording::~SoundRecording() {
    if (file_) std::fclose(file_);
}

void SoundRecording::write(const void* data, size_t bytes) {
    if (std::fwrite(data, 1, bytes, file_) != bytes)
        throw std::runtime_error(path_.string() + ": cannot be written: " + std::strerror(errno));
}

void SoundRecording::render_until(uint64_t frame) {
    // A call beyond the end renders only up to the end, and its effect is then never mixed. A
    // frame already passed writes nothing.
    const uint64_t until = std::min(frame, total_frames_);
    int16_t block[2 * 4096];
    while (written_frames_ < until) {
        const size_t count = size_t(std::min<uint64_t>(until - written_frames_, 4096));
        mixer_.mix(block, count);
        write(block, count * 4);
        written_frames_ += count;
    }
}

// A sound that cannot play is left out of the recording, as the library leaves it out in the
// simulator; the user hears why nothing sounds there.
void SoundRecording::report_silent(const std::filesystem::path& wave) const {
    gauge_sound::PcmSound unused;
    // The cache gives no reason for a missing sound, so the file is loaded once more just for the
    // message. If that works, the file itself is fine and the cache had no room for it.
    std::string fault = gauge_sound::load_wave_file(wave.string(), sound_memory, unused);
    if (fault.empty()) fault = "does not fit in the memory for sounds";
    std::cerr << "kestrawing-bench: " << wave.string() << ": " << fault << "; it is silent in sound.wav\n";
}

void SoundRecording::apply(const host::SoundCall& call) {
    switch (call.operation) {
        case host::SoundOperation::play: {
            // Both separators are accepted, and only the file name is kept, to be looked up in the
            // sounds folder.
            const size_t separator = call.path.find_last_of("\\/");
            const std::string name = separator == std::string::npos ? call.path : call.path.substr(separator + 1);
            const std::filesystem::path wave = sounds_ / name;
            // The set lets the report through only when the name is new to it, so a sound played
            // repeatedly is named once.
            if (auto sound = cache_.get(wave.string()))
                mixer_.play(std::move(sound), call.alias, call.loop_flag != 0);
            else if (silent_.insert(name).second)
                report_silent(wave);
            break;
        }
        case host::SoundOperation::stop: mixer_.stop(call.alias); break;
        case host::SoundOperation::terminate: mixer_.stop_all(); break;
        case host::SoundOperation::attach:
        case host::SoundOperation::detach: break;
    }
}

void SoundRecording::on_frame(const driver::Frame& frame) {
    for (const host::SoundCall& call : frame.sound_calls) {
        // What was playing before has to be mixed up to this moment first; otherwise the call
        // would take effect too early.
        render_until(frame_of(call.time));
        apply(call);
    }
}

void SoundRecording::on_finish(double, const std::vector<host::SoundCall>& sound_calls) {
    for (const host::SoundCall& call : sound_calls) {
        render_until(frame_of(call.time));
        apply(call);
    }
    // Without this the file would end at the last call, cutting off sounds still playing and any
    // silence after them.
    render_until(total_frames_);
    uint8_t header[header_bytes];
    wave_header(header, written_frames_);
    if (std::fseek(file_, 0, SEEK_SET) != 0) throw std::runtime_error(path_.string() + ": cannot be written");
    write(header, sizeof header);
    const int closed = std::fclose(file_);
    // Cleared before the result is checked, so the destructor does not close the file again when
    // the throw follows.
    file_ = nullptr;
    if (closed != 0) throw std::runtime_error(path_.string() + ": cannot be written: " + std::strerror(errno));
}

}  // namespace kestrawing::render
