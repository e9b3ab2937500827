// SPDX-License-Identifier: MIT
#include <gtest/gtest.h>

#include <gif_lib.h>

#include <cstdlib>
#include <filesystem>

#include "gif_animation.h"
#include "preview_recorder.h"
#include "scratch_folder.h"

using namespace kestrawing::scenario;

using namespace kestrawing::driver;

using namespace kestrawing::output;

using namespace kestrawing::render;

namespace {

// The animation as a viewer shows it: each stored box drawn over the frames before it.
struct Shown {
    std::vector<Picture> frames;
    std::vector<int> delays;
    int loop_extensions = 0;
};

Shown play(const std::string& path) {
    int error = 0;
    GifFileType* gif = DGifOpenFileName(path.c_str(), &error);
    EXPECT_NE(gif, nullptr);
    EXPECT_EQ(DGifSlurp(gif), GIF_OK);
    Shown shown;
    Picture screen(gif->SWidth, gif->SHeight);
    for (int i = 0; i < gif->ImageCount; ++i) {
        const SavedImage& image = gif->SavedImages[i];
        const GifImageDesc& box = image.ImageDesc;
        for (int y = 0; y < box.Height; ++y)
            for (int x = 0; x < box.Width; ++x) {
                const GifColorType c = box.ColorMap->Colors[image.RasterBits[y * box.Width + x]];
                screen.at(box.Left + x, box.Top + y) = {c.Red, c.Green, c.Blue};
            }
        shown.frames.push_back(screen);
        GraphicsControlBlock timing{};
        DGifSavedExtensionToGCB(gif, i, &timing);
        shown.delays.push_back(timing.DelayTime);
        for (int e = 0; e < image.ExtensionBlockCount; ++e)
            shown.loop_extensions += image.ExtensionBlocks[e].Function == APPLICATION_EXT_FUNC_CODE;
    }
    DGifCloseFile(gif, &error);
    return shown;
}

// giflib's palettes keep five bits of each channel.
int pixels_off(const Picture& shown, const Picture& drawn) {
    int off = 0;
    for (size_t i = 0; i < drawn.pixels.size(); ++i) {
        const Colour a = shown.pixels[i], b = drawn.pixels[i];
        off += std::abs(a.red - b.red) > 7 || std::abs(a.green - b.green) > 7 || std::abs(a.blue - b.blue) > 7;
    }
    return off;
}

TEST(GifAnimation, ShowsEveryFrameWholeAtItsTimeAndLoops) {
    const std::string path = kestrawing::tests::scratch_path("kestrawing_animation.gif").string();
    std::vector<Picture> frames(4, Picture(30, 20, {10, 20, 30}));
    frames[1].at(5, 6) = {250, 220, 0};
    frames[2] = frames[1];  // unchanged: still a frame of its own
    frames[3].at(29, 19) = {230, 20, 20};
    {
        GifAnimation animation(path, 30, 20);
        for (const Picture& frame : frames) animation.add_frame(frame, 1.0 / 6);
        animation.finish();
    }
    const Shown shown = play(path);
    ASSERT_EQ(shown.frames.size(), frames.size());
    for (size_t i = 0; i < frames.size(); ++i) EXPECT_EQ(pixels_off(shown.frames[i], frames[i]), 0) << "frame " << i;
    // 1/6 s is 16.67 hundredths: the delays keep the sum on time.
    EXPECT_EQ(shown.delays, (std::vector<int>{17, 16, 17, 17}));
    EXPECT_EQ(shown.loop_extensions, 1);
    std::filesystem::remove(path);
}

// A run's animation keeps every third frame until that would exceed its cap; longer runs are
// thinned evenly, in multiples of three, so a day of scenario time stays a few thousand pictures.
TEST(RunAnimation, KeepsEveryThirdFrameUpToItsCapAndThinsLongerRuns) {
    const struct {
        int64_t last_frame;
        int64_t step;
    } cases[] = {
        {0, 3},
        {1728, 3},                            // the shipped 96 s flight
        {(max_animation_frames - 1) * 3, 3},  // exactly the cap
        {max_animation_frames * 3, 6},        // one picture more
        {1555200, 435},                       // 24 hours
    };
    for (const auto& c : cases) {
        const int64_t step = animation_step(c.last_frame);
        EXPECT_EQ(step, c.step) << c.last_frame;
        EXPECT_EQ(step % animation_frame_step, 0) << c.last_frame;
        EXPECT_LE(c.last_frame / step + 1, max_animation_frames) << c.last_frame;
    }
}

}  // namespace
