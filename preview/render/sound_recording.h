// SPDX-License-Identifier: MIT
#pragma once
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "mixer.h"
#include "scenario_driver.h"
#include "sound_cache.h"

namespace kestrawing::render {

// What a run sounds like: the sound library's calls played at their scenario times through our
// GaugeSound library's mixer, from the wave files of a folder (the file name of each call's path,
// SND5.wav for "sound\Kestra\SND5.wav"), written as a 16-bit stereo wave file at 44,100 Hz lasting
// `seconds`; calls after that are left out.
class SoundRecording : public driver::RunObserver {
public:
    SoundRecording(const std::filesystem::path& file, const std::filesystem::path& sounds, double seconds);
    ~SoundRecording() override;
    static constexpr size_t sound_memory = 256u << 20;  // for the decoded files
    void on_frame(const driver::Frame& frame) override;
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

constexpr const char* sound_file = "sound.wav";
// A day's run would make 15 GB of sound: the bench records at most the first hour.
constexpr double sound_recording_limit = 3600;

}  // namespace kestrawing::render
