// SPDX-License-Identifier: MIT
#pragma once
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "bitmap_set.h"
#include "scenario_driver.h"
#include "text_renderer.h"

namespace kestrawing::live {

// The engine monitors' faces as PNG files for the page, drawn by the bench's renderer. A face is
// drawn and encoded again only when what it shows changed: its elements' flags, values and texts,
// or night.
struct FaceImage {
    std::string gauge;
    uint64_t version = 0;  // counts the pictures made
    std::shared_ptr<const std::string> png;
};

class FaceImages {
public:
    FaceImages(const render::BitmapSet& bitmaps, const render::TextRenderer& text);
    // Returns how many faces were drawn anew.
    int update(const driver::Frame& frame);
    const std::vector<FaceImage>& faces() const { return faces_; }

private:
    struct Shown {
        bool night = false;
        std::vector<uint32_t> flags;
        std::vector<host::ElementState> elements;
    };
    const render::BitmapSet& bitmaps_;
    const render::TextRenderer& text_;
    std::vector<FaceImage> faces_;
    std::vector<Shown> shown_;  // beside faces_
};

}  // namespace kestrawing::live
