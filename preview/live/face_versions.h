// SPDX-License-Identifier: MIT
#pragma once
#include <cstdint>
#include <string>
#include <vector>

#include "scenario_driver.h"

namespace kestrawing::live {

// A version per engine monitor face, counting the changes of what it shows: its elements'
// flags, values and texts, or night. The page draws a face again only when its version moves.
struct FaceVersion {
    std::string gauge;
    uint64_t version = 0;
};

class FaceVersions {
public:
    FaceVersions();
    // Returns how many faces changed.
    int update(const driver::Frame& frame);
    const std::vector<FaceVersion>& faces() const { return faces_; }

private:
    struct Shown {
        bool night = false;
        std::vector<uint32_t> flags;
        std::vector<host::ElementState> elements;
    };
    std::vector<FaceVersion> faces_;
    std::vector<Shown> shown_;  // beside faces_
};

}  // namespace kestrawing::live
