// SPDX-License-Identifier: MIT
// Draws every bitmap of the module into one directory:
//   kestrawing_bitmap_generator <output directory> [font directory]
// The output depends only on this program and the fonts, so the committed files can be
// checked against a fresh run. It replaces only files it wrote there before (its record,
// .kestrawing-bitmaps, lists them); anything else in the way is refused before a file is written.
// Exit status: 0 written, 1 drawing or a write failed, 2 bad input (nothing was written).
#include <cstdio>
#include <exception>
#include <filesystem>
#include <string>
#include <vector>

#include "bitmap_folder.h"
#include "bmp_writer.h"
#include "help_option.h"
#include "indicator_pictures.h"
#include "monitor_face.h"

namespace kestrawing::bitmap_generator {

namespace {

std::vector<NamedBitmap> draw_all(const std::string& fonts) {
    const TrueColourPicture face = monitor_face_picture(fonts);
    return {
        {"monitor_face.bmp", encode_bmp(face)},
        {"monitor_face_dim.bmp", encode_bmp(dimmed(face, 0.53f))},
        {"sound_gauge.bmp", encode_bmp(sound_gauge_picture())},
        {"selection_mark.bmp", encode_bmp(selection_mark_picture())},
        {"egt_bar.bmp", encode_bmp(egt_bar_picture())},
        {"bar_mask.bmp", encode_bmp(bar_mask_picture())},
        {"lean_find.bmp", encode_bmp(lean_find_picture())},
        {"cht_mark.bmp", encode_bmp(cht_mark_picture())},
    };
}

}  // namespace

}  // namespace kestrawing::bitmap_generator

int main(int argc, char** argv) {
    using namespace kestrawing::bitmap_generator;
    using namespace kestrawing::program_options;
    const char* usage = "usage: %s <output directory> [font directory]\n";
    if (help_asked(argc, argv)) {
        std::printf(usage, argv[0]);
        return 0;
    }
    if (argc < 2 || argc > 3) {
        std::fprintf(stderr,
                     "kestrawing_bitmap_generator: expected an output directory and at most a font directory, got %d "
                     "arguments\n",
                     argc - 1);
        std::fprintf(stderr, usage, argv[0]);
        return 2;
    }
    if (const char* option = unknown_option(argc, argv)) {
        std::fprintf(stderr,
                     "kestrawing_bitmap_generator: unknown option %s (a folder whose name starts with - is given as "
                     "./NAME)\n",
                     option);
        std::fprintf(stderr, usage, argv[0]);
        return 2;
    }
    const std::string out = argv[1];
    const std::string fonts = argc == 3 ? argv[2] : KESTRAWING_DEJAVU_DIR;
    std::error_code error;
    if (!std::filesystem::is_directory(fonts, error)) {
        std::fprintf(stderr, "kestrawing_bitmap_generator: %s: expected the folder of the DejaVu fonts, found %s\n",
                     fonts.c_str(), std::filesystem::exists(fonts, error) ? "a file" : "nothing");
        return 2;
    }
    std::vector<NamedBitmap> bitmaps;
    try {
        bitmaps = draw_all(fonts);
    } catch (const std::exception& error) {
        std::fprintf(stderr, "kestrawing_bitmap_generator: %s\n", error.what());
        return 1;
    }
    if (const std::string fault = bitmap_folder_fault(out, bitmaps); !fault.empty()) {
        std::fprintf(stderr, "kestrawing_bitmap_generator: %s; nothing written\n", fault.c_str());
        return 2;
    }
    try {
        write_bitmaps(out, bitmaps);
    } catch (const std::exception& error) {
        std::fprintf(stderr, "kestrawing_bitmap_generator: %s\n", error.what());
        return 1;
    }
    return 0;
}
