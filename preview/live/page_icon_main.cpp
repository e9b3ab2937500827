// SPDX-License-Identifier: MIT
// kestrawing_live_icon FACE.bmp OUTPUT.png SIZE: the live page's icon, the monitor's face made
// small, each pixel the average of the face's pixels it covers. Run by the build. It makes
// OUTPUT.png anew and never replaces a file already there.
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <exception>
#include <stdexcept>
#include <string>
#include <vector>

#include "bitmap_loading.h"
#include "dib_image.h"
#include "help_option.h"
#include "pe_resources.h"
#include "png_file.h"

using namespace kestrawing;

namespace {

// Shrinks a decoded bitmap to a square icon by box averaging and saves it as a PNG. main checks
// the count of arguments before it opens a file, decodes the face, and only then judges SIZE,
// because the upper limit is the face's smaller side. made_small relies on that check: with size
// from 1 up to both sides, each box holds at least one pixel and no average divides by zero.
render::Picture made_small(const render::Picture& face, int size) {
    render::Picture icon(size, size);
    for (int y = 0; y < size; ++y) {
        for (int x = 0; x < size; ++x) {
            // Each box ends where the next begins, so no face pixel is lost or counted twice when
            // size does not divide the side. A face 10 wide made 4 wide is split at 0, 2, 5, 7 and
            // 10.
            const int left = x * face.width / size, right = (x + 1) * face.width / size;
            const int top = y * face.height / size, bottom = (y + 1) * face.height / size;
            unsigned long sum[3] = {}, count = 0;
            for (int v = top; v < bottom; ++v)
                for (int u = left; u < right; ++u, ++count) {
                    const render::Colour& colour = face.at(u, v);
                    sum[0] += colour.red, sum[1] += colour.green, sum[2] += colour.blue;
                }
            icon.at(x, y) = {static_cast<uint8_t>(sum[0] / count), static_cast<uint8_t>(sum[1] / count),
                             static_cast<uint8_t>(sum[2] / count)};
        }
    }
    return icon;
}

}  // namespace

int main(int argc, char** argv) {
    const char* usage = "usage: kestrawing_live_icon FACE.bmp OUTPUT.png SIZE";
    if (program_options::help_asked(argc, argv)) {
        std::printf(
            "%s\nWrites the live page's icon: the monitor's face made SIZE pixels square, each pixel\n"
            "the average of those it covers. Run by the build. OUTPUT.png must not exist yet: no file\n"
            "is replaced. Exit status: 0 written, 1 failed, 2 bad arguments.\n",
            usage);
        return 0;
    }
    if (const char* option = program_options::unknown_option(argc, argv)) {
        std::fprintf(stderr, "kestrawing_live_icon: unknown option %s\n%s\n", option, usage);
        return 2;
    }
    if (argc != 4) {
        std::fprintf(stderr, "kestrawing_live_icon: expected 3 arguments, got %d\n%s\n", argc - 1, usage);
        return 2;
    }
    char* size_end = nullptr;
    const long size = std::strtol(argv[3], &size_end, 10);
    try {
        // The inner try puts FACE's path in front of whatever reading or decoding throws, so that
        // the message names the file.
        const render::Picture face = [&] {
            try {
                return render::picture_of(resource_reader::decode_bmp_file(resource_reader::read_file_bytes(argv[1])));
            } catch (const std::exception& error) {
                throw std::runtime_error(std::string(argv[1]) + ": " + error.what());
            }
        }();
        // size_end rests on the first character strtol did not take, so "64px" is refused. An
        // empty SIZE passes that test but converts to 0, which the lower limit catches.
        if (*size_end != '\0' || size < 1 || size > face.width || size > face.height) {
            std::fprintf(stderr, "kestrawing_live_icon: SIZE %s: expected a whole number from 1 to %d\n", argv[3],
                         std::min(face.width, face.height));
            return 2;
        }
        render::write_new_png(argv[2], made_small(face, static_cast<int>(size)));
    } catch (const std::exception& error) {
        std::fprintf(stderr, "kestrawing_live_icon: %s\n", error.what());
        return 1;
    }
    return 0;
}
