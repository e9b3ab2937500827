// SPDX-License-Identifier: MIT
// glyph_atlas_maker FONT OUTPUT.cpp PIXEL_HEIGHT...: renders every byte's glyph of the font at
// each pixel height with FreeType, as the host's text would be drawn, into the tables of
// glyph_atlas.h, written as C++ source. Run by the build. It makes OUTPUT.cpp anew and never
// replaces a file already there.
#include <ft2build.h>
#include FT_FREETYPE_H

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <map>
#include <sstream>
#include <stdexcept>
#include <string>
#include <vector>

#include "help_option.h"

namespace {

struct Glyph {
    int left, top;
    unsigned width, rows;
    size_t start;
};

struct Size {
    int pixel_height, ascender, descender, advance;
    std::vector<int> glyph_of;
};

struct Atlas {
    std::vector<Size> sizes;
    std::vector<Glyph> glyphs;
    std::vector<unsigned char> coverage;
};

Size rendered(FT_Face face, int pixel_height, Atlas& atlas) {
    if (FT_Set_Pixel_Sizes(face, 0, static_cast<FT_UInt>(pixel_height)))
        throw std::runtime_error("the font has no size of " + std::to_string(pixel_height) + " pixels");
    Size size{pixel_height, static_cast<int>(face->size->metrics.ascender >> 6),
              static_cast<int>(face->size->metrics.descender >> 6), 0, std::vector<int>(256, -1)};
    if (!FT_Load_Char(face, '0', FT_LOAD_DEFAULT)) size.advance = static_cast<int>(face->glyph->advance.x >> 6);
    // Bytes that map to one glyph of the font (most to the missing glyph) share it.
    std::map<FT_UInt, int> by_index;
    for (int byte = 1; byte < 256; ++byte) {
        const FT_UInt index = FT_Get_Char_Index(face, static_cast<FT_ULong>(byte));
        if (const auto found = by_index.find(index); found != by_index.end()) {
            size.glyph_of[byte] = found->second;
            continue;
        }
        int slot = -1;
        if (!FT_Load_Char(face, static_cast<FT_ULong>(byte), FT_LOAD_RENDER)) {
            const FT_Bitmap& bitmap = face->glyph->bitmap;
            slot = static_cast<int>(atlas.glyphs.size());
            atlas.glyphs.push_back(
                {face->glyph->bitmap_left, face->glyph->bitmap_top, bitmap.width, bitmap.rows, atlas.coverage.size()});
            for (unsigned row = 0; row < bitmap.rows; ++row)
                for (unsigned column = 0; column < bitmap.width; ++column)
                    atlas.coverage.push_back(
                        bitmap.buffer[static_cast<int>(row) * bitmap.pitch + static_cast<int>(column)]);
        }
        by_index[index] = slot;
        size.glyph_of[byte] = slot;
    }
    return size;
}

void write(const Atlas& atlas, const std::string& font, const std::string& path) {
    std::ostringstream out;
    out << "// SPDX-License-Identifier: MIT\n// Made by glyph_atlas_maker from " << font
        << "; do not edit.\n#include \"glyph_atlas.h\"\n\nnamespace kestrawing::face_composition {\n\n"
        << "const AtlasSize atlas_sizes[] = {\n";
    for (const Size& size : atlas.sizes) {
        out << "    {" << size.pixel_height << ", " << size.ascender << ", " << size.descender << ", " << size.advance
            << ", {";
        for (size_t i = 0; i < size.glyph_of.size(); ++i) out << (i ? "," : "") << size.glyph_of[i];
        out << "}},\n";
    }
    out << "};\nconst int32_t atlas_size_count = " << atlas.sizes.size()
        << ";\n\nconst AtlasGlyph atlas_glyphs[] = {\n";
    for (const Glyph& glyph : atlas.glyphs)
        out << "    {" << glyph.left << ", " << glyph.top << ", " << glyph.width << ", " << glyph.rows << ", "
            << glyph.start << "},\n";
    if (atlas.glyphs.empty()) out << "    {0, 0, 0, 0, 0},\n";
    out << "};\n\nconst uint8_t atlas_coverage[] = {";
    for (size_t i = 0; i < atlas.coverage.size(); ++i)
        out << (i ? "," : "") << (i % 24 ? "" : "\n    ") << int(atlas.coverage[i]);
    if (atlas.coverage.empty()) out << "0";
    out << "\n};\n\n}  // namespace kestrawing::face_composition\n";
    // Never replaces a file: the build removes the one it made before.
    std::FILE* file = std::fopen(path.c_str(), "wx");
    if (!file) throw std::runtime_error(path + ": cannot create the file: " + std::strerror(errno));
    const std::string text = out.str();
    const bool written = std::fwrite(text.data(), 1, text.size(), file) == text.size();
    if (std::fclose(file) != 0 || !written) throw std::runtime_error(path + ": cannot be written");
}

}  // namespace

int main(int argc, char** argv) {
    const char* usage = "usage: glyph_atlas_maker FONT OUTPUT.cpp PIXEL_HEIGHT...";
    if (kestrawing::program_options::help_asked(argc, argv)) {
        std::printf(
            "%s\nRenders every byte's glyph of FONT at each PIXEL_HEIGHT with FreeType into the glyph\n"
            "atlas's tables, written as C++ source to OUTPUT.cpp. Run by the build. OUTPUT.cpp must not\n"
            "exist yet: no file is replaced. Exit status: 0 written, 1 failed, 2 bad arguments.\n",
            usage);
        return 0;
    }
    if (const char* option = kestrawing::program_options::unknown_option(argc, argv)) {
        std::fprintf(stderr, "glyph_atlas_maker: unknown option %s\n%s\n", option, usage);
        return 2;
    }
    if (argc < 4) {
        std::fprintf(stderr, "glyph_atlas_maker: expected a font, an output file and at least one pixel height\n%s\n",
                     usage);
        return 2;
    }
    std::vector<int> heights;
    for (int i = 3; i < argc; ++i) {
        char* end = nullptr;
        const long height = std::strtol(argv[i], &end, 10);
        if (*argv[i] == '\0' || *end != '\0' || height < 1 || height > 512) {
            std::fprintf(stderr, "glyph_atlas_maker: PIXEL_HEIGHT %s: expected a whole number from 1 to 512\n%s\n",
                         argv[i], usage);
            return 2;
        }
        heights.push_back(static_cast<int>(height));
    }
    FT_Library library = nullptr;
    FT_Face face = nullptr;
    try {
        if (FT_Init_FreeType(&library)) throw std::runtime_error("FreeType would not start");
        if (FT_New_Face(library, argv[1], 0, &face))
            throw std::runtime_error(std::string(argv[1]) +
                                     ": cannot load the font: expected a font file FreeType reads");
        Atlas atlas;
        for (const int height : heights) atlas.sizes.push_back(rendered(face, height, atlas));
        write(atlas, argv[1], argv[2]);
    } catch (const std::exception& error) {
        std::fprintf(stderr, "glyph_atlas_maker: %s\n", error.what());
        if (face) FT_Done_Face(face);
        if (library) FT_Done_FreeType(library);
        return 1;
    }
    FT_Done_Face(face);
    FT_Done_FreeType(library);
    return 0;
}
