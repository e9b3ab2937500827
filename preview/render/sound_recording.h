// SPDX-License-Identifier: MIT
#pragma once
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "driver/scenario_driver.h"
#include "gauge_sound/mixer.h"
#include "gauge_sound/sound_cache.h"

namespace kestrawing::bench {

// What a run sounds like: the sound library's calls played at their scenario times through our
// GaugeSound library's mixer, from the wave files of a folder (the file name of each call's path,
// SND5.wav for "sound\Kestra\SND5.wav"), written as a 16-bit stereo wave file at 44,100 Hz lasting
// `seconds`; calls after that are left out.
class SoundRecording : public RunObserver {
public:
    SoundRecording(const std::filesystem::path& file, const std::filesystem::path& sounds, double seconds);
    ~SoundRecording() override;
    static constexpr size_t sound_memory = 256u << 20;  // for the decoded files
    void on_frame(const Frame& frame) override;
    void on_finish(double time, const std::vector<host::SoundCall>& sound_calls) override;

private:
    void render_until(uint64_t frame);  // the mix up to that frame of the recording
    void apply(const host::SoundCall& call);
    void report_silent(const std::filesystem::path& wave) const;
    void write(const void* data, size_t bytes);

    std::filesystem::path path_;
    std::filesystem::path sounds_;
    std::FILE* file_ = nullptr;
    uint64_t total_frames_;
    uint64_t written_frames_ = 0;
    gauge_sound::Mixer mixer_;
    gauge_sound::SoundCache cache_{sound_memory};
    std::set<std::string> silent_;  // the files already named as not playable, named once each
};

// Runs two observers as one: the bench's pictures and its sound.
class BothObservers : public RunObserver {
public:
    BothObservers(std::unique_ptr<RunObserver> first, std::unique_ptr<RunObserver> second)
        : first_(std::move(first)), second_(std::move(second)) {}
    void on_frame(const Frame& frame) override {
        first_->on_frame(frame);
        second_->on_frame(frame);
    }
    void on_finish(double time, const std::vector<host::SoundCall>& sound_calls) override {
        first_->on_finish(time, sound_calls);
        second_->on_finish(time, sound_calls);
    }

private:
    std::unique_ptr<RunObserver> first_;
    std::unique_ptr<RunObserver> second_;
};

constexpr const char* sound_file = "sound.wav";
// A day's run would make 15 GB of sound: the bench records at most the first hour.
constexpr double sound_recording_limit = 3600;

}  // namespace kestrawing::bench
