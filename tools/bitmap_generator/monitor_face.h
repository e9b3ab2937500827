// SPDX-License-Identifier: MIT
#pragma once
#include <string>

#include "bmp_writer.h"

namespace kestrawing::bitmap_generator {

// The engine monitor's background, 400 x 397: the round instrument with its display window,
// labels and the two push buttons, on pure black (transparent to the host).
TrueColourPicture monitor_face_picture(const std::string& font_directory);

// The same picture in darker tones; pure black stays pure black and nothing else reaches it,
// so the transparent area does not grow.
TrueColourPicture dimmed(const TrueColourPicture& picture, float factor);

}  // namespace kestrawing::bitmap_generator
