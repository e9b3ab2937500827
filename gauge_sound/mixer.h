// SPDX-License-Identifier: MIT
#pragma once
#include <array>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>

#include "wave_reader.h"

namespace gauge_sound {

constexpr uint32_t output_rate = 44100;  // the mix: 16-bit stereo at this rate
constexpr size_t max_voices = 64;        // sounds at once; a play beyond them is dropped

// The sounds playing now, summed into 16-bit stereo. A sound under a nonempty alias replaces the
// one playing under that alias and may loop; sounds under the empty alias play once, each on its
// own (a loop nobody could stop by name is not started as one). Other rates are converted by
// linear interpolation; the sum is clipped to the 16-bit range.
class Mixer {
public:
    // False when every voice is busy.
    bool play(std::shared_ptr<const PcmSound> sound, const std::string& alias, bool loop);
    void stop(const std::string& alias);
    void stop_all();
    // Writes the next `frames` frames of the mix, left and right interleaved.
    void mix(int16_t* stereo, size_t frames);
    bool playing() const;

private:
    struct Voice {
        std::shared_ptr<const PcmSound> sound;
        std::string alias;
        bool loop = false;
        uint64_t position = 0;  // in source frames, 32.32 fixed point
        uint64_t step = 0;
    };
    void add_voice(Voice& voice, int32_t* sum, size_t frames);

    std::array<Voice, max_voices> voices_;
};

}  // namespace gauge_sound
