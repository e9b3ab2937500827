// SPDX-License-Identifier: MIT
#include "sound_recording.h"

#include "wave_writer.h"

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <cstring>
#include <iostream>
#include <stdexcept>

namespace kestrawing::render {

using gauge_sound::output_rate;

namespace {

// The header of a 16-bit stereo PCM file holding `frames` frames.
std::vector<uint8_t> wave_header(uint64_t frames) {
    return gauge_sound::wave_header(gauge_sound::WaveHeaderFields{}, uint32_t(frames * 4));
}

uint64_t frame_of(double seconds) { return seconds <= 0 ? 0 : uint64_t(std::llround(seconds * output_rate)); }

}  // namespace

SoundRecording::SoundRecording(const std::filesystem::path& file, const std::filesystem::path& sounds, double seconds)
    : path_(file), sounds_(sounds), total_frames_(frame_of(seconds)) {
    file_ = std::fopen(path_.string().c_str(), "wb");
    if (!file_) throw std::runtime_error(path_.string() + ": cannot be written: " + std::strerror(errno));
    const std::vector<uint8_t> header = wave_header(0);
    write(header.data(), header.size());
}

SoundRecording::~SoundRecording() {
    if (file_) std::fclose(file_);
}

void SoundRecording::write(const void* data, size_t bytes) {
    if (std::fwrite(data, 1, bytes, file_) != bytes)
        throw std::runtime_error(path_.string() + ": cannot be written: " + std::strerror(errno));
}

void SoundRecording::render_until(uint64_t frame) {
    const uint64_t until = std::min(frame, total_frames_);
    int16_t block[2 * 4096];
    while (written_frames_ < until) {
        const size_t count = size_t(std::min<uint64_t>(until - written_frames_, 4096));
        for (const auto& stream : streams_) stream->fill();
        mixer_.mix(block, count);
        write(block, count * 4);
        written_frames_ += count;
    }
}

void SoundRecording::apply(const host::SoundCall& call) {
    switch (call.operation) {
        case host::SoundOperation::play: {
            const size_t separator = call.path.find_last_of("\\/");
            const std::string name = separator == std::string::npos ? call.path : call.path.substr(separator + 1);
            const std::filesystem::path wave = sounds_ / name;
            const bool loop = gauge_sound::plays_looped(call.alias, call.loop_flag != 0);
            gauge_sound::OpenedSound opened = cache_.open(wave.string(), loop);
            if (!opened.fault.empty()) {
                // Left out of the recording, as the library leaves it out in the simulator; the
                // user hears why nothing sounds there, once for each file.
                if (silent_.insert(name).second)
                    std::cerr << "kestrawing-bench: " << wave.string() << ": " << opened.fault
                              << "; it is silent in sound.wav\n";
                break;
            }
            const uint32_t rate = opened.whole ? opened.whole->rate : opened.stream->rate();
            if (opened.stream) {
                opened.stream->fill();
                streams_.push_back(opened.stream);
            }
            mixer_.play({std::move(opened.whole), std::move(opened.stream), filters_.filter_for(rate)}, call.alias,
                        call.loop_flag != 0);
            break;
        }
        case host::SoundOperation::stop: mixer_.stop(call.alias); break;
        case host::SoundOperation::terminate: mixer_.stop_all(); break;
        case host::SoundOperation::attach:
        case host::SoundOperation::detach: break;
    }
    // Streams the mixer has let go of are closed.
    streams_.erase(std::remove_if(streams_.begin(), streams_.end(), [](const auto& s) { return s.use_count() == 1; }),
                   streams_.end());
}

void SoundRecording::on_frame(const driver::Frame& frame) {
    for (const host::SoundCall& call : frame.sound_calls) {
        render_until(frame_of(call.time));
        apply(call);
    }
}

void SoundRecording::on_finish(double, const std::vector<host::SoundCall>& sound_calls) {
    for (const host::SoundCall& call : sound_calls) {
        render_until(frame_of(call.time));
        apply(call);
    }
    render_until(total_frames_);
    const std::vector<uint8_t> header = wave_header(written_frames_);
    if (std::fseek(file_, 0, SEEK_SET) != 0) throw std::runtime_error(path_.string() + ": cannot be written");
    write(header.data(), header.size());
    const int closed = std::fclose(file_);
    file_ = nullptr;
    if (closed != 0) throw std::runtime_error(path_.string() + ": cannot be written: " + std::strerror(errno));
}

}  // namespace kestrawing::render
