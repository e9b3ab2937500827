// SPDX-License-Identifier: MIT
#pragma once
#include <string>

#include "picture.h"
#include "pixel_geometry.h"

struct GifFileType;

namespace kestrawing::render {

// An endlessly looping animated GIF, written frame by frame. Each frame stores only the box
// that changed since the one before, with a palette of its own.
class GifAnimation {
public:
    GifAnimation(const std::string& path, int width, int height);  // throws std::runtime_error
    ~GifAnimation();
    GifAnimation(const GifAnimation&) = delete;
    GifAnimation& operator=(const GifAnimation&) = delete;

    // The frame stays on screen for the given seconds (kept to the format's hundredths on
    // average, so a long run does not drift).
    void add_frame(const Picture& frame, double seconds);
    void finish();  // throws std::runtime_error

private:
    void fail(const char* step, int error) const;
    void put_box(const Picture& frame, module::PixelBox box, int hundredths);

    std::string path_;
    GifFileType* gif_ = nullptr;
    int width_;
    int height_;
    double shown_seconds_ = 0.0;
    long shown_hundredths_ = 0;
    Picture previous_;
};

}  // namespace kestrawing::render
