// SPDX-License-Identifier: MIT
#include "face_versions.h"

#include <cstring>

#include "face_renderer.h"

namespace kestrawing::live {

namespace {

// The flags live in the records themselves, so what was shown keeps its own copy.
std::vector<uint32_t> flags_of(const std::vector<host::ElementState>& elements) {
    std::vector<uint32_t> flags;
    for (const host::ElementState& state : elements) flags.push_back(state.element->image_flags);
    return flags;
}

bool same_look(const std::vector<host::ElementState>& a, const std::vector<host::ElementState>& b) {
    if (a.size() != b.size()) return false;
    for (size_t i = 0; i < a.size(); ++i) {
        // Bit for bit, so that a value turning into NaN counts as a change.
        if (a[i].element != b[i].element || std::memcmp(&a[i].x, &b[i].x, sizeof(double)) != 0 ||
            std::memcmp(&a[i].y, &b[i].y, sizeof(double)) != 0 || a[i].text != b[i].text)
            return false;
    }
    return true;
}

}  // namespace

FaceVersions::FaceVersions() {
    for (const char* gauge : render::preview_gauges) faces_.push_back({gauge, 0});
    shown_.resize(faces_.size());
}

int FaceVersions::update(const driver::Frame& frame) {
    int changed = 0;
    for (const driver::GaugeFrame& gauge : frame.gauges) {
        for (size_t i = 0; i < faces_.size(); ++i) {
            if (!gauge.gauge->name || faces_[i].gauge != gauge.gauge->name) continue;
            Shown& shown = shown_[i];
            std::vector<uint32_t> flags = flags_of(gauge.elements);
            if (faces_[i].version && shown.night == frame.night && shown.flags == flags &&
                same_look(shown.elements, gauge.elements))
                continue;
            ++faces_[i].version;
            shown = {frame.night, std::move(flags), gauge.elements};
            ++changed;
        }
    }
    return changed;
}

}  // namespace kestrawing::live
