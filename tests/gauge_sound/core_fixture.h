// SPDX-License-Identifier: MIT
#pragma once
// What the tests of the library's portable core share: sounds played through a mixer with the
// tests' one filter bank, what the mixer writes, and an empty folder of a test's own for the files
// it writes (through file_fixture.h).
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "mixer.h"
#include "rate_filter.h"
#include "scratch_folder.h"
#include "sound_cache.h"

namespace kestrawing::tests {

inline gauge_sound::FilterBank& filters() {
    static gauge_sound::FilterBank bank;
    return bank;
}

inline gauge_sound::Playable sound_of(std::vector<int16_t> samples, uint16_t channels = 1,
                                      uint32_t rate = gauge_sound::output_rate) {
    auto sound = std::make_shared<gauge_sound::PcmSound>();
    sound->rate = rate;
    sound->channels = channels;
    sound->samples = std::move(samples);
    return {sound, nullptr, filters().filter_for(rate)};
}

inline gauge_sound::Playable playable(const gauge_sound::OpenedSound& opened) {
    const uint32_t rate = opened.whole ? opened.whole->rate : opened.stream->rate();
    return {opened.whole, opened.stream, filters().filter_for(rate)};
}

inline std::vector<int16_t> mixed(gauge_sound::Mixer& mixer, size_t frames) {
    std::vector<int16_t> out(2 * frames, 12345);
    mixer.mix(out.data(), frames);
    return out;
}

inline std::vector<int16_t> side(const std::vector<int16_t>& stereo, size_t which) {
    std::vector<int16_t> out;
    for (size_t i = which; i < stereo.size(); i += 2) out.push_back(stereo[i]);
    return out;
}
inline std::vector<int16_t> left(const std::vector<int16_t>& stereo) { return side(stereo, 0); }

inline double peak(const std::vector<int16_t>& samples) {
    double most = 0;
    for (int16_t sample : samples) most = std::max(most, std::abs(double(sample)));
    return most;
}

// An empty folder of the test's own.
inline std::filesystem::path temp_folder(const std::string& name) {
    const auto folder = scratch_path(name);
    std::filesystem::remove_all(folder);
    std::filesystem::create_directories(folder);
    return folder;
}

}  // namespace kestrawing::tests
