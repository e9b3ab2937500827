/*
 * Writes pictures to an endlessly looping GIF through giflib, one frame at a time. The constructor
 * opens the file and writes the screen size and the loop block, add_frame then appends an image
 * with a palette of its own, and finish closes the file and reports a failure to do so. Without
 * finish, the destructor closes the file silently. Running time totals carry over between frames
 * so that rounding errors do not add up.
 */
#include "bench/gif_animation.h"

#include <gif_lib.h>

#include <cmath>
#include <stdexcept>
#include <vector>

GifAnimation::GifAnimation(const std::string& path, int width, int height)
    : path_(path), width_(width), height_(height) {
    int error = 0;
    gif_ = EGifOpenFileName(path.c_str(), false, &error);
    if (!gif_) fail("open", error);
    // Must come before the screen descriptor, because the version is part of the header written
    // with it.
    EGifSetGifVersion(gif_, true);
    if (EGifPutScreenDesc(gif_, width, height, 8, 0, nullptr) == GIF_ERROR) fail("start", gif_->Error);
    static const GifByteType application[] = "NETSCAPE2.0";
    // A sub-block id of 1, then the loop count in two bytes, where zero means without end.
    static const GifByteType loop_forever[] = {1, 0, 0};
    if (EGifPutExtensionLeader(gif_, APPLICATION_EXT_FUNC_CODE) == GIF_ERROR ||
        EGifPutExtensionBlock(gif_, 11, application) == GIF_ERROR ||
        EGifPutExtensionBlock(gif_, 3, loop_forever) == GIF_ERROR ||
        EGifPutExtensionTrailer(gif_) == GIF_ERROR)
        fail("loop", gif_->Error);
}

GifAnimation::~GifAnimation() {
    if (gif_) EGifCloseFile(gif_, nullptr);
}

void GifAnimation::fail(const char* step, int error) const {
    throw std::runtime_error("cannot write " + path_ + " (" + step + "): " + GifErrorString(error));
}

// The frame must have the constructor's width and height: the buffers are sized by its pixels but
// read by those two.
void GifAnimation::add_frame(const Picture& frame, double seconds) {
    const size_t count = frame.pixels.size();
    std::vector<GifByteType> red(count), green(count), blue(count), indices(count);
    for (size_t i = 0; i < count; ++i) {
        red[i] = frame.pixels[i].red;
        green[i] = frame.pixels[i].green;
        blue[i] = frame.pixels[i].blue;
    }
    int colours = 256;
    std::vector<GifColorType> palette(256);
    if (GifQuantizeBuffer(static_cast<unsigned>(width_), static_cast<unsigned>(height_), &colours,
                          red.data(), green.data(), blue.data(), indices.data(),
                          palette.data()) == GIF_ERROR)
        fail("palette", D_GIF_ERR_NOT_ENOUGH_MEM);

    shown_seconds_ += seconds;
    // Rounds the total, not the single delay. Frames of 1/18 second end at 6, 11 and 17
    // hundredths, giving delays of 6, 5 and 6.
    const long until = std::lround(shown_seconds_ * 100.0);
    GraphicsControlBlock timing{};
    timing.DisposalMode = DISPOSE_DO_NOT;
    timing.DelayTime = static_cast<int>(until - shown_hundredths_);
    timing.TransparentColor = NO_TRANSPARENT_COLOR;
    shown_hundredths_ = until;
    GifByteType extension[4];
    EGifGCBToExtension(&timing, extension);

    ColorMapObject* map = GifMakeMapObject(256, palette.data());
    const bool written = EGifPutExtension(gif_, GRAPHICS_EXT_FUNC_CODE, 4, extension) != GIF_ERROR &&
                         EGifPutImageDesc(gif_, 0, 0, width_, height_, false, map) != GIF_ERROR;
    GifFreeMapObject(map);
    if (!written) fail("frame", gif_->Error);
    for (int y = 0; y < height_; ++y)
        if (EGifPutLine(gif_, indices.data() + static_cast<size_t>(y) * width_, width_) == GIF_ERROR)
            fail("frame", gif_->Error);
}

void GifAnimation::finish() {
    int error = 0;
    GifFileType* gif = gif_;
    // Cleared first, so that the destructor does not close the file again when fail throws.
    gif_ = nullptr;
    if (EGifCloseFile(gif, &error) == GIF_ERROR) fail("close", error);
}
