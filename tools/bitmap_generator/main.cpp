// SPDX-License-Identifier: MIT
// Draws every bitmap of the module into one directory:
//   kestrawing_bitmap_generator <output directory> [font directory]
// The output depends only on this program and the fonts, so the committed files can be
// checked against a fresh run.
#include <cstdio>
#include <cstring>
#include <exception>
#include <string>

#include "bmp_writer.h"
#include "indicator_pictures.h"
#include "monitor_face.h"

int main(int argc, char** argv) {
    using namespace kestrawing::bitmap_generator;
    const char* usage = "usage: %s <output directory> [font directory]\n";
    if (argc == 2 && (std::strcmp(argv[1], "-h") == 0 || std::strcmp(argv[1], "--help") == 0)) {
        std::printf(usage, argv[0]);
        return 0;
    }
    if (argc < 2 || argc > 3) {
        std::fprintf(stderr, usage, argv[0]);
        return 2;
    }
    const std::string out = argv[1];
    const std::string fonts = argc == 3 ? argv[2] : KESTRAWING_DEJAVU_DIR;
    try {
        const TrueColourPicture face = monitor_face_picture(fonts);
        write_file(out + "/monitor_face.bmp", encode_bmp(face));
        write_file(out + "/monitor_face_dim.bmp", encode_bmp(dimmed(face, 0.53f)));
        write_file(out + "/sound_gauge.bmp", encode_bmp(sound_gauge_picture()));
        write_file(out + "/selection_mark.bmp", encode_bmp(selection_mark_picture()));
        write_file(out + "/egt_bar.bmp", encode_bmp(egt_bar_picture()));
        write_file(out + "/bar_mask.bmp", encode_bmp(bar_mask_picture()));
        write_file(out + "/lean_find.bmp", encode_bmp(lean_find_picture()));
        write_file(out + "/cht_mark.bmp", encode_bmp(cht_mark_picture()));
    } catch (const std::exception& error) {
        std::fprintf(stderr, "%s\n", error.what());
        return 1;
    }
    return 0;
}
