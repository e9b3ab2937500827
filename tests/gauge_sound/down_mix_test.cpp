// SPDX-License-Identifier: MIT
// The GaugeSound library's down-mix of a file's channels to the mix's stereo.
#include <gtest/gtest.h>

#include "down_mix.h"

using namespace kestrawing::gauge_sound;

// The usual weights: centre into both sides and side and back channels into theirs at -3 dB, the
// low-frequency channel left out, scaled so that the loudest side cannot clip.
TEST(DownMix, MixesSurroundToStereoWithTheUsualWeights) {
    const float s = 0.70710678f;
    const DownMix five_one = down_mix_for(6, 0);  // FL FR FC LFE BL BR
    const float scale = 1 / (1 + 2 * s);
    const float left[6] = {scale, 0, s * scale, 0, s * scale, 0};
    const float right[6] = {0, scale, s * scale, 0, 0, s * scale};
    for (int i = 0; i < 6; ++i) {
        EXPECT_NEAR(five_one.left[i], left[i], 1e-6) << i;
        EXPECT_NEAR(five_one.right[i], right[i], 1e-6) << i;
    }
    // A mask in the file wins: here the front pair and a centre alone.
    const DownMix three = down_mix_for(3, 0x1 | 0x2 | 0x4);
    EXPECT_NEAR(three.left[2], s / (1 + s), 1e-6);
    // A mask that names fewer speakers than there are channels is not used.
    EXPECT_NEAR(down_mix_for(6, 0x3).left[3], 0, 1e-6);
    EXPECT_EQ(down_mix_for(1, 0).channels_out, 1);
    EXPECT_EQ(down_mix_for(8, 0).channels_out, 2);
}
