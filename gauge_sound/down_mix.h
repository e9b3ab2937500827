// SPDX-License-Identifier: MIT
#pragma once
#include <cstdint>

namespace kestrawing::gauge_sound {

constexpr uint16_t most_channels = 8;

// How a file's channels make the channels we keep: mono stays mono (it plays on both sides),
// stereo stays stereo, and 3 to 8 channels are mixed down to stereo: front left and right as
// they are, centre channels into both sides and side and back channels into their own side at
// -3 dB, the low-frequency channel left out, the whole scaled so that nothing can clip.
struct DownMix {
    uint16_t channels_in = 0;
    uint16_t channels_out = 0;
    float left[most_channels] = {};
    float right[most_channels] = {};
};

// `speaker_mask` names the speaker of each channel in order (the extensible format's bits); 0, or
// one that does not name as many speakers as there are channels, means the usual layout for that
// many channels (5.1 for 6, 7.1 for 8).
DownMix down_mix_for(uint16_t channels, uint32_t speaker_mask);

}  // namespace kestrawing::gauge_sound
