// SPDX-License-Identifier: MIT
#pragma once
#include <cstdint>
#include <map>
#include <vector>

#include "picture.h"

namespace kestrawing::render {

// The pictures a gauge's elements name by bitmap id. Whoever fills it decides where they come
// from: the module file's resources, bitmap files, or a test's own small pictures.
class BitmapSet {
public:
    void add(int32_t id, Picture picture) { pictures_[id] = std::move(picture); }
    const Picture* find(int32_t id) const {
        const auto found = pictures_.find(id);
        return found == pictures_.end() ? nullptr : &found->second;
    }
    std::vector<int32_t> ids() const {
        std::vector<int32_t> ids;
        for (const auto& entry : pictures_) ids.push_back(entry.first);
        return ids;
    }

private:
    std::map<int32_t, Picture> pictures_;
};

}  // namespace kestrawing::render
