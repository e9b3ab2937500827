// SPDX-License-Identifier: MIT
// The module's resources as the host finds them: the pictures' sizes, depths, palettes and
// the pixel facts the element tree relies on, the version resource and the manifest. The
// Windows build reads them out of the built Kestrawing.gau; the native build out of the
// committed .bmp files the module is built from. The reader itself is checked on small
// hand-made files first.
#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <ostream>
#include <stdexcept>
#include <string>
#include <vector>

#include "dib_image.h"
#include "pe_resources.h"
#include "version_info.h"

#ifdef _WIN32
#include <windows.h>
#endif

using namespace kestrawing::resource_reader;

namespace {

using Bytes = std::vector<uint8_t>;

// Stores the low 16 bits with the low byte first, as PE and DIB files do: 0x14C becomes 4C 01. The
// buffer must already reach at + 2, since nothing here grows or checks it.
void put16(Bytes& bytes, size_t at, uint32_t value) {
    bytes[at] = static_cast<uint8_t>(value);
    bytes[at + 1] = static_cast<uint8_t>(value >> 8);
}

// Low half first, so 0x80000018 is stored as 18 00 00 80.
void put32(Bytes& bytes, size_t at, uint32_t value) {
    put16(bytes, at, value & 0xFFFF);
    put16(bytes, at + 2, value >> 16);
}

// ---- The reader on a hand-made PE file ---------------------------------------------------

// One section, .rsrc at RVA 0x1000 and file offset 0x200, holding bitmap 0x1000 in language
// 0x0409 with the four bytes "abcd".
Bytes tiny_pe_file() {
    // 0x200 bytes of headers and a 0x5C-byte section, 604 bytes in all. The final byte is the d of
    // "abcd", so there is no slack at the end, and fields not written below stay zero.
    Bytes file(0x200 + 0x5C, 0);
    file[0] = 'M';
    file[1] = 'Z';
    // Offset 0x3C tells where the PE signature lies, here 0x40; the value stored there reads "PE"
    // and two zero bytes.
    put32(file, 0x3C, 0x40);
    put32(file, 0x40, 0x00004550);
    // The COFF header follows the 4-byte signature. It gives the machine (32-bit x86), one section
    // and an optional header of 224 bytes.
    const size_t coff = 0x44;
    put16(file, coff, 0x14C);
    put16(file, coff + 2, 1);
    put16(file, coff + 16, 224);
    // 0x10B marks a 32-bit optional header. Its 16 data directories start at offset 96 with 8
    // bytes each, so the resource directory, index 2, lies at 96 + 16, and the table ends at 96 +
    // 128 = 224.
    const size_t optional = coff + 20;
    put16(file, optional, 0x10B);
    put32(file, optional + 92, 16);
    put32(file, optional + 96 + 16, 0x1000);
    put32(file, optional + 96 + 20, 0x5C);
    // The section header comes right after the optional header: virtual size at 8, RVA at 12, size
    // in the file at 16, file offset at 20.
    const size_t section = optional + 224;
    std::copy_n(".rsrc", 5, file.begin() + section);
    put32(file, section + 8, 0x5C);
    put32(file, section + 12, 0x1000);
    put32(file, section + 16, 0x5C);
    put32(file, section + 20, 0x200);
    // Three directory levels follow: type, id, language. Each has a 16-byte head, with the number
    // of id entries at offset 14, and one 8-byte entry, hence the steps of 0x18. The high bit in
    // an entry's second word says that it leads to another directory: 0x80000018 is the directory
    // 0x18 bytes into the section.
    const size_t root = 0x200;
    put16(file, root + 14, 1);
    put32(file, root + 16, 2);
    put32(file, root + 20, 0x80000018);
    put16(file, root + 0x18 + 14, 1);
    put32(file, root + 0x18 + 16, 0x1000);
    put32(file, root + 0x18 + 20, 0x80000030);
    put16(file, root + 0x30 + 14, 1);
    put32(file, root + 0x30 + 16, 0x409);
    // No high bit here, so 0x48 is the data entry itself and the descent ends.
    put32(file, root + 0x30 + 20, 0x48);
    // Unlike the directory offsets, this is an RVA: 0x1058 less the section's 0x1000 is 0x58,
    // which in the file is 0x258.
    put32(file, root + 0x48, 0x1058);
    put32(file, root + 0x48 + 4, 4);
    std::copy_n("abcd", 4, file.begin() + root + 0x58);
    return file;
}

TEST(PeResourceReader, ListsTypeIdLanguageAndBytes) {
    const std::vector<PeResource> resources = read_pe_resources(tiny_pe_file());
    ASSERT_EQ(resources.size(), 1u);
    EXPECT_EQ(resources[0].type, resource_type_bitmap);
    EXPECT_EQ(resources[0].id, 0x1000u);
    EXPECT_EQ(resources[0].language, 0x409u);
    EXPECT_EQ(resources[0].bytes, (Bytes{'a', 'b', 'c', 'd'}));
    // The result points into the vector that was passed in, so it is good only as long as that
    // vector; an id that is not there gives null.
    EXPECT_EQ(find_resource(resources, resource_type_bitmap, 0x1000), &resources[0]);
    EXPECT_EQ(find_resource(resources, resource_type_bitmap, 0x1001), nullptr);
}

// Tries the lengths 0 to 603. The last one loses just the d, so a reader that checks its headers
// but not the extent of the data would fail there.
TEST(PeResourceReader, RefusesEveryTruncationInsteadOfReadingPastTheEnd) {
    const Bytes whole = tiny_pe_file();
    for (size_t length = 0; length < whole.size(); ++length) {
        const Bytes cut(whole.begin(), whole.begin() + static_cast<long>(length));
        EXPECT_THROW(read_pe_resources(cut), std::runtime_error) << "cut at " << length;
    }
}

TEST(PeResourceReader, RefusesDamagedFiles) {
    struct Damage {
        const char* what;
        size_t offset;
        uint32_t value;
    };
    // Each value breaks one check. The section is 0x5C bytes long, so a directory at 0xF00 or data
    // of 0x1000 bytes runs out of it, and RVA 0x9000 lies outside 0x1000 to 0x105B, the range it
    // covers.
    const Damage damages[] = {
        {"no MZ", 0, 0},
        {"no PE signature", 0x40, 0x00004551},
        {"unknown optional header", 0x58, 0x1234},
        {"directory entry beyond the section", 0x200 + 20, 0x80000F00},
        {"data beyond the section", 0x200 + 0x48 + 4, 0x1000},
        {"data at an RVA no section holds", 0x200 + 0x48, 0x9000},
    };
    for (const Damage& damage : damages) {
        // A fresh file each time, so a refusal comes from this damage alone.
        Bytes file = tiny_pe_file();
        // These two fields are 16 bits wide; a 32-bit write would also change the bytes after
        // them.
        if (damage.offset == 0 || damage.offset == 0x58) {
            put16(file, damage.offset, damage.value);
        } else {
            put32(file, damage.offset, damage.value);
        }
        EXPECT_THROW(read_pe_resources(file), std::runtime_error) << damage.what;
    }
}

// ---- The decoder on hand-made bitmaps ----------------------------------------------------

Bytes dib_header(int width, int height, int bit_count, uint32_t colours_used, uint32_t compression = 0) {
    // The 40-byte information header, whose first field is its own size. Fields left at zero
    // include the image size and the resolution.
    Bytes header(40, 0);
    put32(header, 0, 40);
    put32(header, 4, static_cast<uint32_t>(width));
    // A negative height means that the rows are stored from the top down; the cast keeps its two's
    // complement form, so -2 becomes 0xFFFFFFFE.
    put32(header, 8, static_cast<uint32_t>(height));
    put16(header, 12, 1);
    put16(header, 14, static_cast<uint32_t>(bit_count));
    put32(header, 16, compression);
    // Zero stands for the full palette of the depth, as in the one-bit test, where it means two
    // entries.
    put32(header, 32, colours_used);
    return header;
}

void append(Bytes& bytes, std::initializer_list<uint8_t> more) { bytes.insert(bytes.end(), more); }

// These three are the colours of indexes 0, 1 and 2 in append_palette.
const Rgb red{255, 0, 0};
const Rgb green{0, 255, 0};
const Rgb blue{0, 0, 255};

// Palette entries are stored blue, green, red, 0.
void append_palette(Bytes& bytes) { append(bytes, {0, 0, 255, 0, 0, 255, 0, 0, 255, 0, 0, 0}); }

TEST(DibDecoder, TopDownFourBitRowsKeepTheirOrderAndNibbles) {
    // Three 4-bit pixels take two bytes, padded to four. The high nibble is the left pixel, so 01
    // 20 reads 0, 1, 2 and 21 00 reads 2, 1, 0; swapped nibbles or rows would change the expected
    // list.
    Bytes dib = dib_header(3, -2, 4, 3);
    append_palette(dib);
    append(dib, {0x01, 0x20, 0, 0, 0x21, 0x00, 0, 0});
    const DibImage image = decode_dib(dib);
    EXPECT_FALSE(image.bottom_up);
    EXPECT_EQ(image.palette.size(), 3u);
    EXPECT_EQ(image.pixels, (std::vector<Rgb>{red, green, blue, blue, green, red}));
}

TEST(DibDecoder, BottomUpOneBitRowsCrossByteBoundaries) {
    // Nine one-bit pixels need a second byte. In 80 80 the top bit of each byte is set, which
    // lights pixels 0 and 8 but not 7. Row 0 of the decoded image is the top one, so the row
    // stored first is found at y = 1.
    Bytes dib = dib_header(9, 2, 1, 0);
    append(dib, {0, 0, 255, 0, 0, 255, 0, 0});
    append(dib, {0x80, 0x80, 0, 0});  // stored first: the bottom row
    append(dib, {0x00, 0x00, 0, 0});
    const DibImage image = decode_dib(dib);
    EXPECT_TRUE(image.bottom_up);
    EXPECT_EQ(image.palette.size(), 2u);
    EXPECT_EQ(image.at(0, 1), green);
    EXPECT_EQ(image.at(8, 1), green);
    EXPECT_EQ(image.at(7, 1), red);
    EXPECT_EQ(image.at(0, 0), red);
}

TEST(DibDecoder, TwentyFourBitRowsSkipTheirPadding) {
    Bytes dib = dib_header(1, 2, 24, 0);
    append(dib, {255, 0, 0, 0});  // bottom row: blue, then one byte of padding
    append(dib, {0, 0, 255, 0});  // top row: red
    // The decoded list runs from the top row down, so red, stored second, comes first.
    const DibImage image = decode_dib(dib);
    EXPECT_TRUE(image.palette.empty());
    EXPECT_EQ(image.pixels, (std::vector<Rgb>{red, blue}));
}

TEST(DibDecoder, BmpFileStartsItsRowsAtTheHeadersOffset) {
    Bytes file(14, 0);
    file[0] = 'B';
    file[1] = 'M';
    // The rows start at 68: a 14-byte file header, the 40-byte information header, 12 bytes of
    // palette and the stray two. A decoder that began right after the palette would take 0xEE as
    // an index, which the three entries do not hold.
    put32(file, 10, 14 + 40 + 12 + 2);  // two stray bytes before the rows
    const Bytes header = dib_header(1, 1, 8, 3);
    file.insert(file.end(), header.begin(), header.end());
    append_palette(file);
    append(file, {0xEE, 0xEE, 2, 0, 0, 0});
    EXPECT_EQ(decode_bmp_file(file).at(0, 0), blue);
}

TEST(DibDecoder, RefusesWhatItCannotShow) {
    // Index 3 is one past the three palette entries.
    Bytes beyond_palette = dib_header(1, 1, 8, 3);
    append_palette(beyond_palette);
    append(beyond_palette, {3, 0, 0, 0});
    // Four rows of four bytes are needed, 16 in all, and only one row is there.
    Bytes truncated = dib_header(4, 4, 8, 3);
    append_palette(truncated);
    append(truncated, {0, 0, 0, 0});
    // Complete but for its compression field, which is 1 instead of 0.
    Bytes compressed = dib_header(1, 1, 8, 3, 1);
    append_palette(compressed);
    append(compressed, {0, 0, 0, 0});
    // The last one, 20 bytes long, ends inside the 40-byte header.
    for (const Bytes& dib : {beyond_palette, truncated, compressed, Bytes(20, 0)}) {
        EXPECT_THROW(decode_dib(dib), std::runtime_error);
    }
}

// ---- The module's pictures ---------------------------------------------------------------

struct BitmapFacts {
    // The resource id in the module and the key for picture(). File names are not unique:
    // bar_mask.bmp serves both 0x1201 and 0x1501.
    uint32_t id;
    const char* file;
    int width;
    int height;
    int bit_count;
    // Entries after decoding; 0 for the 24-bit pictures, which hold their colours directly.
    size_t palette_size;
};

// Keep the rows in ascending id order: the test of the module's whole resource list builds its
// expectation from this array and compares the order too.
const BitmapFacts bitmap_facts[] = {
    {0x0100, "sound_gauge.bmp", 100, 100, 8, 2},       {0x1000, "monitor_face.bmp", 400, 397, 24, 0},
    {0x1100, "selection_mark.bmp", 16, 16, 8, 46},     {0x1200, "egt_bar.bmp", 24, 236, 8, 256},
    {0x1201, "bar_mask.bmp", 25, 106, 8, 3},           {0x1400, "lean_find.bmp", 25, 10, 8, 29},
    {0x1500, "cht_mark.bmp", 24, 236, 8, 256},         {0x1501, "bar_mask.bmp", 25, 106, 8, 3},
    {0xAC40, "monitor_face_dim.bmp", 400, 397, 24, 0},
};

// GoogleTest finds this by argument type and shows the file name for a parameter instead of its
// raw bytes.
void PrintTo(const BitmapFacts& facts, std::ostream* out) { *out << facts.file; }

#ifndef KESTRAWING_MODULE_FILE
// Lets the native build get from an id to a file. An id missing from the table is a mistake in a
// test, hence logic_error.
const BitmapFacts& facts_of(uint32_t id) {
    for (const BitmapFacts& facts : bitmap_facts) {
        if (facts.id == id) {
            return facts;
        }
    }
    throw std::logic_error("no such bitmap");
}
#endif

Bytes committed_bitmap_file(const BitmapFacts& facts) {
    return read_file_bytes(std::string(KESTRAWING_BITMAP_DIR) + "/" + facts.file);
}

#ifdef KESTRAWING_MODULE_FILE
const std::vector<PeResource>& module_resources() {
    // The module is read and parsed once, on the first call. The list then lives until the program
    // ends, so references into it stay good.
    static const std::vector<PeResource> resources = read_pe_resources(read_file_bytes(KESTRAWING_MODULE_FILE));
    return resources;
}

// Throws on a missing resource, so the callers can use the reference without a null check and the
// failure names the type and id.
const PeResource& module_resource(uint32_t type, uint32_t id) {
    const PeResource* resource = find_resource(module_resources(), type, id);
    if (!resource) {
        throw std::runtime_error("the module lacks resource " + std::to_string(type) + "/" + std::to_string(id));
    }
    return *resource;
}
#endif

// The pictures under test: what the module carries when there is a module, else the files.
const DibImage& picture(uint32_t id) {
    // Decodes each picture on first use and keeps it for later tests. A map leaves its elements in
    // place when others are added, which matters because DimFaceIsTheFaceInDarkerTones holds two
    // of these references at once; a vector could move the first while adding the second.
    static std::map<uint32_t, DibImage> decoded;
    auto found = decoded.find(id);
    if (found == decoded.end()) {
#ifdef KESTRAWING_MODULE_FILE
        DibImage image = decode_dib(module_resource(resource_type_bitmap, id).bytes);
#else
        DibImage image = decode_bmp_file(committed_bitmap_file(facts_of(id)));
#endif
        // Reached only after a successful decode: a picture that throws is not stored, and the
        // next call tries again.
        found = decoded.emplace(id, std::move(image)).first;
    }
    return found->second;
}

const Rgb black{0, 0, 0};

// An exact match, so the masks' {1, 1, 1} does not count as black.
bool is_black(Rgb pixel) { return pixel == black; }

// Strong red and green with blue under half the green: {200, 150, 70} passes because 70 is below
// 75.
bool is_yellow(Rgb pixel) { return pixel.red > 128 && pixel.green > 96 && pixel.blue < pixel.green / 2; }

// Red must be more than about twice each other channel: {200, 90, 90} passes, {200, 150, 0} does
// not.
bool is_red(Rgb pixel) { return pixel.red > 128 && pixel.green < pixel.red / 2 && pixel.blue < pixel.red / 2; }

// The average over all three channels of all pixels, from 0 to 255. The image must hold at least
// one pixel, or this divides by zero.
double mean_brightness(const DibImage& image) {
    double sum = 0;
    for (const Rgb& pixel : image.pixels) {
        sum += pixel.red + pixel.green + pixel.blue;
    }
    return sum / (3.0 * image.pixels.size());
}

// Rows (top first) that hold any pixel the predicate accepts.
std::vector<int> rows_where(const DibImage& image, bool (*accept)(Rgb)) {
    std::vector<int> rows;
    for (int y = 0; y < image.height; ++y) {
        for (int x = 0; x < image.width; ++x) {
            if (accept(image.at(x, y))) {
                rows.push_back(y);
                // One accepted pixel is enough, so a row is listed once. The rows come out in
                // ascending order, which the grouping in the EGT test relies on.
                break;
            }
        }
    }
    return rows;
}

// Holds no state; each TEST_P on it runs once for every row of bitmap_facts.
class BitmapShape : public testing::TestWithParam<BitmapFacts> {};

TEST_P(BitmapShape, HasItsSizeDepthPaletteAndIsStoredBottomUp) {
    const BitmapFacts& facts = GetParam();
    const DibImage& image = picture(facts.id);
    EXPECT_EQ(image.width, facts.width);
    EXPECT_EQ(image.height, facts.height);
    EXPECT_EQ(image.bit_count, facts.bit_count);
    EXPECT_EQ(image.palette.size(), facts.palette_size);
    EXPECT_TRUE(image.bottom_up);
}

#ifdef KESTRAWING_MODULE_FILE
TEST_P(BitmapShape, ModuleCarriesTheCommittedPictureInUsEnglish) {
    const BitmapFacts& facts = GetParam();
    const PeResource& resource = module_resource(resource_type_bitmap, facts.id);
    EXPECT_EQ(resource.language, 0x409u);
    const Bytes file = committed_bitmap_file(facts);
    // A .bmp file is a 14-byte file header followed by the DIB, and a bitmap resource holds the
    // DIB alone.
    EXPECT_EQ(resource.bytes, Bytes(file.begin() + 14, file.end())) << "the file header is all that is dropped";
}
#endif

INSTANTIATE_TEST_SUITE_P(AllNine, BitmapShape, testing::ValuesIn(bitmap_facts),
                         [](const testing::TestParamInfo<BitmapFacts>& info) {
                             // Test names must be unique, so they come from the id and not the
                             // file name, which occurs twice for the mask. The longest is id_AC40,
                             // well within 16 characters.
                             char name[16];
                             std::snprintf(name, sizeof name, "id_%X", info.param.id);
                             return std::string(name);
                         });

TEST(BitmapPixels, SoundGaugeSquareIsAllWhiteIndexZero) {
    const DibImage& image = picture(0x100);
    // The palette and the indexes are checked apart: black is present as entry 1, but no pixel may
    // use it.
    EXPECT_EQ(image.palette, (std::vector<Rgb>{{255, 255, 255}, black}));
    EXPECT_TRUE(std::all_of(image.indices.begin(), image.indices.end(), [](uint8_t i) { return i == 0; }));
}

TEST(BitmapPixels, MasksAreEveryPixelOneOneOne) {
    for (uint32_t id : {0x1201u, 0x1501u}) {
        const DibImage& image = picture(id);
        // The palette also holds white and pure black, so the pixels are compared one by one as
        // well.
        EXPECT_EQ(image.palette, (std::vector<Rgb>{{255, 255, 255}, {1, 1, 1}, black})) << std::hex << id;
        EXPECT_TRUE(std::all_of(image.pixels.begin(), image.pixels.end(),
                                [](Rgb p) {
                                    return p == Rgb{1, 1, 1};
                                }))
            << std::hex << id;
    }
}

// The window shows 106 of the strip's 236 rows; the bar must look empty at value 0 (rows
// 0..105 shown) and full at the top of the range (rows 130..235 shown).
TEST(BitmapPixels, EgtStripHasSeventeenSegmentsFromRow127To230) {
    const DibImage& image = picture(0x1200);
    const std::vector<int> lit = rows_where(image, [](Rgb p) { return !is_black(p); });
    // Calling front() or back() on an empty vector is undefined, so the test has to stop here if
    // no row is lit.
    ASSERT_FALSE(lit.empty());
    EXPECT_EQ(lit.front(), 127);
    EXPECT_EQ(lit.back(), 230);

    // Neighbouring rows are joined: a row extends the last segment when it equals that segment's
    // first row plus its count. Rows 127, 128, 129 and 133 would give {127, 3} and then {133, 1}.
    std::vector<std::pair<int, int>> segments;  // first row, row count
    for (int row : lit) {
        if (!segments.empty() && segments.back().first + segments.back().second == row) {
            ++segments.back().second;
        } else {
            segments.push_back({row, 1});
        }
    }
    ASSERT_EQ(segments.size(), 17u);
    for (size_t i = 0; i < segments.size(); ++i) {
        EXPECT_GE(segments[i].second, 3) << "segment " << i;
        EXPECT_LE(segments[i].second, 5) << "segment " << i;
        if (i > 0) {
            // Measured from start to start. Seventeen segments over the 104 rows from 127 to 230
            // make a step of about six, and one row either way is allowed.
            int pitch = segments[i].first - segments[i - 1].first;
            EXPECT_TRUE(pitch >= 5 && pitch <= 7) << "segment " << i << " pitch " << pitch;
        }
    }
    // Each segment's middle row is yellow across the column.
    for (const auto& segment : segments) {
        const int middle = segment.first + segment.second / 2;
        EXPECT_TRUE(is_yellow(image.at(image.width / 2, middle))) << "row " << middle;
    }
}

TEST(BitmapPixels, ChtStripIsBlackButOneRedDashOnRows125To131) {
    const DibImage& image = picture(0x1500);
    const std::vector<int> lit = rows_where(image, [](Rgb p) { return !is_black(p); });
    // Comparing the whole list also rules out a gap in the dash and a stray pixel in any other
    // row.
    EXPECT_EQ(lit, (std::vector<int>{125, 126, 127, 128, 129, 130, 131}));
    for (int row : lit) {
        EXPECT_TRUE(is_red(image.at(image.width / 2, row))) << "row " << row;
    }
}

TEST(BitmapPixels, MarksAreYellowOnTransparentBlack) {
    for (uint32_t id : {0x1100u, 0x1400u}) {
        const DibImage& image = picture(id);
        EXPECT_TRUE(is_yellow(image.at(image.width / 2, image.height / 2))) << std::hex << id;
        // The four corners come from the first and last column paired with the first and last row.
        for (int x : {0, image.width - 1}) {
            for (int y : {0, image.height - 1}) {
                EXPECT_TRUE(is_black(image.at(x, y))) << std::hex << id << " corner " << x << "," << y;
            }
        }
    }
}

// Pure black is transparent on the face: the corners must be, the display must not be, or
// the panel would show through behind the bars and readouts.
TEST(BitmapPixels, FaceIsOpaqueWhereTheMonitorDrawsAndTransparentOutside) {
    for (uint32_t id : {0x1000u, 0xAC40u}) {
        const DibImage& face = picture(id);
        // The last column and row of a picture 400 wide and 397 high.
        for (int x : {0, 399}) {
            for (int y : {0, 396}) {
                EXPECT_TRUE(is_black(face.at(x, y))) << std::hex << id;
            }
        }
        // Counts over rows 60 to 317 and columns 90 to 315, 58,308 pixels, so that a hole shows up
        // as one number instead of a failure for each pixel.
        int transparent_in_display = 0;
        for (int y = 60; y < 318; ++y) {
            for (int x = 90; x < 316; ++x) {
                transparent_in_display += is_black(face.at(x, y));
            }
        }
        EXPECT_EQ(transparent_in_display, 0) << std::hex << id;
        // The knobs stand in the two button areas.
        EXPECT_FALSE(is_black(face.at(84, 370))) << std::hex << id;
        EXPECT_FALSE(is_black(face.at(313, 372))) << std::hex << id;
    }
}

TEST(BitmapPixels, DimFaceIsTheFaceInDarkerTones) {
    const DibImage& face = picture(0x1000);
    const DibImage& dim = picture(0xAC40);
    // The pixel checks below allow equal values, so an unchanged copy would pass them. These means
    // do not: the face must reach at least 20.4 and the dim one stay at or below 12.8.
    EXPECT_NEAR(mean_brightness(face), 21.9, 1.5);
    EXPECT_NEAR(mean_brightness(dim), 11.8, 1.0);
    // Both lists are indexed with the same i, so their lengths must agree first.
    ASSERT_EQ(face.pixels.size(), dim.pixels.size());
    for (size_t i = 0; i < face.pixels.size(); ++i) {
        // Both faces must be transparent at the same pixels, or the outline would change with the
        // lighting. ASSERT stops at the first bad pixel instead of reporting up to 158,800 of
        // them.
        ASSERT_EQ(is_black(face.pixels[i]), is_black(dim.pixels[i])) << "pixel " << i;
        ASSERT_LE(dim.pixels[i].red, face.pixels[i].red) << "pixel " << i;
        ASSERT_LE(dim.pixels[i].green, face.pixels[i].green) << "pixel " << i;
        ASSERT_LE(dim.pixels[i].blue, face.pixels[i].blue) << "pixel " << i;
    }
}

// ---- Version and manifest, in the module only ---------------------------------------------

#ifdef KESTRAWING_MODULE_FILE
TEST(ModuleResources, HoldTheNineBitmapsOneVersionAndOneManifestAllInUsEnglish) {
    // The two lists are compared whole, so a missing, additional or reordered resource fails. The
    // bitmaps come first, then the version, then the manifest, which is the ascending order of
    // their type numbers.
    std::vector<std::pair<uint32_t, uint32_t>> listed;
    for (const PeResource& resource : module_resources()) {
        listed.push_back({resource.type, resource.id});
        EXPECT_EQ(resource.language, 0x409u) << resource.type << "/" << resource.id;
    }
    std::vector<std::pair<uint32_t, uint32_t>> expected;
    for (const BitmapFacts& facts : bitmap_facts) {
        expected.push_back({resource_type_bitmap, facts.id});
    }
    expected.push_back({resource_type_version, 1});
    expected.push_back({resource_type_manifest, 2});
    EXPECT_EQ(listed, expected);
}

// The module's version is the same in every release, whatever the release's own: installers and
// panel tools check the gauge file by it.
TEST(ModuleResources, VersionIsTheModulesOwnOnePointZeroPointOne) {
    const VersionInfo info = decode_version_info(module_resource(resource_type_version, 1).bytes);
    // The numeric version has four parts, while the strings below write it with three, as 1.0.1.
    const std::array<uint16_t, 4> one_zero_zero_one{1, 0, 0, 1};
    EXPECT_EQ(info.file_version, one_zero_zero_one);
    EXPECT_EQ(info.product_version, one_zero_zero_one);
    // The key is language 0409 followed by code page 04B0, which is 1200 in decimal: the same pair
    // that the translation entry must give. The check comes first because at() throws on a missing
    // key.
    ASSERT_EQ(info.string_tables.count("040904B0"), 1u);
    const auto& strings = info.string_tables.at("040904B0");
    EXPECT_EQ(strings.at("FileDescription"), "FS9/FSX Sound Gauge");
    EXPECT_EQ(strings.at("FileVersion"), "1.0.1");
    EXPECT_EQ(strings.at("ProductVersion"), "1.0.1");
    EXPECT_EQ(strings.at("ProductName"), "Kestrawing");
    EXPECT_FALSE(strings.at("CompanyName").empty());
    EXPECT_FALSE(strings.at("LegalCopyright").empty());
    ASSERT_EQ(info.translations.size(), 1u);
    EXPECT_EQ(info.translations[0].language, 0x409);
    EXPECT_EQ(info.translations[0].code_page, 1200);
}

// The fixed part that Windows' file properties and installers read, taken from the bytes
// themselves: it follows the record's 6-byte head and its key "VS_VERSION_INFO", padded to 40.
TEST(ModuleResources, VersionFixedPartDescribesA32BitWindowsLibrary) {
    const Bytes& bytes = module_resource(resource_type_version, 1).bytes;
    constexpr size_t fixed_part = 40;
    constexpr size_t fixed_part_size = 52;
    // Everything below reads up to byte 91, so a shorter resource has to stop the test here.
    ASSERT_GE(bytes.size(), fixed_part + fixed_part_size);
    EXPECT_EQ(bytes[2] | bytes[3] << 8, static_cast<int>(fixed_part_size)) << "value length";
    // Reads the 32-bit field number index, low byte first; 52 bytes make the fields 0 to 12. The
    // top byte is widened to unsigned before its shift, because a byte such as the signature's
    // 0xFE moved up by 24 does not fit a signed int. Fields 2 to 5 hold the version numbers, which
    // the test above checks in decoded form.
    const auto field = [&](size_t index) {
        const size_t at = fixed_part + 4 * index;
        return static_cast<uint32_t>(bytes[at] | bytes[at + 1] << 8 | bytes[at + 2] << 16) |
               static_cast<uint32_t>(bytes[at + 3]) << 24;
    };
    EXPECT_EQ(field(0), 0xFEEF04BDu) << "signature";
    EXPECT_EQ(field(1), 0x00010000u) << "structure version";
    EXPECT_EQ(field(6), 0x3Fu) << "flags mask";
    EXPECT_EQ(field(7), 0u) << "flags: no debug, pre-release, patched or special build";
    EXPECT_EQ(field(8), 0x40004u) << "operating system: 32-bit Windows NT";
    EXPECT_EQ(field(9), 2u) << "file type: a library (DLL)";
    EXPECT_EQ(field(10), 0u) << "subtype";
    EXPECT_EQ(field(11), 0u) << "date, high part";
    EXPECT_EQ(field(12), 0u) << "date, low part";
}

TEST(ModuleResources, ManifestIsOneEmptyAssembly) {
    const Bytes& bytes = module_resource(resource_type_manifest, 2).bytes;
    std::string text(bytes.begin(), bytes.end());
    const std::string declaration = "<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"yes\"?>";
    // The declaration has to stand at the very start, and the test stops if it does not, since the
    // next line cuts off that many characters.
    ASSERT_EQ(text.compare(0, declaration.size(), declaration), 0);
    text.erase(0, declaration.size());
    // Only line breaks are dropped, so the manifest may be split over lines with either line
    // ending; a space too many still fails.
    text.erase(std::remove_if(text.begin(), text.end(), [](char c) { return c == '\n' || c == '\r'; }), text.end());
    // An end tag, not the self-closing form: wine's loader refuses that one.
    EXPECT_EQ(text, "<assembly xmlns=\"urn:schemas-microsoft-com:asm.v1\" manifestVersion=\"1.0\"></assembly>");
}
#endif

#ifdef _WIN32
// Windows' own loader must find the same bytes through the same type, id and language.
TEST(ModuleResources, WindowsFindsEveryResourceTheReaderLists) {
    // Loaded as data, the file is mapped for reading its resources and its entry point does not
    // run.
    HMODULE module = LoadLibraryExA(KESTRAWING_MODULE_FILE, nullptr, LOAD_LIBRARY_AS_DATAFILE);
    ASSERT_NE(module, nullptr);
    for (const PeResource& resource : module_resources()) {
        HRSRC found = FindResourceExA(module, MAKEINTRESOURCEA(resource.type), MAKEINTRESOURCEA(resource.id),
                                      static_cast<WORD>(resource.language));
        ASSERT_NE(found, nullptr) << resource.type << "/" << resource.id;
        const DWORD size = SizeofResource(module, found);
        const uint8_t* data = static_cast<const uint8_t*>(LockResource(LoadResource(module, found)));
        ASSERT_NE(data, nullptr);
        // Compared before FreeLibrary, because data points into the mapped module.
        EXPECT_EQ(Bytes(data, data + size), resource.bytes) << resource.type << "/" << resource.id;
    }
    FreeLibrary(module);
}
#endif

}  // namespace
