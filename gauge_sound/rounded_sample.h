// SPDX-License-Identifier: MIT
#pragma once
#include <cmath>
#include <cstdint>

namespace kestrawing::gauge_sound {

// A sample of any size as the nearest 16-bit one, held at the ends of the range.
inline int16_t rounded_sample(float value) {
    if (value >= 32767.0f) return 32767;
    if (value <= -32768.0f) return -32768;
    return int16_t(std::lrint(value));
}

}  // namespace kestrawing::gauge_sound
