// SPDX-License-Identifier: MIT
#include "down_mix.h"

#include "x87_precision.h"

namespace kestrawing::gauge_sound {
namespace {

// Builds the weights that turn one frame of a file's channels into mono or stereo. A file of one
// or two channels passes straight through with weights of 1. For more, a speaker mask gives each
// channel its speaker, the speaker gives a left and a right weight, and both sides are then
// divided by the larger of the two sums.
constexpr float half_power = 0.70710678f;

enum Speaker : uint32_t {
    front_left = 0x1,
    front_right = 0x2,
    front_center = 0x4,
    low_frequency = 0x8,
    back_left = 0x10,
    back_right = 0x20,
    front_left_of_center = 0x40,
    front_right_of_center = 0x80,
    back_center = 0x100,
    side_left = 0x200,
    side_right = 0x400,
};

// The usual speakers of a file of 1 to 8 channels without a mask.
constexpr uint32_t usual_masks[most_channels + 1] = {
    0,
    front_center,
    front_left | front_right,
    front_left | front_right | front_center,
    front_left | front_right | back_left | back_right,
    front_left | front_right | front_center | back_left | back_right,
    front_left | front_right | front_center | low_frequency | back_left | back_right,
    front_left | front_right | front_center | low_frequency | back_center | side_left | side_right,
    front_left | front_right | front_center | low_frequency | back_left | back_right | side_left | side_right,
};

// Each turn clears the lowest set bit, so 0x2C goes to 0x28, 0x20 and 0 and counts 3.
int bits_set(uint32_t mask) {
    int count = 0;
    for (; mask; mask &= mask - 1) ++count;
    return count;
}

// Left and right weights of one speaker. The speakers above and any not named here (the top
// ones) count as centre speakers.
void weights(uint32_t speaker, float& left, float& right) {
    switch (speaker) {
        case front_left: left = 1, right = 0; return;
        case front_right: left = 0, right = 1; return;
        case low_frequency: left = 0, right = 0; return;
        case back_left:
        case side_left:
        case front_left_of_center: left = half_power, right = 0; return;
        case back_right:
        case side_right:
        case front_right_of_center: left = 0, right = half_power; return;
        default: left = half_power, right = half_power; return;
    }
}

}  // namespace

DownMix down_mix_for(uint16_t channels, uint32_t speaker_mask) {
    DownMix mix;
    mix.channels_in = channels;
    if (channels == 1 || channels == 2) {
        mix.channels_out = channels;
        mix.left[0] = 1;
        if (channels == 2) mix.right[1] = 1;
        return mix;
    }
    mix.channels_out = 2;
    // Returns with every weight still 0, before the arrays of eight entries could be indexed past
    // their end.
    if (channels > most_channels) return mix;
    const uint32_t mask = bits_set(speaker_mask) == channels ? speaker_mask : usual_masks[channels];
    const FloatPrecision precision;
    float left_sum = 0, right_sum = 0;
    int channel = 0;
    // Channels take the mask's set bits from the lowest up; after bit 31 the shift gives 0, which
    // ends the loop.
    for (uint32_t bit = 1; bit && channel < channels; bit <<= 1) {
        if (!(mask & bit)) continue;
        weights(bit, mix.left[channel], mix.right[channel]);
        left_sum += mix.left[channel];
        right_sum += mix.right[channel];
        ++channel;
    }
    // One divisor for both sides keeps their balance. With the usual six channels each side sums
    // to 1 + 0.7071 + 0.7071 = 2.4142, so front left becomes 0.4142 and the centre 0.2929. Zero
    // channels leave both sums at 0, hence the test before dividing.
    const float largest = left_sum > right_sum ? left_sum : right_sum;
    if (largest > 0)
        for (int i = 0; i < channels; ++i) {
            mix.left[i] /= largest;
            mix.right[i] /= largest;
        }
    return mix;
}

}  // namespace kestrawing::gauge_sound
