// SPDX-License-Identifier: MIT
#pragma once
#include <memory>
#include <string>

#include "bitmap_set.h"
#include "gif_animation.h"
#include "output_folder.h"
#include "scenario_driver.h"

namespace kestrawing::render {

// The bench's pictures of a run: a PNG of every engine monitor face at each capture, named
// <capture>.<gauge>.png, and run.gif, the faces side by side at every third frame (fewer for
// long runs, see animation_step).
class PreviewRecorder : public driver::RunObserver {
public:
    // `last_frame`: the run's last frame, which sets the animation's step.
    PreviewRecorder(const output::OutputFolder& folder, const BitmapSet& bitmaps, int64_t last_frame);
    void on_frame(const driver::Frame& frame) override;
    void on_finish(double time, const std::vector<host::SoundCall>& sound_calls) override;

private:
    const output::OutputFolder& folder_;
    const BitmapSet& bitmaps_;
    int64_t animation_step_;
    std::unique_ptr<GifAnimation> animation_;
};

constexpr int animation_frame_step = 3;
// A day of scenario time at every third frame would be half a million pictures: longer runs
// take every n-th frame, n a multiple of three, so the animation holds at most this many.
constexpr int64_t max_animation_frames = 3600;
int64_t animation_step(int64_t last_frame);
constexpr const char* animation_file = "run.gif";

// Pictures placed left to right, top-aligned, on black.
Picture side_by_side(const std::vector<Picture>& pictures);

}  // namespace kestrawing::render
