// SPDX-License-Identifier: MIT
#include "gif_animation.h"

#include <gif_lib.h>

#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <cstring>
#include <stdexcept>
#include <vector>

namespace kestrawing::render {

// Writes a looping GIF through giflib, from the file's opening to its closing. The constructor
// puts down the screen description and the loop extension, which have to come before any picture.
// Each added frame is compared with the previous one, and only the box that changed is reduced to
// a palette and written over what is already on screen. Running totals of time turn seconds into
// whole hundredths. Finishing closes the file and reports errors, after which no frame can be
// added.
GifAnimation::GifAnimation(const std::string& path, int width, int height)
    : path_(path), width_(width), height_(height) {
    // giflib's own opening makes the file readable by its owner alone; opened here it gets the
    // permissions every other output file gets.
    const int file = open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0666);
    if (file < 0) throw std::runtime_error("cannot write " + path + ": " + std::strerror(errno));
    int error = 0;
    gif_ = EGifOpenFileHandle(file, &error);
    if (!gif_) {
        close(file);
        fail("open", error);
    }
    // The version goes into the file's first bytes, which the next call writes, so it has to be
    // set before. The extensions used below belong to the newer GIF version.
    EGifSetGifVersion(gif_, true);
    // There is no shared palette, because each frame brings its own.
    if (EGifPutScreenDesc(gif_, width, height, 8, 0, nullptr) == GIF_ERROR) fail("start", gif_->Error);
    // The array also holds a terminating zero, which the length of 11 given below leaves out.
    static const GifByteType application[] = "NETSCAPE2.0";
    static const GifByteType loop_forever[] = {1, 0, 0};
    if (EGifPutExtensionLeader(gif_, APPLICATION_EXT_FUNC_CODE) == GIF_ERROR ||
        EGifPutExtensionBlock(gif_, 11, application) == GIF_ERROR ||
        EGifPutExtensionBlock(gif_, 3, loop_forever) == GIF_ERROR || EGifPutExtensionTrailer(gif_) == GIF_ERROR)
        fail("loop", gif_->Error);
}

GifAnimation::~GifAnimation() {
    // Reached with an open handle only when finish was not called. The error is dropped because a
    // destructor must not throw.
    if (gif_) EGifCloseFile(gif_, nullptr);
}

void GifAnimation::fail(const char* step, int error) const {
    throw std::runtime_error("cannot write " + path_ + " (" + step + "): " + GifErrorString(error));
}

namespace {

// The smallest box holding every pixel that differs; a single pixel when nothing does, since
// every frame must still be written to keep its time on screen.
module::PixelBox changed_box(const Picture& before, const Picture& after) {
    // This covers the first frame: the previous picture is still empty, so the whole face is
    // written.
    if (before.width != after.width || before.height != after.height) return {0, 0, after.width, after.height};
    // The limits start inside out, so the first differing pixel sets all four. Differences at (3,
    // 5) and (7, 6) give the box {3, 5, 5, 2}.
    int left = after.width, top = after.height, right = -1, bottom = -1;
    for (int y = 0; y < after.height; ++y) {
        for (int x = 0; x < after.width; ++x) {
            if (before.at(x, y) == after.at(x, y)) continue;
            left = std::min(left, x);
            right = std::max(right, x);
            top = std::min(top, y);
            bottom = std::max(bottom, y);
        }
    }
    if (right < 0) return {0, 0, 1, 1};
    return {left, top, right - left + 1, bottom - top + 1};
}

}  // namespace

void GifAnimation::add_frame(const Picture& frame, double seconds) {
    if (frame.width != width_ || frame.height != height_)
        throw std::logic_error("every frame of " + path_ + " must have the animation's size");
    shown_seconds_ += seconds;
    // The total is rounded, not the single frame. Three frames of 1/30 second end at 3, 7 and 10
    // hundredths and so get delays of 3, 4 and 3.
    const long until = std::lround(shown_seconds_ * 100.0);
    put_box(frame, changed_box(previous_, frame), static_cast<int>(until - shown_hundredths_));
    shown_hundredths_ = until;
    previous_ = frame;
}

void GifAnimation::put_box(const Picture& frame, module::PixelBox box, int hundredths) {
    const size_t count = static_cast<size_t>(box.width) * box.height;
    std::vector<GifByteType> red(count), green(count), blue(count), indices(count);
    size_t i = 0;
    for (int y = box.y; y < box.y + box.height; ++y) {
        for (int x = box.x; x < box.x + box.width; ++x, ++i) {
            red[i] = frame.at(x, y).red;
            green[i] = frame.at(x, y).green;
            blue[i] = frame.at(x, y).blue;
        }
    }
    // Goes in as the largest number of colours allowed and comes back as the number found. The
    // palette keeps its 256 entries either way.
    int colours = 256;
    std::vector<GifColorType> palette(256);
    if (GifQuantizeBuffer(static_cast<unsigned>(box.width), static_cast<unsigned>(box.height), &colours, red.data(),
                          green.data(), blue.data(), indices.data(), palette.data()) == GIF_ERROR)
        fail("palette", D_GIF_ERR_NOT_ENOUGH_MEM);

    GraphicsControlBlock timing{};
    // The old picture has to stay, since the next frame repaints only its changed box.
    timing.DisposalMode = DISPOSE_DO_NOT;
    timing.DelayTime = hundredths;
    timing.TransparentColor = NO_TRANSPARENT_COLOR;
    GifByteType extension[4];
    EGifGCBToExtension(&timing, extension);

    // giflib accepts only powers of two as a map's size, so all 256 entries are passed even if
    // fewer are in use.
    ColorMapObject* map = GifMakeMapObject(256, palette.data());
    const bool written = EGifPutExtension(gif_, GRAPHICS_EXT_FUNC_CODE, 4, extension) != GIF_ERROR &&
                         EGifPutImageDesc(gif_, box.x, box.y, box.width, box.height, false, map) != GIF_ERROR;
    // giflib made its own copy for the image, so the map is freed here, before a failure can
    // throw.
    GifFreeMapObject(map);
    if (!written) fail("frame", gif_->Error);
    for (int y = 0; y < box.height; ++y)
        if (EGifPutLine(gif_, indices.data() + static_cast<size_t>(y) * box.width, box.width) == GIF_ERROR)
            fail("frame", gif_->Error);
}

void GifAnimation::finish() {
    int error = 0;
    GifFileType* gif = gif_;
    // Cleared before closing, so that the destructor does not close the handle a second time when
    // fail throws.
    gif_ = nullptr;
    if (EGifCloseFile(gif, &error) == GIF_ERROR) fail("close", error);
}

}  // namespace kestrawing::render
