// SPDX-License-Identifier: MIT
#include "preview_recorder.h"

#include <algorithm>
#include <cstring>

#include "face_renderer.h"
#include "png_file.h"

namespace kestrawing::render {

namespace {

// The name may be null, so it is tested before strcmp reads it.
bool is_preview_gauge(const module::GaugeHeader& gauge) {
    return gauge.name && std::any_of(std::begin(preview_gauges), std::end(preview_gauges),
                                     [&](const char* name) { return std::strcmp(name, gauge.name) == 0; });
}

}  // namespace

// The first pass finds the total width and greatest height, the second copies the pixels. Pictures
// 300 and 200 wide start at columns 0 and 300.
Picture side_by_side(const std::vector<Picture>& pictures) {
    int width = 0, height = 0;
    for (const Picture& picture : pictures) {
        width += picture.width;
        height = std::max(height, picture.height);
    }
    Picture canvas(width, height);
    int left = 0;
    for (const Picture& picture : pictures) {
        for (int y = 0; y < picture.height; ++y) std::copy_n(&picture.at(0, y), picture.width, &canvas.at(left, y));
        left += picture.width;
    }
    return canvas;
}

// The division rounds up, so the limit holds. Last frame 10797 gives 3600 pictures and step 3;
// 10800 gives 3601, thinning 2 and step 6.
int64_t animation_step(int64_t last_frame) {
    const int64_t pictures = last_frame / animation_frame_step + 1;
    const int64_t thinning = (pictures + max_animation_frames - 1) / max_animation_frames;
    return animation_frame_step * std::max<int64_t>(1, thinning);
}

PreviewRecorder::PreviewRecorder(const output::OutputFolder& folder, const BitmapSet& bitmaps, int64_t last_frame)
    : folder_(folder), bitmaps_(bitmaps), animation_step_(animation_step(last_frame)) {}

void PreviewRecorder::on_frame(const driver::Frame& frame) {
    const bool animated = frame.index % animation_step_ == 0;
    // Rendering is skipped when neither the animation nor a capture needs this frame.
    if (!animated && frame.captures.empty()) return;
    std::vector<Picture> faces;
    for (const driver::GaugeFrame& gauge : frame.gauges) {
        if (!is_preview_gauge(*gauge.gauge)) continue;
        // Each face is rendered once and serves both the captures and the animation.
        faces.push_back(render_face(gauge.elements, bitmaps_, {frame.night}));
        for (const std::string& capture : frame.captures)
            write_png(folder_.file(capture + "." + gauge.gauge->name + ".png").string(), faces.back());
    }
    if (!animated || faces.empty()) return;
    const Picture both = side_by_side(faces);
    // The animation is created at the first frame that has faces, because its size comes from
    // them; a run without any writes no GIF.
    if (!animation_)
        animation_ = std::make_unique<GifAnimation>(folder_.file(animation_file).string(), both.width, both.height);
    // Each picture stays for the time its step spans, so the animation plays at scenario speed.
    animation_->add_frame(both, static_cast<double>(animation_step_) / driver::frames_per_second);
}

void PreviewRecorder::on_finish(double, const std::vector<host::SoundCall>&) {
    if (animation_) animation_->finish();
}

}  // namespace kestrawing::render
